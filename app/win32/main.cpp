#include "MainForm.h"
#include "WindowErrors.h"
#include "WindowStart.h"
#include "platform/CodePage.h"
#include "platform/MessageBox.h"

#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

namespace {

// The arguments of the program's command line after its name, as UTF-8.
std::vector<std::string> Arguments()
{
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr) return {};
    std::vector<std::string> all;
    for (int i = 1; i < count; ++i) all.push_back(WideToUtf8(arguments[i]));
    LocalFree(arguments);
    return all;
}

// Writes UTF-8 text to a handle: as characters to a console, as the bytes themselves to a
// file or pipe. False when the handle is none or the text does not go through whole.
bool WriteText(HANDLE handle, const std::string& text)
{
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
    const DWORD kind = GetFileType(handle);
    if (kind == FILE_TYPE_CHAR) {
        DWORD mode = 0;
        if (GetConsoleMode(handle, &mode)) {
            const std::wstring wide = Utf8ToWide(text);
            DWORD written = 0;
            return WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) &&
                   written == wide.size();
        }
    } else if (kind == FILE_TYPE_UNKNOWN) {
        return false;
    }
    DWORD written = 0;
    return WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
}

// --help, --version and a command line the window does not take, answered as a
// command-line program answers them, though this one is a windows program and has no
// console of its own: to the standard output or error it was given (redirected to a file
// or a pipe, or a console it inherited); else to the console of the program that started
// it, if that has one (a command prompt, which does not wait for a windows program, so
// the text comes after its next prompt); else, started from the desktop, in a box.
void Answer(const std::string& text, bool error)
{
    const DWORD which = error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE;
    if (WriteText(GetStdHandle(which), text)) return;
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
        const bool written = WriteText(console, text);
        if (console != INVALID_HANDLE_VALUE) CloseHandle(console);
        FreeConsole();
        if (written) return;
    }
    MessageBoxW(nullptr, Utf8ToWide(text).c_str(), L"Velkor", MB_OK | (error ? MB_ICONSTOP : MB_ICONINFORMATION));
}

} // namespace

// Start-up: --help, --version or a command line the window does not take answered without
// a window; else the window, the file given on the command line if any (as "Open with" and
// a double click on an associated file give it), the message loop, and exit code 0 however
// the loop ends.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand)
{
    TWindowStart start;
    try {
        start = ReadWindowArguments(Arguments());
        switch (start.kind) {
        case TWindowStart::TKind::Help:
            Answer(WindowHelp(), false);
            return 0;
        case TWindowStart::TKind::Version:
            Answer(WindowVersion(), false);
            return 0;
        case TWindowStart::TKind::Usage:
            Answer(WindowUsage(start.error), true);
            return kWindowUsageExit;
        case TWindowStart::TKind::Window:
            break;
        }
    } catch (...) {
        ShowException(nullptr, CurrentExceptionText());
        return 0;
    }
    try {
        TMainForm mainForm(instance);
        // The boxes of the data classes and the commands: OK, no icon, over the window.
        const ScopedMessageBoxHook boxes([&mainForm](const std::string& text, const std::string& caption) {
            ShowBox(mainForm.MainForm, text, caption);
        });
        mainForm.Show(showCommand);
        if (start.file) mainForm.OpenGivenFileWhenShown(*start.file);

        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            // Every command runs inside the window's guard; this one catches what escapes
            // anything else the loop dispatches, shows it, and goes on.
            try {
                // Tab and Shift+Tab move between the controls.
                if (IsDialogMessageW(mainForm.MainForm, &message)) continue;
                TranslateMessage(&message);
                DispatchMessageW(&message);
            } catch (...) {
                ShowException(mainForm.MainForm, CurrentExceptionText());
            }
        }
    } catch (...) {
        // The window could not be made, or is gone already.
        ShowException(nullptr, CurrentExceptionText());
    }
    return 0;
}
