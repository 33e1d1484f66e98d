#pragma once

#include "MainFormLayout.h"

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// How one of the window's file dialogs is set up. The window describes its dialogs with
// these, and a dialog provider shows them.
struct TFileDialogSettings {
    enum class TKind { Open, Save };

    QString name; // the component's name, e.g. "OpenDialogRGD"
    TKind kind = TKind::Open;
    QStringList nameFilters;   // the first one is preselected
    QString defaultSuffix;     // added to a file name typed without one; empty for none
    bool pathMustExist = true; // only a file in an existing folder
    bool fileMustExist = false;
    bool overwritePrompt = false;  // ask before an existing file is replaced
    bool noReadOnlyReturn = false; // a read-only file cannot be chosen
    bool sizable = true;           // the dialog can be resized
};

// The settings of one of the window's dialogs as the shared form describes it. The
// toolkit's dialog has no read-only check box to hide.
inline TFileDialogSettings FileDialogSettings(const layout::TFileDialog& dialog)
{
    auto text = [](std::string_view utf8) {
        return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    };
    TFileDialogSettings settings;
    settings.name = text(dialog.name);
    settings.kind = dialog.save ? TFileDialogSettings::TKind::Save : TFileDialogSettings::TKind::Open;
    // The toolkit reads the patterns from the parentheses of the text it shows.
    for (const layout::TFilter& filter : dialog.filters) settings.nameFilters << text(filter.name);
    settings.defaultSuffix = text(dialog.defaultExt);
    settings.pathMustExist = (dialog.options & layout::doPathMustExist) != 0;
    settings.fileMustExist = (dialog.options & layout::doFileMustExist) != 0;
    settings.overwritePrompt = (dialog.options & layout::doOverwritePrompt) != 0;
    settings.noReadOnlyReturn = (dialog.options & layout::doNoReadOnlyReturn) != 0;
    settings.sizable = (dialog.options & layout::doEnableSizing) != 0;
    return settings;
}

// The modal windows a command of the main window opens besides message boxes: the file
// dialogs and the box for an error that ended a command. The program shows real ones;
// tests choose files and record boxes.
class TDialogProvider {
public:
    virtual ~TDialogProvider() = default;

    // Runs the dialog over owner: the full path of the chosen file, or none when cancelled.
    virtual std::optional<QString> ExecuteFileDialog(const TFileDialogSettings& dialog, QWidget* owner) = 0;

    // The error box: captioned with the application's title, a stop icon, an OK button
    // and the error's message (empty when it has none). Returns when it is closed.
    virtual void ShowException(const QString& message, QWidget* owner) = 0;
};
