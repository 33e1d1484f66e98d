// The window's commands: what each does to the text, the text area's visibility, the
// document, files and the clipboard, the boxes they raise, and the errors that end them.

#include "AppTestSupport.h"
#include "MainFrm.h"
#include "TempDir.h"
#include "TextArea.h"
#include "WriterHeader.h"
#include "gamedata/RgdFile.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <clocale>
#include <csignal>
#include <filesystem>
#include <new>
#include <sys/resource.h>

using namespace std::string_literals;

namespace {

const std::string& kHeader = testtext::kWriterHeader;

// Listings as the text area holds them, CR LF between lines. The test programs run
// where no RGD_DIC.TXT lies, so the keys have no names.
const std::string kSmallListing = kHeader + "\r\n(null) = 2.500000"
                                            "\r\n(null) = Reference([[shared/base]])"
                                            "\r\n(null) = \"Rifle\""
                                            "\r\n(null) = false";
const std::string kOtherListing = kHeader + "\r\n(null) = \"second\"";

const TBox kDictionaryWarning{"Could not load RGD dictionary, sorry.", "Warning"};

std::string Text(const TMainForm& form)
{
    return form.Memo->Text8("\r\n");
}

// The state a command must leave alone when its dialog is cancelled.
struct TWindowState {
    std::string text;
    bool hidden;
    const TRGDFile* document;
    bool operator==(const TWindowState&) const = default;
};

TWindowState StateOf(const TMainForm& form)
{
    return {Text(form), form.Memo->isHidden(), form.RGDFile.get()};
}

// Runs the event loop until the window ends it, or fails after a while.
int RunUntilTerminated()
{
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(10000);
    return QApplication::exec();
}

// Files may grow to at most the given size while it lives; writing more fails.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int);
};

std::vector<std::string> Entries(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// The cursor the program shows now: its own (none set: -1) or the shape set over it.
int CursorShape()
{
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor == nullptr ? -1 : cursor->shape();
}

// Notes the cursor shown while each dialog and error box is up.
class TCursorDialogs : public TScriptedDialogs {
public:
    std::optional<QString> ExecuteFileDialog(const TFileDialogSettings& dialog, QWidget* owner) override
    {
        seen << QStringLiteral("dialog %1").arg(CursorShape());
        return TScriptedDialogs::ExecuteFileDialog(dialog, owner);
    }
    void ShowException(const QString& message, QWidget* owner) override
    {
        seen << QStringLiteral("error box %1").arg(CursorShape());
        TScriptedDialogs::ShowException(message, owner);
    }
    QStringList seen;
};

} // namespace

class CommandsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QGuiApplication::clipboard()->clear(); }

    void openRgdShowsTheListing()
    {
        TempDir dir;
        TScriptedDialogs dialogs;
        TBoxRecorder boxes;
        TMainForm form(dialogs);
        form.Memo->setPlainText("typed before");
        const auto path = dir.Write("small.rgd", fixtures::Small());
        dialogs.Choose(path);

        form.BitBtnOpenRGD->click();

        QCOMPARE(dialogs.asked, QStringList{"OpenDialogRGD"});
        QCOMPARE(Text(form), kSmallListing);
        QVERIFY(!form.Memo->isHidden());
        QVERIFY(form.RGDFile);
        QCOMPARE(form.RGDFile->fileName, path);
        QVERIFY(form.RGDFile->RootTable() != nullptr);
        // The only box is the document's own warning about the missing dictionary.
        QCOMPARE(boxes.boxes, std::vector<TBox>{kDictionaryWarning});
        QVERIFY(dialogs.errors.isEmpty());
        // The listing is not an edit that can be undone.
        QVERIFY(!form.Memo->document()->isUndoAvailable());
    }

    void theWaitCursorWhileACommandWorks()
    {
        TempDir dir;
        TCursorDialogs dialogs;
        TBoxRecorder boxes;
        TMainForm form(dialogs);
        // The text area filled: noted as it changes.
        QObject::connect(form.Memo->document(), &QTextDocument::contentsChange, &form, [&] {
            if (dialogs.seen.isEmpty() || !dialogs.seen.last().startsWith("work"))
                dialogs.seen << QStringLiteral("work %1").arg(CursorShape());
        });
        const QString wait = QString::number(Qt::WaitCursor), arrow = QString::number(Qt::ArrowCursor);

        // The arrow while the user chooses, the wait cursor while the command works, and the
        // program's own cursor again once it is done.
        dialogs.Choose(dir.Write("small.rgd", fixtures::Small()));
        form.BitBtnOpenRGD->click();
        QCOMPARE(dialogs.seen, QStringList({"dialog " + arrow, "work " + wait}));
        QCOMPARE(CursorShape(), -1);
        QVERIFY(!form.Memo->isHidden());

        // Cancelled, and ended by an error: its box shows the program's own cursor.
        dialogs.seen.clear();
        dialogs.Cancel();
        form.BitBtnOpenTXT->click();
        dialogs.Choose(dir.File("missing.txt"));
        form.BitBtnOpenTXT->click();
        QCOMPARE(dialogs.seen, QStringList({"dialog " + arrow, "dialog " + arrow, "work " + wait, "error box -1"}));
        QCOMPARE(CursorShape(), -1);

        // A file named on the command line or dropped, without a dialog.
        dialogs.seen.clear();
        form.OpenGivenFile(QString::fromStdString(dir.Write("notes.txt", "text")));
        QCOMPARE(dialogs.seen, QStringList({"work " + wait}));
        QCOMPARE(CursorShape(), -1);
    }

    void openRgdShowsWarningsRaisedWhileBuilding()
    {
        TempDir dir;
        TScriptedDialogs dialogs;
        TBoxRecorder boxes;
        TMainForm form(dialogs);
        using namespace rgdwriter;
        dialogs.Choose(dir.Write("unknown.rgd", File(Table().Float(0x11, 1.0f).Value(0x12, 1, U32(7)))));

        form.BitBtnOpenRGD->click();

        QCOMPARE(boxes.Others(), std::vector<TBox>{TBox("Encountered an unknown ID while reading tree!", "Warning")});
        QVERIFY(!form.Memo->isHidden());
        QVERIFY(Text(form).starts_with(kHeader + "\r\n(null) = 1.000000\r\n"));
    }

    void openRgdFailures_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // a null array: no file at the path
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("message"); // empty: no box
        QTest::newRow("not a chunky file")
            << QByteArray("Hello, world, this is text") << false << "Does not seem to be an RGD file, sorry.";
        QTest::newRow("empty file") << QByteArray("") << false << "Does not seem to be an RGD file, sorry.";
        const std::string other = rgdwriter::File(rgdwriter::Table().Float(0x11, 1.0f), "DATAAEGX");
        QTest::newRow("other chunk type")
            << QByteArray::fromStdString(other) << false << "This type of file is not supported, sorry.";
        QTest::newRow("missing file") << QByteArray() << false << QString();
        QTest::newRow("a folder") << QByteArray() << true << QString();
    }

    void openRgdFailures()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, folder);
        QFETCH(QString, message);
        TempDir dir;
        TScriptedDialogs dialogs;
        TBoxRecorder boxes;
        TMainForm form(dialogs);

        // From a window that shows a document.
        dialogs.Choose(dir.Write("good.rgd", fixtures::Small()));
        form.BitBtnOpenRGD->click();
        QCOMPARE(Text(form), kSmallListing);

        std::string path = dir.File("chosen.rgd");
        if (folder)
            std::filesystem::create_directory(path);
        else if (!bytes.isNull())
            dir.Write("chosen.rgd", bytes.toStdString());
        dialogs.Choose(path);
        boxes.boxes.clear();

        form.BitBtnOpenRGD->click();

        QVERIFY(form.Memo->isHidden());
        QCOMPARE(Text(form), ""s);
        // The document that failed stays until the next Open RGD.
        QVERIFY(form.RGDFile);
        QCOMPARE(form.RGDFile->fileName, path);
        QVERIFY(form.RGDFile->RootTable() == nullptr);
        std::vector<TBox> expected;
        if (!message.isEmpty()) expected.emplace_back(message.toStdString(), "Error");
        QCOMPARE(boxes.Others(), expected);
        QVERIFY(dialogs.errors.isEmpty());
    }

    void filesFromOutsideOpenAsTheirCommandsDo()
    {
        TempDir dir;
        TScriptedDialogs dialogs;
        TBoxRecorder boxes;
        TMainForm form(dialogs);
        const auto rgd = dir.Write("small.rgd", fixtures::Small());
        const auto txt = dir.Write("Notes.TXT", "one\r\ntwo");
        const auto bad = dir.Write("bad.rgd", "not a chunky file at all, not by a long way");

        // Named on the command line, relative to the working folder: Open RGD without its
        // dialog, boxes included.
        const QString working = QDir::currentPath();
        QDir::setCurrent(QString::fromStdString(dir.File("")));
        form.OpenGivenFile("small.rgd");
        QDir::setCurrent(working);
        QVERIFY(dialogs.asked.isEmpty());
        QCOMPARE(Text(form), kSmallListing);
        QVERIFY(!form.Memo->isHidden());
        QCOMPARE(form.RGDFile->fileName, rgd);
        QCOMPARE(boxes.boxes, std::vector<TBox>{kDictionaryWarning});
        boxes.boxes.clear();
        form.OpenGivenFile(QString::fromStdString(bad));
        QCOMPARE(boxes.Others(), std::vector<TBox>{TBox("Does not seem to be an RGD file, sorry.", "Error")});
        QVERIFY(form.Memo->isHidden());
        boxes.boxes.clear();
        // A name that is no file, or a folder, is refused in the error box that says why,
        // and nothing changes.
        std::filesystem::create_directory(dir.File("folder.rgd"));
        form.Memo->setPlainText("kept");
        const struct {
            std::string path;
            QString why;
        } refused[] = {{dir.File("missing.rgd"), "There is no such file."},
                       {dir.File("folder.rgd"), "It is a folder, not a file."}};
        for (const auto& name : refused) {
            dialogs.errors.clear();
            form.OpenGivenFile(QString::fromStdString(name.path));
            QCOMPARE(dialogs.errors,
                     QStringList{"Cannot open file \"" + QString::fromStdString(name.path) + "\". " + name.why});
            QVERIFY(boxes.boxes.empty());
            QVERIFY(form.Memo->isHidden());
            QCOMPARE(form.Memo->toPlainText(), QStringLiteral("kept"));
            QVERIFY(form.RGDFile != nullptr);
        }
        dialogs.errors.clear();
        // A text file named on the command line opens as text, as a dropped one does.
        form.OpenGivenFile(QString::fromStdString(txt));
        QCOMPARE(Text(form), "one\r\ntwo"s);
        QVERIFY(dialogs.errors.isEmpty());

        // Dropped onto the window or onto its text area: a .txt file (any case) as Open TXT,
        // which leaves the text area's visibility alone, any other file as Open RGD.
        auto drop = [&](QWidget* target, const std::string& path) {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
            data.setText(QString::fromStdString(path)); // as file managers add it
            const QPoint at = target->rect().center();
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &enter);
            QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &move);
            QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &dropped);
            const bool accepted = enter.isAccepted() && dropped.isAccepted();
            QTest::qWait(20); // the drop opens its file once it is over
            return accepted;
        };
        QVERIFY(drop(form.Memo->viewport(), txt));
        QCOMPARE(Text(form), "one\r\ntwo"s);
        QVERIFY(form.Memo->isHidden());
        QVERIFY(drop(&form, rgd));
        QCOMPARE(Text(form), kSmallListing);
        QVERIFY(!form.Memo->isHidden());
        QVERIFY(drop(form.Memo->viewport(), txt));
        QCOMPARE(Text(form), "one\r\ntwo"s);
        QVERIFY(drop(form.Memo->viewport(), rgd));
        QCOMPARE(Text(form), kSmallListing);
        QVERIFY(dialogs.asked.isEmpty());

        // A file that is not there ends the command in the error box before anything
        // changes; one that cannot be read ends it as Open TXT's own error does.
        QVERIFY(drop(&form, dir.File("missing.txt")));
        QCOMPARE(dialogs.errors.size(), 1);
        QVERIFY2(dialogs.errors.first().startsWith("Cannot open file"), qPrintable(dialogs.errors.first()));
        QCOMPARE(Text(form), kSmallListing);
        const auto unreadable = dir.Write("locked.txt", "x");
        std::filesystem::permissions(unreadable, std::filesystem::perms::none);
        if (!QFileInfo(QString::fromStdString(unreadable)).isReadable()) { // not for a user who may read anything
            QVERIFY(drop(&form, unreadable));
            QCOMPARE(dialogs.errors.size(), 2);
            QVERIFY2(dialogs.errors.last().startsWith("Cannot open file"), qPrintable(dialogs.errors.last()));
            QCOMPARE(Text(form), ""s);
        }

        // Plain text dropped onto the text area is still text.
        form.Memo->clear();
        QMimeData text;
        text.setText("dropped");
        const QPoint at = form.Memo->viewport()->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.Memo->viewport(), &enter);
        QDropEvent dropped(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.Memo->viewport(), &dropped);
        QCOMPARE(Text(form), "dropped"s);
    }

    // velkor FILE: the window is shown and painted first, under the wait cursor, and the
    // file is read after that, from the event loop; the listing comes as from Open RGD.
    void fileOnTheCommandLineOpensOnceTheFormIsPainted_data()
    {
        QTest::addColumn<bool>("valid");
        QTest::newRow("a game-data file") << true;
        QTest::newRow("a file refused with a box") << false;
    }

    void fileOnTheCommandLineOpensOnceTheFormIsPainted()
    {
        QFETCH(bool, valid);
        TempDir dir;
        TScriptedDialogs dialogs;
        TMainForm form(dialogs);
        // The form's paintings so far, and the state of the window when the load begins:
        // its first box (the dictionary warning) is raised as the document is made.
        struct TPaints : QObject {
            int count = 0;
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::Paint) ++count;
                return false;
            }
        } paints;
        form.installEventFilter(&paints);
        QStringList atLoad;
        const ScopedMessageBoxHook hook([&](const std::string& text, const std::string&) {
            atLoad << QStringLiteral("%1, exposed %2, painted %3, cursor %4")
                          .arg(QString::fromStdString(text))
                          .arg(form.windowHandle() != nullptr && form.windowHandle()->isExposed())
                          .arg(paints.count > 0)
                          .arg(CursorShape());
        });
        const auto path = dir.Write("given.rgd", valid ? fixtures::Small() : "no game-data file at all, not by far");

        form.OpenGivenFileWhenShown(QString::fromStdString(path));
        QCOMPARE(CursorShape(), int(Qt::WaitCursor));
        form.show();
        // Nothing is read while the window is being shown.
        QVERIFY(atLoad.isEmpty());
        QVERIFY(form.RGDFile == nullptr);

        const QString when = QStringLiteral(", exposed 1, painted 1, cursor %1").arg(int(Qt::WaitCursor));
        QTRY_VERIFY(form.RGDFile != nullptr);
        QStringList expected{"Could not load RGD dictionary, sorry." + when};
        if (!valid) expected << "Does not seem to be an RGD file, sorry." + when;
        QCOMPARE(atLoad, expected);
        QCOMPARE(form.RGDFile->fileName, path);
        QCOMPARE(form.Memo->isHidden(), !valid);
        QCOMPARE(Text(form), valid ? kSmallListing : ""s);
        // Its own cursor once the file is open; and read once only, painted again or not.
        QCOMPARE(CursorShape(), -1);
        form.repaint();
        QTest::qWait(50);
        QCOMPARE(atLoad, expected);
    }

    // The dictionary in the user's data folder, when there, names the keys; without it the
    // one beside the program is looked for (none beside the test programs).
    void openRgdReadsTheUsersOwnDictionary()
    {
        TempDir dir;
        const bool wasSet = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        const QByteArray old = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir.File("")));
        TScriptedDialogs dialogs;
        TMainForm form(dialogs);
        const auto path = dir.Write("small.rgd", fixtures::Small());
        for (const bool present : {true, false}) {
            if (present) {
                std::filesystem::create_directory(dir.File("velkor"));
                dir.Write("velkor/RGD_DIC.TXT", "#RGD_DIC\r\n0x00000011=speed\r\n0x00000022=weapon\r\n");
            } else {
                std::filesystem::remove(dir.File("velkor/RGD_DIC.TXT"));
            }
            TBoxRecorder boxes;
            dialogs.Choose(path);
            form.BitBtnOpenRGD->click();
            const std::string text = Text(form);
            QCOMPARE(text.find("GameData[\"speed\"] = 2.500000") != std::string::npos, present);
            QCOMPARE(text.find("GameData[\"weapon\"] = Reference([[shared/base]])") != std::string::npos, present);
            QCOMPARE(boxes.boxes, present ? std::vector<TBox>{} : std::vector<TBox>{kDictionaryWarning});
        }
        if (wasSet)
            qputenv("XDG_DATA_HOME", old);
        else
            qunsetenv("XDG_DATA_HOME");
    }

    void cancelChangesNothing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("failedDocument");
        for (const char* button : {"BitBtnOpenRGD", "BitBtnSaveTXT", "BitBtnOpenTXT"}) {
            QTest::addRow("%s, showing a document", button) << button << false;
            QTest::addRow("%s, failed document", button) << button << true;
        }
    }

    void cancelChangesNothing()
    {
        QFETCH(QString, button);
        QFETCH(bool, failedDocument);
        TempDir dir;
        TScriptedDialogs dialogs;
        TBoxRecorder boxes;
        TMainForm form(dialogs);
        dialogs.Choose(failedDocument ? dir.Write("bad.rgd", "bad") : dir.Write("good.rgd", fixtures::Small()));
        form.BitBtnOpenRGD->click();
        form.Memo->appendPlainText("edited\tby hand");
        const TWindowState before = StateOf(form);
        const auto filesBefore = Entries(dir.Path());
        boxes.boxes.clear();

        dialogs.Cancel();
        form.findChild<QPushButton*>(button)->click();

        QCOMPARE(dialogs.asked.size(), 2);
        QVERIFY(StateOf(form) == before);
        QCOMPARE(Entries(dir.Path()), filesBefore);
        QVERIFY(boxes.boxes.empty());
        QVERIFY(dialogs.errors.isEmpty());
    }

    void textFillsTheHiddenAreaAfterAFailedOpen()
    {
        TempDir dir;
        TScriptedDialogs dialogs;
        TBoxRecorder boxes;
        TMainForm form(dialogs);
        dialogs.Choose(dir.Write("bad.rgd", "not a game-data file"));
        form.BitBtnOpenRGD->click();
        QVERIFY(form.Memo->isHidden());
        const TRGDFile* failed = form.RGDFile.get();

        dialogs.Choose(dir.Write("notes.txt", "from a file"));
        form.BitBtnOpenTXT->click();
        QCOMPARE(Text(form), "from a file"s);
        QVERIFY(form.Memo->isHidden());

        QGuiApplication::clipboard()->setText("from the clipboard");
        form.BitBtnPaste->click();
        QCOMPARE(Text(form), "from the clipboard"s);
        QVERIFY(form.Memo->isHidden());
        QCOMPARE(form.RGDFile.get(), failed); // text commands leave the document alone

        dialogs.Choose(dir.Write("good.rgd", fixtures::Small()));
        form.BitBtnOpenRGD->click();
        QVERIFY(!form.Memo->isHidden());
        QCOMPARE(Text(form), kSmallListing); // cleared first
    }

    void openRgdPaintsTheFormBeforeTheRead()
    {
        // What the user sees between the dialog and the listing: the form painted where
        // the dialog stood and without the text area, before the file is read (the
        // dictionary's warning comes as the document is made, before it is loaded).
        TempDir dir;
        QStringList steps;
        struct TLoggingDialogs : TScriptedDialogs {
            QStringList* steps = nullptr;
            std::optional<QString> ExecuteFileDialog(const TFileDialogSettings& dialog, QWidget* parent) override
            {
                *steps << "dialog";
                return TScriptedDialogs::ExecuteFileDialog(dialog, parent);
            }
        } dialogs;
        dialogs.steps = &steps;
        TMainForm form(dialogs);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        struct TPaintLog : QObject {
            QStringList* steps = nullptr;
            TMainForm* form = nullptr;
            bool eventFilter(QObject* watched, QEvent* event) override
            {
                if (watched == form && event->type() == QEvent::Paint)
                    *steps << (form->Memo->isVisible() ? "paint with the text area" : "paint without it");
                return false;
            }
        } paints;
        paints.steps = &steps;
        paints.form = &form;
        form.installEventFilter(&paints);
        const ScopedMessageBoxHook hook([&](const std::string& text, const std::string&) {
            if (text == kDictionaryWarning.first) steps << "read";
        });
        dialogs.Choose(dir.Write("small.rgd", fixtures::Small()));
        form.BitBtnOpenRGD->click();
        form.removeEventFilter(&paints);
        const auto dialog = steps.indexOf("dialog");
        const auto painted = steps.indexOf("paint without it", dialog);
        QVERIFY2(dialog >= 0 && painted > dialog && painted < steps.indexOf("read"), qPrintable(steps.join(", ")));
        QCOMPARE(Text(form), kSmallListing);
    }

    void twoOpenRgdInARowShowOnlyTheSecond()
    {
        TempDir dir;
        TScriptedDialogs dialogs;
        TMainForm form(dialogs);
        // The new document warns about the missing dictionary while it is being made: by
        // then the window must hold no document any more.
        std::vector<bool> heldWhileMaking;
        const ScopedMessageBoxHook hook([&](const std::string& text, const std::string&) {
            if (text == kDictionaryWarning.first) heldWhileMaking.push_back(form.RGDFile != nullptr);
        });
        dialogs.Choose(dir.Write("first.rgd", fixtures::Small()));
        dialogs.Choose(dir.Write("second.rgd", fixtures::Other()));
        form.BitBtnOpenRGD->click();
        form.BitBtnOpenRGD->click();
        QCOMPARE(Text(form), kOtherListing);
        QCOMPARE(form.RGDFile->fileName, dir.File("second.rgd"));
        QVERIFY(!form.Memo->isHidden());
        // The dictionary is read at every opening, after the previous document is gone.
        QCOMPARE(heldWhileMaking, std::vector<bool>({false, false}));
    }

    void textFilesRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("CR LF with tabs") << QByteArray("a\tb\r\n\tc\r\n\r\nlast\t")
                                         << QByteArray("a\tb\r\n\tc\r\n\r\nlast\t");
        QTest::newRow("LF") << QByteArray("a\nb\n") << QByteArray("a\r\nb\r\n");
        QTest::newRow("CR") << QByteArray("a\rb") << QByteArray("a\r\nb");
        QTest::newRow("mixed") << QByteArray("a\r\n\rb\n\nc") << QByteArray("a\r\n\r\nb\r\n\r\nc");
        QTest::newRow("ends with a line end") << QByteArray("x\r\n") << QByteArray("x\r\n");
        QTest::newRow("empty") << QByteArray("") << QByteArray("");
        QByteArray everyByte;
        for (int b = 0; b < 256; ++b)
            if (b != '\r' && b != '\n') everyByte.append(static_cast<char>(b));
        QTest::newRow("every other byte") << everyByte << everyByte;
        // Saved by an editor as UTF-8 with a byte order mark: read as the Windows-1252 text it
        // spells, and saved as that.
        QTest::newRow("UTF-8 with its mark")
            << QByteArray("\xEF\xBB\xBFGameData[\"t\"] = \"Caf\xC3\xA9 \xE2\x82\xAC\"\n\xE6\x97\xA5")
            << QByteArray("GameData[\"t\"] = \"Caf\xE9 \x80\"\r\n?");
        QTest::newRow("UTF-8 without a mark") << QByteArray("Caf\xC3\xA9") << QByteArray("Caf\xC3\xA9");
    }

    void textFilesRoundTrip()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, saved);
        TempDir dir;
        TScriptedDialogs dialogs;
        TMainForm form(dialogs);
        form.Memo->setPlainText("replaced");
        dialogs.Choose(dir.Write("in.txt", file.toStdString()));
        dialogs.Choose(dir.File("out.txt"));
        form.BitBtnOpenTXT->click();
        form.BitBtnSaveTXT->click();
        QCOMPARE(QByteArray::fromStdString(TempDir::Read(dir.File("out.txt"))), saved);
        QVERIFY(dialogs.errors.isEmpty());
    }

    void textAreaShowsBytesThroughTheCodePage()
    {
        TempDir dir;
        TScriptedDialogs dialogs;
        TMainForm form(dialogs);
        dialogs.Choose(dir.Write("in.txt", "\x80\x81\x9F\xA0\xE9\xFF"));
        form.BitBtnOpenTXT->click();
        QCOMPARE(form.Memo->document()->toRawText(), QString::fromUtf16(u"\u20AC\u0081\u0178\u00A0\u00E9\u00FF"));
    }

    void saveTxtOfAnEmptyAreaWritesAnEmptyFile()
    {
        TempDir dir;
        TScriptedDialogs dialogs;
        TMainForm form(dialogs);
        const auto path = dir.Write("out.txt", "old content");
        dialogs.Choose(path);
        form.BitBtnSaveTXT->click();
        QVERIFY(std::filesystem::exists(path));
        QCOMPARE(std::filesystem::file_size(path), std::uintmax_t{0});
        QCOMPARE(Entries(dir.Path()), std::vector<std::string>{"out.txt"});
    }

    void failedSaveShowsTheErrorAndKeepsTheOldFile()
    {
        TempDir dir;
        TScriptedDialogs dialogs;
        TMainForm form(dialogs);
        form.Memo->setPlainText(QString(100000, QLatin1Char('x')));
        const auto path = dir.Write("out.txt", "old content");

        // The disk fills up half-way.
        dialogs.Choose(path);
        {
            const TFileSizeLimit limit(4096);
            form.BitBtnSaveTXT->click();
        }
        QCOMPARE(dialogs.errors.size(), 1);
        QVERIFY2(dialogs.errors[0].startsWith("Cannot write file \"" + QString::fromStdString(path) + "\"."),
                 qPrintable(dialogs.errors[0]));
        QCOMPARE(TempDir::Read(path), "old content"s);
        QCOMPARE(Entries(dir.Path()), std::vector<std::string>{"out.txt"}); // no temporary file left

        // A file that cannot be created at all.
        const auto nowhere = dir.File("out.txt/inside.txt");
        dialogs.Choose(nowhere);
        form.BitBtnSaveTXT->click();
        QCOMPARE(dialogs.errors.size(), 2);
        QVERIFY2(dialogs.errors[1].startsWith("Cannot create file \"" + QString::fromStdString(nowhere) + "\"."),
                 qPrintable(dialogs.errors[1]));
        QCOMPARE(TempDir::Read(path), "old content"s);
        QCOMPARE(form.Memo->toPlainText().size(), 100000); // the text stays as it was
    }

    void failedOpenTxtLeavesTheAreaCleared()
    {
        TempDir dir;
        TScriptedDialogs dialogs;
        TMainForm form(dialogs);
        form.Memo->setPlainText("old text");
        const auto path = dir.File("vanished.txt");
        dialogs.Choose(path);
        form.BitBtnOpenTXT->click();
        QCOMPARE(dialogs.errors.size(), 1);
        QVERIFY2(dialogs.errors[0].startsWith("Cannot open file \"" + QString::fromStdString(path) + "\"."),
                 qPrintable(dialogs.errors[0]));
        QCOMPARE(Text(form), ""s);
        QVERIFY(!form.Memo->isHidden());
    }

    void copyPutsTheWholeTextOnTheClipboard()
    {
        TScriptedDialogs dialogs;
        TMainForm form(dialogs);
        form.Memo->SetText8("first\tline\r\n\xA0no-break\x80\x81\r\nlast");
        QTextCursor cursor = form.Memo->textCursor();
        cursor.setPosition(3);
        form.Memo->setTextCursor(cursor);

        form.BitBtnCopy->click();

        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QString::fromUtf16(u"first\tline\n\u00A0no-break\u20AC\u0081\nlast"));
        const QTextCursor after = form.Memo->textCursor();
        QCOMPARE(after.selectionStart(), 0);
        QCOMPARE(after.selectionEnd(), form.Memo->document()->characterCount() - 1);
        QCOMPARE(Text(form), "first\tline\r\n\xA0no-break\x80\x81\r\nlast"s);
    }

    void pasteReplacesTheWholeText_data()
    {
        QTest::addColumn<QString>("clipboard"); // null: nothing on the clipboard
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("lines") << QString("one\r\ntwo\tthree") << QByteArray("one\r\ntwo\tthree");
        QTest::newRow("empty clipboard") << QString() << QByteArray();
        QTest::newRow("code page characters")
            << QString::fromUtf16(u"\u20AC \u00E9\u00A0") << QByteArray("\x80 \xE9\xA0");
        QTest::newRow("characters the code page lacks")
            << QString::fromUtf16(u"\u2713 \U0001F600 \u0416") << QByteArray("? ? ?");
    }

    void pasteReplacesTheWholeText()
    {
        QFETCH(QString, clipboard);
        QFETCH(QByteArray, text);
        TScriptedDialogs dialogs;
        TMainForm form(dialogs);
        form.Memo->setPlainText("old text");
        if (!clipboard.isNull()) QGuiApplication::clipboard()->setText(clipboard);
        form.BitBtnPaste->click();
        QCOMPARE(QByteArray::fromStdString(Text(form)), text);
        QVERIFY(!form.Memo->isHidden());
    }

    void exitAndCloseReleaseTheDocumentAndEndTheLoop_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Exit") << false;
        QTest::newRow("close box") << true;
    }

    void exitAndCloseReleaseTheDocumentAndEndTheLoop()
    {
        QFETCH(bool, closeBox);
        TempDir dir;
        TScriptedDialogs dialogs;
        TBoxRecorder boxes;
        TMainForm form(dialogs);
        dialogs.Choose(dir.Write("good.rgd", fixtures::Small()));
        form.BitBtnOpenRGD->click();
        QVERIFY(form.RGDFile);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        QTimer::singleShot(0, &form, [&] {
            if (closeBox)
                form.close();
            else
                form.BitBtnExit->click();
        });
        QCOMPARE(RunUntilTerminated(), 0);
        QVERIFY(!form.RGDFile);
        QVERIFY(dialogs.errors.isEmpty());
    }

    void errorsEndingACommandAreShownAndTheProgramGoesOn_data()
    {
        QTest::addColumn<int>("thrown"); // 0: the file itself raises the error
        QTest::addColumn<QString>("message");
        QTest::newRow("list capacity") << 0 << "List capacity out of bounds (-1)";
        QTest::newRow("out of memory") << 1 << "Out of memory";
        QTest::newRow("standard exception") << 2 << "broken";
        QTest::newRow("unknown exception") << 3 << "";
    }

    void errorsEndingACommandAreShownAndTheProgramGoesOn()
    {
        QFETCH(int, thrown);
        QFETCH(QString, message);
        TempDir dir;
        TScriptedDialogs dialogs;
        TMainForm form(dialogs);
        using namespace rgdwriter;
        // A root entry count of -1, or an entry of an unknown type whose warning box fails.
        const std::string file =
            thrown == 0 ? Header() + U32(0xFFFFFFFF) : File(Table().Float(0x11, 1.0f).Value(0x12, 1, U32(7)));
        const ScopedMessageBoxHook hook([&](const std::string& text, const std::string&) {
            if (text != "Encountered an unknown ID while reading tree!") return;
            if (thrown == 1) throw std::bad_alloc();
            if (thrown == 2) throw std::runtime_error("broken");
            if (thrown == 3) throw 42;
        });
        form.Memo->setPlainText("old");
        dialogs.Choose(dir.Write("bad.rgd", file));

        form.BitBtnOpenRGD->click();

        QCOMPARE(dialogs.errors, QStringList{message});
        // The command ended where the error was raised, inside the loading: the text area
        // stays hidden and empty and the new document stays.
        QVERIFY(form.Memo->isHidden());
        QCOMPARE(Text(form), ""s);
        QVERIFY(form.RGDFile);
        QCOMPARE(form.RGDFile->fileName, dir.File("bad.rgd"));

        // The program goes on.
        dialogs.Choose(dir.Write("notes.txt", "still working"));
        form.BitBtnOpenTXT->click();
        QCOMPARE(Text(form), "still working"s);
        QCOMPARE(dialogs.errors.size(), 1);
    }

    // Also run on its own under LC_ALL=de_DE.UTF-8 (see CMakeLists.txt).
    void listingIgnoresTheLocale()
    {
        const std::string previous = std::setlocale(LC_ALL, nullptr);
        QVERIFY2(std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr, "the de_DE.UTF-8 locale is not installed");
        const QLocale previousLocale;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        TempDir dir;
        TScriptedDialogs dialogs;
        TBoxRecorder boxes;
        TMainForm form(dialogs);
        dialogs.Choose(dir.Write("small.rgd", fixtures::Small()));
        form.BitBtnOpenRGD->click();
        std::setlocale(LC_ALL, previous.c_str());
        QLocale::setDefault(previousLocale);
        QCOMPARE(Text(form), kSmallListing);
    }
};

QTEST_MAIN(CommandsTest)
#include "CommandsTest.moc"
