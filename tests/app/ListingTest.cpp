// Save TXT and Copy after Open RGD give back every byte of the listing: the saved file is
// byte for byte what velkor-dump writes for the same file and dictionary, and the
// clipboard holds the same lines with LF between them. The window here is the real
// TMainForm with scripted dialogs; velkor-dump is the built program, run as a user runs it.
//
// This program lives in a folder of its own, where it writes the RGD_DIC.TXT that the
// window loads beside the executable.

#include "AppTestSupport.h"
#include "MainFrm.h"
#include "TempDir.h"
#include "TextArea.h"
#include "gamedata/RgdFile.h"
#include "output/RgdListing.h"
#include "platform/Strings.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <random>

using namespace std::string_literals;

namespace {

struct TCase {
    std::string name;
    std::string rgd;        // the file's path
    std::string dictionary; // the bytes of RGD_DIC.TXT
};

std::string ReadFile(const std::filesystem::path& path)
{
    return TempDir::Read(path.string());
}

// What velkor-dump writes for the file with this dictionary, or none when it refuses it.
std::optional<std::string> Dump(const std::string& rgd, const std::string& dictionary)
{
    QProcess dump;
    dump.start(QStringLiteral(VELKOR_DUMP_PATH),
               {"--dictionary", QString::fromStdString(dictionary), QString::fromStdString(rgd)});
    if (!dump.waitForFinished(60000)) return std::nullopt;
    if (dump.exitStatus() != QProcess::NormalExit || dump.exitCode() != 0) return std::nullopt;
    return dump.readAllStandardOutput().toStdString();
}

// The listing of the core with the given line separator, as the window's document makes it.
std::string CoreListing(const std::string& rgd, const std::string& separator)
{
    TRGDFile document;
    document.fileName = rgd;
    if (document.Load() != rcOk) return "not loaded";
    TJoinedText text(separator);
    ListToStrings(document, &text);
    return text.text;
}

// Names for the generated dictionary: bytes 0x80 to 0xFF, quotes and equals signs (no
// blank, number sign or line end, which end a name).
std::string GeneratedName(std::uint32_t key)
{
    std::string name = "n\"" + std::to_string(key % 1000) + "=";
    for (int i = 0; i < 4; ++i) name.push_back(static_cast<char>(0x80 + (key * 37 + i * 29) % 0x80));
    name.push_back('\'');
    return name;
}

// The awkward bytes of 8-bit strings, and the awkward units of 16-bit strings.
const std::vector<std::string> kByteStrings = {
    "",
    "a\nb",
    "c\rd",
    "e\r\nf",
    "g\n\rh",
    "\r",
    "\n",
    "\r\n",
    "tab\there",
    "\"quoted\"",
    "ends with CR\r",
    "\nstarts with LF",
    "\x80\x81\x8D\x8F\x90\x9D\x9F\xA0\xFF",
    "\x7F\x01\x1F",
    "[[ref]]\r\n\"",
};
const std::vector<std::u16string> kWideStrings = {
    u"",
    u"a\nb",
    u"c\rd",
    u"\r\n",
    u"tab\t\"q\"",
    u"\u20AC\u00E9\u00FF\u0178",
    u"\u0416\u6F22\U0001F600",
    u"\u2028\u2029",
    u"\u0081\u009D",
    u"\u240D\u240A",
};

// A generated table: every kind of value, strings of every awkward kind, nested tables,
// some of them with a reference text.
rgdwriter::Table Generated(std::mt19937& random, const std::vector<std::uint32_t>& keys, int depth, bool nested)
{
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    rgdwriter::Table table;
    if (nested && pick(2) == 0) table.String(0x49D60FAE, kByteStrings[pick(kByteStrings.size())]);
    const std::size_t count = 3 + pick(6);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t key = keys[pick(keys.size())];
        switch (pick(depth > 0 ? 6 : 5)) {
        case 0:
            table.Float(key, static_cast<float>(pick(100000)) / 7.0f);
            break;
        case 1:
            table.Bool(key, static_cast<std::uint32_t>(pick(2)));
            break;
        case 2:
        case 3:
            table.String(key, kByteStrings[pick(kByteStrings.size())]);
            break;
        case 4:
            table.WString(key, kWideStrings[pick(kWideStrings.size())]);
            break;
        default:
            table.Nested(key, Generated(random, keys, depth - 1, true));
            break;
        }
    }
    return table;
}

} // namespace

class ListingTest : public QObject {
    Q_OBJECT

    std::vector<TCase> cases_;
    TempDir files_;

private slots:
    void initTestCase()
    {
        QVERIFY2(std::filesystem::exists(VELKOR_DUMP_PATH), VELKOR_DUMP_PATH);
        // The example files with their dictionary.
        const std::filesystem::path examples = VELKOR_EXAMPLES_DIR;
        const std::string exampleDictionary = ReadFile(examples / "RGD_DIC.TXT");
        for (const auto& entry : std::filesystem::directory_iterator(examples))
            if (entry.path().extension() == ".rgd")
                cases_.push_back({entry.path().filename().string(), entry.path().string(), exampleDictionary});

        // Generated files, and a dictionary that names most of their keys.
        std::vector<std::uint32_t> keys;
        std::string dictionary = "#RGD_DIC\r\n";
        for (std::uint32_t i = 0; i < 24; ++i) {
            const std::uint32_t key = 0x1000 + i * 0x10101;
            keys.push_back(key);
            if (i % 6 == 5) continue; // unnamed: listed by its hash
            char hash[16];
            std::snprintf(hash, sizeof hash, "0x%08X=", key);
            dictionary += hash + GeneratedName(key) + (i % 2 ? "\n" : "\r\n");
        }
        std::mt19937 random(20240611);
        for (int i = 0; i < 24; ++i) {
            const std::string name = "generated" + std::to_string(i) + ".rgd";
            cases_.push_back(
                {name, files_.Write(name, rgdwriter::File(Generated(random, keys, 2, false))), dictionary});
        }
        // Every awkward string once, in one file, in both kinds.
        rgdwriter::Table all;
        std::uint32_t key = 0;
        for (const auto& text : kByteStrings) all.String(keys[key++ % keys.size()], text);
        for (const auto& text : kWideStrings) all.WString(keys[key++ % keys.size()], text);
        all.Nested(keys[0], rgdwriter::Table().String(0x49D60FAE, "a\rb\nc").String(keys[1], "\r\n\r\n"));
        cases_.push_back({"every string", files_.Write("every.rgd", rgdwriter::File(all)), dictionary});
    }

    void saveTxtAndCopyGiveBackEveryByte()
    {
        const QString beside = QCoreApplication::applicationDirPath() + "/RGD_DIC.TXT";
        int compared = 0;
        int withLineEndsInside = 0;
        for (const TCase& test : cases_) {
            const QByteArray name = QByteArray::fromStdString(test.name);
            // The window loads RGD_DIC.TXT beside itself; velkor-dump is given the same bytes.
            const std::string dictionary = files_.Write("dictionary.txt", test.dictionary);
            std::filesystem::copy_file(dictionary, beside.toStdString(),
                                       std::filesystem::copy_options::overwrite_existing);
            const auto dumped = Dump(test.rgd, dictionary);

            TScriptedDialogs dialogs;
            TBoxRecorder boxes;
            TMainForm form(dialogs);
            dialogs.Choose(test.rgd);
            form.BitBtnOpenRGD->click();
            if (!dumped) {
                // Refused by both: the window shows no listing.
                QVERIFY2(form.Memo->isHidden(), name);
                continue;
            }
            QVERIFY2(!form.Memo->isHidden(), name);
            ++compared;

            // Save TXT: byte for byte what velkor-dump writes.
            const std::string saved = files_.File("saved.txt");
            dialogs.Choose(saved);
            form.BitBtnSaveTXT->click();
            QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join('\n')));
            const std::string savedBytes = ReadFile(saved);
            if (savedBytes != *dumped) {
                std::size_t at = 0;
                while (at < savedBytes.size() && at < dumped->size() && savedBytes[at] == (*dumped)[at]) ++at;
                QFAIL(qPrintable(QStringLiteral("%1: Save TXT differs from velkor-dump at byte %2")
                                     .arg(QString::fromStdString(test.name))
                                     .arg(at)));
            }
            QCOMPARE(savedBytes, CoreListing(test.rgd, "\r\n"));

            // Copy: the same lines, LF between them, each byte of a line as its character
            // (a CR or LF inside a line included).
            const std::string lines = CoreListing(test.rgd, "\n");
            if (lines.find('\r') != std::string::npos || CoreListing(test.rgd, "").find('\n') != std::string::npos)
                ++withLineEndsInside;
            form.BitBtnCopy->click();
            QCOMPARE(QGuiApplication::clipboard()->text(), TextFromBytes(lines));

            // Pasted back, the text area holds the same text: Save TXT writes the same bytes.
            form.BitBtnPaste->click();
            dialogs.Choose(saved);
            form.BitBtnSaveTXT->click();
            QVERIFY2(ReadFile(saved) == *dumped, name);
        }
        std::filesystem::remove(beside.toStdString());
        // The cases did what they are for: most files listed, many with line ends inside lines.
        QVERIFY(compared >= static_cast<int>(cases_.size()) - 3);
        QVERIFY(withLineEndsInside >= 10);
    }
};

QTEST_MAIN(ListingTest)
#include "ListingTest.moc"
