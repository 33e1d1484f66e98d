#include "QtDialogs.h"

#include "BusyCursor.h"
#include "TextArea.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QTreeView>

std::optional<QString> RefusalOf(const TFileDialogSettings& dialog, const QString& path)
{
    const QFileInfo info(path);
    if (dialog.pathMustExist && !info.absoluteDir().exists())
        return QStringLiteral("The folder \"%1\" does not exist.").arg(QDir::toNativeSeparators(info.absolutePath()));
    if (info.isDir()) return QStringLiteral("\"%1\" is a folder.").arg(QDir::toNativeSeparators(path));
    if (dialog.fileMustExist && !info.exists())
        return QStringLiteral("The file \"%1\" does not exist.").arg(QDir::toNativeSeparators(path));
    if (dialog.noReadOnlyReturn && info.exists() && IsReadOnlyFile(path))
        return QStringLiteral("The file \"%1\" is read-only. Choose another file name.")
            .arg(QDir::toNativeSeparators(path));
    return std::nullopt;
}

bool IsReadOnlyFile(const QString& path)
{
    const QFileInfo info(path);
    return !info.isWritable() || !info.permission(QFileDevice::WriteOwner);
}

namespace {

// The file an open dialog's choice names: the name as it stands when such a file exists,
// otherwise, when the name has no suffix, the name with the default suffix. (The
// toolkit's own default suffix would turn "README" into "README.rgd" even when README
// is there to be opened.)
QString OpenedPath(const TFileDialogSettings& settings, const QString& path)
{
    if (settings.kind != TFileDialogSettings::TKind::Open || settings.defaultSuffix.isEmpty()) return path;
    const QFileInfo info(path);
    if (info.exists() || !info.suffix().isEmpty() || info.fileName().isEmpty()) return path;
    return path + u'.' + settings.defaultSuffix;
}

// The file dialog drawn by the toolkit itself refuses a choice that breaks the rules
// while it is still open, before it asks whether to replace a file.
class TFileDialog : public QFileDialog {
public:
    TFileDialog(const TFileDialogSettings& settings, QWidget* owner) : QFileDialog(owner), settings_(settings) {}

    void accept() override
    {
        const QStringList files = selectedFiles();
        if (!files.isEmpty() && !QFileInfo(files.first()).isDir()) {
            const QString path = OpenedPath(settings_, files.first());
            if (const auto refusal = RefusalOf(settings_, path)) {
                QMessageBox box(QMessageBox::Warning, windowTitle(), *refusal, QMessageBox::Ok, this);
                box.exec();
                return;
            }
            if (path != files.first()) {
                // The name as typed names no file, the name with the suffix does: taken as
                // it is. The toolkit's own check would look for the name as typed (the
                // name field keeps what the user typed while it has the focus), and the
                // caller adds the suffix in the same way.
                QDialog::accept();
                return;
            }
        }
        QFileDialog::accept(); // a folder is opened, an existing file to replace is asked about
    }

    void done(int result) override
    {
        // The name completion list is a window of its own: closed with the dialog, so
        // that it is not left on the screen to swallow the next click.
        for (auto* completer : findChildren<QCompleter*>())
            if (QWidget* list = completer->popup(); list != nullptr && list->isVisible()) list->hide();
        QFileDialog::done(result);
    }

private:
    TFileDialogSettings settings_;
};

// The toolkit's dialog opens at a size that cuts its detail columns (dates most of all).
// It opens wide enough for a name of some 40 characters beside the other columns, each of
// which takes the width its contents need; the name column takes what is left.
void ShowColumnsWhole(QFileDialog& dialog)
{
    if (auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = view->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    const QFontMetrics metrics(dialog.font());
    QSize size(metrics.averageCharWidth() * 130, metrics.height() * 34);
    size = size.expandedTo(dialog.sizeHint());
    if (const QScreen* screen = dialog.screen()) size = size.boundedTo(screen->availableGeometry().size());
    dialog.resize(size);
}

} // namespace

void KeepNoToolkitSettings()
{
    const QString nowhere = QStringLiteral("/dev/null/velkor-stores-no-settings");
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
        for (const auto scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, nowhere);
}

void MatchEveryFileForAllFiles(QFileDialog& dialog)
{
    // The toolkit reads "*.*" as a name with a dot in it; its folder view filters with
    // the patterns of the chosen entry, so that entry's "*.*" is made "*" there.
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (model == nullptr) return;
    QStringList patterns = model->nameFilters();
    if (!patterns.contains(QStringLiteral("*.*"))) return;
    for (QString& pattern : patterns)
        if (pattern == QStringLiteral("*.*")) pattern = QStringLiteral("*");
    model->setNameFilters(patterns);
}

QFileDialog* TQtDialogProvider::DialogFor(const TFileDialogSettings& settings, QWidget* owner)
{
    auto& dialog = dialogs_[settings.name];
    if (!dialog || dialog->parentWidget() != owner) {
        delete dialog.data();
        dialog = new TFileDialog(settings, owner);
        dialog->setObjectName(settings.name);
        if (settings.kind == TFileDialogSettings::TKind::Open) {
            dialog->setAcceptMode(QFileDialog::AcceptOpen);
            dialog->setFileMode(settings.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        } else {
            dialog->setAcceptMode(QFileDialog::AcceptSave);
            dialog->setFileMode(QFileDialog::AnyFile);
        }
        dialog->setNameFilters(settings.nameFilters);
        // An open dialog's suffix is added only where the name as typed names no file.
        if (settings.kind == TFileDialogSettings::TKind::Save) dialog->setDefaultSuffix(settings.defaultSuffix);
        dialog->setOption(QFileDialog::DontConfirmOverwrite, !settings.overwritePrompt);
        dialog->setSizeGripEnabled(settings.sizable);
        QFileDialog* const created = dialog;
        QObject::connect(created, &QFileDialog::filterSelected, created,
                         [created] { MatchEveryFileForAllFiles(*created); });
        MatchEveryFileForAllFiles(*created);
        ShowColumnsWhole(*created);
    }
    // Where the user last was in this dialog: that file's folder, its name offered.
    if (const auto last = lastChosen_.find(settings.name); last != lastChosen_.end()) {
        const QFileInfo info(last->second);
        if (info.absoluteDir().exists()) {
            dialog->setDirectory(info.absolutePath());
            dialog->selectFile(info.fileName());
        }
    }
    return dialog;
}

std::optional<QString> TQtDialogProvider::ExecuteFileDialog(const TFileDialogSettings& settings, QWidget* owner)
{
    QFileDialog* dialog = DialogFor(settings, owner);
    for (;;) {
        if (dialog->exec() != QDialog::Accepted) return std::nullopt;
        const QStringList files = dialog->selectedFiles();
        if (files.isEmpty()) return std::nullopt;
        const QString path = QFileInfo(OpenedPath(settings, files.first())).absoluteFilePath();
        const auto refusal = RefusalOf(settings, path);
        if (!refusal) {
            lastChosen_[settings.name] = path;
            return path;
        }
        // A dialog of the system's own may let such a choice through: say why, and ask again.
        QMessageBox box(QMessageBox::Warning, dialog->windowTitle(), *refusal, QMessageBox::Ok, owner);
        box.exec();
    }
}

void TQtDialogProvider::ShowException(const QString& message, QWidget* owner)
{
    const TArrowCursor waitingForTheUser;
    QMessageBox box(QMessageBox::Critical, kApplicationTitle, message, QMessageBox::Ok, owner);
    box.exec();
}

MessageBoxHook QtMessageBoxHook()
{
    return [](const std::string& text, const std::string& caption) {
        QWidget* owner = QApplication::activeModalWidget();
        if (owner == nullptr) owner = QApplication::activeWindow();
        const TArrowCursor waitingForTheUser;
        QMessageBox box(QMessageBox::NoIcon, TextFromBytes(caption), TextFromBytes(text), QMessageBox::Ok, owner);
        box.exec();
    };
}
