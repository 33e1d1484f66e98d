// A look into the windows of another program under test, from inside the same Windows
// session:
//   window-probe texts TITLE      prints the texts of the top-level window captioned TITLE
//                                 and of its controls, one per line; exit code 1 when
//                                 there is no such window
//   window-probe settext LINES    times one SetWindowText of a text of LINES lines into a
//                                 multi-line EDIT control and prints the seconds it took

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string TextOf(HWND window)
{
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    text.resize(static_cast<std::size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

BOOL CALLBACK PrintChild(HWND child, LPARAM)
{
    std::printf("%s\n", TextOf(child).c_str());
    return TRUE;
}

int Texts(const char* title)
{
    HWND window = FindWindowA(nullptr, title);
    if (!window) {
        std::fprintf(stderr, "no window captioned \"%s\"\n", title);
        return 1;
    }
    std::printf("%s\n", TextOf(window).c_str());
    EnumChildWindows(window, PrintChild, 0);
    return 0;
}

int SetTextTime(long lines)
{
    std::string text;
    for (long i = 0; i < lines; ++i) {
        if (i > 0) text += "\r\n";
        text += "GameData[\"entry_" + std::to_string(i) + "\"] = " + std::to_string(i) + ".500000";
    }
    HWND edit = CreateWindowExA(0, "EDIT", "", WS_OVERLAPPED | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL, 0, 0, 705,
                                545, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    SendMessageA(edit, EM_SETLIMITTEXT, 0, 0);
    const auto start = std::chrono::steady_clock::now();
    const BOOL done = SetWindowTextA(edit, text.c_str());
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%ld lines, %zu bytes: %s in %.2f s\n", lines, text.size(), done ? "taken" : "refused", took.count());
    DestroyWindow(edit);
    return done ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "texts") == 0) return Texts(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "settext") == 0) return SetTextTime(std::strtol(argv[2], nullptr, 10));
    std::fprintf(stderr, "usage: window-probe texts TITLE | settext LINES\n");
    return 2;
}
