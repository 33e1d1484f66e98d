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
    if (bytes.size() > kBlockSize - used_) {
        const std::size_t used = used_;
        used_ = 0;
        if (!SendBlock(used)) return false;
        if (bytes.size() > kBlockSize) return Send(bytes);
    }
    std::memcpy(block_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
    return true;
}

namespace {

// Copies a short piece with fixed-size moves that the compiler makes inline, two of them
// overlapping where the length falls between two sizes; a longer piece goes to memcpy.
// Returns the end of the copy.
char* CopyPiece(char* to, std::string_view piece)
{
    const char* from = piece.data();
    const std::size_t n = piece.size();
    if (n > 32) {
        std::memcpy(to, from, n);
    } else if (n >= 16) {
        std::memcpy(to, from, 16);
        std::memcpy(to + n - 16, from + n - 16, 16);
    } else if (n >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else {
        for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
    }
    return to + n;
}

} // namespace

// A listing is mostly short lines, each a break, a name and a value: copied into the block
// together, with one test of the room left and no call of the C library for each short
// piece, where writing them one by one took three of each a line (bench/README.md).
bool TBufferedSink::Line(std::string_view lineBreak, std::string_view head, std::string_view tail)
{
    const std::size_t size = lineBreak.size() + head.size() + tail.size();
    if (failed_ || size > kBlockSize - used_) return TByteSink::Line(lineBreak, head, tail);
    char* at = block_.get() + used_;
    for (const std::string_view piece : {lineBreak, head, tail}) at = CopyPiece(at, piece);
    used_ += size;
    return true;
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
    if (used != 0 && !keepBlock_(block_, used)) failed_ = true;
    return !failed_;
}
