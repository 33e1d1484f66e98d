#include "Pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "Beside.h"
#include "CommandLine.h"

namespace cli {

unsigned ThreadsFor(std::optional<unsigned> asked, std::size_t files)
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::min<std::size_t>(asked.value_or(cores), std::max<std::size_t>(files, 1)));
}

namespace {

void Count(const TOutcome& outcome, TTally& tally)
{
    ++tally.done;
    if (outcome.ok) {
        ++(outcome.written ? tally.written : tally.unchanged);
    } else {
        ++(outcome.refused ? tally.refused : tally.failed);
    }
}

} // namespace

void TJobFeed::Add(TJob&& job)
{
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    added_.notify_all();
}

void TJobFeed::Close()
{
    {
        const std::lock_guard lock(mutex_);
        closed_ = true;
    }
    added_.notify_all();
}

std::size_t TJobFeed::Size()
{
    const std::lock_guard lock(mutex_);
    return jobs_.size();
}

const TJob* TJobFeed::Wait(std::size_t index)
{
    std::unique_lock lock(mutex_);
    added_.wait(lock, [&] { return closed_ || index < jobs_.size(); });
    return index < jobs_.size() ? &jobs_[index] : nullptr;
}

namespace {

// The one pool behind both RunJobs: jobAt(i) gives job i once it is there, none past the
// last; fill, on this thread, returns once every job is there, with their number.
bool RunFed(const std::function<const TJob*(std::size_t)>& jobAt, const std::function<std::size_t()>& fill,
            unsigned threads, const TWorkerFactory& makeWorker, TReporter& reporter, const char* what,
            const TInterruptedText& interrupted, TTally* tally)
{
    const TInterruptWatch watch;
    TTally counted;
    // Grown by the workers as they finish jobs; the number of jobs is known once fill returns.
    std::deque<TOutcome> outcomes;
    std::deque<char> finished;
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t count = static_cast<std::size_t>(-1);
    std::size_t doneFiles = 0;
    std::uint64_t doneBytes = 0;
    std::atomic<std::size_t> next{0};

    // A worker without a thread of its own (none to be had) would wait here for jobs that
    // fill is to find: it is put off until fill is done.
    const auto caller = std::this_thread::get_id();
    std::atomic<bool> filled{false};
    bool putOff = false;
    auto work = [&] {
        if (!filled && std::this_thread::get_id() == caller) {
            putOff = true;
            return;
        }
        std::optional<TWorker> worker;
        while (!TInterruptWatch::Interrupted()) {
            const std::size_t i = next++;
            const TJob* job = jobAt(i);
            if (job == nullptr || TInterruptWatch::Interrupted()) break;
            TOutcome outcome;
            try {
                if (job->refusal) {
                    outcome.messages.push_back({job->input, *job->refusal});
                    outcome.refused = true;
                } else {
                    if (!worker) worker = makeWorker();
                    outcome = (*worker)(*job);
                }
            } catch (...) { // nothing may leave a thread; workers catch what they expect
                outcome = TOutcome{false, {{job->input, std::string("could not be ") + what}}};
            }
            const std::lock_guard lock(mutex);
            if (outcomes.size() <= i) {
                outcomes.resize(i + 1);
                finished.resize(i + 1, 0);
            }
            outcomes[i] = std::move(outcome);
            finished[i] = 1;
            ++doneFiles;
            doneBytes += job->inputBytes;
            if (doneFiles == count) changed.notify_one();
        }
    };
    std::vector<TBeside> workers(std::max(threads, 1u));
    for (TBeside& worker : workers) worker.Run(work);
    const std::size_t found = fill();
    {
        const std::lock_guard lock(mutex);
        count = found;
        counted.total = count;
        filled = true;
    }
    // Without a thread to be had, the work is done here before the messages go out.
    if (putOff) work();

    auto isFinished = [&](std::size_t i) { return i < finished.size() && finished[i] != 0; };
    // Interrupted: the files being written are removed before anything is said, and any
    // later one cannot be begun, so the jobs counted below are all there is. Their messages
    // go out, in order, as they would have, and then the one line about the run.
    auto stop = [&](std::unique_lock<std::mutex>& lock, std::size_t emitted) {
        const std::size_t committed = TInterruptWatch::Halt();
        std::vector<TOutcome> left;
        for (std::size_t i = emitted; i < count; ++i)
            if (isFinished(i)) left.push_back(std::move(outcomes[i]));
        lock.unlock();
        for (const TOutcome& outcome : left) {
            Count(outcome, counted);
            for (const auto& message : outcome.messages) reporter.Message(message.subject, message.text);
        }
        // A file put in place whose job had not yet handed in its outcome is done too.
        if (committed > counted.written) {
            counted.done += committed - counted.written;
            counted.written = committed;
        }
        reporter.WipeProgress();
        reporter.Message({}, interrupted ? interrupted(counted)
                                         : "interrupted: " + GroupedNumber(counted.done) + " of " +
                                               GroupedNumber(counted.total) + " files done");
        TInterruptWatch::Stop();
    };

    bool ok = true;
    std::size_t emitted = 0;
    std::unique_lock lock(mutex);
    while (emitted < count) {
        // Woken a few times a second, not for every file: a wake-up per file costs a
        // core's worth of switching on a run of thousands of small files.
        changed.wait_for(lock, std::chrono::milliseconds(200), [&] { return doneFiles == count; });
        if (TInterruptWatch::Interrupted()) stop(lock, emitted);
        while (emitted < count && isFinished(emitted)) {
            const TOutcome outcome = std::move(outcomes[emitted]);
            ++emitted;
            lock.unlock();
            ok = ok && outcome.ok;
            Count(outcome, counted);
            for (const auto& message : outcome.messages) reporter.Message(message.subject, message.text);
            lock.lock();
        }
        const std::size_t files = doneFiles;
        const std::uint64_t bytes = doneBytes;
        lock.unlock();
        reporter.Progress(files, bytes, emitted == count); // the end is always shown
        lock.lock();
    }
    if (TInterruptWatch::Interrupted()) stop(lock, emitted);
    lock.unlock();
    for (TBeside& worker : workers) worker.Wait();
    if (tally != nullptr) *tally = counted;
    return ok;
}

} // namespace

bool RunJobs(const std::vector<TJob>& jobs, unsigned threads, const TWorkerFactory& makeWorker, TReporter& reporter,
             const char* what, const TInterruptedText& interrupted, TTally* tally)
{
    return RunFed([&jobs](std::size_t i) { return i < jobs.size() ? &jobs[i] : nullptr; },
                  [&jobs] { return jobs.size(); }, threads, makeWorker, reporter, what, interrupted, tally);
}

bool RunJobs(const TJobSource& fill, unsigned threads, const TWorkerFactory& makeWorker, TReporter& reporter,
             const char* what, const TInterruptedText& interrupted, TTally* tally)
{
    TJobFeed feed;
    return RunFed([&feed](std::size_t i) { return feed.Wait(i); },
                  [&] {
                      fill(feed);
                      feed.Close(); // should fill not have
                      return feed.Size();
                  },
                  threads, makeWorker, reporter, what, interrupted, tally);
}

} // namespace cli
