/*
 * Checks a reader that moves a cursor over a fixed run of bytes, with reads either at the cursor
 * or at a given offset. Each test builds its own reader over the same nine bytes, because a failed
 * read leaves a fault that later successful reads do not clear. The tests cover reading in order,
 * offsets and counts out of range, and the position just past the last byte.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "common/ByteReader.h"

namespace {

using Kind = TByteReader::TFaultKind;

// The length is given explicitly: two little-endian words, then one byte too few to make a third.
const std::string kBytes("\x01\x02\x03\x04\xFE\xFF\xFF\xFF\xAA", 9);

TEST(ByteReader, ReadsLittleEndianWordsInOrderAndStopsAtTheEnd)
{
    TByteReader reader(kBytes);
    std::uint32_t first = 0;
    std::int32_t second = 0;
    ASSERT_TRUE(reader.ReadU32(first));
    ASSERT_TRUE(reader.ReadI32(second));
    EXPECT_EQ(first, 0x04030201u);
    // FE FF FF FF is 0xFFFFFFFE, which is -2 when signed.
    EXPECT_EQ(second, -2);
    EXPECT_EQ(reader.Offset(), 8);
    EXPECT_EQ(reader.Remaining(), 1);

    std::uint32_t third = 7;
    EXPECT_FALSE(reader.ReadU32(third));
    EXPECT_EQ(third, 7u) << "a failed read writes nothing";
    EXPECT_EQ(reader.Offset(), 8) << "a failed read does not move the cursor";
    EXPECT_EQ(reader.Fault().kind, Kind::PastEnd);
    EXPECT_EQ(reader.Fault().offset, 8);
    EXPECT_EQ(reader.Fault().wanted, 4);

    std::string_view last;
    ASSERT_TRUE(reader.ReadBytes(1, last));
    EXPECT_EQ(last, "\xAA");
    EXPECT_EQ(reader.Fault().offset, 8) << "the first fault is the one kept";
}

TEST(ByteReader, RefusesEveryOffsetOutsideTheBytesWithoutWrapping)
{
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    struct Case {
        std::int64_t offset;
        std::int64_t count;
        Kind kind;
    };
    // At 6 a word would need bytes 6 to 9, but the last is 8; kMax - 2 plus 4 would overflow a
    // signed sum.
    const Case cases[] = {
        {-1, 4, Kind::BeforeStart}, {std::numeric_limits<std::int64_t>::min(), 4, Kind::BeforeStart},
        {6, 4, Kind::PastEnd},      {9, 1, Kind::PastEnd},
        {kMax, 4, Kind::PastEnd},   {kMax - 2, 4, Kind::PastEnd},
        {0, kMax, Kind::PastEnd},   {1, -1, Kind::PastEnd},
    };
    for (const Case& c : cases) {
        TByteReader reader(kBytes);
        std::string_view out;
        // A count of 4 goes through U32At; other counts seek first, so {9, 1} passes Seek and
        // fails in ReadBytes.
        const bool read = c.count == 4 ? [&] {
            std::uint32_t word = 0;
            return reader.U32At(c.offset, word);
        }()
                                       : reader.Seek(c.offset) && reader.ReadBytes(c.count, out);
        EXPECT_FALSE(read) << c.offset << " + " << c.count;
        EXPECT_EQ(reader.Fault().kind, c.kind) << c.offset << " + " << c.count;
        EXPECT_EQ(reader.Fault().offset, c.offset) << c.offset << " + " << c.count;
    }
}

TEST(ByteReader, TheEndItselfIsAPlaceButHoldsNoWord)
{
    TByteReader reader(kBytes);
    EXPECT_TRUE(reader.Seek(9));
    EXPECT_EQ(reader.Remaining(), 0);
    std::string_view none;
    EXPECT_TRUE(reader.ReadBytes(0, none));
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(reader.Failed());
    std::uint32_t word = 0;
    EXPECT_FALSE(reader.U32At(9, word));

    TByteReader empty(nullptr, 12);
    EXPECT_EQ(empty.Size(), 0) << "no bytes have no size, whatever size is claimed";
    EXPECT_FALSE(empty.U32At(0, word));
}

} // namespace
