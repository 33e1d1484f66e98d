// The window's commands as every toolkit runs them, against a stand-in toolkit that
// records each step: what is hidden, cleared, released, created, loaded and shown, and
// which box each outcome gives.

#include "WindowCommands.h"
#include "MainFormLayout.h"
#include "MemoText.h"
#include "RgdShapes.h"
#include "RgdWriter.h"
#include "TempDir.h"
#include "WindowErrors.h"
#include "gamedata/RgdCommon.h"
#include "gamedata/RgdFile.h"
#include "output/RgdListing.h"
#include "platform/MessageBox.h"
#include "platform/Strings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <clocale>
#include <deque>
#include <filesystem>
#include <fstream>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// A text area, clipboard and set of dialogs in memory. Every step is logged by name.
class TRecordingToolkit : public TWindowToolkit {
public:
    std::optional<std::string> ExecuteFileDialog(TFileDialogId dialog) override
    {
        static const char* const names[] = {"dialog OpenRGD", "dialog SaveTXT", "dialog OpenTXT"};
        log.emplace_back(names[static_cast<int>(dialog)]);
        if (answers.empty()) return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void SetMemoVisible(bool value) override
    {
        log.emplace_back(value ? "show" : "hide");
        visible = value;
    }
    void ClearMemo() override
    {
        log.emplace_back("clear");
        text.clear();
    }
    void WriteMemoLines(std::optional<std::uint64_t> bytes, const std::function<void(TStrings&)>& write) override
    {
        log.emplace_back("write lines");
        TJoinedText lines;
        write(lines);
        // A size given beforehand is the size of the text.
        if (bytes) {
            EXPECT_EQ(*bytes, lines.text.size());
        }
        text += lines.text;
    }
    void SaveMemoToFile(const std::string& path) override
    {
        log.push_back("save " + path);
        if (failWith) throw std::runtime_error(*failWith);
        std::ofstream(path, std::ios::binary) << text;
    }
    void LoadMemoFromFile(const std::string& path) override
    {
        log.push_back("load " + path);
        if (failWith) throw std::runtime_error(*failWith);
        text = TempDir::Read(path);
    }
    void SelectAllMemo() override { log.emplace_back("select all"); }
    void CopyMemoToClipboard() override
    {
        log.emplace_back("copy");
        clipboard = text;
    }
    void PasteMemoFromClipboard() override
    {
        log.emplace_back("paste");
        text += clipboard;
    }
    void Terminate() override { log.emplace_back("terminate"); }
    std::optional<std::uint64_t> AvailableMemory() const override { return available; }
    TTextCost TextCost() const override { return cost; }
    std::uint64_t MaxListingBytes() const override { return maxListingBytes; }

    void Choose(const std::string& path) { answers.emplace_back(path); }
    void Cancel() { answers.emplace_back(std::nullopt); }

    std::deque<std::optional<std::string>> answers;
    std::vector<std::string> log;
    std::string text;
    bool visible = true;
    std::string clipboard;
    std::optional<std::string> failWith; // file steps throw this when set
    std::optional<std::uint64_t> available;
    TTextCost cost{2.0, 0.0};
    std::uint64_t maxListingBytes = std::uint64_t{1} << 30;
};

using TBox = std::pair<std::string, std::string>; // text, caption
const TBox kDictionaryWarning{"Could not load RGD dictionary, sorry.", "Warning"};

// A window: the toolkit, its document slot and the commands over them. Boxes are
// recorded in the toolkit's log too, so their place among the steps shows.
struct TWindow {
    TWindow()
        : boxes([this](const std::string& text, const std::string& caption) {
              toolkit.log.push_back("box " + caption + ": " + text +
                                    (caption == "Warning" && document ? " (old document still held)" : ""));
          })
    {
    }
    TRecordingToolkit toolkit;
    std::unique_ptr<TRGDFile> document;
    TWindowCommands commands{toolkit, document};
    ScopedMessageBoxHook boxes;
};

const std::string kWarningBox = "box Warning: " + kDictionaryWarning.first;

std::string Small()
{
    using namespace rgdwriter;
    return File(Table().Float(0x11, 2.5f).String(0x33, "Rifle").Bool(0x66, 1));
}

std::string Other()
{
    using namespace rgdwriter;
    return File(Table().String(0x77, "second"));
}

std::string ListingOf(const std::string& path)
{
    TRGDFile file;
    file.fileName = path;
    EXPECT_EQ(file.Load(), rcOk);
    TJoinedText lines;
    ListToStrings(file, &lines);
    return lines.text;
}

} // namespace

TEST(WindowCommands, OpenRgdHidesClearsReleasesCreatesLoadsAndShows)
{
    TempDir dir;
    const auto first = dir.Write("first.rgd", Small());
    const auto second = dir.Write("second.rgd", Other());
    TWindow window;
    window.toolkit.text = "typed by hand";

    window.toolkit.Choose(first);
    window.commands.OpenRGD();
    ASSERT_TRUE(window.document);
    EXPECT_EQ(window.document->fileName, first);
    EXPECT_EQ(window.toolkit.text, ListingOf(first));
    EXPECT_TRUE(window.toolkit.visible);

    // The second listing replaces the first, and the first document is gone before the
    // second is made (the dictionary warning comes while it is made).
    window.toolkit.log.clear();
    window.toolkit.Choose(second);
    window.commands.OpenRGD();
    EXPECT_THAT(window.toolkit.log, ElementsAre("dialog OpenRGD", "hide", "clear", kWarningBox, "write lines", "show"));
    EXPECT_EQ(window.toolkit.text, ListingOf(second));
    EXPECT_EQ(window.document->fileName, second);

    // The same steps without the dialog.
    window.toolkit.log.clear();
    window.commands.OpenRGDFile(first);
    EXPECT_THAT(window.toolkit.log, ElementsAre("hide", "clear", kWarningBox, "write lines", "show"));
    EXPECT_EQ(window.toolkit.text, ListingOf(first));
}

TEST(WindowCommands, FailedOpenRgdGivesItsBoxAndLeavesTheAreaHiddenAndEmpty)
{
    TempDir dir;
    std::filesystem::create_directory(dir.File("folder.rgd"));
    const struct {
        const char* name;
        std::optional<std::string> bytes; // none: no file, or the folder
        std::optional<std::string> box;   // none: no box
    } cases[] = {
        {"text.rgd", "Hello, world, this is text", "Does not seem to be an RGD file, sorry."},
        {"empty.rgd", "", "Does not seem to be an RGD file, sorry."},
        {"other.rgd", rgdwriter::File(rgdwriter::Table().Float(0x11, 1.0f), "DATAAEGX"),
         "This type of file is not supported, sorry."},
        {"missing.rgd", std::nullopt, std::nullopt},
        {"folder.rgd", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TWindow window;
        window.toolkit.Choose(dir.Write("good.rgd", Small()));
        window.commands.OpenRGD();
        ASSERT_TRUE(window.toolkit.visible);

        const std::string path = c.bytes ? dir.Write(c.name, *c.bytes) : dir.File(c.name);
        window.toolkit.log.clear();
        window.toolkit.Choose(path);
        window.commands.OpenRGD();

        std::vector<std::string> expected{"dialog OpenRGD", "hide", "clear", kWarningBox};
        if (c.box) expected.push_back("box Error: " + *c.box);
        EXPECT_EQ(window.toolkit.log, expected);
        EXPECT_FALSE(window.toolkit.visible);
        EXPECT_EQ(window.toolkit.text, "");
        // The document that failed stays until the next Open RGD.
        ASSERT_TRUE(window.document);
        EXPECT_EQ(window.document->fileName, path);
        EXPECT_EQ(window.document->RootTable(), nullptr);
    }
}

TEST(WindowCommands, CancelledDialogsChangeNothing)
{
    TempDir dir;
    TWindow window;
    window.toolkit.Choose(dir.Write("good.rgd", Small()));
    window.commands.OpenRGD();
    const TRGDFile* document = window.document.get();
    const std::string text = window.toolkit.text;

    const std::pair<void (TWindowCommands::*)(), const char*> commands[] = {
        {&TWindowCommands::OpenRGD, "dialog OpenRGD"},
        {&TWindowCommands::SaveTXT, "dialog SaveTXT"},
        {&TWindowCommands::OpenTXT, "dialog OpenTXT"},
    };
    for (const auto& [command, dialog] : commands) {
        window.toolkit.log.clear();
        window.toolkit.Cancel();
        (window.commands.*command)();
        EXPECT_THAT(window.toolkit.log, ElementsAre(dialog));
        EXPECT_EQ(window.document.get(), document);
        EXPECT_EQ(window.toolkit.text, text);
        EXPECT_TRUE(window.toolkit.visible);
    }
}

TEST(WindowCommands, TextCommandsLeaveTheDocumentAndTheVisibilityAlone)
{
    TempDir dir;
    TWindow window;
    // A failed Open RGD: the area is hidden, and the text commands fill it unseen.
    window.toolkit.Choose(dir.Write("bad.rgd", "not a game-data file"));
    window.commands.OpenRGD();
    const TRGDFile* failed = window.document.get();
    ASSERT_FALSE(window.toolkit.visible);

    const auto txt = dir.Write("in.txt", "one\r\ntwo\tthree");
    window.toolkit.log.clear();
    window.toolkit.Choose(txt);
    window.commands.OpenTXT();
    EXPECT_THAT(window.toolkit.log, ElementsAre("dialog OpenTXT", "clear", "load " + txt));
    EXPECT_EQ(window.toolkit.text, "one\r\ntwo\tthree");

    const auto out = dir.File("out.txt");
    window.toolkit.log.clear();
    window.toolkit.Choose(out);
    window.commands.SaveTXT();
    EXPECT_THAT(window.toolkit.log, ElementsAre("dialog SaveTXT", "save " + out));
    EXPECT_EQ(TempDir::Read(out), "one\r\ntwo\tthree");

    window.toolkit.log.clear();
    window.commands.Copy();
    EXPECT_THAT(window.toolkit.log, ElementsAre("select all", "copy"));
    EXPECT_EQ(window.toolkit.clipboard, "one\r\ntwo\tthree");

    window.toolkit.log.clear();
    window.toolkit.clipboard = "pasted";
    window.commands.Paste();
    EXPECT_THAT(window.toolkit.log, ElementsAre("clear", "paste"));
    EXPECT_EQ(window.toolkit.text, "pasted");

    window.toolkit.log.clear();
    window.commands.OpenTXTFile(txt);
    EXPECT_THAT(window.toolkit.log, ElementsAre("clear", "load " + txt));

    EXPECT_FALSE(window.toolkit.visible);
    EXPECT_EQ(window.document.get(), failed);
}

TEST(WindowCommands, ExitAndCloseReleaseTheDocumentAndTerminate)
{
    TempDir dir;
    const auto path = dir.Write("good.rgd", Small());
    for (const auto command : {&TWindowCommands::Exit, &TWindowCommands::Close, &TWindowCommands::ShutDown}) {
        TWindow window;
        window.commands.OpenRGDFile(path);
        ASSERT_TRUE(window.document);
        window.toolkit.log.clear();
        (window.commands.*command)();
        EXPECT_FALSE(window.document);
        EXPECT_THAT(window.toolkit.log, ElementsAre("terminate"));
    }
    TWindow window;
    window.commands.ReleaseDocument(); // none to release
    EXPECT_FALSE(window.document);
    EXPECT_THAT(window.toolkit.log, IsEmpty());
}

TEST(WindowCommands, AnErrorEndsTheCommandWhereItIs)
{
    TempDir dir;
    TWindow window;
    window.toolkit.text = "kept";
    window.toolkit.failWith = "cannot open";
    window.toolkit.Choose(dir.File("in.txt"));
    EXPECT_THROW(window.commands.OpenTXT(), std::runtime_error);
    // Open TXT cleared the area before the file failed, and the area stays cleared.
    EXPECT_EQ(window.toolkit.text, "");

    window.toolkit.text = "kept";
    window.toolkit.Choose(dir.File("out.txt"));
    EXPECT_THROW(window.commands.SaveTXT(), std::runtime_error);
    EXPECT_EQ(window.toolkit.text, "kept");
}

TEST(WindowCommands, GivenFileOpensAsTextByItsExtensionAndOtherwiseAsRgd)
{
    TempDir dir;
    const std::string rgd = dir.Write("small.rgd", Small());
    const std::string listing = ListingOf(rgd);
    const struct {
        std::string name, bytes;
        std::vector<std::string> log;
        std::string text;
    } cases[] = {
        {"notes.txt", "a\r\nb", {"clear", "load "}, "a\r\nb"},
        {"NOTES.TxT", "c", {"clear", "load "}, "c"},
        // Any other name is a game-data file, whatever it holds.
        {"copy.rgd", Small(), {"hide", "clear", kWarningBox, "write lines", "show"}, listing},
        {"no extension", Small(), {"hide", "clear", kWarningBox, "write lines", "show"}, listing},
        {"notes.txt.rgd", "not chunky", {"hide", "clear", kWarningBox, "box Error: " + std::string(kMsgBadFormat)}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Write(c.name, c.bytes);
        TWindow window;
        window.toolkit.text = "before";
        window.commands.OpenGivenFile(path);
        std::vector<std::string> log = c.log;
        for (auto& step : log)
            if (step == "load ") step += path;
        EXPECT_EQ(window.toolkit.log, log);
        EXPECT_EQ(window.toolkit.text, c.text);
    }

    // A name that is no file says why, and nothing changes.
    std::filesystem::create_directory(dir.Path() / "folder.rgd");
    const struct {
        std::string path, message;
    } refused[] = {
        {dir.File("missing.rgd"), "Cannot open file \"" + dir.File("missing.rgd") + "\". There is no such file."},
        {dir.File("missing.txt"), "Cannot open file \"" + dir.File("missing.txt") + "\". There is no such file."},
        {dir.File("folder.rgd"), "Cannot open file \"" + dir.File("folder.rgd") + "\". It is a folder, not a file."},
    };
    for (const auto& c : refused) {
        TWindow window;
        window.toolkit.text = "kept";
        try {
            window.commands.OpenGivenFile(c.path);
            ADD_FAILURE() << "no error for " << c.path;
        } catch (const EFileError& error) {
            EXPECT_EQ(error.what(), c.message);
        }
        EXPECT_THAT(window.toolkit.log, IsEmpty());
        EXPECT_EQ(window.toolkit.text, "kept");
        EXPECT_FALSE(window.document);
    }
}

TEST(WindowCommands, ListingFitsWithinTheToolkitsLimitAndTheFreeMemory)
{
    constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
    constexpr std::uint64_t kMB = 1000000;
    constexpr std::uint64_t kAll = std::numeric_limits<std::uint64_t>::max();
    const struct {
        std::uint64_t limit;
        std::optional<std::uint64_t> available;
        TWindowToolkit::TTextCost cost;
        std::uint64_t lines, bytes;
        bool fits;
    } cases[] = {
        // Unknown free memory: only the toolkit's limit counts, whichever it is.
        {kGiB, std::nullopt, {2, 0}, 1000, kGiB, true},
        {kGiB, std::nullopt, {2, 0}, 1000, kGiB + 1, false},
        {kMB, std::nullopt, {2, 0}, 1000, kMB, true},
        {kMB, std::nullopt, {2, 0}, 1000, kMB + 1, false},
        {kGiB, std::nullopt, {2, 0}, kAll, kAll, false}, // counts that stopped at the top
        {kAll, std::nullopt, {2, 0}, kAll, kAll, true},  // a limit at the top leaves only memory
        // Free memory at the text area's cost per byte and per line.
        {kGiB, 2000, {2, 0}, 10, 1000, true},
        {kGiB, 1999, {2, 0}, 10, 1000, false},
        {kGiB, 2500, {2, 50}, 10, 1000, true},
        {kGiB, 2499, {2, 50}, 10, 1000, false},
        {kGiB, kAll, {5, 48}, kAll / 2, 1000, false}, // no wrap-around for huge counts
        // Plenty of memory does not lift the limit; a small limit refuses what memory holds.
        {kGiB, kAll, {1, 0}, 1, kGiB + 1, false},
        {kMB, kAll, {1, 0}, 1, kMB + 1, false},
        {kMB, 12 * kMB, {10, 48}, 25000, kMB, true},
        {kMB, 11 * kMB, {10, 48}, 25000, kMB - 1, false}, // memory still counts under the limit
    };
    for (const auto& c : cases) {
        TWindow window;
        window.toolkit.maxListingBytes = c.limit;
        window.toolkit.available = c.available;
        window.toolkit.cost = c.cost;
        EXPECT_EQ(window.commands.ListingFits(c.lines, c.bytes), c.fits)
            << c.lines << " lines, " << c.bytes << " bytes, limit " << c.limit << ", available "
            << c.available.value_or(0);
    }
}

TEST(WindowCommands, ListingTooLargeIsRefusedBeforeAnyTextIsMade)
{
    TempDir dir;
    const auto small = dir.Write("small.rgd", Small());
    const std::string listing = ListingOf(small);
    std::uint64_t lines = 0;
    {
        TRGDFile file;
        file.fileName = small;
        ASSERT_EQ(file.Load(), rcOk);
        lines = ListingSize(file).lines;
    }
    const std::string refusal = "box Error: " + TWindowCommands::TooLargeMessage(lines, listing.size());

    // Memory for the text at the text area's cost, and a byte less; the toolkit's limit at
    // the listing's size, and a byte below it with memory to spare.
    const std::uint64_t needed = 2 * listing.size() + 10 * lines;
    const struct {
        std::uint64_t limit;
        std::uint64_t available;
        bool enough;
    } cases[] = {
        {std::uint64_t{1} << 30, needed, true},
        {std::uint64_t{1} << 30, needed - 1, false},
        {listing.size(), needed, true},
        {listing.size() - 1, 100 * needed, false},
    };
    for (const auto& [limit, available, enough] : cases) {
        SCOPED_TRACE(testing::Message() << "limit " << limit << ", available " << available);
        TWindow window;
        window.toolkit.cost = {2, 10};
        window.toolkit.maxListingBytes = limit;
        window.toolkit.available = available;
        window.commands.OpenRGDFile(small);
        if (enough) {
            EXPECT_THAT(window.toolkit.log, ElementsAre("hide", "clear", kWarningBox, "write lines", "show"));
            EXPECT_EQ(window.toolkit.text, listing);
        } else {
            EXPECT_THAT(window.toolkit.log, ElementsAre("hide", "clear", kWarningBox, refusal));
            EXPECT_FALSE(window.toolkit.visible);
            EXPECT_EQ(window.toolkit.text, "");
            // As after any failed Open RGD, the document stays until the next one.
            ASSERT_TRUE(window.document);
            EXPECT_EQ(window.document->fileName, small);
        }
    }

    // A valid file whose listing can never be shown, whatever the memory: 2^40 lines.
    const auto doubling = dir.Write("doubling.rgd", rgdshapes::Doubling());
    TWindow window;
    window.commands.OpenRGDFile(doubling);
    ASSERT_EQ(window.toolkit.log.size(), 4u);
    EXPECT_EQ(
        window.toolkit.log[3].rfind("box Error: This file is valid, but its listing of 1,099,511,627,790 lines (", 0),
        0u)
        << window.toolkit.log[3];
    EXPECT_FALSE(window.toolkit.visible);
    EXPECT_EQ(window.toolkit.text, "");
}

TEST(WindowCommands, TextFileLargerThanTheAreaTakesIsRefusedOnceTheAreaIsCleared)
{
    TempDir dir;
    const std::string text = "one\r\ntwo\tthree";
    const auto txt = dir.Write("in.txt", text);
    // The toolkit's limit at the file's size, and a byte below it.
    for (const std::uint64_t limit : {std::uint64_t{text.size()}, std::uint64_t{text.size() - 1}}) {
        SCOPED_TRACE(limit);
        TWindow window;
        window.toolkit.maxListingBytes = limit;
        window.toolkit.text = "kept";
        if (limit >= text.size()) {
            window.commands.OpenTXTFile(txt);
            EXPECT_THAT(window.toolkit.log, ElementsAre("clear", "load " + txt));
            EXPECT_EQ(window.toolkit.text, text);
            continue;
        }
        try {
            window.commands.OpenTXTFile(txt);
            ADD_FAILURE() << "no error";
        } catch (const EFileError& error) {
            EXPECT_EQ(error.what(), "Cannot open file \"" + txt +
                                        "\" as text. It is 14 bytes long, more than the 13 "
                                        "the text area takes.");
        }
        EXPECT_THAT(window.toolkit.log, ElementsAre("clear"));
        EXPECT_EQ(window.toolkit.text, "");
    }
    EXPECT_EQ(TWindowCommands::TooLargeTextMessage("big.txt", 176226413, 1000000),
              "Cannot open file \"big.txt\" as text. It is 176,226,413 bytes long, more than the 1,000,000 the text "
              "area takes.");
}

TEST(WindowCommands, TooLargeMessageGroupsTheDigitsWhateverTheLocale)
{
    constexpr std::uint64_t kAll = std::numeric_limits<std::uint64_t>::max();
    const struct {
        std::uint64_t lines, bytes;
        const char* counts;
    } cases[] = {
        {101015, 1409121318, "101,015 lines (1,409,121,318 bytes)"},
        {0, 999, "0 lines (999 bytes)"},
        {1000, 100000, "1,000 lines (100,000 bytes)"},
        {999999, 1000000, "999,999 lines (1,000,000 bytes)"},
        // A count that stopped at the top says so.
        {kAll, 5, "more than 18,446,744,073,709,551,614 lines (5 bytes)"},
    };
    // The program as the user runs it on this system.
#ifdef _WIN32
    const std::string kDump = "velkor-dump.exe";
#else
    const std::string kDump = "velkor-dump";
#endif
    // A locale that groups digits otherwise, where the system has one; "C" elsewhere.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    for (const char* locale : {"C", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
        if (std::setlocale(LC_ALL, locale) == nullptr) continue;
        SCOPED_TRACE(locale);
        for (const auto& c : cases)
            EXPECT_EQ(TWindowCommands::TooLargeMessage(c.lines, c.bytes),
                      std::string("This file is valid, but its listing of ") + c.counts +
                          " is too large to show here. " + kDump + " can write it to a file.");
    }
    std::setlocale(LC_ALL, before.c_str());
}

TEST(MemoText, BreaksBecomeCrLfAndLackingCharactersOneQuestionMark)
{
    const struct {
        std::u16string in;
        std::string out;
    } cases[] = {
        {u"", ""},
        {u"a\rb\nc\r\nd\n\re", "a\r\nb\r\nc\r\nd\r\n\r\ne"},
        {u"\r\r\n\n", "\r\n\r\n\r\n"},
        {u"tab\there", "tab\there"},
        // Windows-1252 has these, in its upper half and its 0x80-0x9F row.
        {u"caf\u00e9 \u20ac \u201chi\u201d \u0178", "caf\xe9 \x80 \x93hi\x94 \x9f"},
        // Characters it lacks: one '?' each, an emoji (a surrogate pair) included.
        {u"\u65e5\u672c", "??"},
        {u"x\U0001F600y", "x?y"},
        {u"\U0001F600\U0001F600", "??"},
        // A surrogate without its partner is one lacking character too.
        {std::u16string(u"a") + char16_t(0xD83D) + u"b", "a?b"},
        {std::u16string(u"a") + char16_t(0xDE00), "a?"},
    };
    for (const auto& c : cases) EXPECT_EQ(MemoTextFromUtf16(c.in), c.out) << testing::PrintToString(c.out);

    EXPECT_EQ(WithCrLfBreaks("a\rb\nc\r\nd\n\r\xe9"), "a\r\nb\r\nc\r\nd\r\n\r\n\xe9");
    EXPECT_EQ(WithCrLfBreaks(std::string_view("a\r\0z", 4)), std::string("a\r\n\0z", 5));
}

TEST(MemoText, AFileMarkedUtf8IsReadAsTheWindows1252TextItSpells)
{
    const std::string mark = "\xEF\xBB\xBF";
    const struct {
        std::string file;
        std::string text;
    } cases[] = {
        // Without the mark the bytes are Windows-1252 already, whatever they would spell in UTF-8.
        {"", ""},
        {"Caf\xe9", "Caf\xe9"},
        {"Caf\xc3\xa9", "Caf\xc3\xa9"},
        {"\xEF\xBB", "\xEF\xBB"},
        {" " + mark, " " + mark},
        // With it: the mark dropped, the rest decoded; line breaks stay as they are.
        {mark, ""},
        {mark + "GameData[\"title\"] = \"Caf\xc3\xa9\"\r\nx", "GameData[\"title\"] = \"Caf\xe9\"\r\nx"},
        {mark + mark + "a", "?a"}, // a second mark is U+FEFF, which the code page lacks
        // The code page's 0x80-0x9F row and its upper half.
        {mark + "\xe2\x82\xac \xe2\x80\x9chi\xe2\x80\x9d \xc5\xb8 \xc3\xbf", "\x80 \x93hi\x94 \x9f \xff"},
        // Characters it lacks: one '?' each, as on paste, four-byte ones included.
        {mark + "\xe6\x97\xa5\xe6\x9c\xac", "??"},
        {mark + "x\xf0\x9f\x98\x80y", "x?y"},
        // What is not UTF-8: one '?' for each ill-formed stretch.
        {mark + "Caf\xe9!", "Caf?!"},
        {mark + "a\xe2\x82", "a?"},
        {mark + "a\xe2\x82z", "a?z"},
        {mark + "\xc0\xaf", "??"},           // overlong
        {mark + "\xed\xa0\x80", "???"},      // a surrogate
        {mark + "\xf4\x90\x80\x80", "????"}, // beyond U+10FFFF
        {mark + "\xc3\xa9\xc3", "\xe9?"},
    };
    for (const auto& c : cases) EXPECT_EQ(TextFromFileBytes(c.file), c.text) << testing::PrintToString(c.file);
}

TEST(WindowErrors, CurrentExceptionTextNamesWhatWentWrong)
{
    const auto textOf = [](auto thrower) {
        try {
            thrower();
        } catch (...) {
            return CurrentExceptionText();
        }
        return std::string("nothing thrown");
    };
    EXPECT_EQ(textOf([] { throw EFileError("Cannot create file \"C:\\x\\\xe6\x97\xa5.txt\". Access is denied."); }),
              "Cannot create file \"C:\\x\\\xe6\x97\xa5.txt\". Access is denied.");
    EXPECT_EQ(textOf([] { throw std::bad_alloc(); }), "Out of memory");
    EXPECT_EQ(textOf([] { throw std::length_error("too long"); }), "too long");
    EXPECT_EQ(textOf([] { throw 42; }), "");
}
