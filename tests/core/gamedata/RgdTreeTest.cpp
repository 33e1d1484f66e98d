// The value tree: building, naming, values, reference texts, unknown types, parent links
// and the order of releasing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "GameDataFixture.h"
#include "RgdShapes.h"

namespace {

using namespace gdtest;
using rgdwriter::File;
using rgdwriter::Table;
using rgdwriter::U32;

// A record's name is its table's name followed by its key in brackets: the dictionary's text if it
// has the key, otherwise 0x and eight uppercase digits. A nested table takes over the name of its
// record, so names grow into paths.
TEST(RgdTreeNaming, NamesFromTheDictionaryOrInHexadecimal)
{
    Table weapon;
    // 0xAB is not in the dictionary and has only two significant digits, so it shows the padding
    // to 0x000000AB.
    weapon.String(0x33, "Rifle").Float(0xAB, 1.0f);
    Table root;
    root.Float(0x11, 2.5f).Float(0x0000ABCD, 1.0f).Nested(0x22, weapon).Bool(0xFFFFFFFF, 1).Bool(0x70, 0);
    Names names = kExampleNames;
    names.emplace_back(0x70, ""); // an empty name is a name
    Loaded loaded(File(root), names);
    ASSERT_EQ(loaded.status, rcOk);
    EXPECT_TRUE(loaded.boxes.empty());
    const TRGDRefTable& tree = loaded.Root();
    EXPECT_EQ(tree.Name(), "GameData");
    EXPECT_EQ(tree.Record(0).Name(), "GameData[\"speed\"]");
    EXPECT_EQ(tree.Record(1).Name(), "GameData[\"0x0000ABCD\"]");
    EXPECT_EQ(tree.Record(2).Name(), "GameData[\"weapon\"]");
    EXPECT_EQ(tree.Record(3).Name(), "GameData[\"0xFFFFFFFF\"]");
    EXPECT_EQ(tree.Record(4).Name(), "GameData[\"\"]");
    const TRGDRefTable* nested = tree.Record(2).Child();
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->Name(), "GameData[\"weapon\"]"); // the record's name
    EXPECT_EQ(nested->Record(0).Name(), "GameData[\"weapon\"][\"name\"]");
    EXPECT_EQ(nested->Record(1).Name(), "GameData[\"weapon\"][\"0x000000AB\"]");
    for (const auto& record : tree.Records()) EXPECT_EQ(record.Dictionary(), loaded.File().Dictionary());
}

// The root keeps its fixed name, but its records get none, and a table under an unnamed record has
// none to pass on. No name is nullopt, which differs from the empty name a dictionary may give.
TEST(RgdTreeNaming, WithoutDictionaryNothingHasAName)
{
    Table inner;
    inner.Float(0x41, 4.0f);
    Table weapon;
    weapon.String(0x33, "Rifle").Nested(0x34, inner);
    Table root;
    root.Float(0x11, 2.5f).Nested(0x22, weapon);
    Loaded loaded(File(root));
    ASSERT_EQ(loaded.status, rcOk);
    // The missing dictionary is reported once, when the file object is constructed; the load
    // itself adds no box.
    EXPECT_EQ(loaded.constructionBoxes, std::vector<Box>{kNoDictionaryBox});
    EXPECT_TRUE(loaded.boxes.empty());
    const TRGDRefTable& tree = loaded.Root();
    EXPECT_EQ(tree.Name(), "GameData");
    EXPECT_EQ(tree.Record(0).Name(), std::nullopt);
    EXPECT_FALSE(tree.Record(0).HasName());
    const TRGDRefTable* nested = tree.Record(1).Child();
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->Name(), std::nullopt);
    EXPECT_EQ(nested->Record(0).Name(), std::nullopt);
    ASSERT_NE(nested->Record(1).Child(), nullptr);
    EXPECT_EQ(nested->Record(1).Child()->Name(), std::nullopt);
    EXPECT_EQ(nested->Record(0).StringValue(), "Rifle"); // built all the same
    EXPECT_EQ(nested->Dictionary(), nullptr);
}

TEST(RgdTreeValues, ScalarsAreReadWhereTheyLie)
{
    Table root;
    // The keys are 1 to 7 in entry order, so Record(i) has key i + 1. The first bool is given as
    // four raw bytes to put its set bit outside the lowest byte.
    root.Float(0x1, -0.125f)
        .Value(0x2, rdtBool, std::string("\x00\x01\x00\x00", 4))
        .Bool(0x3, 0)
        .String(0x4, "a \"b\"\t\r\n\xE9")
        .String(0x5, "")
        .WString(0x6, u"G\u00E9\u4E2D")
        .WString(0x7, u"");
    Loaded loaded(File(root));
    ASSERT_EQ(loaded.status, rcOk);
    const TRGDRefTable& tree = loaded.Root();
    ASSERT_EQ(tree.EntryCount(), 7);
    EXPECT_EQ(tree.Record(0).FloatValue(), -0.125f);
    // The bytes 00 01 00 00 make the little-endian word 0x100. Its lowest byte is zero, so a
    // reader that looked at one byte would say false: the whole word decides.
    EXPECT_EQ(tree.Record(1).BoolValue(), true);
    EXPECT_EQ(tree.Record(1).WordValue(), 0x100u);
    EXPECT_EQ(tree.Record(2).BoolValue(), false);
    EXPECT_EQ(tree.Record(3).StringValue(), "a \"b\"\t\r\n\xE9");
    EXPECT_EQ(tree.Record(4).StringValue(), "");
    EXPECT_EQ(tree.Record(5).WStringValue(), u"G\u00E9\u4E2D");
    EXPECT_EQ(tree.Record(6).WStringValue(), u"");
    for (const auto& record : tree.Records()) {
        // False and the empty strings are values too, so HasValue must not be taken for a test of
        // the content.
        EXPECT_TRUE(record.HasValue());
        EXPECT_EQ(record.Child(), nullptr);
        EXPECT_EQ(record.RefText(), std::nullopt);
    }
    // An accessor that does not match the record's type gives nullopt and converts nothing, not
    // even between the two kinds of string.
    EXPECT_EQ(tree.Record(0).StringValue(), std::nullopt);
    EXPECT_EQ(tree.Record(3).FloatValue(), std::nullopt);
    EXPECT_EQ(tree.Record(3).WStringValue(), std::nullopt);
    EXPECT_EQ(tree.Record(5).StringValue(), std::nullopt);
    EXPECT_EQ(tree.Record(5).WordValue(), std::nullopt);
    // Strings are not copied: they are read in the file's bytes, which the document keeps.
    // The root's data area begins at 52 + 4 + 7 * 12 = 140; the texts follow three words.
    const char* bytes = loaded.File().Buffer();
    // The float and the two bools take 12 bytes, so the first text starts at 152. Since the views
    // point into the buffer, they are valid only as long as the file keeps its bytes.
    EXPECT_EQ(tree.Record(3).StringValue()->data(), bytes + 140 + 12);
    // The raw form is little-endian UTF-16 without the terminator: 0x4E2D lies as 2D 4E. The
    // length 6 is spelt out because the zero bytes inside would end the literal early.
    EXPECT_EQ(tree.Record(5).WStringBytes(), std::string_view("G\0\xE9\0\x2D\x4E", 6));
    EXPECT_EQ(tree.Record(6).WStringBytes(), std::string_view());
}

// A nested table counts its data offsets from the end of its own entry array.
TEST(RgdTreeValues, NestedDataAreaIsCountedFromItsOwnEntryArray)
{
    // The nested table at root data offset 8: two entries, data area 24 bytes after its start.
    std::string nested = U32(2);
    // The two offsets are crossed, 4 for the first entry and 0 for the second, so reading the
    // floats simply in entry order would give the wrong values.
    nested += U32(0x41) + U32(rdtFloat) + U32(4); // the second float of its data area
    nested += U32(0x42) + U32(rdtFloat) + U32(0);
    nested += rgdwriter::F32(10.0f) + rgdwriter::F32(20.0f);
    Table root;
    // The two floats fill root data offsets 0 to 7, which puts the nested table at 8. The last
    // entry adds no data and points back at the second float.
    root.Float(0x11, 1.0f).Float(0x12, 2.0f).Value(0x22, rdtTable, nested).At(0x13, rdtFloat, 4);
    Loaded loaded(File(root));
    ASSERT_EQ(loaded.status, rcOk);
    const TRGDRefTable& tree = loaded.Root();
    EXPECT_EQ(tree.Record(3).FloatValue(), 2.0f); // the root's data area: 52 + 4 + 48
    const TRGDRefTable* child = tree.Record(2).Child();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(tree.Record(2).DataOffset(), 8u);
    // The root's data area starts at 104 and the nested table at 104 + 8 = 112, so its own data
    // area is at 112 + 4 + 24 = 140 and offset 4 reads at 144. Counted from the root's data area,
    // the same offset would give 2.0.
    EXPECT_EQ(child->Record(0).FloatValue(), 20.0f);
    EXPECT_EQ(child->Record(1).FloatValue(), 10.0f);
}

// Entries that share a value share it in the tree too: one text in the file's bytes, one
// table built once. The shared table's parent and name are those of the first entry that
// reached it.
TEST(RgdTreeValues, SharedOffsetsShareOneTextAndOneTable)
{
    Table shared;
    shared.Float(0x41, 4.0f).String(0x42, "inner");
    Table root;
    // At adds an entry with a given offset and no data of its own. Offset 2 falls inside "same",
    // so that entry reads from the third letter on.
    root.String(0x1, "same").At(0x2, rdtString, 0).At(0x7, rdtString, 2).Nested(0x3, shared);
    const std::uint32_t sharedOffset = 5; // after "same\0"
    // The last entry skips the shared table's count (4) and its two entries (24) to land on its
    // first float, at data offset 33. The shared table starts at 52 + 4 + 84 + 5 = 145, so tables
    // and their values may lie at positions that are not multiples of four.
    root.At(0x4, rdtTable, sharedOffset).At(0x5, rdtTable, sharedOffset).At(0x6, rdtFloat, sharedOffset + 4 + 24);
    Loaded loaded(File(root), Names{{0x3, "first"}, {0x4, "second"}});
    ASSERT_EQ(loaded.status, rcOk);
    const TRGDRefTable& tree = loaded.Root();
    ASSERT_EQ(tree.EntryCount(), 7);
    EXPECT_EQ(tree.Record(0).StringValue(), "same");
    EXPECT_EQ(tree.Record(1).StringValue(), "same");
    EXPECT_EQ(tree.Record(2).StringValue(), "me"); // overlapping texts are fine too
    // The same address, not just equal text: both views look at the same bytes.
    EXPECT_EQ(tree.Record(0).StringValue()->data(), tree.Record(1).StringValue()->data());
    const TRGDRefTable* child = tree.Record(3).Child();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(tree.Record(4).Child(), child);
    EXPECT_EQ(tree.Record(5).Child(), child);
    // Three entries lead to the table, but it is counted once, as it was built once.
    EXPECT_EQ(tree.OwnedTableCount(), 1u);
    EXPECT_EQ(child->Parent(), &tree);
    // Key 0x4 is named "second" in the dictionary, yet the table and its records keep the path
    // through "first", because they hold one name each.
    EXPECT_EQ(child->Name(), "GameData[\"first\"]");
    EXPECT_EQ(child->Record(1).Name(), "GameData[\"first\"][\"0x00000042\"]");
    EXPECT_EQ(child->EntryCount(), 2);
    EXPECT_EQ(child->Record(0).FloatValue(), 4.0f);
    EXPECT_EQ(child->Record(1).StringValue(), "inner");
    EXPECT_EQ(child->Record(0).Parent(), child);
    EXPECT_EQ(tree.Record(6).FloatValue(), 4.0f);
    // Each entry lists the shared table under its own name, in its own place.
    EXPECT_EQ(loaded.Body(), (std::vector<std::string>{
                                 "GameData[\"0x00000001\"] = \"same\"",
                                 "GameData[\"0x00000002\"] = \"same\"",
                                 "GameData[\"0x00000007\"] = \"me\"",
                                 "GameData[\"first\"] = Reference([[]])",
                                 "GameData[\"first\"][\"0x00000041\"] = 4.000000",
                                 "GameData[\"first\"][\"0x00000042\"] = \"inner\"",
                                 "GameData[\"second\"] = Reference([[]])",
                                 "GameData[\"second\"][\"0x00000041\"] = 4.000000",
                                 "GameData[\"second\"][\"0x00000042\"] = \"inner\"",
                                 "GameData[\"0x00000005\"] = Reference([[]])",
                                 "GameData[\"0x00000005\"][\"0x00000041\"] = 4.000000",
                                 "GameData[\"0x00000005\"][\"0x00000042\"] = \"inner\"",
                                 "GameData[\"0x00000006\"] = 4.000000",
                             }));
}

// An empty table is valid, both as the root and nested.
TEST(RgdTreeValues, EmptyTables)
{
    Loaded empty(File(Table()));
    ASSERT_EQ(empty.status, rcOk);
    EXPECT_EQ(empty.Root().EntryCount(), 0);
    EXPECT_EQ(empty.Root().Records().size(), 0u);
    EXPECT_EQ(empty.Root().RefText(), std::nullopt);

    Loaded nested(File(Table().Nested(0x22, Table()).Float(0x11, 1.0f)));
    ASSERT_EQ(nested.status, rcOk);
    const TRGDRefTable* child = nested.Root().Record(0).Child();
    // An empty nested table is still a child, so a null Child means that there is no table, not
    // that it has no entries.
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->EntryCount(), 0);
    EXPECT_EQ(child->RefText(), std::nullopt);
    EXPECT_EQ(nested.Root().Record(1).FloatValue(), 1.0f);
}

// Unknown type codes consume nothing and warn once each, in resolution order (depth first).
TEST(RgdTreeUnknownTypes, OneWarningPerRecordAndBuildingGoesOn)
{
    {
        // Type code 1 is not a known one. It stands between two floats to show that the records on
        // both sides still get their values.
        Loaded loaded(File(Table().Float(0x1, 1.0f).At(0x2, 1, 0).Float(0x3, 3.0f)));
        ASSERT_EQ(loaded.status, rcOk);
        EXPECT_EQ(loaded.boxes, std::vector<Box>{kUnknownIdBox});
        const TRGDRefTable& tree = loaded.Root();
        ASSERT_EQ(tree.EntryCount(), 3);
        EXPECT_EQ(tree.Record(0).FloatValue(), 1.0f);
        // The record keeps the code it was read with, although it has no value.
        EXPECT_EQ(tree.Record(1).TypeCode(), 1);
        EXPECT_FALSE(tree.Record(1).HasValue());
        EXPECT_EQ(tree.Record(1).Child(), nullptr);
        EXPECT_EQ(tree.Record(2).FloatValue(), 3.0f);
    }
    {
        Table inner;
        // With a known type such as a float, offset 0xFFFFFFFF would have the load refused as past
        // the end of the file.
        inner.At(0x41, 5, 0xFFFFFFFF).At(0x42, 99, 0); // positions are not looked at
        Table root;
        // Type codes are signed, so negative ones, down to the smallest, must also be taken as
        // unknown.
        root.At(0x1, -1, 0).Nested(0x2, inner).At(0x3, 101, 7).At(0x4, std::numeric_limits<std::int32_t>::min(), 0);
        Loaded loaded(File(root));
        ASSERT_EQ(loaded.status, rcOk);
        // Five unknown entries: -1, then 5 and 99 in the nested table, then 101 and the smallest
        // integer. The boxes are all alike, so this checks their number and not their order.
        EXPECT_EQ(loaded.boxes, std::vector<Box>(5, kUnknownIdBox));
        EXPECT_EQ(loaded.Root().Record(1).Child()->EntryCount(), 2);
    }
    {
        // An unknown entry in a table three entries share is one entry of the file: one
        // warning, though it is listed three times.
        Loaded loaded(rgdshapes::UnknownInShared());
        ASSERT_EQ(loaded.status, rcOk);
        EXPECT_EQ(loaded.boxes, std::vector<Box>{kUnknownIdBox});
        const auto body = loaded.Body();
        EXPECT_EQ(std::count(body.begin(), body.end(), "(null) = 0x00000002 (type 7) !!!UNKNOWN!!!"), 3);
    }
}

// A string entry under RefKeyHash gives its text to the table it stands in and keeps it itself
// too. The text goes no further: neither the tables below nor the table above take it over.
TEST(RgdTreeReferenceText, FromStringEntriesUnderTheReferenceKey)
{
    Table root;
    root.String(RefKeyHash, "root/ref").Float(0x1, 1.0f);
    {
        Table nested;
        // The same key twice in one table is allowed. Each record keeps its own text, while the
        // table is left with that of the later one.
        nested.String(RefKeyHash, "first").Float(0x2, 2.0f).String(RefKeyHash, "second");
        root.Nested(0x10, nested);
    }
    // Under any other type code the key is an ordinary entry.
    root.Nested(0x11, Table().WString(RefKeyHash, u"wide"));
    root.Nested(0x12, Table().Float(RefKeyHash, 1.0f));
    root.Nested(0x13, Table().Bool(RefKeyHash, 1));
    // The string is one level below the reference key, under an ordinary key, so neither table
    // gets a reference text.
    root.Nested(0x14, Table().Nested(RefKeyHash, Table().String(0x5, "x")));
    // The wide string comes later but is not of the type that counts, so it must neither replace
    // nor erase "kept".
    root.Nested(0x15, Table().String(RefKeyHash, "kept").WString(RefKeyHash, u"not this"));
    Loaded loaded(File(root));
    ASSERT_EQ(loaded.status, rcOk);
    const TRGDRefTable& tree = loaded.Root();
    EXPECT_EQ(tree.RefText(), "root/ref");
    EXPECT_EQ(tree.Record(0).RefText(), "root/ref");
    EXPECT_EQ(tree.Record(2).Child()->RefText(), "second"); // the later one wins
    EXPECT_EQ(tree.Record(2).Child()->Record(0).RefText(), "first");
    // Records 0 and 1 are the root's own string and float and record 2 is key 0x10, so 3 to 6 are
    // the keys 0x11 to 0x14.
    for (int i = 3; i <= 6; ++i) EXPECT_EQ(tree.Record(i).Child()->RefText(), std::nullopt) << i;
    EXPECT_EQ(tree.Record(3).Child()->Record(0).RefText(), std::nullopt);
    EXPECT_EQ(tree.Record(7).Child()->RefText(), "kept");
}

TEST(RgdTreeClearing, NestedTablesGoBeforeTheirRecordsInListOrder)
{
    // The observer lambda captures nothing, so what it notes has to live in statics. They outlast
    // a run of the test, which is why the list is emptied before use.
    static std::vector<std::uint32_t> cleared;
    static bool childGone = true;
    cleared.clear();
    // root: 1, 2 { 21, 22 { 221, 222 }, 23 }, 3
    Table deepest;
    deepest.Float(221, 1.0f).String(222, "x");
    Table middle;
    middle.Float(21, 1.0f).Nested(22, deepest).Bool(23, 1);
    Table root;
    root.Float(1, 1.0f).Nested(2, middle).String(3, "y");
    {
        Loaded loaded(File(root));
        ASSERT_EQ(loaded.status, rcOk);
        // The observer sees each record as it is cleared. By then the record must have let go of
        // its nested table; one that still has a child turns childGone false.
        const auto previous = TRGDRecord::SetClearObserver([](const TRGDRecord& record) {
            cleared.push_back(record.KeyHash());
            if (record.Child() != nullptr) childGone = false;
        });
        // Clear is called here, while the observer is set, and not left to the end of the scope,
        // by which time the previous observer is back.
        loaded.File().Clear();
        // The observer is not tied to this file, so leaving it in place would go on filling the
        // list from the records of other tests.
        TRGDRecord::SetClearObserver(previous);
        EXPECT_EQ(loaded.File().RootTable(), nullptr);
    }
    // Record 2 comes after everything below it: its table's records go first, and within that
    // table 221 and 222 go before 22. Records without a table simply follow the list order.
    EXPECT_EQ(cleared, (std::vector<std::uint32_t>{1, 21, 221, 222, 22, 23, 2, 3}));
    EXPECT_TRUE(childGone);

    // A shared table's records go once, before the first record that leads to it.
    cleared.clear();
    {
        Table shared;
        shared.Float(41, 1.0f).Float(42, 2.0f);
        Table outer;
        // The shared table is the first thing in the data area, so offset 0 leads the second entry
        // to it as well.
        outer.Nested(1, shared).At(2, rdtTable, 0).Float(3, 1.0f);
        Loaded loaded(File(outer));
        ASSERT_EQ(loaded.status, rcOk);
        const auto previous = TRGDRecord::SetClearObserver([](const TRGDRecord& record) {
            cleared.push_back(record.KeyHash());
            if (record.Child() != nullptr) childGone = false;
        });
        loaded.File().Clear();
        TRGDRecord::SetClearObserver(previous);
    }
    // 41 and 42 go ahead of record 1, which reaches them first. Record 2 must not clear them
    // again, nor still point to the table that has gone.
    EXPECT_EQ(cleared, (std::vector<std::uint32_t>{41, 42, 1, 2, 3}));
    EXPECT_TRUE(childGone);
}

TEST(RgdTreeClearing, ClearResetsTablesAndRecords)
{
    Loaded loaded(File(ExampleRoot()), kExampleNames);
    ASSERT_EQ(loaded.status, rcOk);
    TRGDRefTable table;
    table.SetName("Top");
    // Any parent that is not null would do; the table itself is at hand and lets the check after
    // Clear show that the link was reset.
    table.SetParent(&table);
    // 52 is where the root table starts, after the header. The table reads its strings in the
    // buffer of loaded, which is declared first and so outlives it.
    ASSERT_EQ(table.Build(loaded.File().Buffer(), loaded.File().Size(), 52), rcOk);
    EXPECT_EQ(table.EntryCount(), 3);
    table.Clear();
    EXPECT_EQ(table.EntryCount(), 0);
    EXPECT_EQ(table.Records().size(), 0u);
    EXPECT_EQ(table.Name(), std::nullopt);
    EXPECT_EQ(table.RefText(), std::nullopt);
    EXPECT_EQ(table.Parent(), nullptr);
    // A null buffer is refused even with a size that would do, and the cleared table stays without
    // records.
    EXPECT_EQ(table.Build(nullptr, 100, 0), rcBadArgument);
    EXPECT_EQ(table.Records().size(), 0u);
}

// A table built on its own: the name, parent and dictionary its owner gives it.
TEST(RgdTreeBuild, TableBuiltDirectlyFromAnyPosition)
{
    Loaded loaded(File(ExampleRoot()), kExampleNames);
    ASSERT_EQ(loaded.status, rcOk);
    TRGDRefTable table;
    table.SetName("Top");
    table.SetParent(&table);
    table.SetDictionary(loaded.File().Dictionary());
    ASSERT_EQ(table.Build(loaded.File().Buffer(), loaded.File().Size(), 52), rcOk);
    // The path starts from the name given here, not from "GameData", which belongs to the file's
    // own root.
    EXPECT_EQ(table.Record(0).Name(), "Top[\"speed\"]");
    EXPECT_EQ(table.Record(1).Child()->Record(1).Name(), "Top[\"weapon\"][\"name\"]");
    EXPECT_EQ(table.Record(1).Child()->RefText(), "shared/base");
    // Key 0x44 is not in the dictionary, so the hexadecimal form also follows the given name.
    EXPECT_EQ(table.Record(1).Child()->Record(2).Name(), "Top[\"weapon\"][\"0x00000044\"]");
    // A table without a name gives its records none.
    TRGDRefTable unnamed;
    // The dictionary is set here, so the missing names below can come only from the table having
    // none. A key's text alone makes no name, and the nested table is left unnamed in turn.
    unnamed.SetDictionary(loaded.File().Dictionary());
    ASSERT_EQ(unnamed.Build(loaded.File().Buffer(), loaded.File().Size(), 52), rcOk);
    EXPECT_EQ(unnamed.Record(0).Name(), std::nullopt);
    EXPECT_EQ(unnamed.Record(1).Child()->Name(), std::nullopt);
}

} // namespace
