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
