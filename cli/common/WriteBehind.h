#pragma once

// Writing a run's one large output on a second thread while the listing goes on.

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "output/ByteSink.h"

namespace cli {

// A block writer for a TBufferedSink that writes each block on a thread of its own while
// the caller fills the next one: the block is copied, handed to the thread, and the sink
// goes on at once. Blocks are written in the order taken; the first refusal is kept, and
// shows at the next Take or at Finish. The thread starts at the first block; when no thread
// can be started, every block is written in the caller.
//
// Why: handing a block to the system (a copy into its file cache) takes a good part of the
// time listing it does, and on a machine with a second core that part comes off a run that
// lists one large file (bench/README.md). A folder run has a worker on every core already.
class TWriteBehind {
public:
    explicit TWriteBehind(TBufferedSink::TWriteBlock writeBlock);
    // Stops the thread once the block handed to it, if any, is written (the listing may
    // have stopped without Finish).
    ~TWriteBehind();
    TWriteBehind(const TWriteBehind&) = delete;
    TWriteBehind& operator=(const TWriteBehind&) = delete;

    // The sink's block writer: false when an earlier block was refused.
    bool Take(std::string_view block);
    // Waits until every block taken is written: true when all were.
    bool Finish();
    // A writer for the sink that hands its blocks to Take.
    TBufferedSink::TWriteBlock Writer()
    {
        return [this](std::string_view block) { return Take(block); };
    }

private:
    bool StartThread();
    // Waits until the thread has no block; false when a block was refused.
    bool WaitIdle();
    void Loop();

    TBufferedSink::TWriteBlock writeBlock_;
    std::unique_ptr<char[]> buffer_; // the copy the thread writes
    std::size_t capacity_ = 0;
    bool noThread_ = false;
    bool failed_ = false;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::string_view pending_; // the block the thread is to write, empty when idle
    bool refused_ = false;
    bool stop_ = false;
    std::thread thread_;
};

} // namespace cli
