#pragma once

#include "DialogProvider.h"
#include "platform/MessageBox.h"

#include <QPointer>

#include <map>

class QFileDialog;

// The application's title: the taskbar's text and the caption of the error box.
inline const QString kApplicationTitle = QStringLiteral("Velkor");

// Why a chosen path does not meet the dialog's rules, or none when it does.
std::optional<QString> RefusalOf(const TFileDialogSettings& dialog, const QString& path);

// Whether the file is read-only: not writable for this user, or without its owner's write
// permission (which holds even for a user who may write anything).
bool IsReadOnlyFile(const QString& path);

// Real dialogs. Each file dialog is created on its first use and kept, so it opens again
// in the folder it was left in.
class TQtDialogProvider : public TDialogProvider {
public:
    std::optional<QString> ExecuteFileDialog(const TFileDialogSettings& dialog, QWidget* owner) override;
    void ShowException(const QString& message, QWidget* owner) override;

private:
    QFileDialog* DialogFor(const TFileDialogSettings& dialog, QWidget* owner);
    std::map<QString, QPointer<QFileDialog>> dialogs_;
};

// The message-box hook of the program: a modal box over the active window with the
// caption, the text, an OK button and no icon.
MessageBoxHook QtMessageBoxHook();
