// Files whose entries share tables: each loads, builds every distinct table once, and lists
// in full, every sharing entry with its own lines in its own place and under its own name.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "GameDataFixture.h"
#include "RgdShapes.h"

namespace {

using namespace gdtest;

// The hexadecimal name part of a key no dictionary entry names.
std::string Part(std::uint32_t key)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out = "[\"0x";
    for (int shift = 28; shift >= 0; shift -= 4) out.push_back(kDigits[(key >> shift) & 0xF]);
    return out + "\"]";
}

// A dictionary that names none of the shapes' keys: every name is spelt out in hexadecimal.
const Names kOtherNames{{0xABCDEF01, "other"}};

TEST(RgdSharing, OneTableOfAHundredFloatsUnderAHundredEntries)
{
    const std::string bytes = rgdshapes::SharedTable();
    ASSERT_EQ(bytes.size(), 2860u);
    Loaded loaded(bytes, kOtherNames);
    ASSERT_EQ(loaded.status, rcOk);
    EXPECT_EQ(loaded.Root().OwnedTableCount(), 1u);
    std::vector<std::string> expected;
    for (std::uint32_t r = 1; r <= 100; ++r) {
        const std::string name = "GameData" + Part(r);
        expected.push_back(name + " = Reference([[]])");
        for (std::uint32_t k = 1; k <= 100; ++k)
            expected.push_back(name + Part(k) + " = " + std::to_string(k - 1) + ".500000");
    }
    ASSERT_EQ(expected.size(), 10100u);
    EXPECT_EQ(loaded.Body(), expected);
    EXPECT_TRUE(loaded.boxes.empty());
}

TEST(RgdSharing, StringsThroughTwoSharedTables)
{
    Loaded loaded(rgdshapes::SharedStrings(), kOtherNames);
    ASSERT_EQ(loaded.status, rcOk);
    EXPECT_EQ(loaded.Root().OwnedTableCount(), 2u);
    std::vector<std::string> expected;
    for (std::uint32_t a = 1; a <= 20; ++a) {
        const std::string outer = "GameData" + Part(a);
        expected.push_back(outer + " = Reference([[]])");
        for (std::uint32_t b = 1; b <= 20; ++b) {
            const std::string inner = outer + Part(b);
            expected.push_back(inner + " = Reference([[]])");
            for (std::uint32_t c = 1; c <= 20; ++c)
                expected.push_back(inner + Part(c) + " = \"s" + std::to_string(c) + "\"");
        }
    }
    ASSERT_EQ(expected.size(), 20u * (1 + 20 * (1 + 20)));
    EXPECT_EQ(loaded.Body(), expected);

    // Without a dictionary the same lines, each name "(null)".
    Loaded unnamed(rgdshapes::SharedStrings());
    ASSERT_EQ(unnamed.status, rcOk);
    const auto body = unnamed.Body();
    ASSERT_EQ(body.size(), expected.size());
    EXPECT_EQ(body[0], "(null) = Reference([[]])");
    EXPECT_EQ(body[1], "(null) = Reference([[]])");
    EXPECT_EQ(body[2], "(null) = \"s1\"");
    EXPECT_EQ(body.back(), "(null) = \"s20\"");
}

TEST(RgdSharing, SixHundredEntriesShareATableWhoseEntriesShareOneFloat)
{
    const std::string bytes = rgdshapes::Shared600();
    ASSERT_EQ(bytes.size(), 14464u);
    Loaded loaded(bytes, kOtherNames);
    ASSERT_EQ(loaded.status, rcOk);
    const TRGDRefTable& root = loaded.Root();
    EXPECT_EQ(root.OwnedTableCount(), 1u);
    const TRGDRefTable* shared = root.Record(0).Child();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(root.Record(599).Child(), shared);
    EXPECT_EQ(shared->Record(0).FloatValue(), 2.5f);
    EXPECT_EQ(shared->Record(599).FloatValue(), 2.5f);

    const auto body = loaded.Body();
    ASSERT_EQ(body.size(), 360600u);
    for (std::uint32_t r = 1; r <= 600; ++r) {
        const std::size_t at = (r - 1) * 601;
        const std::string name = "GameData" + Part(r);
        ASSERT_EQ(body[at], name + " = Reference([[]])");
        for (std::uint32_t k = 1; k <= 600; ++k) ASSERT_EQ(body[at + k], name + Part(k) + " = 2.500000");
    }
}

// 999 tables nested one in the other, the innermost with 100,000 floats: built and sized at
// once; the listing repeats the whole path on every line.
TEST(RgdSharing, DeepFileListsItsLongNames)
{
    const std::string bytes = rgdshapes::Deep();
    EXPECT_EQ(bytes.size(), 52u + 999 * 16 + 4 + 100000 * 12 + 4);
    Loaded loaded(bytes, kOtherNames);
    ASSERT_EQ(loaded.status, rcOk);
    EXPECT_EQ(loaded.Root().OwnedTableCount(), 999u);

    std::string path = "GameData";
    std::uint64_t treeBytes = 0;
    for (int level = 0; level < 999; ++level) {
        path += Part(1);
        treeBytes += path.size() + std::string(" = Reference([[]])").size();
    }
    const std::string last = path + Part(100000) + " = 1.000000";
    for (std::uint32_t k = 1; k <= 100000; ++k)
        treeBytes += path.size() + Part(k).size() + std::string(" = 1.000000").size();

    TCountingLines counted;
    ASSERT_EQ(ListToStrings(loaded.File(), &counted), rcOk);
    EXPECT_EQ(counted.lines, 16u + 999 + 100000);
    EXPECT_EQ(counted.last, last);
    const std::uint64_t header = 316 + 15 * 2; // 16 lines and the breaks between them
    EXPECT_EQ(counted.bytes, header + treeBytes + 2 * (999 + 100000));
    EXPECT_GT(counted.bytes, 1400000000u);
    const TListingSize size = ListingSize(loaded.File());
    EXPECT_EQ(size.lines, counted.lines);
    EXPECT_EQ(size.bytes, counted.bytes);
}

} // namespace
