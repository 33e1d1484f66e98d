// The real file dialogs and boxes of the program, driven as a user would answer them.

#include "QtDialogs.h"
#include "TempDir.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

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
    field->setText(name);
    QTest::keyClick(field, Qt::Key_Return);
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
        QCOMPARE(seen->defaultSuffix(), QStringLiteral("rgd"));

        // Cancelled, it gives none; it is the same dialog, kept for the next time.
        TModalScript cancel({{"QFileDialog", [&](QWidget* modal) {
                                  QCOMPARE(modal, static_cast<QWidget*>(seen));
                                  static_cast<QFileDialog*>(modal)->reject();
                              }}});
        QCOMPARE(provider.ExecuteFileDialog(OpenSettings(), &owner), std::optional<QString>());
        QVERIFY(cancel.Done());
        QCOMPARE(cancel.Unexpected(), QStringList());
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
        auto record = [&](QWidget* modal) {
            auto* box = static_cast<QMessageBox*>(modal);
            seen.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons()});
            box->button(QMessageBox::Ok)->click();
        };
        TModalScript script({{"QMessageBox", record}, {"QMessageBox", record}});
        QtMessageBoxHook()("Does not seem to be an RGD file, sorry.", "Error");
        TQtDialogProvider().ShowException("List capacity out of bounds (-1)", &owner);
        QVERIFY(script.Done());
        QCOMPARE(script.Unexpected(), QStringList());
        QCOMPARE(seen.size(), std::size_t{2});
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
