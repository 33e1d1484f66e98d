// rcNoMemory: the root table, and the blocks of the arena the rest of the tree is made in,
// come from the non-throwing new, which this test program replaces so that a chosen
// allocation fails.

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

// The third table (the second nested one) cannot be made: its records do not fit in the
// arena's first block and the next block cannot be had. Its record stays without a child,
// the records before it are resolved, those after it in every enclosing table are not,
// and the status travels up with where it happened.
TEST(RgdFileNoMemory, NestedTableThatCannotBeMade)
{
    TempDir dir;
    BoxRecorder recorder;
    TRGDFile file(dir.File("none"));
    Table inner;
    for (std::uint32_t k = 0; k < 3000; ++k) inner.Float(0x41 + k, 4.0f); // larger than the first block
    Table outer;
    outer.Float(0x31, 3.0f).Nested(0x32, inner).Float(0x33, 3.5f);
    Table root;
    root.Float(0x11, 1.0f).Nested(0x22, outer).Float(0x66, 6.0f);
    file.fileName = dir.Write("a.rgd", File(root));
    {
        FailingAllocation fail(3); // the root table, the first block, then the block for inner's records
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
    EXPECT_EQ(file.LoadResult().fault, TLoadFault::NoMemory);
    EXPECT_EQ(file.LoadResult().offset, made->Start() + 4 + 12);
    EXPECT_EQ(file.LoadResult().reason.rfind("no memory for the nested table of entry 1 of the table at offset ", 0),
              0u);
    EXPECT_EQ(tree->Record(2).KeyHash(), 0x66u);                   // unresolved records keep their entry fields
    EXPECT_EQ(recorder.boxes, std::vector<Box>{kNoDictionaryBox}); // the construction's only
}

} // namespace
