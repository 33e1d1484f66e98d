// The window refuses a valid file whose listing is too large for its text area: one
// "Error" box, and the text area stays hidden and empty.

#include "AppTestSupport.h"
#include "MainFrm.h"
#include "RgdShapes.h"
#include "TempDir.h"
#include "gamedata/RgdFile.h"
#include "output/RgdListing.h"

#include <QPushButton>
#include <QTest>

class RefusalTest : public QObject {
    Q_OBJECT

private slots:
    void listingTooLargeIsRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // 1,000 entries share a table whose 1,000 entries share one string of 1,500
        // characters: a million lines and 1.5 GB of text from 25 KB.
        std::string wide = rgdwriter::Header() + rgdshapes::AllAt(1000, rgdshapes::kTable, 0) +
                           rgdshapes::AllAt(1000, rgdshapes::kString, 0) + std::string(1500, 'x') + '\0';
        QTest::newRow("shared wide string") << QByteArray::fromStdString(wide);
        // 2^40 lines from a thousand bytes: never shown, whatever the memory.
        QTest::newRow("doubling") << QByteArray::fromStdString(rgdshapes::Doubling());
    }

    void listingTooLargeIsRefused()
    {
        QFETCH(QByteArray, bytes);
        TempDir dir;
        TScriptedDialogs dialogs;
        TBoxRecorder boxes;
        TMainForm form(dialogs);
        form.show();

        // From a window that shows a document.
        dialogs.Choose(dir.Write("good.rgd", fixtures::Small()));
        form.BitBtnOpenRGD->click();
        QVERIFY(form.Memo->isVisible());

        const std::string path = dir.Write("large.rgd", bytes.toStdString());
        dialogs.Choose(path);
        boxes.boxes.clear();
        form.BitBtnOpenRGD->click();

        // The file is valid: loaded, measured, and refused only for its size.
        QVERIFY(form.RGDFile);
        QVERIFY(form.RGDFile->RootTable() != nullptr);
        const TListingSize size = ListingSize(*form.RGDFile);
        QVERIFY(size.bytes > TMainForm::kMaxListingBytes);
        const std::vector<TBox> expected{{TWindowCommands::TooLargeMessage(size.lines, size.bytes), "Error"}};
        QCOMPARE(boxes.Others(), expected);
        QVERIFY(boxes.Others()[0].first.starts_with("This file is valid, but its listing of "));
        QVERIFY(form.Memo->isHidden());
        QCOMPARE(form.Memo->Text8("\r\n"), std::string());
        QVERIFY(dialogs.errors.isEmpty());

        // The next file that fits is shown as ever.
        dialogs.Choose(dir.Write("other.rgd", fixtures::Other()));
        form.BitBtnOpenRGD->click();
        QVERIFY(form.Memo->isVisible());
        QVERIFY(form.Memo->Text8("\r\n").ends_with("(null) = \"second\""));
    }
};

QTEST_MAIN(RefusalTest)
#include "RefusalTest.moc"
