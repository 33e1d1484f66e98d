#pragma once

#include "WindowCommands.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class TRGDFile;

// The main window as a Win32 window, built from the shared form description: seven
// buttons, an instruction line and a multi-line EDIT control as the text area, with at
// most one open game-data document. The commands are the shared TWindowCommands; this
// class maps them onto Win32. Every window is a Unicode one: names of files reach the
// commands as UTF-8, and the text area shows its Windows-1252 text as such whatever the
// system's code page.
class TMainForm : private TWindowToolkit {
public:
    explicit TMainForm(HINSTANCE instance);
    ~TMainForm() override;
    TMainForm(const TMainForm&) = delete;
    TMainForm& operator=(const TMainForm&) = delete;

    // Shows the window, centred on the screen, with the focus on the first button.
    void Show(int showCommand);

    // A file given on the command line or dropped on the window, opened as its kind asks.
    void OpenGivenFile(const std::string& path);
    // The same for the file named on the command line, once the shown window has been
    // painted and has reached the screen: the user sees the form, under the wait cursor,
    // while the file is read. Called after Show.
    void OpenGivenFileWhenShown(const std::string& path);

    // Runs a command under the wait cursor; an exception that ends it is shown in the
    // error box and goes no further, and the window stays as the command left it.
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

    // The most text the text area takes, whatever memory is free: as much as its control
    // takes in a couple of seconds.
    static constexpr std::uint64_t kMaxListingBytes = 1000000;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK MemoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMemo(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND& ControlSlot(std::string_view name);
    void FitLabelToText();
    void AddSaveRGDHint(HINSTANCE instance);
    // Paints the window and its controls now and hands the picture to the screen, before
    // a long piece of work that leaves no time for the message loop.
    void PaintNow();
    void PasteIntoMemo();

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
    std::uint64_t MaxListingBytes() const override;

    // The file name each dialog was left with, offered again the next time.
    std::string dialogFileNames_[3];
    HFONT font_ = nullptr;
    // The instruction line's own font, when the system's face is too wide for the window.
    HFONT labelFont_ = nullptr;
    WNDPROC editProc_ = nullptr;
    HWND lastFocus_ = nullptr;
    // The high half of a character typed as a surrogate pair, until its low half comes.
    bool pendingSurrogate_ = false;
    // The file named on the command line, until the window has been painted.
    std::optional<std::string> fileWhenShown_;
    TWindowCommands commands_{*this, RGDFile};
};

// Shows the error box: captioned with the application's title, a stop icon, OK, the
// message (UTF-8).
void ShowException(HWND owner, const std::string& message) noexcept;

// Shows a box with a single OK button and no icon; text and caption are UTF-8.
void ShowBox(HWND owner, const std::string& text, const std::string& caption) noexcept;

// Windows-1252 text as the UTF-16 text a Unicode control holds, and back; a character the
// code page lacks comes back as '?'.
std::wstring MemoToWide(std::string_view text);
std::string MemoFromWide(std::wstring_view text);
