// The real file dialogs and boxes of the program, driven as a user would answer them.

#include "QtDialogs.h"
#include "TempDir.h"
#include "WindowFont.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <filesystem>
#include <functional>

namespace {

// Answers the modal windows that come up, in order: each step waits for a modal window
// of its class and acts on it. A modal window that no step expects, or one still waiting
// after a while, is closed and noted, so a failure never leaves the test hanging.
class TModalScript {
public:
    struct TStep {
        const char* className;
        std::function<void(QWidget*)> action;
    };

    explicit TModalScript(std::vector<TStep> steps) : steps_(std::move(steps))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
        timer_.start(20);
        clock_.start();
    }
    bool Done() const { return next_ == steps_.size(); }
    const QStringList& Unexpected() const { return unexpected_; }

private:
    void Tick()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) return;
        if (Done() || clock_.elapsed() > 10000) {
            unexpected_ << QString::fromLatin1(modal->metaObject()->className());
            if (auto* dialog = qobject_cast<QDialog*>(modal)) QTimer::singleShot(0, dialog, &QDialog::reject);
            return;
        }
        if (!modal->inherits(steps_[next_].className)) return;
        // Acted on outside the timer: an action that opens another modal window runs a
        // nested loop, in which this timer would not fire again.
        QTimer::singleShot(0, modal, [modal, action = steps_[next_++].action] { action(modal); });
    }

    std::vector<TStep> steps_;
    std::size_t next_ = 0;
    QStringList unexpected_;
    QTimer timer_;
    QElapsedTimer clock_;
};

// Types the name into the dialog's file name field and presses Return, as a user does.
void Type(QFileDialog* dialog, const QString& name)
{
    auto* field = dialog->findChild<QLineEdit*>("fileNameEdit");
    QVERIFY(field != nullptr);
    // What a user's typing does: the name typed replaces any file picked in the list.
    for (auto* view : dialog->findChildren<QAbstractItemView*>()) view->clearSelection();
    // The keys go to the field, which has the focus while the user types.
    dialog->activateWindow();
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    field->setText(name);
    QTest::keyClick(field, Qt::Key_Return);
}

// The names the dialog's folder view lists in its current folder, once it has read them.
QStringList Listed(QFileDialog* dialog)
{
    auto* model = dialog->findChild<QFileSystemModel*>();
    if (model == nullptr) return {"no folder view"};
    const QModelIndex folder = model->index(dialog->directory().absolutePath());
    QStringList names;
    for (int row = 0; row < model->rowCount(folder); ++row) names << model->index(row, 0, folder).data().toString();
    names.sort();
    return names;
}

// Chooses the dialog's file type entry as a user does, from its list.
void ChooseFileType(QFileDialog* dialog, int index)
{
    auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
    QVERIFY(types != nullptr);
    types->setFocus();
    types->setCurrentIndex(index);
    emit types->activated(index);
    emit types->textActivated(types->itemText(index));
}

TFileDialogSettings OpenSettings()
{
    TFileDialogSettings settings;
    settings.name = "OpenDialogRGD";
    settings.kind = TFileDialogSettings::TKind::Open;
    settings.nameFilters = QStringList{"Relic Game Data (*.rgd)", "All files (*.*)"};
    settings.defaultSuffix = "rgd";
    settings.fileMustExist = true;
    return settings;
}

TFileDialogSettings SaveSettings()
{
    TFileDialogSettings settings;
    settings.name = "SaveDialogTXT";
    settings.kind = TFileDialogSettings::TKind::Save;
    settings.nameFilters = QStringList{"TXT files (*.txt)", "All files (*.*)"};
    settings.defaultSuffix = "txt";
    settings.overwritePrompt = true;
    settings.noReadOnlyReturn = true;
    return settings;
}

} // namespace

class DialogsTest : public QObject {
    Q_OBJECT

private slots:
    // As the program does: the toolkit's dialogs read and write no settings file.
    void initTestCase() { KeepNoToolkitSettings(); }

    void refusals_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("name");    // inside a fresh folder holding "file.txt", "readonly.txt", "folder"
        QTest::addColumn<QString>("refusal"); // the start of the refusal, or empty when accepted
        QTest::newRow("open an existing file") << false << "file.txt"
                                               << "";
        QTest::newRow("open a missing file") << false << "missing.txt"
                                             << "The file ";
        QTest::newRow("open in a missing folder") << false << "nowhere/file.txt"
                                                  << "The folder ";
        QTest::newRow("open a folder") << false << "folder"
                                       << "\"";
        QTest::newRow("open a read-only file") << false << "readonly.txt"
                                               << "";
        QTest::newRow("save a new file") << true << "new.txt"
                                         << "";
        QTest::newRow("save over a file") << true << "file.txt"
                                          << "";
        QTest::newRow("save over a read-only file") << true << "readonly.txt"
                                                    << "The file ";
        QTest::newRow("save in a missing folder") << true << "nowhere/new.txt"
                                                  << "The folder ";
    }

    void refusals()
    {
        QFETCH(bool, save);
        QFETCH(QString, name);
        QFETCH(QString, refusal);
        TempDir dir;
        dir.Write("file.txt", "x");
        const auto readOnly = dir.Write("readonly.txt", "x");
        std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
        std::filesystem::create_directory(dir.File("folder"));

        const auto result =
            RefusalOf(save ? SaveSettings() : OpenSettings(), QString::fromStdString(dir.File("")) + name);
        if (refusal.isEmpty()) {
            QVERIFY2(!result, qPrintable(result.value_or("")));
        } else {
            QVERIFY(result.has_value());
            QVERIFY2(result->startsWith(refusal), qPrintable(*result));
        }
        // A read-only file is read-only even for a user who may write anything.
        QVERIFY(IsReadOnlyFile(QString::fromStdString(readOnly)));
        QVERIFY(!IsReadOnlyFile(QString::fromStdString(dir.File("file.txt"))));
    }

    void openDialogReturnsTheChosenFile()
    {
        TempDir dir;
        const auto path = QString::fromStdString(dir.Write("doc.rgd", "x"));
        TQtDialogProvider provider;
        QWidget owner;
        QFileDialog* seen = nullptr;
        {
            TModalScript script({{"QFileDialog", [&](QWidget* modal) {
                                      seen = static_cast<QFileDialog*>(modal);
                                      Type(seen, path);
                                  }}});
            const auto chosen = provider.ExecuteFileDialog(OpenSettings(), &owner);
            QVERIFY(script.Done());
            QCOMPARE(script.Unexpected(), QStringList());
            QCOMPARE(chosen, std::optional<QString>(path));
        }
        QCOMPARE(seen->objectName(), QStringLiteral("OpenDialogRGD"));
        QCOMPARE(seen->acceptMode(), QFileDialog::AcceptOpen);
        QCOMPARE(seen->fileMode(), QFileDialog::ExistingFile);
        QCOMPARE(seen->nameFilters(), OpenSettings().nameFilters);
        QCOMPARE(seen->selectedNameFilter(), QStringLiteral("Relic Game Data (*.rgd)"));

        // Cancelled, it gives none; it is the same dialog, kept for the next time.
        TModalScript cancel({{"QFileDialog", [&](QWidget* modal) {
                                  QCOMPARE(modal, static_cast<QWidget*>(seen));
                                  static_cast<QFileDialog*>(modal)->reject();
                              }}});
        QCOMPARE(provider.ExecuteFileDialog(OpenSettings(), &owner), std::optional<QString>());
        QVERIFY(cancel.Done());
        QCOMPARE(cancel.Unexpected(), QStringList());
    }

    void allFilesListsNamesWithoutADot()
    {
        TempDir dir;
        dir.Write("README", "x");
        dir.Write("doc.rgd", "x");
        dir.Write("notes.txt", "x");
        dir.Write("tank.rgd", "x");
        const QString folder = QString::fromStdString(dir.File(""));
        TQtDialogProvider provider;
        QWidget owner;
        // The folder view lists what the chosen entry matches; the captions stay.
        QFileDialog* dialog = provider.DialogFor(OpenSettings(), &owner);
        dialog->setDirectory(folder);
        QTRY_COMPARE(Listed(dialog), QStringList({"doc.rgd", "tank.rgd"}));
        ChooseFileType(dialog, 1);
        QTRY_COMPARE(Listed(dialog), QStringList({"README", "doc.rgd", "notes.txt", "tank.rgd"}));
        ChooseFileType(dialog, 0);
        QTRY_COMPARE(Listed(dialog), QStringList({"doc.rgd", "tank.rgd"}));
        auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
        QCOMPARE(types->count(), 2);
        QCOMPARE(types->itemText(1), QStringLiteral("All files (*.*)"));

        // A name without a dot is chosen as it stands; a name without its suffix that
        // names no file is the file with the default suffix.
        // Under either entry of the file types.
        struct TCase {
            int type;
            QString typed, expected;
        };
        for (const TCase& c : {TCase{1, "README", "README"}, TCase{1, "tank", "tank.rgd"}, TCase{0, "tank", "tank.rgd"},
                               TCase{0, folder + "doc", "doc.rgd"}}) {
            TModalScript script({{"QFileDialog", [&, type = c.type, typed = c.typed](QWidget* modal) {
                                      auto* shown = static_cast<QFileDialog*>(modal);
                                      ChooseFileType(shown, type);
                                      Type(shown, typed);
                                  }}});
            const auto chosen = provider.ExecuteFileDialog(OpenSettings(), &owner);
            QVERIFY(script.Done());
            QCOMPARE(script.Unexpected(), QStringList());
            QCOMPARE(chosen, std::optional<QString>(folder + c.expected));
        }
    }

    void dialogOpensWithItsColumnsWhole()
    {
        TempDir dir;
        const QString longName = QStringLiteral("a_long_unit_name_of_forty_characters.rgd");
        dir.Write(longName.toStdString(), std::string(123456, 'x'));
        dir.Write("b.rgd", "x");
        TQtDialogProvider provider;
        QWidget owner; // the dialog takes the window's font from it, as over the main window
        owner.setFont(WindowFont());
        for (const auto& settings : {OpenSettings(), SaveSettings()}) {
            QFileDialog* dialog = provider.DialogFor(settings, &owner);
            dialog->setDirectory(QString::fromStdString(dir.File("")));
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            QTRY_COMPARE(Listed(dialog).size(), settings.kind == TFileDialogSettings::TKind::Open ? 2 : 0);
            auto* view = dialog->findChild<QTreeView*>("treeView");
            QVERIFY(view != nullptr);
            QTRY_VERIFY(view->isVisible());
            QTest::qWait(50);
            QHeaderView* header = view->header();
            // Every column in sight, none cut: the size, type and date columns as wide as
            // what they show, the name column wide enough for the long name.
            int total = 0;
            for (int column = 0; column < header->count(); ++column) {
                QVERIFY(!header->isSectionHidden(column));
                total += header->sectionSize(column);
                const int needed = std::max(header->sectionSizeHint(column),
                                            static_cast<QAbstractItemView*>(view)->sizeHintForColumn(column));
                QVERIFY2(
                    header->sectionSize(column) >= needed,
                    qPrintable(
                        QStringLiteral("column %1: %2 < %3").arg(column).arg(header->sectionSize(column)).arg(needed)));
            }
            QVERIFY2(total <= view->viewport()->width(),
                     qPrintable(QStringLiteral("%1 > %2").arg(total).arg(view->viewport()->width())));
            QVERIFY(header->sectionSize(0) >= QFontMetrics(view->font()).horizontalAdvance(longName) + 24);
            dialog->hide();
        }
    }

    void eachDialogOpensWhereTheUserLastWas()
    {
        TempDir dir;
        std::filesystem::create_directories(dir.File("games/units"));
        std::filesystem::create_directories(dir.File("listings"));
        const auto rgd = QString::fromStdString(dir.Write("games/units/tank.rgd", "x"));
        const auto txt = QString::fromStdString(dir.File("listings/tank.txt"));
        TQtDialogProvider provider;
        QWidget owner;

        // Where each dialog opens, and the name it offers.
        struct TSeen {
            QString folder, name;
        };
        auto look = [](TSeen& seen) {
            return [&seen](QWidget* modal) {
                auto* dialog = static_cast<QFileDialog*>(modal);
                seen = {QDir(dialog->directory()).canonicalPath(),
                        dialog->findChild<QLineEdit*>("fileNameEdit")->text()};
                dialog->reject();
            };
        };
        TSeen firstOpen, firstSave;
        {
            TModalScript script({{"QFileDialog", look(firstOpen)}, {"QFileDialog", look(firstSave)}});
            QCOMPARE(provider.ExecuteFileDialog(OpenSettings(), &owner), std::optional<QString>());
            QCOMPARE(provider.ExecuteFileDialog(SaveSettings(), &owner), std::optional<QString>());
            QVERIFY(script.Done());
        }
        QVERIFY(firstOpen.name.isEmpty());
        QVERIFY(firstSave.name.isEmpty());

        // A file chosen in each.
        {
            TModalScript script({{"QFileDialog", [&](QWidget* m) { Type(static_cast<QFileDialog*>(m), rgd); }},
                                 {"QFileDialog", [&](QWidget* m) { Type(static_cast<QFileDialog*>(m), txt); }}});
            QCOMPARE(provider.ExecuteFileDialog(OpenSettings(), &owner), std::optional<QString>(rgd));
            QCOMPARE(provider.ExecuteFileDialog(SaveSettings(), &owner), std::optional<QString>(txt));
            QVERIFY(script.Done());
            QCOMPARE(script.Unexpected(), QStringList());
        }

        // Each opens again in its own file's folder with that name offered, a cancel
        // between two uses included; a dialog not used yet is not moved.
        const QString games = QDir(QString::fromStdString(dir.File("games/units"))).canonicalPath();
        const QString listings = QDir(QString::fromStdString(dir.File("listings"))).canonicalPath();
        TSeen open1, save1, open2, otherOpen;
        {
            TModalScript script({{"QFileDialog", look(open1)},
                                 {"QFileDialog", look(save1)},
                                 {"QFileDialog", look(open2)},
                                 {"QFileDialog", look(otherOpen)}});
            provider.ExecuteFileDialog(OpenSettings(), &owner);
            provider.ExecuteFileDialog(SaveSettings(), &owner);
            provider.ExecuteFileDialog(OpenSettings(), &owner);
            TFileDialogSettings openTxt = OpenSettings();
            openTxt.name = "OpenDialogTXT";
            provider.ExecuteFileDialog(openTxt, &owner);
            QVERIFY(script.Done());
            QCOMPARE(script.Unexpected(), QStringList());
        }
        QCOMPARE(open1.folder, games);
        QCOMPARE(open1.name, QStringLiteral("tank.rgd"));
        QCOMPARE(save1.folder, listings);
        QCOMPARE(save1.name, QStringLiteral("tank.txt"));
        QCOMPARE(open2.folder, games);
        QCOMPARE(open2.name, QStringLiteral("tank.rgd"));
        QVERIFY(otherOpen.name.isEmpty());

        // The names are remembered by the provider of one run only: a new one offers none.
        TQtDialogProvider fresh;
        TSeen again;
        TModalScript script({{"QFileDialog", look(again)}});
        fresh.ExecuteFileDialog(OpenSettings(), &owner);
        QVERIFY(script.Done());
        QVERIFY(again.name.isEmpty());
    }

    void saveDialogAddsTheSuffixAndRefusesReadOnlyFiles()
    {
        TempDir dir;
        const auto readOnly = dir.Write("locked.txt", "keep");
        std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read);
        TQtDialogProvider provider;
        QWidget owner;
        QString refusal;
        TModalScript script({
            {"QFileDialog",
             [&](QWidget* modal) {
                 auto* dialog = static_cast<QFileDialog*>(modal);
                 QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
                 QVERIFY(!dialog->testOption(QFileDialog::DontConfirmOverwrite));
                 Type(dialog, QString::fromStdString(readOnly));
             }},
            {"QMessageBox",
             [&](QWidget* modal) {
                 auto* box = static_cast<QMessageBox*>(modal);
                 refusal = box->text();
                 box->button(QMessageBox::Ok)->click();
             }},
            {"QFileDialog",
             [&](QWidget* modal) {
                 auto* dialog = static_cast<QFileDialog*>(modal);
                 Type(dialog, QString::fromStdString(dir.File("report")));
             }},
        });
        const auto chosen = provider.ExecuteFileDialog(SaveSettings(), &owner);
        QVERIFY(script.Done());
        QCOMPARE(script.Unexpected(), QStringList());
        QVERIFY2(refusal.contains("read-only"), qPrintable(refusal));
        QCOMPARE(chosen, std::optional<QString>(QString::fromStdString(dir.File("report.txt"))));
    }

    void boxes()
    {
        QWidget owner;
        struct TSeen {
            QString title, text;
            QMessageBox::Icon icon;
            QMessageBox::StandardButtons buttons;
        };
        std::vector<TSeen> seen;
        std::vector<int> cursors;
        auto record = [&](QWidget* modal) {
            auto* box = static_cast<QMessageBox*>(modal);
            seen.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons()});
            const QCursor* cursor = QApplication::overrideCursor();
            cursors.push_back(cursor == nullptr ? -1 : cursor->shape());
            box->button(QMessageBox::Ok)->click();
        };
        TModalScript script({{"QMessageBox", record}, {"QMessageBox", record}, {"QMessageBox", record}});
        QtMessageBoxHook()("Does not seem to be an RGD file, sorry.", "Error");
        TQtDialogProvider().ShowException("List capacity out of bounds (-1)", &owner);
        // A box raised while a command works (the wait cursor up) shows the arrow, and the
        // wait cursor comes back after it.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QtMessageBoxHook()("Could not load RGD dictionary, sorry.", "Warning");
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        QApplication::restoreOverrideCursor();
        QCOMPARE(cursors, std::vector<int>({-1, -1, Qt::ArrowCursor}));
        QVERIFY(script.Done());
        QCOMPARE(script.Unexpected(), QStringList());
        QCOMPARE(seen.size(), std::size_t{3});
        QCOMPARE(seen[0].title, QStringLiteral("Error"));
        QCOMPARE(seen[0].text, QStringLiteral("Does not seem to be an RGD file, sorry."));
        QCOMPARE(seen[0].icon, QMessageBox::NoIcon);
        QCOMPARE(seen[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(seen[1].title, QStringLiteral("Velkor"));
        QCOMPARE(seen[1].text, QStringLiteral("List capacity out of bounds (-1)"));
        QCOMPARE(seen[1].icon, QMessageBox::Critical);
        QCOMPARE(seen[1].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
};

QTEST_MAIN(DialogsTest)
#include "DialogsTest.moc"
