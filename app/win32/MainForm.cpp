#include "MainForm.h"

#include "MainFormLayout.h"
#include "MemoText.h"
#include "SystemMemory.h"
#include "TextFilesWin.h"
#include "WindowErrors.h"
#include "gamedata/RgdFile.h"
#include "platform/CodePage.h"
#include "platform/Strings.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <exception>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

constexpr const wchar_t* kWindowClass = L"TMainForm";

// Control identifiers: kFirstControlId plus the control's index in the form description.
constexpr int kFirstControlId = 100;

// The timer that opens the file named on the command line once the window is on the screen.
constexpr UINT_PTR kOpenGivenFileTimer = 1;
// Long enough for the window to have been mapped, exposed and handed to the screen while
// the program waited (wine draws a window into a surface of its own and copies it to the X
// display only when the program is idle); short beside any file worth waiting for.
constexpr UINT kOpenGivenFileDelay = 100;

// ASCII or UTF-8 text of the description as a Unicode window takes it.
std::wstring Wide(std::string_view text)
{
    return Utf8ToWide(text);
}

// The dialog's filter as the system's file dialogs take it: a name and a pattern for
// each entry, each ended by NUL, and one more NUL at the end.
std::wstring FilterOf(const layout::TFileDialog& dialog)
{
    std::wstring filter;
    for (const layout::TFilter& entry : dialog.filters) {
        filter += Wide(entry.name);
        filter.push_back(L'\0');
        filter += Wide(entry.pattern);
        filter.push_back(L'\0');
    }
    filter.push_back(L'\0');
    return filter;
}

DWORD FlagsOf(const layout::TFileDialog& dialog)
{
    const struct {
        layout::TDialogOption option;
        DWORD flag;
    } kFlags[] = {
        {layout::doHideReadOnly, OFN_HIDEREADONLY},       {layout::doPathMustExist, OFN_PATHMUSTEXIST},
        {layout::doFileMustExist, OFN_FILEMUSTEXIST},     {layout::doEnableSizing, OFN_ENABLESIZING},
        {layout::doOverwritePrompt, OFN_OVERWRITEPROMPT}, {layout::doNoReadOnlyReturn, OFN_NOREADONLYRETURN},
    };
    DWORD flags = OFN_EXPLORER;
    for (const auto& entry : kFlags)
        if (dialog.options & entry.option) flags |= entry.flag;
    return flags;
}

// The window class and styles of each kind of control.
struct TControlStyle {
    const wchar_t* windowClass;
    DWORD style;
    DWORD exStyle;
};

TControlStyle StyleOf(const layout::TControl& control)
{
    DWORD tabStop = control.tabOrder ? WS_TABSTOP : 0;
    switch (control.kind) {
    case layout::TControlKind::Label:
        return {L"STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0};
    case layout::TControlKind::Button:
        // The first control that takes the focus starts the group the arrow keys move in.
        return {L"BUTTON", BS_PUSHBUTTON | tabStop | (control.tabOrder == 0 ? WS_GROUP : 0), 0};
    case layout::TControlKind::Memo:
        // Multi-line, wrapping (no horizontal scrolling), a vertical scroll bar only.
        return {L"EDIT", tabStop | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, WS_EX_CLIENTEDGE};
    }
    return {L"STATIC", 0, 0};
}

// One of the system's cursors by its number: 32512 the arrow, 32514 the wait cursor
// (the headers spell IDC_* as 8-bit resource names only, unless UNICODE is defined).
HCURSOR SystemCursor(int id)
{
    return LoadCursorW(nullptr, MAKEINTRESOURCEW(id));
}

// The system's wait cursor from the moment a command starts working until it is done.
class TWaitCursor {
public:
    explicit TWaitCursor(int& busy) : busy_(busy), previous_(SetCursor(SystemCursor(32514))) { ++busy_; }
    ~TWaitCursor()
    {
        --busy_;
        SetCursor(previous_);
    }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;

private:
    int& busy_;
    HCURSOR previous_;
};

int busyDepth = 0; // commands running; the wait cursor shows while it is above 0

bool IsHighSurrogate(WPARAM unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(WPARAM unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

void ShowException(HWND owner, const std::string& message) noexcept
{
    try {
        MessageBoxW(owner, Wide(message).c_str(), Wide(layout::kApplicationTitle).c_str(), MB_OK | MB_ICONSTOP);
    } catch (...) {
        // No memory even for the message: the box goes without one.
        MessageBoxW(owner, L"", L"Velkor", MB_OK | MB_ICONSTOP);
    }
}

void ShowBox(HWND owner, const std::string& text, const std::string& caption) noexcept
{
    try {
        MessageBoxW(owner, Wide(text).c_str(), Wide(caption).c_str(), MB_OK);
    } catch (...) {
        MessageBoxW(owner, L"", L"", MB_OK);
    }
}

std::wstring MemoToWide(std::string_view text)
{
    std::wstring wide(text.size(), L'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        wide[i] = static_cast<wchar_t>(Cp1252ToUnicode(static_cast<unsigned char>(text[i])));
    return wide;
}

std::string MemoFromWide(std::wstring_view text)
{
    std::string bytes(text.size(), '\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int byte = UnicodeToCp1252(static_cast<char16_t>(text[i]));
        bytes[i] = byte < 0 ? '?' : static_cast<char>(byte);
    }
    return bytes;
}

TMainForm::TMainForm(HINSTANCE instance)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &TMainForm::WindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    windowClass.hIconSm = static_cast<HICON>(LoadImageW(
        instance, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    windowClass.hCursor = SystemCursor(32512);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        throw std::runtime_error("The main window's class cannot be registered.");

    // A tool window with a close box only, of a fixed size; WS_EX_APPWINDOW gives it a
    // taskbar button all the same.
    const DWORD style = WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    const DWORD exStyle = WS_EX_TOOLWINDOW | WS_EX_APPWINDOW | WS_EX_CONTROLPARENT | WS_EX_ACCEPTFILES;
    RECT frame{0, 0, layout::kClientWidth, layout::kClientHeight};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    // Centred on the screen.
    const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    MainForm = CreateWindowExW(exStyle, kWindowClass, Wide(layout::kFormCaption).c_str(), style, left, top, width,
                               height, nullptr, nullptr, instance, this);
    if (!MainForm) throw std::runtime_error("The main window cannot be created.");

    // The description's face and height, for every control.
    font_ = CreateFontW(-layout::kFontPixelHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                        Wide(layout::kFontFace).c_str());
    SendMessageW(MainForm, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);

    // Made in the description's order, which is the tab order: Tab moves through them so.
    for (std::size_t i = 0; i < layout::kControls.size(); ++i) {
        const layout::TControl& control = layout::kControls[i];
        const TControlStyle made = StyleOf(control);
        HWND handle = CreateWindowExW(
            made.exStyle, made.windowClass, Wide(control.caption).c_str(), WS_CHILD | WS_VISIBLE | made.style,
            control.rect.left, control.rect.top, control.rect.width, control.rect.height, MainForm,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + i)), instance, nullptr);
        if (!handle) throw std::runtime_error("A control of the main window cannot be created.");
        SendMessageW(handle, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        ControlSlot(control.name) = handle;
    }
    FitLabelToText();
    AddSaveRGDHint(instance);
    // No limit of its own: as much text as the system lets it hold.
    SendMessageW(Memo, EM_SETLIMITTEXT, 0, 0);
    // Tab types a tab, Escape does nothing, pasted and typed text keeps to the code page.
    SetWindowLongPtrW(Memo, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    editProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(Memo, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TMainForm::MemoProc)));
}

TMainForm::~TMainForm()
{
    if (MainForm) DestroyWindow(MainForm);
    if (font_) DeleteObject(font_);
    if (labelFont_) DeleteObject(labelFont_);
}

HWND& TMainForm::ControlSlot(std::string_view name)
{
    const struct {
        std::string_view name;
        HWND TMainForm::*slot;
    } kSlots[] = {
        {"LabelInstuction", &TMainForm::LabelInstuction},
        {"BitBtnOpenRGD", &TMainForm::BitBtnOpenRGD},
        {"BitBtnSaveTXT", &TMainForm::BitBtnSaveTXT},
        {"BitBtnOpenTXT", &TMainForm::BitBtnOpenTXT},
        {"BitBtnSaveRGD", &TMainForm::BitBtnSaveRGD},
        {"BitBtnExit", &TMainForm::BitBtnExit},
        {"BitBtnCopy", &TMainForm::BitBtnCopy},
        {"BitBtnPaste", &TMainForm::BitBtnPaste},
        {"Memo", &TMainForm::Memo},
    };
    for (const auto& entry : kSlots)
        if (entry.name == name) return this->*entry.slot;
    throw std::logic_error("The form describes a control the window does not know.");
}

void TMainForm::Show(int showCommand)
{
    ShowWindow(MainForm, showCommand);
    // The window and every control painted at once.
    RedrawWindow(MainForm, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    SetFocus(BitBtnOpenRGD);
}

void TMainForm::OpenGivenFile(const std::string& path)
{
    RunGuarded([this, &path] { commands_.OpenGivenFile(path); });
}

void TMainForm::OpenGivenFileWhenShown(const std::string& path)
{
    // The wait cursor from now on; timers come only once every painting is done, after the
    // program has waited for them.
    if (!SetTimer(MainForm, kOpenGivenFileTimer, kOpenGivenFileDelay, nullptr)) {
        OpenGivenFile(path);
        return;
    }
    fileWhenShown_ = path;
    ++busyDepth;
    SetCursor(SystemCursor(32514));
}

void TMainForm::FitLabelToText()
{
    // The form's width for the instruction line was measured in the font it names; the
    // system may stand in another, wider one for it. The line stays one line: it gets the
    // whole client area's width less the form's own left margin, and a text wider still
    // is drawn in the same face with narrower letters, until it fits. The control draws a
    // line a little wider than the system measures it (under wine 776 pixels for 773
    // measured) and leaves out a last letter it cannot draw whole, so a text fits only
    // with a letter's width to spare.
    const auto found = std::find_if(layout::kControls.begin(), layout::kControls.end(),
                                    [](const layout::TControl& control) { return control.name == "LabelInstuction"; });
    if (found == layout::kControls.end()) return;
    const layout::TControl& label = *found;
    const std::wstring text = Wide(label.caption);
    const int room = layout::kClientWidth - 2 * label.rect.left;
    HDC dc = GetDC(LabelInstuction);
    if (!dc) return;
    const auto measure = [&](HFONT font, SIZE& extent, TEXTMETRICW& metrics) {
        HGDIOBJ old = SelectObject(dc, font);
        const BOOL measured = GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent) &&
                              GetTextMetricsW(dc, &metrics);
        SelectObject(dc, old);
        return measured != FALSE;
    };
    const auto needs = [](const SIZE& extent, const TEXTMETRICW& metrics) {
        return extent.cx + std::max<LONG>(metrics.tmAveCharWidth, 1);
    };
    SIZE extent{};
    TEXTMETRICW metrics{};
    const bool measured = measure(font_, extent, metrics);
    if (measured && needs(extent, metrics) > room) {
        LOGFONTW narrow{};
        GetObjectW(font_, sizeof narrow, &narrow);
        // The face's mean letter width scaled down, then a pixel less at a time.
        for (int width =
                 static_cast<int>(static_cast<long long>(metrics.tmAveCharWidth) * room / needs(extent, metrics));
             width >= 1; --width) {
            narrow.lfWidth = width;
            HFONT font = CreateFontIndirectW(&narrow);
            if (!font) break;
            SIZE narrowed{};
            TEXTMETRICW narrowedMetrics{};
            if (!measure(font, narrowed, narrowedMetrics) || needs(narrowed, narrowedMetrics) > room) {
                DeleteObject(font);
                continue;
            }
            labelFont_ = font;
            SendMessageW(LabelInstuction, WM_SETFONT, reinterpret_cast<WPARAM>(labelFont_), FALSE);
            break;
        }
    }
    ReleaseDC(LabelInstuction, dc);
    if (measured && needs(extent, metrics) <= label.rect.width) return;
    SetWindowPos(LabelInstuction, nullptr, 0, 0, room, label.rect.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TMainForm::AddSaveRGDHint(HINSTANCE instance)
{
    // A hint is a nicety: without the common controls the button simply has none.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES};
    if (!InitCommonControlsEx(&controls)) return;
    HWND tip =
        CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, MainForm, nullptr, instance, nullptr);
    if (!tip) return;
    // The text's line breaks are kept once the hint has a width to wrap at.
    SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 600);
    std::wstring text = Wide(layout::kSaveRGDHint);
    TTTOOLINFOW tool{};
    // The size every version of the control knows, with or without a manifest.
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = MainForm;
    tool.uId = reinterpret_cast<UINT_PTR>(BitBtnSaveRGD);
    tool.lpszText = text.data();
    SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

template <typename Command> void TMainForm::RunGuarded(Command command) noexcept
{
    TWaitCursor wait(busyDepth);
    try {
        command();
    } catch (...) {
        ShowException(MainForm, CurrentExceptionText());
    }
}

LRESULT CALLBACK TMainForm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* form = reinterpret_cast<TMainForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (form == nullptr || form->MainForm != window) return DefWindowProcW(window, message, wParam, lParam);
    return form->Handle(message, wParam, lParam);
}

LRESULT CALLBACK TMainForm::MemoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* form = reinterpret_cast<TMainForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return form->HandleMemo(window, message, wParam, lParam);
}

LRESULT TMainForm::HandleMemo(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GETDLGCODE: {
        // Asked with the key message at hand, a multi-line EDIT takes itself for part of a
        // dialog box: Tab then moves the focus and Escape closes the window. Asked without
        // it, it is a plain text area, and it wants Tab as a character as well, and Enter.
        // Shift+Tab and Ctrl+Tab leave it, as they leave the system's own edit boxes.
        LRESULT code = CallWindowProcW(editProc_, window, message, wParam, 0) | DLGC_WANTTAB;
        const auto* key = reinterpret_cast<const MSG*>(lParam);
        if (key != nullptr && key->message == WM_KEYDOWN) {
            if (key->wParam == VK_TAB && (GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0))
                return code & ~(DLGC_WANTTAB | DLGC_WANTALLKEYS);
            if (key->wParam == VK_RETURN) return code | DLGC_WANTALLKEYS;
        }
        return code;
    }
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) return 0;
        break;
    case WM_CHAR:
        if (wParam == VK_ESCAPE) return 0;
        // A character the code page lacks is typed as one '?': the high half of a pair
        // gives it and the low half that follows gives nothing.
        if (IsLowSurrogate(wParam) && pendingSurrogate_) {
            pendingSurrogate_ = false;
            return 0;
        }
        pendingSurrogate_ = IsHighSurrogate(wParam);
        if (wParam >= 0x20 && UnicodeToCp1252(static_cast<char16_t>(wParam)) < 0)
            return CallWindowProcW(editProc_, window, message, L'?', lParam);
        break;
    case WM_PASTE:
        try {
            PasteIntoMemo();
        } catch (...) {
            ShowException(MainForm, CurrentExceptionText());
        }
        return 0;
    default:
        break;
    }
    return CallWindowProcW(editProc_, window, message, wParam, lParam);
}

void TMainForm::PasteIntoMemo()
{
    // The clipboard's text as it enters: any CR, LF or CR LF a line break, any character
    // the code page lacks one '?'.
    std::wstring text;
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(Memo)) return;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* units = static_cast<const wchar_t*>(GlobalLock(data))) {
            const std::size_t room = GlobalSize(data) / sizeof(wchar_t);
            std::size_t length = 0;
            while (length < room && units[length] != L'\0') ++length;
            try {
                text = MemoToWide(
                    MemoTextFromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(units), length)));
            } catch (...) {
                GlobalUnlock(data);
                CloseClipboard();
                throw;
            }
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    SendMessageW(Memo, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
}

LRESULT TMainForm::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED) {
            const int index = LOWORD(wParam) - kFirstControlId;
            if (index < 0 || index >= static_cast<int>(layout::kControls.size())) return 0;
            switch (layout::kControls[static_cast<std::size_t>(index)].command) {
            case layout::TCommand::OpenRGD:
                RunGuarded([this] { commands_.OpenRGD(); });
                break;
            case layout::TCommand::SaveTXT:
                RunGuarded([this] { commands_.SaveTXT(); });
                break;
            case layout::TCommand::OpenTXT:
                RunGuarded([this] { commands_.OpenTXT(); });
                break;
            case layout::TCommand::Exit:
                RunGuarded([this] { commands_.Exit(); });
                break;
            case layout::TCommand::Copy:
                RunGuarded([this] { commands_.Copy(); });
                break;
            case layout::TCommand::Paste:
                RunGuarded([this] { commands_.Paste(); });
                break;
            case layout::TCommand::None:
                break; // "Save RGD..." has no command
            }
            return 0;
        }
        break;
    case WM_DROPFILES: {
        // The first file dropped, opened as one given on the command line.
        const auto drop = reinterpret_cast<HDROP>(wParam);
        std::wstring name(static_cast<std::size_t>(DragQueryFileW(drop, 0, nullptr, 0)) + 1, L'\0');
        name.resize(DragQueryFileW(drop, 0, name.data(), static_cast<UINT>(name.size())));
        DragFinish(drop);
        if (!name.empty()) {
            SetForegroundWindow(MainForm);
            OpenGivenFile(WideToUtf8(name));
        }
        return 0;
    }
    case WM_TIMER:
        if (wParam != kOpenGivenFileTimer) break;
        KillTimer(MainForm, kOpenGivenFileTimer);
        if (fileWhenShown_) {
            const std::string path = std::move(*fileWhenShown_);
            fileWhenShown_.reset();
            // The command's own wait cursor takes over, and the arrow comes back after it.
            --busyDepth;
            SetCursor(SystemCursor(32512));
            OpenGivenFile(path);
        }
        return 0;
    case DM_GETDEFID: {
        // Enter presses the button that has the focus, as Space does. The dialog manager
        // (IsDialogMessage) presses a focused button on Enter only when it is marked as the
        // default, which it marks only as Tab moves the focus; otherwise it asks the window
        // for its default button, and that is the focused one.
        HWND focus = GetFocus();
        if (focus && GetParent(focus) == MainForm &&
            (SendMessageW(focus, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
            return MAKELRESULT(GetDlgCtrlID(focus), DC_HASDEFID);
        return 0;
    }
    case WM_SETCURSOR:
        // While a command works, the whole window shows the wait cursor.
        if (busyDepth > 0) {
            SetCursor(SystemCursor(32514));
            return TRUE;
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
    return DefWindowProcW(MainForm, message, wParam, lParam);
}

std::optional<std::string> TMainForm::ExecuteFileDialog(TFileDialogId dialog)
{
    const layout::TFileDialog& setup = layout::FileDialog(dialog);
    std::string& fileName = dialogFileNames_[static_cast<std::size_t>(dialog)];
    std::vector<wchar_t> buffer(32768, L'\0');
    const std::wstring filter = FilterOf(setup);
    const std::wstring defaultExt = Wide(setup.defaultExt);

    OPENFILENAMEW request{};
    request.lStructSize = sizeof request;
    request.hwndOwner = MainForm;
    request.lpstrFilter = filter.c_str();
    request.nFilterIndex = 1;
    request.lpstrFile = buffer.data();
    request.nMaxFile = static_cast<DWORD>(buffer.size());
    request.lpstrDefExt = defaultExt.empty() ? nullptr : defaultExt.c_str();
    request.Flags = FlagsOf(setup);
    // A name typed without its extension opens the file with the default one. Wine's
    // dialog looks for the file as typed before it adds the extension, and refuses it;
    // so the dialog adds it without looking, and the window itself holds the choice to
    // an existing file, as the dialog would: it says so and asks again.
    const bool mustExist = !setup.save && (request.Flags & OFN_FILEMUSTEXIST) && request.lpstrDefExt != nullptr;
    if (mustExist) request.Flags &= ~static_cast<DWORD>(OFN_FILEMUSTEXIST);
    // The user picks with the usual cursor; the wait cursor comes back once the dialog is
    // gone, and the window is painted again where the dialog stood before the work starts.
    --busyDepth;
    SetCursor(SystemCursor(32512));
    BOOL chosen = FALSE;
    for (;;) {
        std::fill(buffer.begin(), buffer.end(), L'\0');
        Wide(fileName).copy(buffer.data(), buffer.size() - 1);
        chosen = setup.save ? GetSaveFileNameW(&request) : GetOpenFileNameW(&request);
        if (!chosen) break;
        fileName = WideToUtf8(buffer.data());
        const DWORD attributes = GetFileAttributesW(buffer.data());
        if (!mustExist || (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))) break;
        PaintNow();
        ShowException(MainForm, "Cannot open file \"" + fileName + "\". There is no such file.");
    }
    ++busyDepth;
    SetCursor(SystemCursor(32514));
    PaintNow();
    if (!chosen) return std::nullopt;
    return fileName;
}

void TMainForm::SetMemoVisible(bool visible)
{
    ShowWindow(Memo, visible ? SW_SHOW : SW_HIDE);
    // Hidden before a long read: the form is painted without it at once.
    if (!visible) PaintNow();
}

void TMainForm::PaintNow()
{
    // The whole window and every control in it, not only what the system took for spoilt
    // (wine leaves the place of a control just hidden as it was, beyond where the dialog
    // stood), nor the window alone as UpdateWindow paints it.
    RedrawWindow(MainForm, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    // Wine paints into a surface of its own and hands it to the screen only when the
    // program looks for messages and finds none; this look takes none away.
    MSG pending;
    PeekMessageW(&pending, nullptr, 0, 0, PM_NOREMOVE);
}

void TMainForm::ClearMemo()
{
    SetWindowTextW(Memo, L"");
}

void TMainForm::WriteMemoLines(std::optional<std::uint64_t> bytes, const std::function<void(TStrings&)>& write)
{
    // The whole text is put together first, in a block of its size when that is known,
    // and goes into the control in one piece: an EDIT control takes a text far faster
    // whole than appended to line by line.
    std::wstring text;
    {
        TJoinedText lines("\r\n");
        if (bytes) lines.text.reserve(static_cast<std::size_t>(*bytes));
        write(lines);
        text = MemoToWide(lines.text);
    }
    if (!SetWindowTextW(Memo, text.c_str())) throw std::bad_alloc();
}

void TMainForm::SaveMemoToFile(const std::string& path)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(Memo)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(Memo, text.data(), static_cast<int>(text.size()))));
    WriteTextFile(path, MemoFromWide(text));
}

void TMainForm::LoadMemoFromFile(const std::string& path)
{
    if (!SetWindowTextW(Memo, MemoToWide(ReadTextFileForMemo(path)).c_str())) throw std::bad_alloc();
}

void TMainForm::SelectAllMemo()
{
    SendMessageW(Memo, EM_SETSEL, 0, -1);
}

void TMainForm::CopyMemoToClipboard()
{
    SendMessageW(Memo, WM_COPY, 0, 0);
}

void TMainForm::PasteMemoFromClipboard()
{
    SendMessageW(Memo, WM_PASTE, 0, 0);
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
    // (two) and kept there as 16-bit text (two more), with a record for each line.
    // Windows' own control comes to about five bytes a byte at the peak; wine's, which
    // lays out every line as it takes it, was measured at ten (a peak of 925 MB for 94 MB
    // of text in 90,000 lines). The larger figure keeps both on the safe side.
    return {10.0, 48.0};
}

std::uint64_t TMainForm::MaxListingBytes() const
{
    // The EDIT control lays out the whole text as it takes it, and the window answers
    // nothing meanwhile: wine's takes a megabyte in about two seconds and slows further
    // beyond (bench/README.md), so a larger listing is refused rather than left to hang.
    return kMaxListingBytes;
}
