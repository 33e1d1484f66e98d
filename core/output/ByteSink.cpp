#include "output/ByteSink.h"

#include <cstring>
#include <exception>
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

TBufferedSink::TBufferedSink(TWriteBlock writeBlock)
    : writeBlock_(std::move(writeBlock)), block_(std::make_unique_for_overwrite<char[]>(kBlockSize))
{
}

TBufferedSink::~TBufferedSink()
{
    if (!writer_.joinable()) return;
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    writer_.join();
}

bool TBufferedSink::Write(std::string_view bytes)
{
    if (failed_) return false;
    if (bytes.size() > kBlockSize - used_) {
        const std::size_t used = used_;
        used_ = 0;
        if (!Send({block_.get(), used}, true)) return false;
        if (bytes.size() > kBlockSize) return Send(bytes, false);
    }
    std::memcpy(block_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
    return true;
}

bool TBufferedSink::Flush()
{
    const std::size_t used = used_;
    used_ = 0;
    // The last block is written here, after the writer's: handing it on would only wait for
    // it, and would start a writer for an output of less than a block.
    return Send({block_.get(), used}, false);
}

void TBufferedSink::WriteBehind()
{
    writeBehind_ = true;
}

bool TBufferedSink::Send(std::string_view bytes, bool ownBlock)
{
    if (failed_) return false;
    if (ownBlock && writeBehind_ && !bytes.empty() && HandToWriter(bytes)) return !failed_;
    // Written here: the writer, if any, must be done first, as blocks go out in order.
    if (!WaitForWriter()) return false;
    if (!bytes.empty() && !writeBlock_(bytes)) failed_ = true;
    return !failed_;
}

// Gives the block (the one being filled) to the writer and takes the spare to fill next;
// false when no writer can be started, and the caller writes the block itself.
bool TBufferedSink::HandToWriter(std::string_view block)
{
    if (!writer_.joinable()) {
        try {
            spare_ = std::make_unique_for_overwrite<char[]>(kBlockSize);
            writer_ = std::thread(&TBufferedSink::WriterLoop, this);
        } catch (const std::exception&) { // no memory or no thread left
            spare_.reset();
            writeBehind_ = false;
            return false;
        }
    }
    if (!WaitForWriter()) return true; // the writer refused an earlier block: failed_ is set
    {
        const std::lock_guard lock(mutex_);
        pending_ = block;
    }
    changed_.notify_all();
    std::swap(block_, spare_);
    return true;
}

// Waits until the writer has no block; false when it (or an earlier write) failed.
bool TBufferedSink::WaitForWriter()
{
    if (writer_.joinable()) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return pending_.empty(); });
        if (writerFailed_) failed_ = true;
    }
    return !failed_;
}

void TBufferedSink::WriterLoop()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stop_ || !pending_.empty(); });
        if (pending_.empty()) return;
        const std::string_view block = pending_;
        bool written = false;
        if (!writerFailed_) {
            lock.unlock();
            try {
                written = writeBlock_(block);
            } catch (...) {
                written = false;
            }
            lock.lock();
        }
        if (!written) writerFailed_ = true;
        pending_ = {};
        changed_.notify_all();
    }
}
