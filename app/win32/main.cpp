#include "MainForm.h"
#include "platform/MessageBox.h"

#include <windows.h>

// Start-up: the window, the message loop, and exit code 0 however the loop ends.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand)
{
    try {
        TMainForm mainForm(instance);
        // The boxes of the data classes and the commands: OK, no icon, over the window.
        const ScopedMessageBoxHook boxes([&mainForm](const std::string& text, const std::string& caption) {
            MessageBoxA(mainForm.MainForm, text.c_str(), caption.c_str(), MB_OK);
        });
        mainForm.Show(showCommand);

        MSG message;
        while (GetMessageA(&message, nullptr, 0, 0) > 0) {
            // Every command runs inside the window's guard; this one catches what escapes
            // anything else the loop dispatches, shows it, and goes on.
            try {
                // Tab and Shift+Tab move between the controls.
                if (IsDialogMessageA(mainForm.MainForm, &message)) continue;
                TranslateMessage(&message);
                DispatchMessageA(&message);
            } catch (...) {
                ShowException(mainForm.MainForm, CurrentExceptionMessage());
            }
        }
    } catch (...) {
        // The window could not be made, or is gone already.
        ShowException(nullptr, CurrentExceptionMessage());
    }
    return 0;
}
