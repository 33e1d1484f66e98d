#pragma once

#include "WindowCommands.h"

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

class TRGDFile;

// The application's title: the caption of the error box.
inline constexpr const char* kApplicationTitle = "Velkor";

// The main window as a Win32 window: seven buttons, an instruction line and a multi-line
// EDIT control as the text area, with at most one open game-data document. The commands
// are the shared TWindowCommands; this class maps them onto Win32.
class TMainForm : private TWindowToolkit {
public:
    explicit TMainForm(HINSTANCE instance);
    ~TMainForm() override;
    TMainForm(const TMainForm&) = delete;
    TMainForm& operator=(const TMainForm&) = delete;

    // Shows the window, centred on the screen, with the focus on the first button.
    void Show(int showCommand);

    // Runs a command; an exception that ends it is shown in the error box and goes no
    // further, and the window stays as the command left it.
    template <typename Command> void RunGuarded(Command command) noexcept;

    // The window and its controls.
    HWND MainForm = nullptr;
    HWND LabelInstuction = nullptr;
    HWND BitBtnOpenRGD = nullptr;
    HWND BitBtnSaveTXT = nullptr;
    HWND BitBtnOpenTXT = nullptr;
    HWND BitBtnSaveRGD = nullptr;
    HWND BitBtnExit = nullptr;
    HWND BitBtnCopy = nullptr;
    HWND BitBtnPaste = nullptr;
    HWND Memo = nullptr;

    // The current document, or none.
    std::unique_ptr<TRGDFile> RGDFile;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK MemoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    HWND MakeControl(const char* windowClass, const char* caption, DWORD style, DWORD exStyle, int left, int top,
                     int width, int height, int id);

    // TWindowToolkit
    std::optional<std::string> ExecuteFileDialog(TFileDialogId dialog) override;
    void SetMemoVisible(bool visible) override;
    void ClearMemo() override;
    void WriteMemoLines(std::optional<std::uint64_t> bytes, const std::function<void(TStrings&)>& write) override;
    void SaveMemoToFile(const std::string& path) override;
    void LoadMemoFromFile(const std::string& path) override;
    void SelectAllMemo() override;
    void CopyMemoToClipboard() override;
    void PasteMemoFromClipboard() override;
    void Terminate() override;
    std::optional<std::uint64_t> AvailableMemory() const override;
    TTextCost TextCost() const override;

    // The file name each dialog was left with, offered again the next time.
    std::string dialogFileNames_[3];
    HFONT font_ = nullptr;
    WNDPROC editProc_ = nullptr;
    HWND lastFocus_ = nullptr;
    TWindowCommands commands_{*this, RGDFile};
};

// The text of the exception being handled, for the error box: "Out of memory" for a failed
// allocation, what() of any other standard exception and an empty text for anything else.
// Call it only inside a catch block.
std::string CurrentExceptionMessage() noexcept;

// Shows the error box: captioned with the application's title, a stop icon, OK, the message.
void ShowException(HWND owner, const std::string& message) noexcept;

// Text made fit for the text area: every CR, LF or CR LF becomes the CR LF the EDIT
// control breaks lines at; everything else stays as it is.
std::string WithCrLfBreaks(std::string_view text);
