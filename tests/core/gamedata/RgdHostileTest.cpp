// Files that break the layout: every one is refused with rcBadFormat (or, for an entry
// count outside the list's range, the list's error) without reading outside the file,
// recursing natively or reserving memory for a count the file cannot hold. What was built
// before the refusal stays until the next Clear. Files that keep the layout, however deep
// or however shared, load.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GameDataFixture.h"
#include "RgdShapes.h"

namespace {

using namespace gdtest;
using rgdwriter::Entry;
using rgdwriter::File;
using rgdwriter::Header;
using rgdwriter::Table;
using rgdwriter::U32;

// A root of three entries: a float, the entry of the case, a float. The data area holds
// the two floats (offsets 0 and 4) and then the case's own bytes (from offset 8).
TEST(RgdHostile, ValuesAndTablesOutsideTheFileAreRefused)
{
    const std::uint32_t kFar = 0xFFFFFFFF;
    struct Case {
        const char* what;
        std::string entry;
        std::string data;
    };
    const Case cases[] = {
        {"float at the largest data offset", Entry(0x2, rdtFloat, kFar), ""},
        {"bool at the largest data offset", Entry(0x2, rdtBool, kFar), ""},
        {"string at the largest data offset", Entry(0x2, rdtString, kFar), ""},
        {"wide string at the largest data offset", Entry(0x2, rdtWString, kFar), ""},
        {"nested table at the largest data offset", Entry(0x2, rdtTable, kFar), ""},
        {"nested table whose count runs past the end", Entry(0x2, rdtTable, 6), ""},
        {"nested table whose count is cut", Entry(0x2, rdtTable, 8), std::string("\x01\x00", 2)},
        {"nested table whose entry array does not fit", Entry(0x2, rdtTable, 8), U32(2) + Entry(0x41, rdtFloat, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = Header() + U32(3) + Entry(0x11, rdtFloat, 0) + c.entry + Entry(0x66, rdtFloat, 4) +
                                  rgdwriter::F32(1.0f) + rgdwriter::F32(3.0f) + c.data;
        Loaded loaded(bytes, kExampleNames);
        EXPECT_EQ(loaded.status, rcBadFormat);
        const TRGDRefTable& tree = loaded.Root();
        ASSERT_EQ(tree.EntryCount(), 3);
        EXPECT_EQ(tree.Record(0).FloatValue(), 1.0f);
        EXPECT_FALSE(tree.Record(1).HasValue());
        EXPECT_EQ(tree.Record(1).Name(), "GameData[\"0x00000002\"]"); // named before its value
        EXPECT_FALSE(tree.Record(2).HasValue());                      // never reached
        EXPECT_FALSE(tree.Record(2).HasName());
        if (tree.Record(1).TypeCode() == rdtTable) {
            ASSERT_NE(tree.Record(1).Child(), nullptr);
            EXPECT_EQ(tree.Record(1).Child()->EntryCount(), 0);
            EXPECT_EQ(tree.Record(1).Child()->Records().data(), nullptr);
        }
        // What was built can be listed; the records not reached say so.
        EXPECT_EQ(loaded.Body().front(), "GameData[\"speed\"] = 1.000000");
        EXPECT_EQ(loaded.Body().back(), "(null) = (unresolved)");
    }
}

TEST(RgdHostile, FourByteValuesThatRunPastTheEnd)
{
    for (const std::int32_t type : {rdtFloat, rdtBool}) {
        for (std::size_t held = 0; held < 4; ++held) {
            SCOPED_TRACE(::testing::Message() << "type " << type << ", bytes " << held);
            Loaded loaded(File(Table().Float(0x1, 1.0f).Value(0x2, type, std::string(held, '\x01'))));
            EXPECT_EQ(loaded.status, rcBadFormat);
            EXPECT_EQ(loaded.Root().Record(0).FloatValue(), 1.0f);
            EXPECT_FALSE(loaded.Root().Record(1).HasValue());
        }
    }
}

TEST(RgdHostile, StringsThatRunToTheEndOfTheFile)
{
    // An 8-bit string without a NUL ends at the end of the file.
    {
        Loaded loaded(File(Table().Value(0x1, rdtString, "abc")));
        ASSERT_EQ(loaded.status, rcOk);
        EXPECT_EQ(loaded.Root().Record(0).StringValue(), "abc");
        EXPECT_EQ(loaded.Body(), std::vector<std::string>{"(null) = \"abc\""});
    }
    // A 16-bit string without a zero unit ends with the last whole unit in the file.
    struct Case {
        std::string bytes;
        std::u16string text;
    };
    const Case cases[] = {
        {std::string("A\0B\0", 4), u"AB"},
        {std::string("A\0B\0C", 5), u"AB"},
        {std::string("C", 1), u""},
        {std::string("\xAC\x20", 2), u"\u20AC"},
    };
    for (const auto& c : cases) {
        Loaded loaded(File(Table().Value(0x1, rdtWString, c.bytes)));
        ASSERT_EQ(loaded.status, rcOk);
        EXPECT_EQ(loaded.Root().Record(0).WStringValue(), c.text);
    }
    // A string that begins exactly where the file ends is empty (the NUL after the file's
    // last byte ends it), 8-bit and 16-bit alike; one byte further lies outside the file.
    {
        Loaded loaded(rgdshapes::StringAtEnd(), Names{{0x2, "text"}, {0x3, "wide"}});
        ASSERT_EQ(loaded.status, rcOk);
        EXPECT_EQ(loaded.Root().Record(1).StringValue(), "");
        EXPECT_EQ(loaded.Root().Record(2).WStringValue(), u"");
        EXPECT_EQ(loaded.Body(), (std::vector<std::string>{"GameData[\"0x00000001\"] = 1.000000",
                                                           "GameData[\"text\"] = \"\"", "GameData[\"wide\"] = "}));
    }
    for (const std::int32_t type : {rdtString, rdtWString}) {
        SCOPED_TRACE(type);
        Loaded loaded(File(Table().Float(0x1, 1.0f).At(0x2, type, 5)));
        EXPECT_EQ(loaded.status, rcBadFormat);
        EXPECT_FALSE(loaded.Root().Record(1).HasValue());
    }
}

TEST(RgdHostile, CountsThatTheFileCannotHold)
{
    // An entry array longer than the file, and the largest count the list takes: refused
    // before any capacity is reserved.
    for (const std::uint32_t count : {3u, 134217727u}) {
        SCOPED_TRACE(count);
        Loaded loaded(Header() + U32(count) + Entry(0x1, rdtFloat, 0) + Entry(0x2, rdtFloat, 0));
        EXPECT_EQ(loaded.status, rcBadFormat);
        EXPECT_EQ(loaded.Root().EntryCount(), 0);
        EXPECT_EQ(loaded.Root().Records().data(), nullptr);
        EXPECT_EQ(loaded.Body(), std::vector<std::string>{});
    }
    // Exactly fitting is fine.
    Loaded fits(Header() + U32(2) + Entry(0x1, rdtBool, 0) + Entry(0x2, rdtBool, 0) + U32(1));
    EXPECT_EQ(fits.status, rcOk);
}

// Positions are computed without wrapping: an offset that a 32-bit sum would turn back to
// the root table or into the header lies far outside the file.
TEST(RgdHostile, OffsetsThatWouldWrapAroundIn32Bits)
{
    // The root's data area begins at 52 + 4 + 12 = 68.
    const std::uint32_t backToRoot = 0u - 68u + 52u;
    const std::uint32_t intoHeader = 0u - 68u + 24u;
    for (const auto& [type, offset] :
         {std::pair{rdtTable, backToRoot}, std::pair{rdtFloat, intoHeader}, std::pair{rdtString, intoHeader}}) {
        SCOPED_TRACE(type);
        Loaded loaded(Header() + U32(1) + Entry(0x1, type, offset) + U32(0));
        EXPECT_EQ(loaded.status, rcBadFormat);
        ASSERT_EQ(loaded.Root().EntryCount(), 1);
        EXPECT_FALSE(loaded.Root().Record(0).HasValue());
        if (type == rdtTable) {
            ASSERT_NE(loaded.Root().Record(0).Child(), nullptr);
            EXPECT_EQ(loaded.Root().Record(0).Child()->EntryCount(), 0);
        }
    }
}

// Tables nested `levels` deep below the root, a float at the bottom.
std::string Chain(int levels)
{
    Table table;
    table.Float(0x7, 7.0f);
    for (int i = 0; i < levels; ++i) {
        Table outer;
        outer.Nested(0x1, table);
        table = outer;
    }
    return File(table);
}

// Nesting has no limit of its own: building, listing, sizing and clearing keep stacks of
// their own, so a chain of 200,000 tables (3.2 MB) goes through all of them.
TEST(RgdHostile, DeepNestingLoadsListsAndClears)
{
    {
        Loaded loaded(Chain(1000), Names{{0x1, "n"}, {0x7, "leaf"}});
        ASSERT_EQ(loaded.status, rcOk);
        const TRGDRefTable* table = &loaded.Root();
        for (int i = 0; i < 1000; ++i) {
            ASSERT_EQ(table->EntryCount(), 1);
            table = table->Record(0).Child();
            ASSERT_NE(table, nullptr);
        }
        std::string deepest = "GameData";
        for (int i = 0; i < 1000; ++i) deepest += "[\"n\"]";
        deepest += "[\"leaf\"]";
        EXPECT_EQ(table->Record(0).Name(), deepest); // 5,016 characters, kept whole
        const auto body = loaded.Body();
        ASSERT_EQ(body.size(), 1001u);
        EXPECT_EQ(body.back(), deepest + " = 7.000000");
        EXPECT_EQ(body[999], deepest.substr(0, deepest.size() - 8) + " = Reference([[]])");
    }
    {
        const int levels = 200000;
        Loaded loaded(rgdshapes::Deep(levels, 1));
        ASSERT_EQ(loaded.status, rcOk);
        EXPECT_EQ(loaded.Root().OwnedTableCount(), static_cast<std::size_t>(levels));
        TCountingLines counted;
        ASSERT_EQ(ListToStrings(loaded.File(), &counted), rcOk);
        EXPECT_EQ(counted.lines, 16u + levels + 1);
        EXPECT_EQ(ListingSize(loaded.File()).lines, counted.lines);
        EXPECT_EQ(ListingSize(loaded.File()).bytes, counted.bytes);
        EXPECT_EQ(counted.last, "(null) = 1.000000");
        loaded.File().Clear();
        EXPECT_EQ(loaded.File().RootTable(), nullptr);
    }
}

// Each table leads twice to the next one: the listing doubles with every level, the tree
// does not. It is built once per distinct table and its listing's size is known at once.
TEST(RgdHostile, TablesSharedAlongAChainAreBuiltOnce)
{
    Loaded loaded(rgdshapes::Doubling(39)); // 1,148 bytes, 2^40 - 2 lines below the header
    ASSERT_EQ(loaded.status, rcOk);
    EXPECT_EQ(loaded.Root().OwnedTableCount(), 39u);
    const TRGDRefTable* table = &loaded.Root();
    for (int i = 0; i < 39; ++i) {
        ASSERT_EQ(table->EntryCount(), 2);
        ASSERT_EQ(table->Record(0).Child(), table->Record(1).Child());
        table = table->Record(0).Child();
        ASSERT_NE(table, nullptr);
    }
    EXPECT_EQ(table->EntryCount(), 0);
    EXPECT_EQ(ListingSize(loaded.File()).lines, (std::uint64_t{1} << 40) + 14);
}

// Entry arrays that overlap would let the records grow with the square of the file: the
// distinct tables may not hold more entries than the bytes after the root's count have
// room for. The refusal comes before any record of the table that breaks the bound.
TEST(RgdHostile, OverlappingEntryArraysAreRefusedWithoutGrowing)
{
    const std::uint32_t n = 30000;
    const std::string bytes = rgdshapes::OverlappingEntryArrays(n); // n^2 / 3 records if read
    Loaded loaded(bytes);
    EXPECT_EQ(loaded.status, rcBadFormat);
    const TRGDRefTable& root = loaded.Root();
    ASSERT_EQ(root.EntryCount(), static_cast<std::int32_t>(n));
    std::int64_t records = root.EntryCount();
    std::int32_t refused = -1;
    for (std::int32_t k = 0; k < root.EntryCount(); ++k) {
        const TRGDRefTable* child = root.Record(k).Child();
        if (child == nullptr) break; // not reached
        records += child->EntryCount();
        if (refused < 0 && child->EntryCount() == 0 && k % 3 == 0) refused = k;
    }
    EXPECT_EQ(refused, 3); // the tables at words 0 and 2 fit, the next large one does not
    EXPECT_EQ(root.Record(3).Child()->Records().data(), nullptr);
    EXPECT_LE(records, static_cast<std::int64_t>(bytes.size() - 56) / 12);
    EXPECT_FALSE(root.Record(4).HasValue() || root.Record(4).Child() != nullptr); // never reached

    // Tables whose entries fill the file exactly are within the bound: n floats sharing
    // one value, and a table of them shared by every entry of the root.
    Loaded full(Header() + rgdshapes::AllAt(1000, rdtFloat, 0) + U32(0));
    EXPECT_EQ(full.status, rcOk);
    Loaded shared(Header() + rgdshapes::AllAt(500, rdtTable, 0) + rgdshapes::AllAt(499, rdtFloat, 0) + U32(0));
    EXPECT_EQ(shared.status, rcOk);
    EXPECT_EQ(ListingSize(shared.File()).lines, 16u + 500u * 500u);
}

} // namespace
