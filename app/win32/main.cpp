#include "MainForm.h"
#include "WindowErrors.h"
#include "platform/CodePage.h"
#include "platform/MessageBox.h"

#include <windows.h>

#include <shellapi.h>

#include <string>

namespace {

// The first argument of the program's command line, as UTF-8, or none.
std::string FirstArgument()
{
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr) return {};
    std::string first = count > 1 ? WideToUtf8(arguments[1]) : std::string();
    LocalFree(arguments);
    return first;
}

} // namespace

// Start-up: the window, the file given on the command line if any (as "Open with" and a
// double click on an associated file give it), the message loop, and exit code 0 however
// the loop ends.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand)
{
    try {
        TMainForm mainForm(instance);
        // The boxes of the data classes and the commands: OK, no icon, over the window.
        const ScopedMessageBoxHook boxes([&mainForm](const std::string& text, const std::string& caption) {
            ShowBox(mainForm.MainForm, text, caption);
        });
        mainForm.Show(showCommand);
        if (const std::string file = FirstArgument(); !file.empty()) mainForm.OpenGivenFileWhenShown(file);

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
