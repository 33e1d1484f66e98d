#pragma once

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
};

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
