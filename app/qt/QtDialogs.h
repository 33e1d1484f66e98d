#pragma once

#include "AppErrors.h"
#include "DialogProvider.h"
#include "MainFormLayout.h"
#include "platform/MessageBox.h"

#include <QPointer>

#include <map>

class QFileDialog;

// The application's title: the taskbar's text and the caption of the error box.
inline const QString kApplicationTitle = QtText(layout::kApplicationTitle);

// Why a chosen path does not meet the dialog's rules, or none when it does.
std::optional<QString> RefusalOf(const TFileDialogSettings& dialog, const QString& path);

// Whether the file is read-only: not writable for this user, or without its owner's write
// permission (which holds even for a user who may write anything).
bool IsReadOnlyFile(const QString& path);

// Makes the dialog's "All files (*.*)" entry match every file, a name without a dot
// included, as that entry does where it comes from; its caption stays as it is. Does
// nothing to a dialog of the system's own.
void MatchEveryFileForAllFiles(QFileDialog& dialog);

// The program stores no settings, and the toolkit's own file dialog would keep its last
// folder and history in the user's settings and start there in the next run. Its settings
// are sent where no file can be made (a path below /dev/null), so it neither reads nor
// writes any: each dialog starts in the working folder and remembers only for this run.
void KeepNoToolkitSettings();

// Real dialogs. Each file dialog is created on its first use and kept. Each remembers,
// for as long as the program runs, the file last chosen in it: it opens again in that
// file's folder with its name offered. Nothing is stored on disk.
class TQtDialogProvider : public TDialogProvider {
public:
    std::optional<QString> ExecuteFileDialog(const TFileDialogSettings& dialog, QWidget* owner) override;
    void ShowException(const QString& message, QWidget* owner) override;

    // The dialog as it is set up for its next use (for tests).
    QFileDialog* DialogFor(const TFileDialogSettings& dialog, QWidget* owner);

private:
    std::map<QString, QPointer<QFileDialog>> dialogs_;
    std::map<QString, QString> lastChosen_; // full path, by the dialog's name
};

// The message-box hook of the program: a modal box over the active window with the
// caption, the text, an OK button and no icon.
MessageBoxHook QtMessageBoxHook();
