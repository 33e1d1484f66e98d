// The text area's 8-bit text and the text files it is saved to and loaded from.

#include "AppErrors.h"
#include "TempDir.h"
#include "TextArea.h"
#include "TextFiles.h"
#include "WindowFont.h"

#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <filesystem>

using namespace std::string_literals;

class TextTest : public QObject {
    Q_OBJECT

private slots:
    void everyByteRoundTrips()
    {
        std::string bytes;
        for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
        const QString text = TextFromBytes(bytes);
        QCOMPARE(text.size(), qsizetype{256});
        QCOMPARE(text[0x80], QChar(0x20AC));
        for (const int undefined : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) QCOMPARE(text[undefined], QChar(undefined));
        QCOMPARE(text[0xA0], QChar(0x00A0));
        // LF is a line break on the way out: it becomes the separator asked for.
        std::string expected = bytes;
        expected.replace(0x0A, 1, "<br>");
        QCOMPARE(BytesFromText(text, "<br>"), expected);
    }

    void charactersOnTheWayOut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("paragraph separators") << QString::fromUtf16(u"a\u2029b\u2029") << QByteArray("a\r\nb\r\n");
        QTest::newRow("line separator") << QString::fromUtf16(u"a\u2028b") << QByteArray("a\r\nb");
        QTest::newRow("code page characters")
            << QString::fromUtf16(u"\u20AC\u2122\u0178\u00FF") << QByteArray("\x80\x99\x9F\xFF");
        QTest::newRow("missing from the code page") << QString::fromUtf16(u"\u0416\u2713\uFFFD") << QByteArray("???");
        QTest::newRow("one character in two units") << QString::fromUtf16(u"<\U0001F600>") << QByteArray("<?>");
        QTest::newRow("lone surrogates") << QString::fromUtf16(u"\xD800x\xDC00") << QByteArray("?x?");
        QTest::newRow("empty") << QString() << QByteArray();
    }

    void charactersOnTheWayOut()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(QByteArray::fromStdString(BytesFromText(text, "\r\n")), bytes);
    }

    void memoTextKeepsNoBreakSpacesAndLineEnds()
    {
        TMemo memo;
        memo.SetText8("one\xA0two\r\nthree\rfour\n\nfive");
        QCOMPARE(memo.Text8("\r\n"), "one\xA0two\r\nthree\r\nfour\r\n\r\nfive"s);
        QCOMPARE(memo.Text8("\n"), "one\xA0two\nthree\nfour\n\nfive"s);
        QVERIFY(!memo.document()->isUndoAvailable());
    }

    void linesAreGatheredIntoParagraphs()
    {
        // Many short lines: 64 to a paragraph.
        std::string bytes;
        for (int i = 0; i < 1000; ++i) bytes.append("line ").append(std::to_string(i)).append("\r\n");
        TMemo memo;
        memo.SetText8(bytes);
        QCOMPARE(memo.blockCount(), 1000 / TLineBreaks::kLinesPerParagraph + 1);
        QCOMPARE(memo.Text8("\r\n"), bytes);

        // Long lines: a paragraph ends once it holds enough characters.
        const std::string longLine(3000, 'x');
        memo.SetText8(longLine + "\n" + longLine + "\n" + longLine);
        QCOMPARE(memo.blockCount(), 2);
        QCOMPARE(memo.Text8("\n"), longLine + "\n" + longLine + "\n" + longLine);

        // The editor shows each gathered line on a line of its own.
        memo.resize(400, 300);
        memo.SetText8("a\nb\nc");
        memo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&memo));
        QCOMPARE(memo.blockCount(), 1);
        QCOMPARE(memo.document()->firstBlock().layout()->lineCount(), 3);
    }

    void longRuns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("longRun");
        const QString run(kLongRun, u'x');
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("a run of the most") << run << false;
        QTest::newRow("one more") << run + u'x' << true;
        QTest::newRow("after words") << QStringLiteral("a b c ") + run + u'x' << true;
        QTest::newRow("broken by a space") << run + u' ' + run << false;
        QTest::newRow("broken by a tab") << run + u'\t' + run << false;
        QTest::newRow("broken by a line break") << run + QChar(QChar::LineSeparator) + run << false;
        // A no-break space and a mark break no line.
        QTest::newRow("no-break space") << run + QChar(0xA0) + u'x' << true;
        QTest::newRow("mark") << run + QChar(kLineFeedMark) << true;
    }

    void longRuns()
    {
        QFETCH(QString, text);
        QFETCH(bool, longRun);
        QCOMPARE(HasLongRun(text), longRun);
    }

    void aLongWordMakesLinesWrapAnywhere()
    {
        // Lines wrap at words' ends until the text holds a word no line can take whole;
        // then anywhere, until it no longer does. The text is the same throughout.
        TMemo memo;
        memo.resize(400, 300);
        memo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&memo));
        QVERIFY(!memo.WrapsAnywhere());
        const std::string word(kLongRun + 1, 'w');
        const std::string text = "short words\n" + word + "\nmore words";
        memo.SetText8(text); // Open TXT
        QVERIFY(memo.WrapsAnywhere());
        QCOMPARE(memo.wordWrapMode(), QTextOption::WrapAnywhere);
        QCOMPARE(memo.Text8("\n"), text);
        memo.repaint();
        QVERIFY(memo.document()->firstBlock().layout()->lineCount() > 3); // the word wraps too

        // A space typed into the word breaks it: words' ends again.
        QTextCursor cursor(memo.document());
        cursor.setPosition(12 + 2000);
        cursor.insertText(" ");
        QVERIFY(!memo.WrapsAnywhere());
        QCOMPARE(memo.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
        // The space removed (undone, as Ctrl+Z would): anywhere again.
        memo.undo();
        QVERIFY(memo.WrapsAnywhere());
        QCOMPARE(memo.Text8("\n"), text);

        // A change elsewhere keeps it so while the word is still there; gone, it ends.
        cursor.movePosition(QTextCursor::End);
        cursor.insertText("x");
        QVERIFY(memo.WrapsAnywhere());
        memo.clear();
        QVERIFY(!memo.WrapsAnywhere());
        // Pasted, and listed by Open RGD, alike.
        QGuiApplication::clipboard()->setText(QString::fromStdString(word));
        memo.paste();
        QVERIFY(memo.WrapsAnywhere());
        memo.clear();
        {
            TMemoLines lines(memo);
            lines.Add("s = \"" + word + "\"");
            lines.Finish();
        }
        QVERIFY(memo.WrapsAnywhere());
    }

    void lineListAppendsLinesToTheTextArea()
    {
        TMemo memo;
        {
            TMemoLines lines(memo);
            lines.Add("");
            lines.Add("second\tline");
            lines.Add("a value with\r\nits own line break");
            lines.Add("");
            lines.Finish();
        }
        QCOMPARE(memo.Text8("\r\n"), "\r\nsecond\tline\r\na value with\r\nits own line break\r\n"s);
        QVERIFY(!memo.document()->isUndoAvailable());
        QCOMPARE(memo.textCursor().position(), 0);

        // Lines added to a text area that holds text come after a line break.
        memo.SetText8("typed");
        {
            TMemoLines lines(memo);
            lines.Add("added");
            lines.Finish();
        }
        QCOMPARE(memo.Text8("\n"), "typed\nadded"s);

        // A text larger than the pieces it is handed over in, with a CR LF across the
        // boundary of two pieces.
        std::string big(300000, 'b');
        big[(1 << 17) - 1] = '\r';
        big[1 << 17] = '\n';
        memo.SetText8(big);
        std::string expected = big;
        expected.erase(1 << 17, 1);
        expected[(1 << 17) - 1] = '\n';
        QCOMPARE(memo.Text8("\n"), expected);
    }

    void pastedTextIsGatheredToo()
    {
        TMemo memo;
        memo.SetText8("start");
        memo.moveCursor(QTextCursor::End);
        QString pasted;
        for (int i = 0; i < 200; ++i) pasted += "p" + QString::number(i) + (i % 2 ? "\r\n" : "\n");
        QGuiApplication::clipboard()->setText(pasted);
        memo.paste();
        QVERIFY(memo.blockCount() < 10);
        std::string expected = "start";
        for (int i = 0; i < 200; ++i) expected.append("p").append(std::to_string(i)).append("\r\n");
        QCOMPARE(memo.Text8("\r\n"), expected);
    }

    void lineEndsInsideALineAreMarks()
    {
        TMemo memo;
        {
            TMemoLines lines(memo);
            lines.Add("s = \"a\rb\nc\r\n\"");
            lines.Add("\n");
            lines.Finish();
        }
        // Shown as marks on one line each; the real line break stays one.
        QCOMPARE(memo.toPlainText(), QString::fromUtf16(u"s = \"a\u240Db\u240Ac\u240D\u240A\"\n\u240A"));
        // Saved and copied as the bytes they stand for; only the line break is CR LF or LF.
        QCOMPARE(memo.Text8("\r\n"), "s = \"a\rb\nc\r\n\"\r\n\n"s);
        memo.selectAll();
        memo.copy();
        const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(copied->text(), QString::fromUtf16(u"s = \"a\rb\nc\r\n\"\n\n"));
        // Pasted back from this copy, the same text; the CR and LF of a plain text from
        // elsewhere are line breaks, as in a text file, and a mark is the byte it stands for.
        memo.clear();
        memo.paste();
        QCOMPARE(memo.Text8("\r\n"), "s = \"a\rb\nc\r\n\"\r\n\n"s);
        QGuiApplication::clipboard()->setText(QString::fromUtf16(u"a\rb\nc\u240Dd\u240Ae"));
        memo.clear();
        memo.paste();
        QCOMPARE(memo.Text8("\r\n"), "a\r\nb\r\nc\rd\ne"s);

        // Open TXT's bytes keep their CR, LF and CR LF as line breaks.
        memo.SetText8("x\ry\nz\r\nw");
        QCOMPARE(memo.toPlainText(), QStringLiteral("x\ny\nz\nw"));
    }

    void marksAreDrawnAndToldApart()
    {
        TMemo memo;
        memo.setFont(WindowFont());
        memo.resize(300, 120);
        memo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&memo));
        memo.SetText8("no marks here\r\n");
        QVERIFY(!memo.DrawsMarks()); // a text without them costs nothing for them
        {
            TMemoLines lines(memo);
            lines.Add("s = \"a\rb\nc\"");
            lines.Finish();
        }
        QVERIFY(memo.DrawsMarks());
        memo.repaint();
        const QTextBlock block = memo.document()->lastBlock();
        const QString text = block.text();
        const QImage shown = memo.viewport()->grab().toImage();

        // Each mark has a cell as wide as its drawing, and the cells of CR and LF show
        // something, and not the same thing.
        auto cell = [&](char16_t mark) {
            QTextCursor at(block);
            at.setPosition(block.position() + static_cast<int>(text.indexOf(QChar(mark))));
            const QRect before = memo.cursorRect(at);
            at.movePosition(QTextCursor::NextCharacter);
            const QRect after = memo.cursorRect(at);
            return QRect(QPoint(before.left() + 1, before.top()), QPoint(after.left() - 1, before.bottom()));
        };
        const QRect carriageReturn = cell(kCarriageReturnMark), lineFeed = cell(kLineFeedMark);
        QVERIFY(carriageReturn.width() >= 8);
        QVERIFY(lineFeed.width() >= 8);
        const QImage a = shown.copy(carriageReturn), b = shown.copy(lineFeed);
        auto inked = [&](const QImage& image) {
            int count = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) count += qGray(image.pixel(x, y)) < 128;
            return count;
        };
        QVERIFY(inked(a) > 10);
        QVERIFY(inked(b) > 10);
        QVERIFY(a.size() != b.size() || a != b);
        if (qEnvironmentVariableIsSet("VELKOR_MARKS_PICTURE")) shown.save(qEnvironmentVariable("VELKOR_MARKS_PICTURE"));

        // The bytes are still the bytes.
        QCOMPARE(memo.Text8("\r\n"), "no marks here\r\n\r\ns = \"a\rb\nc\""s);

        // Emptied, nothing is drawn; a mark that comes in any other way is drawn again.
        memo.clear();
        QVERIFY(!memo.DrawsMarks());
        QTest::keyClicks(&memo, "typed");
        QVERIFY(!memo.DrawsMarks());
        QGuiApplication::clipboard()->setText(QString::fromUtf16(u"pasted \u240D mark"));
        memo.paste();
        QVERIFY(memo.DrawsMarks());
        QCOMPARE(memo.Text8("\r\n"), "typedpasted \r mark"s);
    }

    void inputIsKeptToTheCodePageAsItEnters()
    {
        TMemo memo;
        memo.show();
        QVERIFY(QTest::qWaitForWindowActive(&memo));
        memo.setFocus();

        // Typed: one '?' for each character the code page lacks, a character of two
        // units included.
        for (const QString& typed : {QStringLiteral("a"), QString::fromUtf16(u"\u6F22"), QString::fromUtf16(u"\u20AC"),
                                     QString::fromUtf16(u"\u00E9"), QString::fromUtf16(u"\U0001F600")}) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
            QApplication::sendEvent(&memo, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, typed);
            QApplication::sendEvent(&memo, &release);
        }
        QCOMPARE(memo.toPlainText(), QString::fromUtf16(u"a?\u20AC\u00E9?"));

        // From an input method: only the committed text enters, made the same way.
        memo.clear();
        QInputMethodEvent composing(QString::fromUtf16(u"\u304B"), {});
        QApplication::sendEvent(&memo, &composing);
        QInputMethodEvent committed;
        committed.setCommitString(QString::fromUtf16(u"\u6F22\u5B57x\u00FF"));
        QApplication::sendEvent(&memo, &committed);
        QCOMPARE(memo.toPlainText(), QString::fromUtf16(u"??x\u00FF"));

        // Pasted.
        memo.clear();
        QGuiApplication::clipboard()->setText(QString::fromUtf16(u"\u6F22\u5B57 \u0416\u2713 \u2122\u0081"));
        memo.paste();
        QCOMPARE(memo.toPlainText(), QString::fromUtf16(u"?? ?? \u2122\u0081"));

        // Dropped.
        memo.clear();
        QMimeData dropped;
        dropped.setText(QString::fromUtf16(u"\u0416x"));
        const QPoint at = memo.viewport()->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(memo.viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(memo.viewport(), &move);
        QDropEvent drop(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(memo.viewport(), &drop);
        QCOMPARE(memo.toPlainText(), QStringLiteral("?x"));

        // What is seen is what is saved.
        QCOMPARE(memo.Text8("\r\n"), "?x"s);
        QCOMPARE(CodePageText(QString::fromUtf16(u"\xD800"
                                                 u"a\U0001F600\u240D\u2029")),
                 QString::fromUtf16(u"?a?\u240D\u2029"));
    }

    void filesAreReadAndWrittenUnchanged()
    {
        TempDir dir;
        std::string bytes = "\r\n\t\0\xFF end"s;
        bytes += std::string(200000, 'z'); // longer than one read
        const QString path = QString::fromStdString(dir.File("file.txt"));
        WriteTextFile(path, bytes);
        QCOMPARE(TempDir::Read(dir.File("file.txt")), bytes);
        QCOMPARE(ReadTextFile(path), bytes);

        WriteTextFile(path, "");
        QCOMPARE(std::filesystem::file_size(dir.File("file.txt")), std::uintmax_t{0});
        QCOMPARE(ReadTextFile(path), ""s);
    }

    void fileErrorsNameThePath()
    {
        TempDir dir;
        const QString missing = QString::fromStdString(dir.File("missing.txt"));
        try {
            ReadTextFile(missing);
            QFAIL("no error for a missing file");
        } catch (const EFileError& error) {
            const QString message = QString::fromUtf8(error.what());
            QVERIFY2(message.startsWith("Cannot open file \"" + missing + "\". "), qPrintable(message));
        }
        const QString inFolderThatIsAFile = QString::fromStdString(dir.Write("plain", "x") + "/new.txt");
        try {
            WriteTextFile(inFolderThatIsAFile, "text");
            QFAIL("no error for a file that cannot be created");
        } catch (const EFileError& error) {
            const QString message = QString::fromUtf8(error.what());
            QVERIFY2(message.startsWith("Cannot create file \"" + inFolderThatIsAFile + "\". "), qPrintable(message));
        }
    }

    void exceptionMessages()
    {
        auto messageOf = [](auto thrower) {
            try {
                thrower();
            } catch (...) {
                return CurrentExceptionMessage();
            }
            return QStringLiteral("nothing thrown");
        };
        QCOMPARE(messageOf([] { throw EFileError("Cannot open file \"x\"."); }),
                 QStringLiteral("Cannot open file \"x\"."));
        QCOMPARE(messageOf([] { throw std::bad_alloc(); }), QStringLiteral("Out of memory"));
        // Messages are UTF-8 text, a path's name included.
        QCOMPARE(messageOf([] { throw std::runtime_error("caf\xC3\xA9"); }), QString::fromUtf16(u"caf\u00E9"));
        QCOMPARE(messageOf([] { throw EFileError("Cannot open file \"\xE6\x97\xA5.txt\"."); }),
                 QString::fromUtf16(u"Cannot open file \"\u65E5.txt\"."));
        QCOMPARE(messageOf([] { throw 7; }), QString());
    }
};

QTEST_MAIN(TextTest)
#include "TextTest.moc"
