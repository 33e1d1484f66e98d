// Loading a dictionary file: its statuses and the states they leave, its lines, its
// order, its lookups, and files of any content.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "TempDir.h"
#include "dictionary/RgdDic.h"

namespace {

using namespace std::string_literals;

const std::string Header = "#RGD_DIC\r\n";

// The entries of a dictionary in list order.
std::vector<std::pair<std::uint32_t, std::string>> EntriesOf(const TRGDDic& dic)
{
    std::vector<std::pair<std::uint32_t, std::string>> entries;
    for (std::int32_t i = 0; i < dic.Count(); ++i) entries.emplace_back(dic.HashAt(i), std::string(dic.NameAt(i)));
    return entries;
}

// The same, ordered by hash then name, for comparing files whose equal hashes may come
// in either order.
std::vector<std::pair<std::uint32_t, std::string>> SortedEntriesOf(const TRGDDic& dic)
{
    auto entries = EntriesOf(dic);
    std::sort(entries.begin(), entries.end());
    return entries;
}

// The key of a hash as a dictionary file writes it.
std::string Key(std::uint32_t hash)
{
    char key[16];
    std::snprintf(key, sizeof key, "0x%08X", hash);
    return key;
}

void ExpectEmpty(const TRGDDic& dic)
{
    EXPECT_FALSE(dic.HasEntryList());
    EXPECT_EQ(dic.Count(), 0);
    EXPECT_EQ(dic.FileName(), "");
    EXPECT_EQ(dic.NameOf(0x1), std::nullopt);
}

class DicLoad : public ::testing::Test {
protected:
    TStatus Load(const std::string& bytes)
    {
        path_ = dir_.Write("RGD_DIC.TXT", bytes);
        return dic_.LoadFromFile(path_);
    }

    TempDir dir_;
    std::string path_;
    TRGDDic dic_;
};

// ---- Statuses and the states they leave ----

TEST_F(DicLoad, NothingToLoadLeavesTheDictionaryEmpty)
{
    ExpectEmpty(dic_);

    EXPECT_EQ(dic_.LoadFromFile(dir_.File("missing.txt")), rcNoSuchFile);
    ExpectEmpty(dic_);

    EXPECT_EQ(dic_.LoadFromFile(""), rcNoSuchFile);
    ExpectEmpty(dic_);

    // A directory of that name is no file.
    std::filesystem::create_directory(dir_.File("RGD_DIC.TXT"));
    EXPECT_EQ(dic_.LoadFromFile(dir_.File("RGD_DIC.TXT")), rcNoSuchFile);
    ExpectEmpty(dic_);
}

TEST_F(DicLoad, FilesShorterThan12BytesAreRefusedEmpty)
{
    for (const std::string& bytes : {""s, "#RGD_DIC"s, "#RGD_DIC\r\n"s, "#RGD_DIC\r\n\r"s, "#RGD_DIC\n0x"s}) {
        SCOPED_TRACE(std::to_string(bytes.size()) + " bytes");
        ASSERT_LT(bytes.size(), 12u);
        EXPECT_EQ(Load(bytes), rcBadFormat);
        ExpectEmpty(dic_);
    }
}

TEST_F(DicLoad, HeaderOnlyFileLoadsWithNoEntries)
{
    ASSERT_EQ(Load("#RGD_DIC\r\n\r\n"), rcOk); // exactly 12 bytes
    EXPECT_TRUE(dic_.HasEntryList());
    EXPECT_EQ(dic_.Count(), 0);
    EXPECT_EQ(dic_.Capacity(), 0);
    EXPECT_EQ(dic_.FileName(), path_);
    for (std::uint32_t hash : {0x0u, 0x1u, 0x80000000u, 0xFFFFFFFFu}) {
        EXPECT_EQ(dic_.NameOf(hash), std::nullopt);
    }
}

TEST_F(DicLoad, WrongFirstLineIsRefused)
{
    const std::vector<std::string> files = {
        "#RGD_DIC \r\n0x1=a\r\n",       // trailing blank
        "#rgd_dic\r\n0x1=a\r\n",        // lower case
        "\r\n#RGD_DIC\r\n0x1=a\r\n",    // an empty line first
        "\n#RGD_DIC\r\n0x1=a\r\n",      //
        " #RGD_DIC\r\n0x1=a\r\n",       // a leading blank
        "#RGD_DICT\r\n0x1=a\r\n",       // more after it
        "RGD_DIC\r\n0x1=a\r\n",         //
        "\r\n\r\n\r\n\r\n\r\n\r\n\r\n", // nothing but line ends
        "\0#RGD_DIC\r\n0x1=a\r\n"s,     // its text is empty
        "#RGD_DIC" + std::string(4096, 'x') + "\r\n0x1=a\r\n",
    };
    for (const auto& file : files) {
        SCOPED_TRACE("file starts \"" + file.substr(0, 12) + "\"");
        EXPECT_EQ(Load(file), rcBadFormat);
        EXPECT_TRUE(dic_.HasEntryList());
        EXPECT_EQ(dic_.Count(), 0);
        EXPECT_EQ(dic_.FileName(), path_);
        EXPECT_EQ(dic_.NameOf(0x1), std::nullopt);
    }
}

TEST_F(DicLoad, EntryLineInPlaceOfTheHeaderStaysAsTheOnlyEntry)
{
    // The scan stops after the first line, which is still parsed: the list holds its
    // entry, keeps the capacity it started with and nothing after it is read.
    for (const std::string& file : {"0x1F=first\r\n"s, "0x1F=first\r\n0x2=second\r\n#RGD_DIC\r\n"s}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(Load(file), rcBadFormat);
        ASSERT_TRUE(dic_.HasEntryList());
        EXPECT_EQ(dic_.FileName(), path_);
        EXPECT_EQ(dic_.Capacity(), static_cast<std::int32_t>(file.size() / 30 + 10));
        ASSERT_EQ(dic_.Count(), 1);
        EXPECT_EQ(dic_.HashAt(0), 0x1Fu);
        EXPECT_EQ(dic_.NameAt(0), "first");
        EXPECT_EQ(dic_.NameOf(0x2), std::nullopt);
    }
}

TEST_F(DicLoad, CapacityStartsFromTheFileSizeAndIsTrimmedToTheCount)
{
    // A refused header leaves the list as it was created.
    const std::vector<std::pair<std::size_t, std::int32_t>> sizes = {{12, 10},   {29, 10},   {30, 11},     {1176, 49},
                                                                     {1177, 10}, {1206, 11}, {31176, 1010}};
    for (const auto& [size, capacity] : sizes) {
        SCOPED_TRACE(std::to_string(size) + " bytes");
        std::string file = "#rgd_dic\r\n";
        file.resize(size, '#');
        EXPECT_EQ(Load(file), rcBadFormat);
        EXPECT_EQ(dic_.Capacity(), capacity);
    }

    // A loaded list holds exactly its entries, more than it started with if need be.
    std::string file = Header;
    for (int i = 0; i < 100; ++i) file += "0x=\n";
    ASSERT_EQ(Load(file), rcOk);
    EXPECT_EQ(dic_.Count(), 100);
    EXPECT_EQ(dic_.Capacity(), 100);
}

TEST_F(DicLoad, EveryLoadStartsAfresh)
{
    ASSERT_EQ(Load(Header + "0x1=one\r\n0x2=longest\r\n0x3=two\r\n"), rcOk);
    const auto one = dic_.NameOf(0x1);
    ASSERT_NE(one, std::nullopt);
    EXPECT_EQ(*one, "one");
    EXPECT_EQ(dic_.LongestName(), 7u);

    ASSERT_EQ(Load(Header + "0x3=three\r\n"), rcOk);
    EXPECT_EQ(dic_.LongestName(), 5u);
    EXPECT_EQ(dic_.NameOf(0x1), std::nullopt);
    EXPECT_EQ(dic_.NameOf(0x2), std::nullopt);
    ASSERT_NE(dic_.NameOf(0x3), std::nullopt);
    EXPECT_EQ(*dic_.NameOf(0x3), "three");

    EXPECT_EQ(dic_.LoadFromFile(dir_.File("missing.txt")), rcNoSuchFile);
    ExpectEmpty(dic_);

    ASSERT_EQ(Load(Header + "0x3=three\r\n"), rcOk);
    dic_.Clear();
    ExpectEmpty(dic_);
    EXPECT_EQ(dic_.LongestName(), 0u);
}

// ---- Lines ----

TEST_F(DicLoad, AnyRunOfLineEndsEndsALine)
{
    const std::vector<std::string> separators = {"\r", "\n", "\r\n", "\n\r", "\r\n\r\n", "\n\n\r\r\n"};
    std::vector<std::pair<std::uint32_t, std::string>> expected;
    for (const auto& separator : separators) {
        SCOPED_TRACE("separator of " + std::to_string(separator.size()) + " bytes");
        const std::string file =
            "#RGD_DIC" + separator + "0xA=alpha" + separator + separator + "0xB=beta" + separator + "\t0xC=gamma";
        ASSERT_EQ(Load(file), rcOk);
        if (expected.empty()) {
            expected = SortedEntriesOf(dic_);
            ASSERT_EQ(expected.size(), 3u);
        }
        EXPECT_EQ(SortedEntriesOf(dic_), expected);
    }
    // Mixed line ends in one file.
    ASSERT_EQ(Load("#RGD_DIC\n\r0xA=alpha\r\r\n\n0xB=beta\n \t 0xC=gamma\r"), rcOk);
    EXPECT_EQ(SortedEntriesOf(dic_), expected);
}

TEST_F(DicLoad, IgnoredLinesAndSyntaxErrorsDoNotStopTheLoad)
{
    const std::string file = Header + "# a comment\r\n"
                                      "   # an indented comment\r\n"
                                      "0x10 no equals sign\r\n"
                                      "0x11 =blank before the equals sign\r\n"
                                      "0x12#=number sign in the key\r\n"
                                      "plain text=with an equals sign\r\n"
                                      "   \t   \r\n"
                                      "0x13=kept\r\n"
                                      "0X14=upper  # and a comment\r\n";
    ASSERT_EQ(Load(file), rcOk);
    EXPECT_EQ(SortedEntriesOf(dic_),
              (std::vector<std::pair<std::uint32_t, std::string>>{{0x13, "kept"}, {0x14, "upper"}}));
}

TEST_F(DicLoad, LongLinesAreSplitEvery4095Characters)
{
    // "0x1=a #ccc...", then "0x2=b" so that it starts at the given column.
    struct SplitCase {
        std::size_t column;
        bool secondEntry;
    };
    for (const auto& [column, secondEntry] : {SplitCase{4094, false}, SplitCase{4095, true}, SplitCase{4096, false}}) {
        SCOPED_TRACE("0x2=b at column " + std::to_string(column));
        std::string line = "0x1=a #";
        line.resize(column, 'c');
        line += "0x2=b";
        ASSERT_EQ(Load(Header + line + "\r\n0x3=c\r\n"), rcOk);
        EXPECT_NE(dic_.NameOf(0x1), std::nullopt);
        EXPECT_EQ(dic_.NameOf(0x2).has_value(), secondEntry);
        EXPECT_NE(dic_.NameOf(0x3), std::nullopt);
    }

    // A line of 5000 characters is one of 4095 and one of 905.
    std::string line = "# ";
    line.resize(4095, '-');
    const std::string second = "0x905=tail " + std::string(894, 'x');
    ASSERT_EQ(second.size(), 905u);
    ASSERT_EQ(Load(Header + line + second + "\n"), rcOk);
    ASSERT_NE(dic_.NameOf(0x905), std::nullopt);
    EXPECT_EQ(*dic_.NameOf(0x905), "tail");

    // Splitting goes on: the third piece of a long run of names.
    line = "0x1=" + std::string(4091 + 4095, 'n') + "0x3=third";
    ASSERT_EQ(Load(Header + line), rcOk);
    ASSERT_EQ(dic_.Count(), 2);
    EXPECT_EQ(*dic_.NameOf(0x1), std::string(511, 'n'));
    EXPECT_EQ(*dic_.NameOf(0x3), "third");
}

TEST_F(DicLoad, NulBytesEndTheTextButNotTheLine)
{
    const std::string file = "#RGD_DIC\0ignored after the header\r\n"s
                             "0x1=ab\0cd\r\n"s
                             "0x2\0=no equals sign in the text\r\n"s
                             "\0"s
                             "0x3=hidden\r\n"s
                             "0x4=four\r\n"s;
    ASSERT_EQ(Load(file), rcOk);
    EXPECT_EQ(SortedEntriesOf(dic_), (std::vector<std::pair<std::uint32_t, std::string>>{{0x1, "ab"}, {0x4, "four"}}));
}

TEST_F(DicLoad, LongNamesAreCutTo511Characters)
{
    ASSERT_EQ(Load(Header + "0x1=" + std::string(3000, 'q') + "\r\n0x2=" + std::string(511, 'r') + "\r\n"), rcOk);
    ASSERT_NE(dic_.NameOf(0x1), std::nullopt);
    EXPECT_EQ(*dic_.NameOf(0x1), std::string(511, 'q'));
    EXPECT_EQ(*dic_.NameOf(0x2), std::string(511, 'r'));
    EXPECT_EQ(dic_.LongestName(), 511u);
}

TEST_F(DicLoad, NamesAreKeptWhetherTheyFillTheFileOrNot)
{
    // Names filling most of the file, and names lost among comments.
    std::string dense = Header;
    std::string sparse = Header;
    std::vector<std::pair<std::uint32_t, std::string>> expected;
    for (std::uint32_t i = 0; i < 50; ++i) {
        const std::string name = std::string(1 + i * 7, static_cast<char>('a' + i % 26)) + std::to_string(i);
        expected.emplace_back(i, name);
        dense += Key(i) + "=" + name + "\n";
        sparse += "# " + std::string(400, '-') + "\n " + Key(i) + "=" + name + " " + std::string(300, '+') + "\n";
    }
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(Load(dense), rcOk);
    EXPECT_EQ(SortedEntriesOf(dic_), expected);
    ASSERT_EQ(Load(sparse), rcOk);
    EXPECT_EQ(SortedEntriesOf(dic_), expected);
}

// ---- Order and lookups ----

TEST_F(DicLoad, EntriesAreSortedAsSignedHashes)
{
    ASSERT_EQ(Load(Header + "0x00000001=one\n0x7FFFFFFF=max\n0x80000000=min\n0x00000000=zero\n"
                            "0xFFFFFFFF=minusone\n0x90000000=nine\n"),
              rcOk);
    EXPECT_EQ(EntriesOf(dic_), (std::vector<std::pair<std::uint32_t, std::string>>{{0x80000000, "min"},
                                                                                   {0x90000000, "nine"},
                                                                                   {0xFFFFFFFF, "minusone"},
                                                                                   {0x00000000, "zero"},
                                                                                   {0x00000001, "one"},
                                                                                   {0x7FFFFFFF, "max"}}));
    EXPECT_EQ(dic_.Capacity(), dic_.Count());
}

TEST_F(DicLoad, NameOfAnswersWithTheNameOrNone)
{
    ASSERT_EQ(Load(Header + "0x1F=health\n0x20=\n0x=nohash\n0x80000000=negative\n"), rcOk);
    ASSERT_NE(dic_.NameOf(0x1F), std::nullopt);
    EXPECT_EQ(*dic_.NameOf(0x1F), "health");
    // An empty name is an answer.
    ASSERT_NE(dic_.NameOf(0x20), std::nullopt);
    EXPECT_EQ(*dic_.NameOf(0x20), "");
    // A key with no number is found under 0xFFFFFFFF.
    ASSERT_NE(dic_.NameOf(0xFFFFFFFF), std::nullopt);
    EXPECT_EQ(*dic_.NameOf(0xFFFFFFFF), "nohash");
    ASSERT_NE(dic_.NameOf(0x80000000), std::nullopt);
    EXPECT_EQ(*dic_.NameOf(0x80000000), "negative");
    // All 32 bits count.
    EXPECT_EQ(dic_.NameOf(0x1001F), std::nullopt);
    EXPECT_EQ(dic_.NameOf(0x0), std::nullopt);
}

TEST_F(DicLoad, LentNamesStayUntilTheNextClearOrLoad)
{
    ASSERT_EQ(Load(Header + "0x1=one\n0x2=two\n"), rcOk);
    const auto one = dic_.NameOf(0x1);
    const auto two = dic_.NameOf(0x2);
    ASSERT_NE(one, std::nullopt);
    ASSERT_NE(two, std::nullopt);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(dic_.NameOf(0x1)->data(), one->data()); // the same storage
    EXPECT_EQ(*one, "one");
    EXPECT_EQ(*two, "two");
    EXPECT_EQ(two->data()[two->size()], '\0');
}

TEST_F(DicLoad, DuplicateHashesAreAllLoadedAndTheFirstInListOrderAnswers)
{
    // Many entries sharing few hashes, in shuffled order, across the signed boundary:
    // each lookup must give the name of the first entry with that hash in list order.
    std::mt19937 random(20240601);
    const std::vector<std::uint32_t> hashes = {0x0, 0x1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF, 0x12345678};
    std::string file = Header;
    std::map<std::uint32_t, int> counts;
    for (int i = 0; i < 3000; ++i) {
        const std::uint32_t hash = hashes[random() % hashes.size()] ^ ((random() % 4 == 0) ? random() : 0u);
        ++counts[hash];
        file.append(Key(hash)).append("=n").append(std::to_string(i)).append("\r\n");
    }
    ASSERT_EQ(Load(file), rcOk);
    ASSERT_EQ(dic_.Count(), 3000);

    std::map<std::uint32_t, int> loaded;
    std::map<std::uint32_t, std::string> firstInList;
    for (const auto& [hash, name] : EntriesOf(dic_)) {
        ++loaded[hash];
        firstInList.emplace(hash, name);
    }
    EXPECT_EQ(loaded, counts);
    for (const auto& [hash, name] : firstInList) {
        SCOPED_TRACE(hash);
        ASSERT_NE(dic_.NameOf(hash), std::nullopt);
        EXPECT_EQ(*dic_.NameOf(hash), name);
    }
    for (int i = 0; i < 1000; ++i) {
        const std::uint32_t hash = random();
        if (!counts.contains(hash)) {
            EXPECT_EQ(dic_.NameOf(hash), std::nullopt);
        }
    }
}

TEST_F(DicLoad, EqualHashesKeepTheOrderOfTheFileAtEverySize)
{
    // Lists short and long (the sort may take another way below some size): entries of
    // equal hashes stay in the order of their lines, so the first line of a hash answers.
    std::mt19937 random(99);
    for (const int count : {2, 17, 100, 255, 256, 257, 5000}) {
        SCOPED_TRACE(std::to_string(count) + " entries");
        std::string file = Header;
        std::map<std::uint32_t, std::vector<int>> linesOf;
        for (int i = 0; i < count; ++i) {
            const std::uint32_t hash = static_cast<std::uint32_t>(random() % 6) * 0x33333333u;
            linesOf[hash].push_back(i);
            file.append(Key(hash)).append("=n").append(std::to_string(i)).append("\r\n");
        }
        ASSERT_EQ(Load(file), rcOk);
        std::map<std::uint32_t, std::vector<int>> loaded;
        for (const auto& [hash, name] : EntriesOf(dic_)) loaded[hash].push_back(std::stoi(name.substr(1)));
        EXPECT_EQ(loaded, linesOf);
        for (const auto& [hash, lines] : linesOf) {
            ASSERT_NE(dic_.NameOf(hash), std::nullopt);
            EXPECT_EQ(*dic_.NameOf(hash), "n" + std::to_string(lines.front()));
        }
    }
}

// ---- Files of any content ----

// Every loaded name obeys the grammar, whatever the bytes.
void ExpectSaneNames(const TRGDDic& dic)
{
    for (std::int32_t i = 0; i < dic.Count(); ++i) {
        const std::string_view name = dic.NameAt(i);
        ASSERT_LE(name.size(), 511u);
        ASSERT_EQ(name.find_first_of(" \t\r\n#"s + '\0'), std::string_view::npos);
    }
}

TEST_F(DicLoad, RandomBytesGiveAStatusAndSaneNames)
{
    std::mt19937 random(7);
    const std::string alphabet = "0xX=# \t\r\nAbF9\0\xff"s;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        std::string bytes(random() % 20000, '\0');
        for (char& c : bytes) c = round % 2 ? static_cast<char>(random()) : alphabet[random() % alphabet.size()];
        const bool withHeader = round % 4 < 2;
        const TStatus status = Load(withHeader ? Header + bytes : bytes);
        if (withHeader) {
            EXPECT_EQ(status, rcOk);
        } else {
            EXPECT_TRUE(status == rcOk || status == rcBadFormat) << status;
        }
        ExpectSaneNames(dic_);
        for (std::int32_t i = 0; i < dic_.Count(); ++i) ASSERT_NE(dic_.NameOf(dic_.HashAt(i)), std::nullopt);
    }
}

// The loader and TRGDDicEntry::ParseLine read a line the same way: a line the parser
// accepts is the one entry of a file holding it after the header, with the same hash and
// name; a line it refuses gives none. Lines made of the grammar's own characters, and
// some that bend every rule.
TEST_F(DicLoad, LoaderAndParseLineReadEveryLineAlike)
{
    std::vector<std::string> lines = {
        "0x1=a",
        "  \t0X1f=low # c",
        "0x12G4=early",
        "0x=none",
        "0x-12=neg",
        "0x 12=bad",
        "0x12 =bad",
        "0x1#2=bad",
        "0xABCDEF012=x",
        "0x0x12=twice",
        "0x+7=plus",
        "0x1=a=b",
        "0x1= \t name#c",
        "0x1=",
        "0x1",
        "# 0x1=c",
        "x0x1=no",
        "0x\x80=hi",
        "0x12345678=" + std::string(600, 'n'),
        "0x" + std::string(600, '1') + "=long",
    };
    std::mt19937 random(31);
    const std::string alphabet = "0xX=# \tAbF9-+\xE9"s;
    for (int i = 0; i < 1500; ++i) {
        std::string line = i % 3 == 0 ? "0x" : "";
        for (int n = static_cast<int>(random() % 14); n > 0; --n) line += alphabet[random() % alphabet.size()];
        lines.push_back(line);
    }
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        TRGDDicEntry entry;
        const TStatus parsed = entry.ParseLine(line.c_str());
        ASSERT_EQ(Load(Header + line + "\r\n"), rcOk);
        if (parsed != rcOk) {
            EXPECT_EQ(dic_.Count(), 0);
            continue;
        }
        ASSERT_EQ(dic_.Count(), 1);
        EXPECT_EQ(dic_.HashAt(0), entry.hash);
        EXPECT_EQ(dic_.NameAt(0), *entry.name);
    }
}

TEST_F(DicLoad, HugeAndDegenerateFiles)
{
    // 10 MB in one line: after the header it is cut into pieces of 4095 characters,
    // without one as the first line the file is refused.
    std::string huge(10 * 1024 * 1024, 'A');
    for (std::size_t i = 0; i < huge.size(); i += 97) huge.replace(i, 7, "0x1F=a ");
    ASSERT_EQ(Load(Header + huge), rcOk);
    ExpectSaneNames(dic_);
    EXPECT_EQ(Load(huge), rcBadFormat);
    EXPECT_LE(dic_.Count(), 1);

    // Megabytes of line ends only, and of NUL bytes only.
    EXPECT_EQ(Load(std::string(3 * 1024 * 1024, '\n')), rcBadFormat);
    EXPECT_EQ(dic_.Count(), 0);
    EXPECT_EQ(Load(std::string(3 * 1024 * 1024, '\0')), rcBadFormat);
    EXPECT_EQ(dic_.Count(), 0);
    ASSERT_EQ(Load(Header + std::string(3 * 1024 * 1024, '\0')), rcOk);
    EXPECT_EQ(dic_.Count(), 0);

    // Entry lines of the smallest kind, one after another.
    std::string tiny = Header;
    for (int i = 0; i < 100000; ++i) tiny += "0x=\n";
    ASSERT_EQ(Load(tiny), rcOk);
    EXPECT_EQ(dic_.Count(), 100000);
    ASSERT_NE(dic_.NameOf(0xFFFFFFFF), std::nullopt);
    EXPECT_EQ(*dic_.NameOf(0xFFFFFFFF), "");
}

#ifndef _WIN32
TEST_F(DicLoad, SpecialFilesAreRefused)
{
    // A pipe exists but has no size: refused without waiting for a writer.
    const std::string fifo = dir_.File("fifo.txt");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(dic_.LoadFromFile(fifo), rcBadFormat);
    ExpectEmpty(dic_);

    // So is a device.
    EXPECT_EQ(dic_.LoadFromFile("/dev/zero"), rcBadFormat);
    ExpectEmpty(dic_);
}

TEST_F(DicLoad, UnreadableFileIsRefused)
{
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    Load(Header + "0x1=a\r\n");
    ASSERT_EQ(chmod(path_.c_str(), 0), 0);
    EXPECT_EQ(dic_.LoadFromFile(path_), rcBadFormat);
    ExpectEmpty(dic_);
}
#endif

} // namespace
