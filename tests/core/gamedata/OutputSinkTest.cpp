// The byte sinks the outputs are written to, and the outputs through them: a buffered sink
// hands on every byte in order whatever the pieces' sizes and stops at the first refusal;
// a line-list sink gives the same lines as the listing operations; the whole listing
// written to bytes is the saved text of those lines, of the announced size.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "GameDataFixture.h"
#include "RgdShapes.h"
#include "output/ByteSink.h"
#include "output/RgdJson.h"
#include "output/RgdTextListing.h"

namespace {

using namespace gdtest;

// Keeps the blocks it is handed; refuses the block numbered refuseAt (from 1), if any.
struct TBlocks {
    std::vector<std::string> blocks;
    std::vector<std::thread::id> threads; // where each block was written
    std::size_t refuseAt = 0;

    bool Take(std::string_view block)
    {
        blocks.emplace_back(block);
        threads.push_back(std::this_thread::get_id());
        return blocks.size() != refuseAt;
    }
    TBufferedSink::TWriteBlock Writer()
    {
        return [this](std::string_view block) { return Take(block); };
    }
};

std::string Joined(const std::vector<std::string>& blocks)
{
    std::string all;
    for (const auto& block : blocks) all += block;
    return all;
}

// Both ways of writing blocks: in the caller, and behind it on the sink's own thread.
TEST(OutputSink, BufferedSinkKeepsOrderAcrossBlocksAndStopsAtARefusal)
{
    const std::size_t block = TBufferedSink::kBlockSize;
    const std::string small(1000, 's');
    const std::string large(block + 5, 'L'); // longer than a block: goes on by itself
    const std::string almost(block - 500, 'a');
    for (const bool behind : {false, true}) {
        SCOPED_TRACE(behind ? "written behind" : "written in the caller");
        TBlocks taken;
        TBufferedSink sink(taken.Writer());
        if (behind) sink.WriteBehind();
        std::string expected;
        for (const std::string* piece : {&small, &almost, &small, &large, &small, &almost, &almost, &small}) {
            EXPECT_TRUE(sink.Write(*piece));
            expected += *piece;
        }
        EXPECT_TRUE(sink.Flush());
        EXPECT_EQ(Joined(taken.blocks), expected);
        for (const auto& handed : taken.blocks) EXPECT_FALSE(handed.empty());
        EXPECT_TRUE(sink.Flush()); // nothing left: no empty block
        EXPECT_EQ(Joined(taken.blocks), expected);
        // Flush writes the last block itself, once the writer is done with the others.
        EXPECT_EQ(taken.threads.back(), std::this_thread::get_id());

        // Less than a block of output starts no writer: every block is written in the caller.
        TBlocks few;
        TBufferedSink little(few.Writer());
        if (behind) little.WriteBehind();
        EXPECT_TRUE(little.Write(almost));
        EXPECT_TRUE(little.Flush());
        EXPECT_TRUE(little.Write(almost)); // again after a flush
        EXPECT_TRUE(little.Flush());
        EXPECT_EQ(few.blocks, (std::vector<std::string>{almost, almost}));
        for (const auto& thread : few.threads) EXPECT_EQ(thread, std::this_thread::get_id());

        // A refused block stops the sink: in the caller at once, behind at the next call
        // that hands on a block.
        TBlocks refusing;
        refusing.refuseAt = 1;
        TBufferedSink stopped(refusing.Writer());
        if (behind) stopped.WriteBehind();
        EXPECT_TRUE(stopped.Write(almost));
        EXPECT_EQ(stopped.Write(small), behind); // the full block goes on, and is refused
        EXPECT_FALSE(stopped.Flush());
        EXPECT_TRUE(stopped.Failed());
        EXPECT_FALSE(stopped.Write(small));
        EXPECT_FALSE(stopped.Flush());
        EXPECT_EQ(refusing.blocks.size(), 1u);
    }
}

// A sink left without Flush (the listing stopped at an exception) ends without hanging and
// without writing after it is gone; what it had handed on is written in order.
TEST(OutputSink, SinkWritingBehindCanBeLeftUnflushed)
{
    TBlocks taken;
    {
        TBufferedSink sink(taken.Writer());
        sink.WriteBehind();
        for (int k = 0; k < 5; ++k) EXPECT_TRUE(sink.Write(std::string(TBufferedSink::kBlockSize - 1, 'a' + k)));
    }
    ASSERT_EQ(taken.blocks.size(), 4u); // the fifth was never handed on
    for (int k = 0; k < 4; ++k) EXPECT_EQ(taken.blocks[k], std::string(TBufferedSink::kBlockSize - 1, 'a' + k));
}

TEST(OutputSink, OutputsThroughSinksAreTheLinesOfTheListing)
{
    const std::pair<const char*, std::string> files[] = {
        {"worked example", rgdwriter::File(ExampleRoot())},
        {"no entries", rgdwriter::File(rgdwriter::Table())},
        {"shared strings", rgdshapes::SharedStrings()},
        {"unknown in a shared table", rgdshapes::UnknownInShared()},
    };
    for (const auto& [what, bytes] : files) {
        SCOPED_TRACE(what);
        for (const bool named : {true, false}) {
            Loaded loaded = named ? Loaded(bytes, kExampleNames) : Loaded(bytes);
            ASSERT_EQ(loaded.status, rcOk);
            const TRGDFile& file = loaded.File();
            TJoinedText saved;
            ASSERT_EQ(ListToStrings(file, &saved), rcOk);

            TStringSink text;
            EXPECT_TRUE(rgdtextlisting::WriteListing(file, text));
            EXPECT_EQ(text.text, saved.text);
            EXPECT_EQ(ListingSize(file).bytes, text.text.size());

            // The JSON document line by line: its lines, no line end of their own.
            TStringSink json;
            EXPECT_TRUE(rgdjson::WriteJson(file, json));
            TStringList lines;
            TLineListSink byLine(lines);
            EXPECT_TRUE(rgdjson::WriteJson(file, byLine));
            byLine.Finish();
            std::string rejoined;
            for (const auto& line : lines.lines) rejoined += line + "\n";
            EXPECT_EQ(rejoined, json.text);
            EXPECT_EQ(rgdjson::JsonSize(file).lines, lines.lines.size());
        }
    }
    // Nothing loaded: nothing written, nothing counted.
    TRGDFile empty(std::shared_ptr<const TRGDDic>{});
    TStringSink none;
    EXPECT_FALSE(rgdtextlisting::WriteListing(empty, none));
    EXPECT_FALSE(rgdjson::WriteJson(empty, none));
    EXPECT_EQ(none.text, "");
    EXPECT_EQ(rgdtextlisting::ListingSize(empty, true).bytes, 0u);
    EXPECT_EQ(rgdjson::JsonSize(empty, true).bytes, 0u);
}

} // namespace
