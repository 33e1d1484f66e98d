// The byte sinks the outputs are written to, and the outputs through them: a buffered sink
// hands on every byte in order whatever the pieces' sizes and stops at the first refusal;
// a line-list sink gives the same lines as the listing operations; the whole listing
// written to bytes is the saved text of those lines, of the announced size.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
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
    std::size_t refuseAt = 0;

    TBufferedSink::TWriteBlock Writer()
    {
        return [this](std::string_view block) {
            blocks.emplace_back(block);
            return blocks.size() != refuseAt;
        };
    }
};

std::string Joined(const std::vector<std::string>& blocks)
{
    std::string all;
    for (const auto& block : blocks) all += block;
    return all;
}

TEST(OutputSink, BufferedSinkKeepsOrderAcrossBlocksAndStopsAtARefusal)
{
    const std::size_t block = TBufferedSink::kBlockSize;
    const std::string small(1000, 's');
    const std::string large(block + 5, 'L'); // longer than a block: goes on by itself
    const std::string almost(block - 500, 'a');
    TBlocks taken;
    TBufferedSink sink(taken.Writer());
    std::string expected;
    for (const std::string* piece : {&small, &almost, &small, &large, &small, &almost, &almost, &small}) {
        EXPECT_TRUE(sink.Write(*piece));
        expected += *piece;
    }
    EXPECT_TRUE(sink.Flush());
    EXPECT_EQ(Joined(taken.blocks), expected);
    for (const auto& handed : taken.blocks) {
        EXPECT_FALSE(handed.empty());
        EXPECT_LE(handed.size(), large.size());
    }
    EXPECT_TRUE(sink.Flush()); // nothing left: no empty block
    EXPECT_EQ(Joined(taken.blocks), expected);

    // Less than a block goes on at Flush only, and the sink takes more after a flush.
    TBlocks few;
    TBufferedSink little(few.Writer());
    EXPECT_TRUE(little.Write(almost));
    EXPECT_TRUE(few.blocks.empty());
    EXPECT_TRUE(little.Flush());
    EXPECT_TRUE(little.Write(almost));
    EXPECT_TRUE(little.Flush());
    EXPECT_EQ(few.blocks, (std::vector<std::string>{almost, almost}));

    // A refused block stops the sink at once: nothing more is handed on.
    TBlocks refusing;
    refusing.refuseAt = 1;
    TBufferedSink stopped(refusing.Writer());
    EXPECT_TRUE(stopped.Write(almost));
    EXPECT_FALSE(stopped.Write(small)); // the full block goes on, and is refused
    EXPECT_TRUE(stopped.Failed());
    EXPECT_FALSE(stopped.Write(small));
    EXPECT_FALSE(stopped.Flush());
    EXPECT_EQ(refusing.blocks.size(), 1u);
}

// Lines given as their pieces, of every short length and some long ones, across blocks:
// the same bytes as the pieces written one by one, and a refusal stops the lines too.
TEST(OutputSink, BufferedSinkTakesLinesAsTheirPieces)
{
    std::string text;
    for (int i = 0; i < 96; ++i) text.push_back(static_cast<char>('!' + i));
    const std::string longPiece(TBufferedSink::kBlockSize / 3, 'x');
    TBlocks taken;
    TBufferedSink sink(taken.Writer());
    TStringSink expected;
    int line = 0;
    for (int round = 0; round < 8; ++round) {
        for (std::size_t head = 0; head <= 40; ++head) {
            for (std::size_t tail = 0; tail <= 40; tail += 3) {
                const std::string_view lineBreak = line++ == 0 ? std::string_view() : std::string_view("\r\n");
                const std::string_view h = std::string_view(text).substr(head % 7, head);
                const std::string_view t = std::string_view(text).substr(tail % 5, tail);
                EXPECT_TRUE(sink.Line(lineBreak, h, t));
                EXPECT_TRUE(expected.Line(lineBreak, h, t));
            }
        }
        EXPECT_TRUE(sink.Line("\n", longPiece, text));
        EXPECT_TRUE(expected.Line("\n", longPiece, text));
    }
    EXPECT_TRUE(sink.Flush());
    EXPECT_GT(taken.blocks.size(), 1u);
    EXPECT_EQ(Joined(taken.blocks), expected.text);

    TBlocks refusing;
    refusing.refuseAt = 1;
    TBufferedSink stopped(refusing.Writer());
    EXPECT_TRUE(stopped.Line({}, longPiece, longPiece));
    EXPECT_FALSE(stopped.Line("\n", longPiece, longPiece)); // the full block goes on, and is refused
    EXPECT_FALSE(stopped.Line("\n", "a", "b"));
    EXPECT_EQ(refusing.blocks.size(), 1u);
}

// A sink left without Flush (the listing stopped at an exception) hands on nothing more:
// what it had handed on is all written, in order.
TEST(OutputSink, BufferedSinkCanBeLeftUnflushed)
{
    TBlocks taken;
    {
        TBufferedSink sink(taken.Writer());
        for (int k = 0; k < 5; ++k) EXPECT_TRUE(sink.Write(std::string(TBufferedSink::kBlockSize - 1, 'a' + k)));
    }
    ASSERT_EQ(taken.blocks.size(), 4u); // the fifth was never handed on
    for (int k = 0; k < 4; ++k) EXPECT_EQ(taken.blocks[k], std::string(TBufferedSink::kBlockSize - 1, 'a' + k));
}

// A buffered sink lends room that most lines are formatted straight into; a string sink
// lends none, and takes the same lines piece by piece. Both give the same bytes, across
// blocks, for every kind of value: long strings and long names that do not fit in the room
// left, or in any block, go piece by piece in between.
TEST(OutputSink, LinesFormattedInPlaceAreThoseWrittenPieceByPiece)
{
    rgdwriter::Table root;
    const std::string longText(TBufferedSink::kBlockSize + 5, 'q');
    const std::string escapes = "tab\there \"quoted\" back\\slash \x01 caf\xE9 \x81";
    for (std::uint32_t i = 0; i < 60000; ++i) {
        const std::uint32_t key = 0x1000 + i;
        switch (i % 7) {
        case 0:
            root.Float(key, static_cast<float>(i) * -1.37f + 0.5f);
            break;
        case 1:
            root.Bool(key, i % 3);
            break;
        case 2:
            root.String(key, i == 2 ? std::string_view(longText) : std::string_view(escapes).substr(0, i % 40));
            break;
        case 3:
            root.WString(key, std::u16string(u"wide \u00E9\u0416\xD83D\xDE00 ").substr(0, i % 12));
            break;
        case 4:
            root.Value(key, 77, "");
            break;
        case 5:
            root.Nested(key, rgdwriter::Table().Float(0x11, 1e30f).String(RefKeyHash, "ref").Bool(0x22, 1));
            break;
        default:
            root.Float(key, std::ldexp(1.0f, static_cast<int>(i % 250) - 140));
            break;
        }
    }
    Names names = kExampleNames;
    names.push_back({0x1003, std::string(TBufferedSink::kBlockSize / 2, 'n')});
    names.push_back({0x1010, "named \"key\""});
    for (const bool named : {true, false}) {
        SCOPED_TRACE(named);
        Loaded loaded = named ? Loaded(rgdwriter::File(root), names) : Loaded(rgdwriter::File(root));
        ASSERT_EQ(loaded.status, rcOk);
        for (const bool json : {false, true}) {
            SCOPED_TRACE(json);
            auto write = [&](TByteSink& sink) {
                return json ? rgdjson::WriteJson(loaded.File(), sink)
                            : rgdtextlisting::WriteListing(loaded.File(), sink);
            };
            TStringSink pieces;
            ASSERT_TRUE(write(pieces));
            TBlocks taken;
            TBufferedSink room(taken.Writer());
            ASSERT_TRUE(write(room));
            ASSERT_TRUE(room.Flush());
            EXPECT_GT(taken.blocks.size(), 2u);
            EXPECT_TRUE(Joined(taken.blocks) == pieces.text);
        }
    }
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
