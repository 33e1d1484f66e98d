#include "MainForm.h"

#include "SystemMemory.h"
#include "TextFilesWin.h"
#include "VelkorVersion.h"
#include "gamedata/RgdFile.h"
#include "platform/Strings.h"

#include <commdlg.h>

#include <exception>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

constexpr const char* kWindowClass = "TMainForm";
constexpr int kClientWidth = 792;
constexpr int kClientHeight = 573;

// The buttons' control identifiers, in tab order.
enum : int { idOpenRGD = 100, idSaveTXT, idOpenTXT, idSaveRGD, idExit, idCopy, idPaste, idMemo, idLabel };

struct TDialogSetup {
    const char* filter;     // pairs of a name and a pattern, each ended by NUL
    const char* defaultExt; // none: nullptr
    DWORD flags;
    bool save;
};

// Indexed by TFileDialogId.
const TDialogSetup kDialogs[] = {
    {"Relic Game Data (*.rgd)\0*.rgd\0All files (*.*)\0*.*\0", "rgd",
     OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_ENABLESIZING, false},
    {"TXT files (*.txt)\0*.txt\0All files (*.*)\0*.*\0", "txt",
     OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN | OFN_ENABLESIZING, true},
    {"TXT files (*.txt)\0*.txt\0All files (*.*)\0*.*\0", nullptr,
     OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_ENABLESIZING, false},
};

constexpr const char* kInstruction =
    "How to use: simpy open an RGD file, save it as a text file, edit it, and then open the text file and save it "
    "as a new RGD file. No guarantees that it will work though!";

} // namespace

std::string CurrentExceptionMessage() noexcept
{
    try {
        try {
            throw;
        } catch (const std::bad_alloc&) {
            return "Out of memory";
        } catch (const std::exception& error) {
            return error.what();
        } catch (...) {
            return {};
        }
    } catch (...) {
        // Building the message itself failed (memory is short): show the box without one.
        return {};
    }
}

void ShowException(HWND owner, const std::string& message) noexcept
{
    MessageBoxA(owner, message.c_str(), kApplicationTitle, MB_OK | MB_ICONSTOP);
}

std::string WithCrLfBreaks(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            result.append("\r\n");
        } else {
            result.push_back(c);
        }
    }
    return result;
}

TMainForm::TMainForm(HINSTANCE instance)
{
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &TMainForm::WindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(1));
    windowClass.hIconSm = static_cast<HICON>(LoadImageA(
        instance, MAKEINTRESOURCEA(1), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)); // IDC_ARROW
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    if (!RegisterClassExA(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        throw std::runtime_error("The main window's class cannot be registered.");

    // A tool window with a close box only, of a fixed size; WS_EX_APPWINDOW gives it a
    // taskbar button all the same.
    const DWORD style = WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    const DWORD exStyle = WS_EX_TOOLWINDOW | WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;
    RECT frame{0, 0, kClientWidth, kClientHeight};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    // Centred on the screen.
    const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    MainForm = CreateWindowExA(exStyle, kWindowClass, "Velkor " VELKOR_VERSION_CAPTION, style, left, top, width, height,
                               nullptr, nullptr, instance, this);
    if (!MainForm) throw std::runtime_error("The main window cannot be created.");

    // "MS Sans Serif", 11 pixels high (8 point at 96 pixels per inch), for every control.
    font_ = CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "MS Sans Serif");
    SendMessageA(MainForm, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);

    LabelInstuction = MakeControl("STATIC", kInstruction, SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0, 4, 4, 758, 13, idLabel);
    // Created in tab order: Tab moves through them in this order.
    const DWORD button = BS_PUSHBUTTON | WS_TABSTOP;
    BitBtnOpenRGD = MakeControl("BUTTON", "Open RGD...", button | WS_GROUP, 0, 4, 24, 75, 23, idOpenRGD);
    BitBtnSaveTXT = MakeControl("BUTTON", "Save TXT...", button, 0, 4, 48, 75, 23, idSaveTXT);
    BitBtnOpenTXT = MakeControl("BUTTON", "Open TXT...", button, 0, 4, 72, 75, 23, idOpenTXT);
    BitBtnSaveRGD = MakeControl("BUTTON", "Save RGD...", button, 0, 4, 96, 75, 23, idSaveRGD);
    BitBtnExit = MakeControl("BUTTON", "Exit", button, 0, 4, 120, 75, 23, idExit);
    BitBtnCopy = MakeControl("BUTTON", "Copy", button, 0, 4, 144, 75, 23, idCopy);
    BitBtnPaste = MakeControl("BUTTON", "Paste", button, 0, 4, 168, 75, 23, idPaste);
    // Multi-line, wrapping (no horizontal scrolling), a vertical scroll bar only.
    Memo = MakeControl("EDIT", "", WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
                       WS_EX_CLIENTEDGE, 84, 24, 705, 545, idMemo);
    // No limit of its own: as much text as the system lets it hold.
    SendMessageA(Memo, EM_SETLIMITTEXT, 0, 0);
    // Tab types a tab into the text area, and Escape there does not close the window.
    SetWindowLongPtrA(Memo, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    editProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(Memo, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TMainForm::MemoProc)));
}

TMainForm::~TMainForm()
{
    if (MainForm) DestroyWindow(MainForm);
    if (font_) DeleteObject(font_);
}

HWND TMainForm::MakeControl(const char* windowClass, const char* caption, DWORD style, DWORD exStyle, int left, int top,
                            int width, int height, int id)
{
    HWND control = CreateWindowExA(exStyle, windowClass, caption, WS_CHILD | WS_VISIBLE | style, left, top, width,
                                   height, MainForm, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(MainForm, GWLP_HINSTANCE)), nullptr);
    if (!control) throw std::runtime_error("A control of the main window cannot be created.");
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    return control;
}

void TMainForm::Show(int showCommand)
{
    ShowWindow(MainForm, showCommand);
    UpdateWindow(MainForm);
    SetFocus(BitBtnOpenRGD);
}

template <typename Command> void TMainForm::RunGuarded(Command command) noexcept
{
    try {
        command();
    } catch (...) {
        ShowException(MainForm, CurrentExceptionMessage());
    }
}

LRESULT CALLBACK TMainForm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* form = reinterpret_cast<TMainForm*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (form == nullptr || form->MainForm != window) return DefWindowProcA(window, message, wParam, lParam);
    return form->Handle(message, wParam, lParam);
}

LRESULT CALLBACK TMainForm::MemoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* form = reinterpret_cast<TMainForm*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    // Asked with the key message at hand, a multi-line EDIT takes itself for part of a
    // dialog box: Tab then moves the focus and Escape closes the window. Asked without it,
    // it is a plain text area, and it wants Tab as a character as well.
    if (message == WM_GETDLGCODE) return CallWindowProcA(form->editProc_, window, message, wParam, 0) | DLGC_WANTTAB;
    if ((message == WM_KEYDOWN || message == WM_CHAR) && wParam == VK_ESCAPE) return 0;
    return CallWindowProcA(form->editProc_, window, message, wParam, lParam);
}

LRESULT TMainForm::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED) {
            switch (LOWORD(wParam)) {
            case idOpenRGD:
                RunGuarded([this] { commands_.OpenRGD(); });
                return 0;
            case idSaveTXT:
                RunGuarded([this] { commands_.SaveTXT(); });
                return 0;
            case idOpenTXT:
                RunGuarded([this] { commands_.OpenTXT(); });
                return 0;
            case idExit:
                RunGuarded([this] { commands_.Exit(); });
                return 0;
            case idCopy:
                RunGuarded([this] { commands_.Copy(); });
                return 0;
            case idPaste:
                RunGuarded([this] { commands_.Paste(); });
                return 0;
            default:
                return 0; // "Save RGD..." has no command
            }
        }
        break;
    case WM_CLOSE:
        // The close box, the system menu and Alt+F4. The window itself goes once the loop ends.
        RunGuarded([this] { commands_.Close(); });
        return 0;
    case WM_ACTIVATE:
        // The focus comes back to the control that had it when the window was left.
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus && IsChild(MainForm, focus)) lastFocus_ = focus;
        } else {
            SetFocus(lastFocus_ && IsWindowVisible(lastFocus_) ? lastFocus_ : BitBtnOpenRGD);
        }
        return 0;
    default:
        break;
    }
    return DefWindowProcA(MainForm, message, wParam, lParam);
}

std::optional<std::string> TMainForm::ExecuteFileDialog(TFileDialogId dialog)
{
    const auto index = static_cast<std::size_t>(dialog);
    const TDialogSetup& setup = kDialogs[index];
    std::string& fileName = dialogFileNames_[index];
    std::vector<char> buffer(32768, '\0');
    fileName.copy(buffer.data(), buffer.size() - 1);

    OPENFILENAMEA request{};
    request.lStructSize = sizeof request;
    request.hwndOwner = MainForm;
    request.lpstrFilter = setup.filter;
    request.nFilterIndex = 1;
    request.lpstrFile = buffer.data();
    request.nMaxFile = static_cast<DWORD>(buffer.size());
    request.lpstrDefExt = setup.defaultExt;
    request.Flags = setup.flags | OFN_EXPLORER;
    const BOOL chosen = setup.save ? GetSaveFileNameA(&request) : GetOpenFileNameA(&request);
    if (!chosen) return std::nullopt;
    fileName = buffer.data();
    return fileName;
}

void TMainForm::SetMemoVisible(bool visible)
{
    ShowWindow(Memo, visible ? SW_SHOW : SW_HIDE);
}

void TMainForm::ClearMemo()
{
    SetWindowTextA(Memo, "");
}

void TMainForm::WriteMemoLines(std::optional<std::uint64_t> bytes, const std::function<void(TStrings&)>& write)
{
    // The whole text is put together first, in a block of its size when that is known,
    // and goes into the control in one piece: an EDIT control takes a text far faster whole than
    // appended to line by line.
    std::string text;
    {
        TJoinedText lines("\r\n");
        if (bytes) lines.text.reserve(static_cast<std::size_t>(*bytes));
        write(lines);
        text = std::move(lines.text);
    }
    if (!SetWindowTextA(Memo, text.c_str())) throw std::bad_alloc();
}

void TMainForm::SaveMemoToFile(const std::string& path)
{
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(Memo)) + 1, '\0');
    text.resize(static_cast<std::size_t>(GetWindowTextA(Memo, text.data(), static_cast<int>(text.size()))));
    WriteTextFile(path, text);
}

void TMainForm::LoadMemoFromFile(const std::string& path)
{
    if (!SetWindowTextA(Memo, WithCrLfBreaks(ReadTextFile(path)).c_str())) throw std::bad_alloc();
}

void TMainForm::SelectAllMemo()
{
    SendMessageA(Memo, EM_SETSEL, 0, -1);
}

void TMainForm::CopyMemoToClipboard()
{
    SendMessageA(Memo, WM_COPY, 0, 0);
}

void TMainForm::PasteMemoFromClipboard()
{
    SendMessageA(Memo, WM_PASTE, 0, 0);
}

void TMainForm::Terminate()
{
    PostQuitMessage(0);
}

std::optional<std::uint64_t> TMainForm::AvailableMemory() const
{
    return AvailableSystemMemory();
}

TWindowToolkit::TTextCost TMainForm::TextCost() const
{
    // The listing is put together as 8-bit text (one byte a byte), turned into 16-bit text
    // on its way into the control (two) and kept there as 16-bit text (two more), with a
    // record for each line. Windows' own control comes to about five bytes a byte at the
    // peak; wine's, which lays out every line as it takes it, was measured at ten (a peak
    // of 925 MB for 94 MB of text in 90,000 lines). The larger figure keeps both on the
    // safe side.
    return {10.0, 48.0};
}
