#pragma once

// Writing a run's one large output on a second thread while the listing goes on.

#include <cstddef>
#include <memory>
#include <string_view>

#include "Beside.h"
#include "output/ByteSink.h"

namespace cli {

// A block writer for a TBufferedSink that writes each block on a thread of its own while
// the caller fills the next one: a full block of the sink's own is taken as it is (Keep),
// the sink given a spare block to fill meanwhile; a block only lent (a long piece, the last
// block) is copied. Either way the sink goes on at once. Blocks are written in the order
// taken; the first refusal is kept, and shows at the next Take or at Finish. The blocks are
// written by a TBeside, in the caller when it has no thread.
//
// Why: handing a block to the system (a copy into its file cache) takes a good part of the
// time listing it does, and on a machine with a second core that part comes off a run that
// lists one large file (bench/README.md). A folder run has a worker on every core already.
class TWriteBehind {
public:
    explicit TWriteBehind(TBufferedSink::TWriteBlock writeBlock);
    // The thread stops once the block handed to it, if any, is written (the listing may
    // have stopped without Finish).
    ~TWriteBehind() = default;
    TWriteBehind(const TWriteBehind&) = delete;
    TWriteBehind& operator=(const TWriteBehind&) = delete;

    // The sink's block writer: false when an earlier block was refused.
    bool Take(std::string_view block);
    // Waits until every block taken is written: true when all were.
    bool Finish();
    // The sink's keeper of full blocks: false when an earlier block was refused. The block
    // goes to the thread, and the sink fills the spare, which the thread wrote before.
    bool Keep(std::unique_ptr<char[]>& block, std::size_t used);
    // A writer for the sink that hands its blocks to Take.
    TBufferedSink::TWriteBlock Writer()
    {
        return [this](std::string_view block) { return Take(block); };
    }
    // A keeper for the sink that hands its full blocks to Keep.
    TBufferedSink::TKeepBlock Keeper()
    {
        return [this](std::unique_ptr<char[]>& block, std::size_t used) { return Keep(block, used); };
    }

private:
    // Waits until the block handed on is written; false when a block was refused.
    bool WaitIdle();
    // Hands the block on to be written.
    void Hand(std::string_view block);

    TBufferedSink::TWriteBlock writeBlock_;
    std::unique_ptr<char[]> buffer_; // the copy the thread writes
    std::unique_ptr<char[]> spare_;  // a block of the sink's that the thread writes, or wrote
    std::size_t capacity_ = 0;
    bool failed_ = false;
    std::string_view pending_; // the block handed on
    bool refused_ = false;     // set by the thread, read once it is idle
    TBeside writer_;           // last: ends before what it writes goes
};

} // namespace cli
