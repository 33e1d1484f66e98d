// The walk of a tree: listing order, a shared table under every entry that reaches it with
// that entry's name, and every value's bytes found where they lie in the file.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GameDataFixture.h"
#include "dictionary/RgdDic.h"
#include "gamedata/RgdText.h"
#include "gamedata/RgdWalk.h"

namespace {

using namespace gdtest;
using rgdwriter::Table;

// Writes each call down as one text: the name (or "-"), and for a record its value's bytes
// as they stand in the file.
class TRecorder {
public:
    explicit TRecorder(const std::string& file) : file_(file) {}

    bool TableOpen(const TRGDRefTable& table, const TRGDRecord* record, std::optional<std::string_view> name)
    {
        std::string call = "open " + Text(name);
        if (record != nullptr) call += " by " + Key(*record);
        if (table.RefText()) call += " ref " + std::string(*table.RefText());
        calls.push_back(call);
        return --budget != 0;
    }
    bool Record(const TRGDRecord& record, std::optional<std::string_view> name, std::optional<TRGDByteRange> bytes)
    {
        std::string call = "record " + Text(name) + " " + Key(record);
        if (bytes) {
            EXPECT_EQ(bytes->offset, record.ValueOffset());
            call += " [" +
                    file_.substr(static_cast<std::size_t>(bytes->offset), static_cast<std::size_t>(bytes->length)) +
                    "]";
        }
        calls.push_back(call);
        return --budget != 0;
    }
    bool TableClose(const TRGDRefTable&, const TRGDRecord* record)
    {
        std::string call = "close";
        if (record != nullptr) {
            call += ' ';
            call += Key(*record);
        }
        calls.push_back(call);
        return --budget != 0;
    }

    std::vector<std::string> calls;
    int budget = -1; // calls before the walk is stopped; negative: never

private:
    static std::string Text(std::optional<std::string_view> name) { return name ? std::string(*name) : "-"; }
    static std::string Key(const TRGDRecord& record) { return std::to_string(record.KeyHash()); }
    const std::string& file_;
};

class TNoNames : public TRecorder {
public:
    using TRecorder::TRecorder;
    static constexpr bool kNames = false;
};

TEST(RgdWalk, VisitsInListingOrderWithNamesAndBytes)
{
    const std::string bytes = rgdwriter::File(ExampleRoot());
    Loaded loaded(bytes, kExampleNames);
    ASSERT_EQ(loaded.status, rcOk);
    TRecorder recorder(bytes);
    EXPECT_TRUE(rgdwalk::WalkTable(loaded.Root(), recorder));
    const std::vector<std::string> expected{
        "open GameData",
        "record GameData[\"speed\"] 17 [" + rgdwriter::F32(2.5f) + "]",
        "open GameData[\"weapon\"] by 34 ref shared/base",
        "record GameData[\"weapon\"][\"0x49D60FAE\"] 1238765486 [shared/base]",
        "record GameData[\"weapon\"][\"name\"] 51 [Rifle]",
        "record GameData[\"weapon\"][\"0x00000044\"] 68 [" + rgdwriter::U32(1) + "]",
        "record GameData[\"weapon\"][\"title\"] 85 [" + std::string("G\0u\0n\0", 6) + "]",
        "close 34",
        "record GameData[\"armed\"] 102 [" + rgdwriter::U32(0) + "]",
        "close",
    };
    EXPECT_EQ(recorder.calls, expected);

    // The same walk without names, and walks of one record and of one nested table.
    TNoNames unnamed(bytes);
    EXPECT_TRUE(rgdwalk::WalkTable(loaded.Root(), unnamed));
    ASSERT_EQ(unnamed.calls.size(), expected.size());
    EXPECT_EQ(unnamed.calls[1], "record - 17 [" + rgdwriter::F32(2.5f) + "]");
    EXPECT_EQ(unnamed.calls[2], "open - by 34 ref shared/base");

    TRecorder one(bytes);
    EXPECT_TRUE(rgdwalk::WalkRecord(loaded.Root().Record(1), one));
    EXPECT_EQ(one.calls, std::vector<std::string>(expected.begin() + 2, expected.begin() + 8));
    TRecorder nested(bytes);
    EXPECT_TRUE(rgdwalk::WalkTable(*loaded.Root().Record(1).Child(), nested));
    EXPECT_EQ(nested.calls, one.calls);

    // A visitor that says no stops the walk at once.
    for (int budget = 1; budget <= 11; ++budget) {
        TRecorder stopped(bytes);
        stopped.budget = budget; // the call that says no
        EXPECT_EQ(rgdwalk::WalkTable(loaded.Root(), stopped), budget == 11);
        EXPECT_EQ(stopped.calls, std::vector<std::string>(expected.begin(), expected.begin() + std::min(budget, 10)));
    }
}

TEST(RgdWalk, SharedTablesUnderEachEntryAndValuesWithoutBytes)
{
    // Two entries reach one table (the second by the first's data offset), a float entry
    // shares the table's bytes as a word, an unknown type and an unnamed key.
    Table inner;
    inner.String(0x33, "x");
    Table root;
    root.Nested(0x22, inner).At(0x66, rdtTable, 0).At(0x11, rdtFloat, 0).At(0x77, 7, 0);
    const std::string bytes = rgdwriter::File(root);
    Loaded loaded(bytes, kExampleNames);
    ASSERT_EQ(loaded.status, rcOk);
    ASSERT_EQ(loaded.Root().OwnedTableCount(), 1u);
    TRecorder recorder(bytes);
    EXPECT_TRUE(rgdwalk::WalkTable(loaded.Root(), recorder));
    const std::vector<std::string> expected{
        "open GameData",
        "open GameData[\"weapon\"] by 34",
        "record GameData[\"weapon\"][\"name\"] 51 [x]",
        "close 34",
        "open GameData[\"armed\"] by 102",
        "record GameData[\"armed\"][\"name\"] 51 [x]",
        "close 102",
        "record GameData[\"speed\"] 17 [" + rgdwriter::U32(1) + "]",
        "record GameData[\"0x00000077\"] 119",
        "close",
    };
    EXPECT_EQ(recorder.calls, expected);
    const std::int64_t dataArea = 52 + 4 + 4 * 12;
    EXPECT_EQ(loaded.Root().DataStart(), dataArea);
    EXPECT_EQ(loaded.Root().Record(1).ValueOffset(), dataArea);
    EXPECT_EQ(loaded.Root().Record(1).Child()->Start(), dataArea);
    EXPECT_EQ(loaded.Root().Record(1).ValueBytes(), std::nullopt);
    EXPECT_EQ(loaded.Root().Record(3).ValueBytes(), std::nullopt);
}

// A table long enough for the walk to look keys up ahead, with a dictionary of many
// buckets that names every other key (and keys in no order): every name is right, from
// the first record to the last, and looking ahead never fails, with or without entries.
TEST(RgdWalk, NamesOfALongTableWithALargeDictionary)
{
    Names names;
    Table root;
    for (std::uint32_t i = 0; i < 300; ++i) {
        const std::uint32_t key = i * 0x9E3779B1u;
        root.Bool(key, i);
        if (i % 2 == 0) names.push_back({key, std::string("k").append(std::to_string(i))});
    }
    const std::string bytes = rgdwriter::File(root);
    Loaded loaded(bytes, names);
    ASSERT_EQ(loaded.status, rcOk);
    TRecorder recorder(bytes);
    EXPECT_TRUE(rgdwalk::WalkTable(loaded.Root(), recorder));
    ASSERT_EQ(recorder.calls.size(), 302u);
    for (std::uint32_t i = 0; i < 300; i += 149) {
        const std::uint32_t key = i * 0x9E3779B1u;
        std::string hex = "0x00000000";
        rgdtext::WriteHex8(hex.data() + 2, key);
        std::string expected = "record GameData[\"";
        expected += i % 2 == 0 ? std::string("k").append(std::to_string(i)) : hex;
        expected.append("\"] ").append(std::to_string(key)).append(" [").append(rgdwriter::U32(i)).append("]");
        EXPECT_EQ(recorder.calls[1 + i], expected);
    }
    const TRGDDic* dictionary = loaded.File().Dictionary();
    ASSERT_NE(dictionary, nullptr);
    TRGDDic empty;
    for (const TRGDDic* dic : {dictionary, static_cast<const TRGDDic*>(&empty)}) {
        for (const std::uint32_t hash : {0u, 0x9E3779B1u, 0xFFFFFFFFu}) {
            dic->PrefetchBucket(hash);
            dic->PrefetchSlots(hash);
            dic->PrefetchName(hash);
        }
    }
}

// Keys looked up ahead and kept for their records: a long table whose records lead, every
// few entries, to nested tables long enough to be looked ahead in themselves, so the walk
// comes back to the outer table after the inner one filled the same places. Every name is
// the record's own full name, as put together without the walk.
TEST(RgdWalk, NamesLookedUpAheadAcrossNestedTables)
{
    class TNameCheck {
    public:
        bool TableOpen(const TRGDRefTable&, const TRGDRecord* record, std::optional<std::string_view> name)
        {
            if (record != nullptr) Check(*record, name);
            return true;
        }
        bool Record(const TRGDRecord& record, std::optional<std::string_view> name, std::optional<TRGDByteRange>)
        {
            Check(record, name);
            return true;
        }
        bool TableClose(const TRGDRefTable&, const TRGDRecord*) { return true; }
        int checked = 0;

    private:
        void Check(const TRGDRecord& record, std::optional<std::string_view> name)
        {
            const std::optional<std::string> own = record.Name();
            EXPECT_EQ(name ? std::optional<std::string>(std::string(*name)) : std::nullopt, own);
            ++checked;
        }
    };

    Names names;
    auto key = [&names](std::uint32_t i) {
        const std::uint32_t hash = i * 0x9E3779B1u + 7;
        if (i % 3 != 0) names.push_back({hash, "k" + std::to_string(i)});
        return hash;
    };
    Table root;
    std::uint32_t next = 0;
    for (int i = 0; i < 60; ++i) {
        if (i % 7 == 3) {
            Table inner;
            for (int j = 0; j < 20 + i % 5; ++j) inner.Bool(key(next++), 1);
            root.Nested(key(next++), inner);
        } else {
            root.Float(key(next++), 1.5f);
        }
    }
    const std::string bytes = rgdwriter::File(root);
    Loaded loaded(bytes, names);
    ASSERT_EQ(loaded.status, rcOk);
    TNameCheck check;
    EXPECT_TRUE(rgdwalk::WalkTable(loaded.Root(), check));
    EXPECT_EQ(check.checked, static_cast<int>(next));
}

} // namespace
