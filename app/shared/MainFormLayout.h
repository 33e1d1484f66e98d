#pragma once

// The main window as both toolkits build it: its caption, size and font, every control
// with its place, caption and tab order, and the three file dialogs. Written once here,
// free of any toolkit; each window maps these onto its own widgets or controls.

#include "VelkorVersion.h"
#include "WindowCommands.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace layout {

// The application's title: the text of its taskbar entry and the caption of its error box.
inline constexpr std::string_view kApplicationTitle = "Velkor";

// The main window: its caption, its name and the size of its client area in pixels. It
// has a fixed size, a small caption bar with a close box only, and is centred on the
// screen when first shown.
inline constexpr std::string_view kFormName = "MainForm";
inline constexpr std::string_view kFormCaption = "Velkor " VELKOR_VERSION_CAPTION;
inline constexpr int kClientWidth = 792;
inline constexpr int kClientHeight = 573;

// The font of the window and of every control: its face and its height in pixels (the
// character height, 8 point at 96 pixels per inch).
inline constexpr std::string_view kFontFace = "MS Sans Serif";
inline constexpr int kFontPixelHeight = 11;

enum class TControlKind { Label, Button, Memo };

// What a control runs when it is clicked.
enum class TCommand { None, OpenRGD, SaveTXT, OpenTXT, Exit, Copy, Paste };

struct TRect {
    int left;
    int top;
    int width;
    int height;
    friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

struct TControl {
    std::string_view name;
    TControlKind kind;
    TRect rect; // inside the client area
    std::string_view caption;
    std::optional<int> tabOrder; // none: the control never takes the focus
    TCommand command;
};

inline constexpr std::string_view kInstruction =
    "How to use: simpy open an RGD file, save it as a text file, edit it, and then open the text file and save it "
    "as a new RGD file. No guarantees that it will work though!";

// The hint "Save RGD..." shows under the pointer: the button does nothing, and the last
// step of the instruction is velkor-patch's.
inline constexpr std::string_view kSaveRGDHint =
    "Does nothing: the window never writes a .rgd file.\n"
    "velkor-patch writes the values edited in a saved listing back into one:\n"
    "velkor-patch ORIGINAL.rgd EDITED.txt -o NEW.rgd";

// The controls in the order they are made, which is their tab order after the label.
// Buttons show their caption only, without pictures. The text area (the memo) is
// editable and visible at first, has a vertical scroll bar only, wraps long lines at its
// right edge and takes the Tab key as a tab character.
inline constexpr std::array<TControl, 9> kControls{{
    {"LabelInstuction", TControlKind::Label, {4, 4, 758, 13}, kInstruction, std::nullopt, TCommand::None},
    {"BitBtnOpenRGD", TControlKind::Button, {4, 24, 75, 23}, "Open RGD...", 0, TCommand::OpenRGD},
    {"BitBtnSaveTXT", TControlKind::Button, {4, 48, 75, 23}, "Save TXT...", 1, TCommand::SaveTXT},
    {"BitBtnOpenTXT", TControlKind::Button, {4, 72, 75, 23}, "Open TXT...", 2, TCommand::OpenTXT},
    {"BitBtnSaveRGD", TControlKind::Button, {4, 96, 75, 23}, "Save RGD...", 3, TCommand::None},
    {"BitBtnExit", TControlKind::Button, {4, 120, 75, 23}, "Exit", 4, TCommand::Exit},
    {"BitBtnCopy", TControlKind::Button, {4, 144, 75, 23}, "Copy", 5, TCommand::Copy},
    {"BitBtnPaste", TControlKind::Button, {4, 168, 75, 23}, "Paste", 6, TCommand::Paste},
    {"Memo", TControlKind::Memo, {84, 24, 705, 545}, "", 7, TCommand::None},
}};

// What a file dialog allows, as flags.
enum TDialogOption : unsigned {
    doHideReadOnly = 1u << 0,    // no read-only check box
    doPathMustExist = 1u << 1,   // only a name in an existing folder
    doFileMustExist = 1u << 2,   // only an existing file
    doEnableSizing = 1u << 3,    // the dialog can be resized
    doOverwritePrompt = 1u << 4, // asks before an existing file is replaced
    doNoReadOnlyReturn = 1u << 5 // a read-only file cannot be chosen
};

struct TFilter {
    std::string_view name;    // what the dialog shows, e.g. "TXT files (*.txt)"
    std::string_view pattern; // e.g. "*.txt"
};

// A file dialog. None sets a title, a starting folder or a filter index: the first filter
// is preselected. The default extension, without its dot, is added to a typed name that
// has none; empty: nothing is added.
struct TFileDialog {
    std::string_view name;
    TFileDialogId id;
    bool save;
    std::array<TFilter, 2> filters;
    std::string_view defaultExt;
    unsigned options;
};

inline constexpr std::array<TFileDialog, 3> kFileDialogs{{
    {"OpenDialogRGD",
     TFileDialogId::OpenRGD,
     false,
     {{{"Relic Game Data (*.rgd)", "*.rgd"}, {"All files (*.*)", "*.*"}}},
     "rgd",
     doHideReadOnly | doPathMustExist | doFileMustExist | doEnableSizing},
    {"SaveDialogTXT",
     TFileDialogId::SaveTXT,
     true,
     {{{"TXT files (*.txt)", "*.txt"}, {"All files (*.*)", "*.*"}}},
     "txt",
     doOverwritePrompt | doHideReadOnly | doPathMustExist | doNoReadOnlyReturn | doEnableSizing},
    {"OpenDialogTXT",
     TFileDialogId::OpenTXT,
     false,
     {{{"TXT files (*.txt)", "*.txt"}, {"All files (*.*)", "*.*"}}},
     "",
     doHideReadOnly | doPathMustExist | doFileMustExist | doEnableSizing},
}};

// The dialog the commands ask for by this id.
constexpr const TFileDialog& FileDialog(TFileDialogId id)
{
    return kFileDialogs[static_cast<std::size_t>(id)];
}

} // namespace layout

namespace layout {

// Each dialog stands at the index of its id, and the controls that take the focus are
// made in their tab order.
constexpr bool DialogsInIdOrder()
{
    for (std::size_t i = 0; i < kFileDialogs.size(); ++i)
        if (static_cast<std::size_t>(kFileDialogs[i].id) != i) return false;
    return true;
}
constexpr bool ControlsInTabOrder()
{
    int next = 0;
    for (const TControl& control : kControls)
        if (control.tabOrder && *control.tabOrder != next++) return false;
    return true;
}
static_assert(DialogsInIdOrder());
static_assert(ControlsInTabOrder());

} // namespace layout
