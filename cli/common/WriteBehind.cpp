#include "WriteBehind.h"

#include <cstring>
#include <new>
#include <utility>

namespace cli {

TWriteBehind::TWriteBehind(TBufferedSink::TWriteBlock writeBlock) : writeBlock_(std::move(writeBlock)) {}

bool TWriteBehind::Take(std::string_view block)
{
    if (failed_ || !WaitIdle()) return false;
    if (block.empty()) return true;
    // A block longer than the copy so far (the sink hands on a long piece by itself).
    if (block.size() > capacity_) {
        buffer_ = std::make_unique_for_overwrite<char[]>(block.size());
        capacity_ = block.size();
    }
    std::memcpy(buffer_.get(), block.data(), block.size());
    Hand({buffer_.get(), block.size()});
    return true;
}

bool TWriteBehind::Keep(std::unique_ptr<char[]>& block, std::size_t used)
{
    if (failed_ || !WaitIdle()) return false;
    if (used == 0) return true;
    if (!spare_) spare_.reset(new (std::nothrow) char[TBufferedSink::kBlockSize]);
    if (!spare_) { // no memory for a second block: written as it is
        if (!writeBlock_({block.get(), used})) failed_ = true;
        return !failed_;
    }
    std::swap(block, spare_);
    Hand({spare_.get(), used});
    return true;
}

bool TWriteBehind::Finish()
{
    return !failed_ && WaitIdle();
}

bool TWriteBehind::WaitIdle()
{
    try {
        writer_.Wait();
    } catch (...) { // a writer that throws refuses the block
        refused_ = true;
    }
    if (refused_) failed_ = true;
    return !failed_;
}

void TWriteBehind::Hand(std::string_view block)
{
    pending_ = block;
    writer_.Run([this] {
        if (!writeBlock_(pending_)) refused_ = true;
    });
}

} // namespace cli
