/*
 * Passes one piece of work at a time from a caller to a second thread started on first use. A
 * filled work_ means busy and an empty one idle, guarded by mutex_. Both sides wait on one
 * condition variable, each with its own predicate.
 */
#include "Beside.h"

#include <utility>

namespace cli {

TBeside::~TBeside()
{
    if (!thread_.joinable()) return;
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void TBeside::Run(std::function<void()> work)
{
    std::unique_lock lock(mutex_);
    WaitIdle(lock);
    if (!noThread_ && !thread_.joinable()) {
        try {
            thread_ = std::thread(&TBeside::Loop, this);
        } catch (const std::exception&) { // no thread to be had
            noThread_ = true;
        }
    }
    if (noThread_) {
        // Do locks mutex_ itself when the work throws, so still holding it here would deadlock.
        lock.unlock();
        Do(work);
        return;
    }
    work_ = std::move(work);
    lock.unlock();
    changed_.notify_all();
}

void TBeside::Wait()
{
    std::unique_lock lock(mutex_);
    WaitIdle(lock);
    if (thrown_) std::rethrow_exception(std::exchange(thrown_, nullptr));
}

void TBeside::Do(const std::function<void()>& work)
{
    try {
        work();
    } catch (...) { // nothing may leave the thread: the next Wait throws it
        const std::lock_guard lock(mutex_);
        if (!thrown_) thrown_ = std::current_exception();
    }
}

void TBeside::WaitIdle(std::unique_lock<std::mutex>& lock)
{
    changed_.wait(lock, [this] { return !work_; });
}

void TBeside::Loop()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stop_ || work_; });
        // A stop takes effect only with the slot empty, so a piece already handed on still runs.
        if (!work_) return;
        lock.unlock();
        // work_ stays filled during this unlocked call, which keeps Run from replacing the
        // function being executed.
        Do(work_);
        lock.lock();
        work_ = nullptr;
        changed_.notify_all();
    }
}

} // namespace cli
