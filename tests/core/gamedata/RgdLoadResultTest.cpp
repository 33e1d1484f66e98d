// Every refusal of a file carries why and where: the fault, the byte offset at fault and a
// short reason naming the place, numbers grouped by commas whatever the locale.

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

#include "GameDataFixture.h"
#include "RgdShapes.h"
#include "platform/List.h"

namespace {

using namespace gdtest;
using rgdwriter::Entry;
using rgdwriter::Header;
using rgdwriter::Table;
using rgdwriter::U32;

// 1234567 as "1,234,567".
std::string Grouped(std::int64_t value)
{
    // Meant for counts and offsets that are zero or more: a minus sign would be counted as a digit
    // when the commas are placed.
    const std::string digits = std::to_string(value);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits from it to the end are a multiple of three.
        // "1234567" has seven, so i = 1 (six left) and i = 4 (three left) get one. The test for i
        // > 0 keeps "300" from becoming ",300".
        if (i > 0 && (digits.size() - i) % 3 == 0) text.push_back(',');
        text.push_back(digits[i]);
    }
    return text;
}

TEST(RgdLoadResult, HostileFilesSayWhyAndWhere)
{
    // A root whose first value is a string of 1,200 bytes puts a nested table after it
    // at offset 52 + 4 + 24 + 1,201 = 1,281.
    const std::string longText(1200, 'a');
    // Both entry offsets count from the data area at 52 + 4 + 24 = 80. The text and its closing
    // zero take bytes 0 to 1,200 of it, so the nested table's offset of 1201 has to change along
    // with the length of longText.
    auto afterLongText = [&longText](const std::string& nested) {
        return Header() + U32(2) + Entry(0x1, rdtString, 0) + Entry(0x2, rdtTable, 1201) + longText + '\0' + nested;
    };
    std::string badChunk = Header("DATA\x01\\");
    std::string lowerMagic = rgdwriter::File(Table());
    // The rest of the file is valid, so the refusal can come only from the case of this one
    // letter.
    lowerMagic[0] = 'r';
    // The offset is a position in the file: the length of a file that is too short, the start of a
    // table whose entries do not fit, or the start of the 12-byte entry whose value does not fit.
    // It is -1 when nothing is at fault.
    struct Case {
        const char* what;
        std::string bytes;
        TStatus status;
        TLoadFault fault;
        std::int64_t offset;
        std::string reason;
    };
    // Entry 1 of the root starts at 52 + 4 + 12 = 68, and that is reported, not where its value
    // would lie. "Points past" is for a value that starts outside the file, "runs past" for one
    // that starts inside: the cut bool has a data area of 4 bytes and needs bytes 2 to 5.
    const Case cases[] = {
        {"empty", "", rcBadFormat, TLoadFault::NotChunky, 0, "the file is empty"},
        {"shorter than the magic", "Relic", rcBadFormat, TLoadFault::NotChunky, 5,
         "the file is only 5 bytes long, too short for the header"},
        {"another magic", lowerMagic, rcBadFormat, TLoadFault::NotChunky, 0,
         "the file does not begin with \"Relic Chunky\""},
        {"another chunk type", badChunk + U32(0), rcUnsupported, TLoadFault::UnsupportedChunk, 24,
         "the chunk type is \"DATA\\x01\\x5C\", not \"DATAAEGD\""},
        {"no root count", Header() + std::string("\x01\x00", 2), rcBadFormat, TLoadFault::TooShort, 54,
         "the file is only 54 bytes long, too short for the header and the root table's entry count"},
        {"root entries past the end", Header() + U32(5) + Entry(0x1, rdtFloat, 0), rcBadFormat,
         TLoadFault::EntriesPastEnd, 52, "the 5 entries of the table at offset 52 run past the end of the file"},
        {"a float far past the end",
         Header() + U32(3) + Entry(0x1, rdtFloat, 0) + Entry(0x2, rdtFloat, 0xFFFFFFFF) + Entry(0x3, rdtFloat, 0) +
             U32(0),
         rcBadFormat, TLoadFault::ValuePastEnd, 52 + 4 + 12,
         "entry 1 of the table at offset 52 points past the end of the file"},
        {"a bool whose word is cut", Header() + U32(2) + Entry(0x1, rdtBool, 0) + Entry(0x2, rdtBool, 2) + U32(0),
         rcBadFormat, TLoadFault::ValuePastEnd, 52 + 4 + 12,
         "entry 1 of the table at offset 52 runs past the end of the file"},
        {"a nested table past the end", Header() + U32(1) + Entry(0x1, rdtTable, 1000), rcBadFormat,
         TLoadFault::ValuePastEnd, 52 + 4, "entry 0 of the table at offset 52 points past the end of the file"},
        {"nested entries past the end", afterLongText(U32(2) + Entry(0x3, rdtFloat, 0)), rcBadFormat,
         TLoadFault::EntriesPastEnd, 1281, "the 2 entries of the table at offset 1,281 run past the end of the file"},
        {"a string in a nested table past the end", afterLongText(U32(1) + Entry(0x3, rdtString, 0xFFFFFF)),
         rcBadFormat, TLoadFault::ValuePastEnd, 1285,
         "entry 0 of the table at offset 1,281 points past the end of the file"},
        {"loads", rgdwriter::File(ExampleRoot()), rcOk, TLoadFault::None, -1, ""},
    };
    // Digits are grouped by the program, not by the locale.
    const std::string locale = std::setlocale(LC_ALL, nullptr);
    // The old locale's name was copied into a string first, because a later setlocale call may
    // overwrite the text it returned.
    std::setlocale(LC_ALL, "C.UTF-8");
    for (const auto& c : cases) {
        // The cases share the same expectations, so the trace is what tells which one failed.
        SCOPED_TRACE(c.what);
        Loaded loaded(c.bytes, kExampleNames);
        EXPECT_EQ(loaded.status, c.status);
        const TLoadResult& result = loaded.File().LoadResult();
        EXPECT_EQ(result.fault, c.fault);
        EXPECT_EQ(result.offset, c.offset);
        EXPECT_EQ(result.reason, c.reason);
    }
    // Reached even when a case fails, since the loop uses EXPECT and not ASSERT, which would
    // return from the test with the locale still changed.
    std::setlocale(LC_ALL, locale.c_str());
}

// One TRGDFile goes through all the loads, so each result also has to replace the one left by the
// load before.
TEST(RgdLoadResult, CountsAndOverlapsAndFilesThatCannotBeRead)
{
    TempDir dir;
    TRGDFile file(std::shared_ptr<const TRGDDic>{});
    EXPECT_EQ(file.Load(), rcNoFileName);
    EXPECT_EQ(file.LoadResult().fault, TLoadFault::NoFileName);
    file.fileName = dir.File("missing.rgd");
    EXPECT_EQ(file.Load(), rcReadFailed);
    EXPECT_EQ(file.LoadResult().fault, TLoadFault::ReadFailed);
    // No byte of a file is at fault here, hence -1 and not 0, which is a real position.
    EXPECT_EQ(file.LoadResult().offset, -1);

    // A count the list refuses: the list's error, and the load result says where.
    file.fileName =
        dir.Write("count.rgd", Header() + U32(2) + Entry(0x1, rdtTable, 0) + Entry(0x2, rdtFloat, 0) + U32(0xFFFFFFFF));
    // The count 0xFFFFFFFF is read as the signed number -1. This refusal leaves Load as an
    // exception, not as a status, so the result must be filled in before the exception gets out.
    EXPECT_THROW(file.Load(), EListError);
    EXPECT_EQ(file.LoadResult().fault, TLoadFault::BadCount);
    EXPECT_EQ(file.LoadResult().offset, 52 + 4 + 24);
    EXPECT_EQ(file.LoadResult().reason, "the table at offset 80 has an entry count of -1, outside 0 to 134,217,727");

    // Entry arrays that overlap: the first table that would hold more than the file.
    file.fileName = dir.Write("overlap.rgd", rgdshapes::OverlappingEntryArrays(3000));
    EXPECT_EQ(file.Load(), rcBadFormat);
    // The tables made before the refusal stay reachable, so the refused one can be asked for its
    // own start.
    const TRGDRefTable* refused = file.RootTable()->Record(3).Child();
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(file.LoadResult().fault, TLoadFault::EntriesOverlap);
    EXPECT_EQ(file.LoadResult().offset, refused->Start());
    std::int32_t count = 0;
    // The expected count is taken from the file's own bytes, which are still held after the
    // refusal. memcpy is used because the table need not start at a multiple of four.
    std::memcpy(&count, file.Buffer() + refused->Start(), 4); // the test machines are little-endian
    EXPECT_EQ(file.LoadResult().reason, "the " + Grouped(count) + " entries of the table at offset " +
                                            Grouped(refused->Start()) + " overlap the entries of other tables");
    EXPECT_GT(refused->Start(), 999); // a grouped number

    // A later load that succeeds clears the result.
    file.fileName = dir.Write("good.rgd", rgdwriter::File(ExampleRoot()));
    EXPECT_EQ(file.Load(), rcOk);
    EXPECT_EQ(file.LoadResult().fault, TLoadFault::None);
    EXPECT_EQ(file.LoadResult().reason, "");
}

} // namespace
