// rcNoMemory: the tables of the tree are made with the non-throwing new, which this test
// program replaces so that a chosen allocation fails.

#include <gtest/gtest.h>

#include <cstddef>
#include <new>

#include "GameDataFixture.h"

namespace {

int failAt = 0; // 0: every allocation succeeds; n: the n-th from now fails

class FailingAllocation {
public:
    explicit FailingAllocation(int n) { failAt = n; }
    ~FailingAllocation() { failAt = 0; }
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;
};

} // namespace

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (failAt > 0 && --failAt == 0) return nullptr;
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

namespace {

using namespace gdtest;
using rgdwriter::File;
using rgdwriter::Table;

TEST(RgdFileNoMemory, RootTableThatCannotBeMade)
{
    TempDir dir;
    BoxRecorder recorder;
    TRGDFile file(dir.File("none"));
    file.fileName = dir.Write("a.rgd", File(Table().Float(0x11, 1.0f)));
    {
        FailingAllocation fail(1);
        EXPECT_EQ(file.Load(), rcNoMemory);
    }
    // Partly built: the bytes and the chunk type, no root table.
    EXPECT_NE(file.Buffer(), nullptr);
    EXPECT_EQ(file.ChunkType(), "DATAAEGD");
    EXPECT_EQ(file.RootTable(), nullptr);
    TStringList lines;
    EXPECT_EQ(ListToStrings(file, &lines), rcNotReady);
    EXPECT_TRUE(lines.lines.empty());
}

// The second table (the first nested one) cannot be made: its record stays without a
// child, the records before it are resolved, those after it in every enclosing table
// are not, and the status travels up.
TEST(RgdFileNoMemory, NestedTableThatCannotBeMade)
{
    TempDir dir;
    BoxRecorder recorder;
    TRGDFile file(dir.File("none"));
    Table inner;
    inner.Float(0x41, 4.0f);
    Table outer;
    outer.Float(0x31, 3.0f).Nested(0x32, inner).Float(0x33, 3.5f);
    Table root;
    root.Float(0x11, 1.0f).Nested(0x22, outer).Float(0x66, 6.0f);
    file.fileName = dir.Write("a.rgd", File(root));
    {
        FailingAllocation fail(3); // root, outer, then inner fails
        EXPECT_EQ(file.Load(), rcNoMemory);
    }
    const TRGDRefTable* tree = file.RootTable();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->Record(0).FloatValue(), 1.0f);
    const TRGDRefTable* made = tree->Record(1).Child();
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->EntryCount(), 3);
    EXPECT_EQ(made->Record(0).FloatValue(), 3.0f);
    EXPECT_EQ(made->Record(1).Child(), nullptr);
    EXPECT_FALSE(made->Record(2).HasValue());
    EXPECT_FALSE(tree->Record(2).HasValue());
    EXPECT_EQ(tree->Record(2).KeyHash(), 0x66u);                   // unresolved records keep their entry fields
    EXPECT_EQ(recorder.boxes, std::vector<Box>{kNoDictionaryBox}); // the construction's only
}

} // namespace
