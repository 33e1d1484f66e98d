#pragma once

// Work done on a second thread while the caller goes on.

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace cli {

// A thread of its own that does one piece of work at a time while the caller goes on (the
// blocks written behind a listing, the dictionary read while the file is built, the patched
// file written beside its final check, a folder run's workers). The thread starts with the
// first piece. When no thread can be started, each piece is done in the caller, within Run:
// the one way the programs go on without a second thread. Either way, what a piece throws
// comes out of the next Wait.
class TBeside {
public:
    TBeside() = default;
    // Waits for the piece in hand, if any, and ends the thread; what it threw is dropped.
    ~TBeside();
    TBeside(const TBeside&) = delete;
    TBeside& operator=(const TBeside&) = delete;

    // Waits until the piece before is done, then hands this one on.
    void Run(std::function<void()> work);
    // Waits until the piece handed on is done; throws what it threw.
    void Wait();

private:
    // Does one piece, keeping what it throws for the next Wait (called without the lock).
    void Do(const std::function<void()>& work);
    void WaitIdle(std::unique_lock<std::mutex>& lock);
    void Loop();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> work_; // the piece in hand, empty when idle
    std::exception_ptr thrown_;
    bool stop_ = false;
    bool noThread_ = false;
    std::thread thread_;
};

} // namespace cli
