// The listing's size, worked out from the tree without listing it: always the number of
// lines ListToStrings appends and the bytes of the listing saved with CR LF between lines,
// and UINT64_MAX where a count does not fit.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "GameDataFixture.h"
#include "RandomFiles.h"
#include "RgdShapes.h"
#include "dictionary/RgdDic.h"
#include "output/OutputSize.h"
#include "output/RgdJson.h"
#include "output/RgdListing.h"

namespace {

using namespace gdtest;
using rgdwriter::File;
using rgdwriter::Table;

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// The listing's size as a counting sink sees it, against ListingSize; and for a small
// listing, the bytes of the joined text too. The quick bound has the same lines and no
// fewer bytes.
void ExpectSizeOfListing(const TRGDFile& file)
{
    TCountingLines counted;
    ListToStrings(file, &counted);
    const TListingSize size = ListingSize(file);
    EXPECT_EQ(size.lines, counted.lines);
    EXPECT_EQ(size.bytes, counted.bytes);
    const TListingSize atMost = ListingSizeAtMost(file);
    EXPECT_EQ(atMost.lines, size.lines);
    EXPECT_GE(atMost.bytes, size.bytes);
    if (counted.bytes < 1000000) {
        TJoinedText joined;
        ListToStrings(file, &joined);
        EXPECT_EQ(size.bytes, joined.text.size());
    }
}

// The bounds worked out before the dictionary is in hold once it is: against the same
// file loaded with names, with the longest name that dictionary holds (and any longer);
// the listing's and the JSON document's, lines exact.
void ExpectBoundsBeforeNames(const TRGDFile& unnamed, const TRGDFile& named)
{
    ASSERT_NE(named.Dictionary(), nullptr);
    const std::size_t longest = named.Dictionary()->LongestName();
    const TListingSize listing = ListingSize(named);
    const TListingSize json = rgdjson::JsonSize(named);
    for (const std::size_t assumed : {longest, std::size_t{TRGDDicEntry::MaxTextLength}}) {
        SCOPED_TRACE(assumed);
        const TListingSize listingBound = ListingSizeForAnyNames(unnamed, assumed);
        EXPECT_EQ(listingBound.lines, listing.lines);
        EXPECT_GE(listingBound.bytes, listing.bytes);
        const TListingSize jsonBound = rgdjson::JsonSizeForAnyNames(unnamed, assumed);
        EXPECT_EQ(jsonBound.lines, json.lines);
        EXPECT_GE(jsonBound.bytes, json.bytes);
    }
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every example, with the examples' dictionary and without one; those are the golden
// listings velkor-dump is checked against, so their sizes are known to the byte.
TEST(RgdListingSize, ExamplesMatchTheirGoldenListings)
{
    const std::filesystem::path source = VELKOR_SOURCE_DIR;
    const std::filesystem::path examples = source / "examples";
    const std::filesystem::path golden = source / "tests" / "e2e" / "golden";
    const DictionaryFile names{ReadFile(examples / "RGD_DIC.TXT")};
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(examples)) {
        if (entry.path().extension() != ".rgd") continue;
        ++seen;
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        const std::string bytes = ReadFile(entry.path());
        Loaded named(bytes, names);
        ASSERT_EQ(named.status, rcOk);
        ExpectSizeOfListing(named.File());
        EXPECT_EQ(ListingSize(named.File()).bytes, ReadFile(golden / (name + ".txt")).size());
        Loaded unnamed(bytes);
        ExpectSizeOfListing(unnamed.File());
        ExpectBoundsBeforeNames(unnamed.File(), named.File());
        if (name == "nested") {
            EXPECT_EQ(ListingSize(unnamed.File()).bytes, ReadFile(golden / "nested-without-dictionary.txt").size());
        }
    }
    EXPECT_GE(seen, 5);
}

// Every kind of line: floats of every size, bools, strings holding CR, LF, quotes and high
// bytes, 16-bit strings with characters the code page lacks, reference lines with and
// without text, reference texts that show nowhere, unknown types, empty tables, long names.
TEST(RgdListingSize, EveryKindOfLineWithAndWithoutNames)
{
    Table inner;
    inner.String(RefKeyHash, "ref\r\ntext").Float(0x21, 3.4e38f).WString(0x22, u"\u20AC\u4E2D\U0001F600x");
    inner.Nested(0x23, Table()).At(0x24, 1234567, 0).Bool(0x25, 0x100);
    Table root;
    root.Nested(0x10, inner).Float(0x1, -0.125f).Float(0x2, 1e10f).Float(0x3, 1e-7f).Float(0x4, -1e30f);
    root.Value(0x5, rdtFloat, rgdwriter::U32(0x7F800000)).Value(0x6, rdtFloat, rgdwriter::U32(0xFFC00001));
    root.Value(0x7, rdtFloat, rgdwriter::U32(1)).Float(0x8, 9.9999999f).Float(0x9, 0.9999995f);
    root.Bool(0xA, 1).Bool(0xB, 0).String(0xC, "a\"b\\c\td\re\nf\x80\xFF").String(0xD, "");
    root.WString(0xE, u"").WString(0xF, u"caf\u00E9\r\n").String(RefKeyHash, "root ref");
    root.At(0x11, -5, 0).At(0x12, rdtTable, 0).Nested(0x13, Table().Float(0x31, 1.0f));
    const std::string bytes = File(root);
    Names names{{0x1, "a"}, {0x10, std::string(600, 'n')}, {0x21, "\xE9t\xE9"}, {0x23, ""}, {0x13, "x y"}};
    Loaded named(bytes, names);
    ASSERT_EQ(named.status, rcOk);
    ExpectSizeOfListing(named.File());
    Loaded unnamed(bytes);
    ASSERT_EQ(unnamed.status, rcOk);
    ExpectSizeOfListing(unnamed.File());
    ExpectBoundsBeforeNames(unnamed.File(), named.File());

    // A table's and a record's own listing, a nested table's with its opening line.
    const TRGDRefTable* nested = named.Root().Record(0).Child();
    EXPECT_EQ(named.Root().Record(18).Child(), nested);
    ASSERT_NE(nested, nullptr);
    TCountingLines counted;
    ListToStrings(*nested, &counted);
    EXPECT_EQ(ListingSize(*nested).lines, counted.lines);
    EXPECT_EQ(ListingSize(*nested).bytes, counted.bytes);
    TCountingLines whole;
    ListToStrings(named.Root(), &whole);
    EXPECT_EQ(ListingSize(named.Root()).lines, whole.lines);
    EXPECT_EQ(ListingSize(named.Root()).bytes, whole.bytes);
}

// The sharing shapes, under names and without, and what a refused load left behind.
TEST(RgdListingSize, SharedShapesAndPartlyBuiltTrees)
{
    const Names names{{0x1, "first"}, {0x2, "second"}, {0x3, "\xC0\xFF"}};
    struct Case {
        const char* what;
        std::string bytes;
        std::uint64_t lines; // below the header
    };
    const Case cases[] = {
        {"shared table", rgdshapes::SharedTable(), 10100},
        {"shared strings", rgdshapes::SharedStrings(), 8420},
        {"600 x 600", rgdshapes::Shared600(), 360600},
        {"unknown type in a shared table", rgdshapes::UnknownInShared(), 12},
        {"strings at the end", rgdshapes::StringAtEnd(), 3},
        {"doubling", rgdshapes::Doubling(12), (1u << 13) - 2},
        {"deep", rgdshapes::Deep(300, 1000), 1300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool withNames : {true, false}) {
            Loaded loaded(c.bytes, withNames ? std::optional<Names>(names) : std::nullopt);
            ASSERT_EQ(loaded.status, rcOk);
            EXPECT_EQ(ListingSize(loaded.File()).lines, 16 + c.lines);
            ExpectSizeOfListing(loaded.File());
        }
        ExpectBoundsBeforeNames(Loaded(c.bytes).File(), Loaded(c.bytes, names).File());
    }
    // Refused after part of the tree was built: what ListToStrings lists of it, unresolved
    // records included.
    Table shared;
    shared.Float(0x41, 1.0f).At(0x42, rdtFloat, 1000);
    Table root;
    root.Nested(0x1, shared).At(0x2, rdtTable, 0).Float(0x3, 2.0f);
    Loaded refused(File(root), names);
    ASSERT_EQ(refused.status, rcBadFormat);
    ExpectSizeOfListing(refused.File());
    EXPECT_EQ(ListingSize(refused.File()).lines, 16u + 3 + 1 + 1);
}

// Nothing to list, nothing counted.
// A bound first, the exact size only when the bound does not settle it: for a limit on the
// size with the quick bound, and with a bound given (one no larger, for a limit the size gives).
TEST(RgdListingSize, WithinALimitTheExactSizeOnlyWhenTheBoundDoesNotSettleIt)
{
    Loaded loaded(rgdshapes::SharedStrings(), Names{{0x1, "first"}, {0x2, "second"}});
    ASSERT_EQ(loaded.status, rcOk);
    const TRGDFile& file = loaded.File();
    for (const TOutputForm form : {TOutputForm::Listing, TOutputForm::Json}) {
        const bool json = form == TOutputForm::Json;
        SCOPED_TRACE(json ? "JSON" : "listing");
        const TListingSize exact = json ? rgdjson::JsonSize(file) : ListingSize(file);
        const TListingSize quick = json ? rgdjson::JsonSize(file, true) : ListingSizeAtMost(file);
        ASSERT_GT(quick.bytes, exact.bytes);
        struct Case {
            const char* what;
            std::uint64_t limit;
            std::optional<TListingSize> bound;
            bool atMost; // a limit on the size; otherwise one the size gives (at least limit)
            TListingSize size;
            bool exact;
            bool within;
        };
        const std::vector<Case> cases{
            {"the bound within", quick.bytes, std::nullopt, true, quick, false, true},
            {"the bound over, the size within", exact.bytes, std::nullopt, true, exact, true, true},
            {"both over", exact.bytes - 1, std::nullopt, true, exact, true, false},
            {"a bound given settles it", 5, TListingSize{0, 5}, false, {0, 5}, false, true},
            {"a bound given does not", exact.bytes, TListingSize{0, 5}, false, exact, true, true},
            {"nor the size", exact.bytes + 1, TListingSize{0, 5}, false, exact, true, false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            int asked = 0;
            const TSizeWithin result = SizeWithin(
                file, form,
                [&c, &asked](const TListingSize& size) {
                    ++asked;
                    return c.atMost ? size.bytes <= c.limit : size.bytes >= c.limit;
                },
                c.bound);
            EXPECT_EQ(result.size.lines, c.size.lines);
            EXPECT_EQ(result.size.bytes, c.size.bytes);
            EXPECT_EQ(result.exact, c.exact);
            EXPECT_EQ(result.within, c.within);
            EXPECT_EQ(asked, c.exact ? 2 : 1);
        }
    }
}

TEST(RgdListingSize, NoRootTableNoListing)
{
    TempDir dir;
    BoxRecorder quiet;
    TRGDFile file(dir.File("none"));
    EXPECT_EQ(ListingSize(file).lines, 0u);
    EXPECT_EQ(ListingSize(file).bytes, 0u);
    for (const std::string& bytes : {std::string("not a game-data file"), File(Table(), "DATAAEGX")}) {
        file.fileName = dir.Write("refused.rgd", bytes);
        EXPECT_NE(file.Load(), rcOk);
        EXPECT_EQ(ListingSize(file).lines, 0u);
        EXPECT_EQ(ListingSize(file).bytes, 0u);
    }
    // An empty root table: the header alone, 16 lines and 15 line breaks.
    Loaded empty(File(Table()));
    EXPECT_EQ(ListingSize(empty.File()).lines, 16u);
    EXPECT_EQ(ListingSize(empty.File()).bytes, 316u + 30u);
}

// Tables that lead twice to the next one double the listing at every level: 2^40 lines
// are counted exactly, and counts past 64 bits stop at UINT64_MAX, lines and bytes each.
TEST(RgdListingSize, CountsSaturate)
{
    // Without names every line below the header is "(null) = Reference([[]])".
    const std::uint64_t header = 316 + 30;
    const std::uint64_t lines = (std::uint64_t{1} << 40) - 2;
    Loaded doubling(rgdshapes::Doubling(39));
    ASSERT_EQ(doubling.status, rcOk);
    EXPECT_EQ(ListingSize(doubling.File()).lines, 16 + lines);
    EXPECT_EQ(ListingSize(doubling.File()).bytes, header + lines * (24 + 2));

    // 2^61 lines fit, but not their bytes under long names.
    Loaded named(rgdshapes::Doubling(60), Names{{0x1, "one"}});
    ASSERT_EQ(named.status, rcOk);
    EXPECT_EQ(ListingSize(named.File()).lines, (std::uint64_t{1} << 61) + 14);
    EXPECT_EQ(ListingSize(named.File()).bytes, kMax);

    // 2^64 - 2 lines below the header and more: no count fits.
    for (const int doublings : {63, 64, 70, 200}) {
        SCOPED_TRACE(doublings);
        Loaded loaded(rgdshapes::Doubling(doublings));
        ASSERT_EQ(loaded.status, rcOk);
        for (const TListingSize size : {ListingSize(loaded.File()), ListingSizeAtMost(loaded.File())}) {
            EXPECT_EQ(size.lines, kMax);
            EXPECT_EQ(size.bytes, kMax);
        }
    }
}

// Random files that keep the layout, with values and tables shared inside a table and
// across tables, names from a dictionary for some keys and none for others.
TEST(RgdListingSize, RandomValidFiles)
{
    std::mt19937 random(20261216);
    // Empty tables too, several unknown types, and reference strings that nothing shares.
    static constexpr randomfiles::Odds kOdds{
        .sizes = {.tables = 6, .fewestEntries = 0, .entries = 7, .stringBytes = 6, .wstringUnits = 5},
        .kinds = {.of = 8, .bools0x100 = false, .oneUnknownType = false},
        .references = {.strings = 4, .stringsShared = false, .shared = 0}};
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE(round);
        const std::string bytes = randomfiles::RandomFile(random, kOdds);
        Names names;
        for (std::uint32_t k = 0; k < 12; k += 2) names.emplace_back(k * 0x01010101u, std::string(k, 'a' + k));
        Loaded named(bytes, names);
        ASSERT_EQ(named.status, rcOk);
        ExpectSizeOfListing(named.File());
        Loaded unnamed(bytes);
        ASSERT_EQ(unnamed.status, rcOk);
        ExpectSizeOfListing(unnamed.File());
    }
}

} // namespace
