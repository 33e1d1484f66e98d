#include "WriteBehind.h"

#include <cstring>
#include <exception>
#include <new>
#include <utility>

namespace cli {

TWriteBehind::TWriteBehind(TBufferedSink::TWriteBlock writeBlock) : writeBlock_(std::move(writeBlock)) {}

TWriteBehind::~TWriteBehind()
{
    if (!thread_.joinable()) return;
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

bool TWriteBehind::Take(std::string_view block)
{
    if (failed_ || !WaitIdle()) return false;
    if (block.empty()) return true;
    if (!noThread_ && !thread_.joinable()) noThread_ = !StartThread();
    if (noThread_) {
        if (!writeBlock_(block)) failed_ = true;
        return !failed_;
    }
    // A block longer than the copy so far (the sink hands on a long piece by itself).
    if (block.size() > capacity_) {
        buffer_ = std::make_unique_for_overwrite<char[]>(block.size());
        capacity_ = block.size();
    }
    std::memcpy(buffer_.get(), block.data(), block.size());
    {
        const std::lock_guard lock(mutex_);
        pending_ = {buffer_.get(), block.size()};
    }
    changed_.notify_all();
    return true;
}

bool TWriteBehind::Keep(std::unique_ptr<char[]>& block, std::size_t used)
{
    if (failed_ || !WaitIdle()) return false;
    if (used == 0) return true;
    if (!noThread_ && !thread_.joinable()) noThread_ = !StartThread();
    if (!noThread_ && !spare_) spare_.reset(new (std::nothrow) char[TBufferedSink::kBlockSize]);
    if (noThread_ || !spare_) {
        if (!writeBlock_({block.get(), used})) failed_ = true;
        return !failed_;
    }
    std::swap(block, spare_);
    {
        const std::lock_guard lock(mutex_);
        pending_ = {spare_.get(), used};
    }
    changed_.notify_all();
    return true;
}

bool TWriteBehind::Finish()
{
    return !failed_ && WaitIdle();
}

bool TWriteBehind::StartThread()
{
    try {
        thread_ = std::thread(&TWriteBehind::Loop, this);
        return true;
    } catch (const std::exception&) { // no thread left
        return false;
    }
}

bool TWriteBehind::WaitIdle()
{
    if (thread_.joinable()) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return pending_.empty(); });
        if (refused_) failed_ = true;
    }
    return !failed_;
}

void TWriteBehind::Loop()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stop_ || !pending_.empty(); });
        if (pending_.empty()) return;
        const std::string_view block = pending_;
        bool written = false;
        lock.unlock();
        try {
            written = writeBlock_(block);
        } catch (...) { // nothing may leave the thread
            written = false;
        }
        lock.lock();
        if (!written) refused_ = true;
        pending_ = {};
        changed_.notify_all();
    }
}

} // namespace cli
