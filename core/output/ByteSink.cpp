/*
 * Ends lines for a line list, and gathers output into blocks for a block writer. In the buffered
 * sink, Write, Line and Reserve fill one block at used_, and SendBlock passes it on when the next
 * piece would not fit. A refusal sets failed_, after which all three decline.
 */
#include "output/ByteSink.h"

#include <cstring>
#include <utility>

#include "platform/Strings.h"

bool TLineListSink::Break(std::string_view)
{
    lines_.Add(line_);
    line_.clear();
    open_ = false;
    return true;
}

void TLineListSink::Finish()
{
    // The flag decides, not the length: a last line written as empty bytes is still added.
    if (!open_) return;
    lines_.Add(line_);
    line_.clear();
    open_ = false;
}

TBufferedSink::TBufferedSink(TWriteBlock writeBlock, TKeepBlock keepBlock)
    : writeBlock_(std::move(writeBlock)), keepBlock_(std::move(keepBlock)),
      block_(std::make_unique_for_overwrite<char[]>(kBlockSize))
{
}

bool TBufferedSink::Write(std::string_view bytes)
{
    if (failed_) return false;
    // With 6 bytes left, a piece of 6 stays in the block and one of 7 sends the block first.
    if (bytes.size() > kBlockSize - used_) {
        const std::size_t used = used_;
        used_ = 0;
        if (!SendBlock(used)) return false;
        // The gathered bytes have gone out by now, so the long piece cannot overtake them.
        if (bytes.size() > kBlockSize) return Send(bytes);
    }
    std::memcpy(block_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
    return true;
}

// A listing is mostly short lines, each a break, a name and a value: copied into the block
// together, with one test of the room left, where writing them one by one took three
// calls of the C library a line (bench/README.md).
bool TBufferedSink::Line(std::string_view lineBreak, std::string_view head, std::string_view tail)
{
    const std::size_t size = lineBreak.size() + head.size() + tail.size();
    if (failed_ || size > kBlockSize - used_) return TByteSink::Line(lineBreak, head, tail);
    char* at = block_.get() + used_;
    for (const std::string_view piece : {lineBreak, head, tail}) at = PutBytes(at, piece);
    used_ += size;
    return true;
}

char* TBufferedSink::Reserve(std::size_t size)
{
    if (failed_ || size > kBlockSize) return nullptr;
    if (size > kBlockSize - used_) {
        const std::size_t used = used_;
        used_ = 0;
        if (!SendBlock(used)) return nullptr;
    }
    // used_ stays put until Commit, so a second Reserve without one lends the same place.
    return block_.get() + used_;
}

bool TBufferedSink::Flush()
{
    const std::size_t used = used_;
    used_ = 0;
    return Send({block_.get(), used});
}

bool TBufferedSink::Send(std::string_view bytes)
{
    if (failed_) return false;
    if (!bytes.empty() && !writeBlock_(bytes)) failed_ = true;
    return !failed_;
}

bool TBufferedSink::SendBlock(std::size_t used)
{
    if (!keepBlock_) return Send({block_.get(), used});
    if (failed_) return false;
    // block_ may be another buffer after this call, so pointers into the old one must not be kept.
    if (used != 0 && !keepBlock_(block_, used)) failed_ = true;
    return !failed_;
}
