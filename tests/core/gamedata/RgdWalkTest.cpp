// The walk of a tree: listing order, a shared table under every entry that reaches it with
// that entry's name, and every value's bytes found where they lie in the file.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GameDataFixture.h"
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

} // namespace
