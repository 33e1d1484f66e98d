// Writing a run's output on a second thread (cli::TWriteBehind) behind a buffered sink:
// every byte goes out in order on the writer's thread, a refusal stops the writing and
// shows at the next block or at Finish, and a writer left unfinished ends without hanging.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "WriteBehind.h"
#include "output/ByteSink.h"

namespace {

// Keeps the blocks it is handed and the thread each came on; refuses the block numbered
// refuseAt (from 1), if any.
struct TBlocks {
    std::mutex mutex;
    std::vector<std::string> blocks;
    std::vector<std::thread::id> threads;
    std::size_t refuseAt = 0;

    TBufferedSink::TWriteBlock Writer()
    {
        return [this](std::string_view block) {
            const std::lock_guard lock(mutex);
            blocks.emplace_back(block);
            threads.push_back(std::this_thread::get_id());
            return blocks.size() != refuseAt;
        };
    }
    std::string Joined()
    {
        const std::lock_guard lock(mutex);
        std::string all;
        for (const auto& block : blocks) all += block;
        return all;
    }
};

// Full blocks copied (Writer alone) or taken as they are (Keeper): the same bytes either way.
TEST(WriteBehind, WritesEveryBlockInOrderOnItsOwnThread)
{
    const std::size_t block = TBufferedSink::kBlockSize;
    const std::string small(1000, 's');
    const std::string large(3 * block + 5, 'L'); // goes on by itself, longer than the copy so far
    const std::string almost(block - 500, 'a');
    const std::string other(block - 700, 'b');
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "full blocks kept" : "full blocks copied");
        TBlocks taken;
        cli::TWriteBehind behind(taken.Writer());
        TBufferedSink sink(behind.Writer(), keep ? behind.Keeper() : TBufferedSink::TKeepBlock());
        std::string expected;
        for (const std::string* piece :
             {&small, &almost, &small, &large, &small, &almost, &other, &almost, &other, &small}) {
            EXPECT_TRUE(sink.Write(*piece));
            expected += *piece;
        }
        EXPECT_TRUE(sink.Flush());
        EXPECT_TRUE(behind.Finish());
        EXPECT_EQ(taken.Joined(), expected);
        for (const auto& thread : taken.threads) EXPECT_NE(thread, std::this_thread::get_id());
        EXPECT_TRUE(behind.Finish()); // again: nothing more to wait for
        EXPECT_EQ(taken.Joined(), expected);
    }
}

// A refusal on the writer's thread stops the sink at the next block it hands on, or shows
// at Finish when there is none; nothing is written after the refused block.
TEST(WriteBehind, StopsAtARefusal)
{
    const std::string almost(TBufferedSink::kBlockSize - 500, 'a');
    for (const bool more : {true, false})
        for (const bool keep : {false, true}) {
            SCOPED_TRACE(more ? "refusal seen at the next block" : "refusal seen at Finish");
            SCOPED_TRACE(keep ? "full blocks kept" : "full blocks copied");
            TBlocks refusing;
            refusing.refuseAt = 1;
            cli::TWriteBehind behind(refusing.Writer());
            TBufferedSink sink(behind.Writer(), keep ? behind.Keeper() : TBufferedSink::TKeepBlock());
            EXPECT_TRUE(sink.Write(almost));
            EXPECT_TRUE(sink.Write(almost)); // the first block goes to the thread, and is refused there
            if (more) {
                EXPECT_FALSE(sink.Write(almost)); // the second is not handed on
                EXPECT_TRUE(sink.Failed());
                EXPECT_FALSE(sink.Flush());
            }
            EXPECT_FALSE(behind.Finish());
            EXPECT_FALSE(behind.Take(almost));
            const std::lock_guard lock(refusing.mutex);
            EXPECT_EQ(refusing.blocks.size(), 1u);
        }
}

// Left without Finish (the listing stopped at an exception): ends without hanging and
// without writing after it is gone; what it was handed is written in order.
TEST(WriteBehind, CanBeLeftUnfinished)
{
    TBlocks taken;
    {
        cli::TWriteBehind behind(taken.Writer());
        TBufferedSink sink(behind.Writer());
        for (int k = 0; k < 5; ++k) EXPECT_TRUE(sink.Write(std::string(TBufferedSink::kBlockSize - 1, 'a' + k)));
    }
    ASSERT_EQ(taken.blocks.size(), 4u); // the fifth was never handed on
    for (int k = 0; k < 4; ++k) EXPECT_EQ(taken.blocks[k], std::string(TBufferedSink::kBlockSize - 1, 'a' + k));
}

} // namespace
