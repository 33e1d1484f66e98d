// A look into the windows of another program under test, from inside the same Windows
// session:
//   window-probe texts TITLE      prints the texts of the top-level window captioned TITLE
//                                 and of its controls, one per line; exit code 1 when
//                                 there is no such window
//   window-probe form             holds the main window of velkor.exe against the shared
//                                 description of the form: caption, client size, style,
//                                 and each control's class, caption, place, size and
//                                 tab order (not the font: wine answers WM_GETFONT from
//                                 another process with none; the instruction line may
//                                 be wider, and must hold its text in the form's font
//                                 as measured here); prints each difference, exit code
//                                 1 on any
//   window-probe focus TITLE      prints the class and text of the control that has the
//                                 focus in the window captioned TITLE ("Edit" alone for
//                                 a text area)
//   window-probe memo TITLE       prints the text of the window's EDIT control as UTF-8
//   window-probe drop TITLE PATH  drops the file on the window captioned TITLE as the
//                                 shell does: a WM_DROPFILES whose block lies in the
//                                 window's own process
//   window-probe longline CHARS [KIND [solid]]
//                                 times one SetWindowText of a single line of CHARS
//                                 characters (words of seven letters, or with "solid"
//                                 letters without a space) into a wrapping multi-line
//                                 text area as velkor.exe makes it, then one character
//                                 typed at the line's end and one at its start, each
//                                 until painted, and prints the three; KIND is "edit"
//                                 (the default), "rich50" or "rich20"
//   window-probe settext LINES [KIND]
//                                 times a text of LINES lines put into a text area of the
//                                 KIND (as for longline) in one piece, as velkor.exe puts
//                                 a listing into its own, until shown and painted, then
//                                 one key typed at its end, and prints both (the first
//                                 with the CPU time it took)

#include "MainFormLayout.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <richedit.h>
#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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

// Every failure says what failed: a probe that ends silently would read as one wine did
// not start.
int Failed(const char* what, const std::string& title)
{
    std::fprintf(stderr, "%s \"%s\"\n", what, title.c_str());
    return 1;
}

int Texts(const char* title)
{
    HWND window = FindWindowA(nullptr, title);
    if (!window) return Failed("no window captioned", title);
    std::printf("%s\n", TextOf(window).c_str());
    EnumChildWindows(window, PrintChild, 0);
    return 0;
}

std::string Utf8(const std::wstring& text)
{
    const int length = static_cast<int>(text.size());
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), length, out.data(), bytes, nullptr, nullptr);
    return out;
}

// The window's text as its own process sees it: asked by message, since GetWindowText
// gives only the caption a window of another process was made with.
std::string WideTextOf(HWND window)
{
    std::wstring text(static_cast<std::size_t>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(text.size()), reinterpret_cast<LPARAM>(text.data()))));
    return Utf8(text);
}

std::string ClassOf(HWND window)
{
    char name[256] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

HWND FindMainWindow(const std::string& title)
{
    HWND window = FindWindowA(nullptr, title.c_str());
    if (!window) std::fprintf(stderr, "no window captioned \"%s\"\n", title.c_str());
    return window;
}

// The width of a text of the form in the form's font, as this session's fonts give it,
// and the font's mean letter width.
int TextWidth(std::string_view text, int* letter = nullptr)
{
    const std::wstring face(layout::kFontFace.begin(), layout::kFontFace.end());
    HFONT font = CreateFontW(-layout::kFontPixelHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                             face.c_str());
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE extent{};
    const std::wstring wide(text.begin(), text.end()); // the form's texts are ASCII
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &extent);
    TEXTMETRICW metrics{};
    if (letter != nullptr) *letter = GetTextMetricsW(dc, &metrics) ? metrics.tmAveCharWidth : 0;
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    return extent.cx;
}

// The differences between the window velkor.exe made and the form's description.
int Form()
{
    const std::string caption(layout::kFormCaption);
    HWND window = FindMainWindow(caption);
    if (!window) return Failed("no window captioned", caption);
    int differences = 0;
    const auto expect = [&differences](bool holds, const std::string& what) {
        if (holds) return;
        ++differences;
        std::printf("DIFFERS: %s\n", what.c_str());
    };
    const auto rectText = [](const layout::TRect& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.width) + "x" +
               std::to_string(r.height);
    };

    RECT client{};
    GetClientRect(window, &client);
    expect(client.right == layout::kClientWidth && client.bottom == layout::kClientHeight,
           "client area " + std::to_string(client.right) + "x" + std::to_string(client.bottom));
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
    expect((style & WS_SYSMENU) && !(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME)),
           "the window has other boxes than a close box, or a sizing border");
    expect(exStyle & WS_EX_TOOLWINDOW, "the window has no small caption bar");
    expect(exStyle & WS_EX_ACCEPTFILES, "the window takes no dropped files");

    // The controls in z-order, the order they were made in and the order Tab follows.
    std::vector<HWND> children;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    expect(children.size() == layout::kControls.size(),
           std::to_string(children.size()) + " controls, not " + std::to_string(layout::kControls.size()));
    std::vector<std::string> tabOrder;
    for (std::size_t i = 0; i < children.size() && i < layout::kControls.size(); ++i) {
        const layout::TControl& control = layout::kControls[i];
        HWND child = children[i];
        const std::string name(control.name);
        const char* wantedClass = control.kind == layout::TControlKind::Label    ? "Static"
                                  : control.kind == layout::TControlKind::Button ? "Button"
                                                                                 : "Edit";
        expect(_stricmp(ClassOf(child).c_str(), wantedClass) == 0, name + " is a " + ClassOf(child));
        if (control.kind != layout::TControlKind::Memo)
            expect(WideTextOf(child) == control.caption, name + " reads \"" + WideTextOf(child) + "\"");
        RECT r{};
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
        const layout::TRect made{r.left, r.top, r.right - r.left, r.bottom - r.top};
        if (control.kind == layout::TControlKind::Label) {
            // The instruction line may be wider than described, to hold its whole text in
            // the font the system gave for the form's, up to the right edge less the margin.
            // The control leaves out a last letter it cannot draw whole, and draws a line a
            // few pixels wider than it is measured: the line needs a letter to spare.
            int letter = 0;
            const int needed = TextWidth(control.caption, &letter) + letter;
            const layout::TRect widest{control.rect.left, control.rect.top,
                                       layout::kClientWidth - 2 * control.rect.left, control.rect.height};
            expect(made.left == control.rect.left && made.top == control.rect.top &&
                       made.height == control.rect.height && made.width >= control.rect.width &&
                       made.width <= widest.width,
                   name + " stands at " + rectText(made) + ", not within " + rectText(control.rect) + " to " +
                       rectText(widest));
            expect(made.width >= std::min(needed, widest.width),
                   name + " is " + std::to_string(made.width) + " wide, and its text " + std::to_string(needed));
            expect(needed <= widest.width,
                   name + "'s text is " + std::to_string(needed) + " wide, wider than the window");
            std::printf("%s: %d wide for a text of %d\n", name.c_str(), made.width, needed);
        } else {
            expect(made == control.rect, name + " stands at " + rectText(made) + ", not " + rectText(control.rect));
        }
        const auto childStyle = static_cast<DWORD>(GetWindowLongPtrW(child, GWL_STYLE));
        expect(((childStyle & WS_TABSTOP) != 0) == control.tabOrder.has_value(),
               name + (control.tabOrder ? " takes no focus by Tab" : " takes the focus by Tab"));
        expect(IsWindowVisible(child), name + " is hidden");
        if (childStyle & WS_TABSTOP) tabOrder.push_back(name);
        if (control.kind == layout::TControlKind::Memo)
            expect((childStyle & ES_MULTILINE) && (childStyle & WS_VSCROLL) &&
                       !(childStyle & (WS_HSCROLL | ES_AUTOHSCROLL | ES_READONLY)),
                   name + " is not an editable, wrapping text area with a vertical scroll bar only");
        if (control.kind == layout::TControlKind::Button)
            expect((childStyle & 0x0F) == BS_PUSHBUTTON && !(childStyle & (BS_BITMAP | BS_ICON)),
                   name + " is not a push button with its caption only");
    }
    // The order Tab follows is the description's.
    std::vector<std::string> wanted(layout::kControls.size());
    std::size_t focusable = 0;
    for (const layout::TControl& control : layout::kControls)
        if (control.tabOrder) {
            wanted.at(static_cast<std::size_t>(*control.tabOrder)) = control.name;
            ++focusable;
        }
    wanted.resize(focusable);
    expect(tabOrder == wanted, "the tab order differs");
    std::printf("%zu controls held against the form: %d differences\n", children.size(), differences);
    return differences == 0 ? 0 : 1;
}

// A text area of the kind velkor.exe may make: "edit" the system's multi-line EDIT,
// "rich50" and "rich20" the rich-edit controls of msftedit.dll and riched20.dll in plain
// text mode. Null when the kind cannot be had.
HWND MakeTextArea(const std::string& kind)
{
    const wchar_t* windowClass = L"EDIT";
    if (kind == "rich50" || kind == "rich20") {
        const bool fifty = kind == "rich50";
        if (!LoadLibraryW(fifty ? L"msftedit.dll" : L"riched20.dll")) return nullptr;
        windowClass = fifty ? L"RICHEDIT50W" : L"RichEdit20W";
    } else if (kind != "edit") {
        return nullptr;
    }
    HWND area = CreateWindowExW(WS_EX_CLIENTEDGE, windowClass, L"",
                                WS_OVERLAPPED | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
                                0, 0, 705, 545, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!area) return nullptr;
    // The window's font, as velkor.exe gives its text area; made once, kept until the end.
    const std::wstring face(layout::kFontFace.begin(), layout::kFontFace.end());
    static HFONT font = CreateFontW(-layout::kFontPixelHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                    DEFAULT_PITCH | FF_DONTCARE, face.c_str());
    SendMessageW(area, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (kind == "edit") {
        SendMessageW(area, EM_SETLIMITTEXT, 0, 0);
    } else {
        SendMessageW(area, EM_SETTEXTMODE, TM_PLAINTEXT, 0);
        SendMessageW(area, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
    }
    return area;
}

// A listing-like text of LINES lines (about 40 bytes each, CR LF between them) put into
// a text area of the kind at once, as velkor.exe puts a listing into its own: hidden, the
// whole text in one piece (one SetWindowText into an EDIT, one EM_STREAMIN into a rich
// edit), then shown and painted; then one key typed at the text's end, until painted.
// Prints the two times and the characters held.
// The CPU time this process has used, user and system, in seconds: on a shared machine a
// steadier measure than the clock.
double ProcessSeconds()
{
    FILETIME created, ended, system, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &system, &user)) return 0;
    const auto seconds = [](const FILETIME& time) {
        return static_cast<double>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime) / 1e7;
    };
    return seconds(user) + seconds(system);
}

int SetTextTime(long lines, const std::string& kind)
{
    std::wstring text;
    for (long i = 0; i < lines; ++i) {
        if (i > 0) text += L"\r\n";
        text += L"GameData[\"entry_" + std::to_wstring(i) + L"\"] = " + std::to_wstring(i) + L".500000";
    }
    HWND area = MakeTextArea(kind);
    if (!area) {
        std::fprintf(stderr, "no text area of the kind \"%s\"\n", kind.c_str());
        return 1;
    }
    ShowWindow(area, SW_HIDE);
    const double cpuStart = ProcessSeconds();
    const auto start = std::chrono::steady_clock::now();
    BOOL done = FALSE;
    if (kind == "edit") {
        done = SetWindowTextW(area, text.c_str());
    } else {
        struct TSource {
            const std::wstring* text;
            std::size_t at;
        } source{&text, 0};
        EDITSTREAM stream{};
        stream.dwCookie = reinterpret_cast<DWORD_PTR>(&source);
        stream.pfnCallback = [](DWORD_PTR cookie, LPBYTE buffer, LONG room, LONG* given) -> DWORD {
            auto* from = reinterpret_cast<TSource*>(cookie);
            const std::size_t bytes = from->text->size() * sizeof(wchar_t);
            const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(room), bytes - from->at);
            std::memcpy(buffer, reinterpret_cast<const char*>(from->text->data()) + from->at, count);
            from->at += count;
            *given = static_cast<LONG>(count);
            return 0;
        };
        SendMessageW(area, EM_STREAMIN, SF_TEXT | SF_UNICODE, reinterpret_cast<LPARAM>(&stream));
        done = stream.dwError == 0;
    }
    ShowWindow(area, SW_SHOW);
    UpdateWindow(area);
    const auto shown = std::chrono::steady_clock::now();
    const double cpuShown = ProcessSeconds();
    const auto length = SendMessageW(area, WM_GETTEXTLENGTH, 0, 0);
    SendMessageW(area, EM_SETSEL, static_cast<WPARAM>(length), length);
    SendMessageW(area, WM_CHAR, L'x', 1);
    UpdateWindow(area);
    const auto typed = std::chrono::steady_clock::now();
    const std::chrono::duration<double> showTook = shown - start;
    const std::chrono::duration<double> typeTook = typed - shown;
    std::printf("%s, %ld lines, %zu bytes: %s and shown in %.2f s (%.2f s of CPU); one key typed at its end in "
                "%.3f s; %ld characters held\n",
                kind.c_str(), lines, text.size(), done ? "taken" : "refused", showTook.count(), cpuShown - cpuStart,
                typeTook.count(), static_cast<long>(length));
    DestroyWindow(area);
    return done ? 0 : 1;
}

int LongLineTime(long chars, const std::string& kind, bool words)
{
    std::wstring text;
    for (long i = 0; i < chars; ++i) text.push_back(words && i % 8 == 7 ? L' ' : static_cast<wchar_t>(L'a' + i % 7));
    HWND area = MakeTextArea(kind);
    if (!area) {
        std::fprintf(stderr, "no text area of the kind \"%s\"\n", kind.c_str());
        return 1;
    }
    // Each step is timed until the control has painted what it shows.
    const auto start = std::chrono::steady_clock::now();
    const BOOL done = SetWindowTextW(area, text.c_str());
    UpdateWindow(area);
    const auto set = std::chrono::steady_clock::now();
    SendMessageW(area, EM_SETSEL, static_cast<WPARAM>(chars), chars);
    SendMessageW(area, WM_CHAR, L'x', 1);
    UpdateWindow(area);
    const auto typedAtEnd = std::chrono::steady_clock::now();
    SendMessageW(area, EM_SETSEL, 0, 0);
    SendMessageW(area, WM_CHAR, L'x', 1);
    UpdateWindow(area);
    const auto typedAtStart = std::chrono::steady_clock::now();
    const std::chrono::duration<double> setTook = set - start;
    const std::chrono::duration<double> endTook = typedAtEnd - set;
    const std::chrono::duration<double> startTook = typedAtStart - typedAtEnd;
    const auto length = SendMessageW(area, WM_GETTEXTLENGTH, 0, 0);
    std::printf("%s, a line of %ld characters%s: %s in %.3f s; one key typed at its end in %.3f s, at its start in "
                "%.3f s; %ld characters held\n",
                kind.c_str(), chars, words ? "" : " without a space", done ? "taken" : "refused", setTook.count(),
                endTook.count(), startTook.count(), static_cast<long>(length));
    DestroyWindow(area);
    return done ? 0 : 1;
}

// A drop of one file, as the shell posts it: the block (a DROPFILES header and the
// name, ended by two NULs) is made in the receiving process, which frees it.
int Drop(const char* title, const char* path)
{
    HWND window = FindMainWindow(title);
    if (!window) return Failed("no window captioned", title);
    std::wstring name(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, path, -1, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path, -1, name.data(), static_cast<int>(name.size()));
    name.push_back(L'\0'); // the list of names ends with an empty one
    DROPFILES header{};
    header.pFiles = sizeof header;
    header.fWide = TRUE;
    std::vector<char> block(sizeof header + name.size() * sizeof(wchar_t));
    std::memcpy(block.data(), &header, sizeof header);
    std::memcpy(block.data() + sizeof header, name.data(), name.size() * sizeof(wchar_t));

    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, processId);
    if (!process) return Failed("cannot open the process of the window", title);
    void* remote = VirtualAllocEx(process, nullptr, block.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    const bool written = remote && WriteProcessMemory(process, remote, block.data(), block.size(), nullptr);
    CloseHandle(process);
    if (!written || !PostMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(remote), 0))
        return Failed("cannot post the drop to the window", title);
    return 0;
}

// The control that has the focus in the window's thread.
int Focus(const char* title)
{
    HWND window = FindMainWindow(title);
    if (!window) return Failed("no window captioned", title);
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) || !info.hwndFocus) {
        std::printf("none\n");
        return 0;
    }
    // A text area is named by its class alone: its text is what the user typed.
    const std::string name = ClassOf(info.hwndFocus);
    if (_stricmp(name.c_str(), "Edit") == 0)
        std::printf("Edit\n");
    else
        std::printf("%s %s\n", name.c_str(), WideTextOf(info.hwndFocus).c_str());
    return 0;
}

BOOL CALLBACK FindEdit(HWND child, LPARAM found)
{
    if (_stricmp(ClassOf(child).c_str(), "Edit") != 0) return TRUE;
    *reinterpret_cast<HWND*>(found) = child;
    return FALSE;
}

// The text area's text, as UTF-8, exactly (no line end added).
int Memo(const char* title)
{
    HWND window = FindMainWindow(title);
    if (!window) return Failed("no window captioned", title);
    HWND edit = nullptr;
    EnumChildWindows(window, FindEdit, reinterpret_cast<LPARAM>(&edit));
    if (!edit) return Failed("no text area in the window", title);
    const std::string text = WideTextOf(edit);
    // The bytes as they are: no CR added before each LF.
    _setmode(_fileno(stdout), _O_BINARY);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "texts") == 0) return Texts(argv[2]);
    if (argc == 2 && std::strcmp(argv[1], "form") == 0) return Form();
    if (argc == 3 && std::strcmp(argv[1], "focus") == 0) return Focus(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "memo") == 0) return Memo(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "drop") == 0) return Drop(argv[2], argv[3]);
    if (argc >= 3 && argc <= 5 && std::strcmp(argv[1], "longline") == 0)
        return LongLineTime(std::strtol(argv[2], nullptr, 10), argc >= 4 ? argv[3] : "edit",
                            argc < 5 || std::strcmp(argv[4], "solid") != 0);
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "settext") == 0)
        return SetTextTime(std::strtol(argv[2], nullptr, 10), argc == 4 ? argv[3] : "edit");
    std::fprintf(stderr, "usage: window-probe texts TITLE | form | focus TITLE | memo TITLE | drop TITLE PATH | "
                         "longline CHARS [KIND [solid]] | settext LINES [KIND]\n");
    return 2;
}
