#include "Pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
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

bool RunJobs(const std::vector<TJob>& jobs, unsigned threads, const TWorkerFactory& makeWorker, TReporter& reporter,
             const char* what, const TInterruptedText& interrupted, TTally* tally)
{
    const TInterruptWatch watch;
    TTally counted;
    counted.total = jobs.size();
    const std::size_t count = jobs.size();
    std::vector<TOutcome> outcomes(count);
    std::vector<char> finished(count, 0);
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t doneFiles = 0;
    std::uint64_t doneBytes = 0;
    std::atomic<std::size_t> next{0};

    auto work = [&] {
        std::optional<TWorker> worker;
        for (std::size_t i = next++; i < count && !TInterruptWatch::Interrupted(); i = next++) {
            TOutcome outcome;
            try {
                if (jobs[i].refusal) {
                    outcome.messages.push_back({jobs[i].input, *jobs[i].refusal});
                    outcome.refused = true;
                } else {
                    if (!worker) worker = makeWorker();
                    outcome = (*worker)(jobs[i]);
                }
            } catch (...) { // nothing may leave a thread; workers catch what they expect
                outcome = TOutcome{false, {{jobs[i].input, std::string("could not be ") + what}}};
            }
            const std::lock_guard lock(mutex);
            outcomes[i] = std::move(outcome);
            finished[i] = 1;
            ++doneFiles;
            doneBytes += jobs[i].inputBytes;
            if (doneFiles == count) changed.notify_one();
        }
    };
    // Without a thread to be had, the work is done here before the messages go out.
    std::vector<TBeside> workers(std::max(threads, 1u));
    for (TBeside& worker : workers) worker.Run(work);

    // Interrupted: the files being written are removed before anything is said, and any
    // later one cannot be begun, so the jobs counted below are all there is. Their messages
    // go out, in order, as they would have, and then the one line about the run.
    auto stop = [&](std::unique_lock<std::mutex>& lock, std::size_t emitted) {
        const std::size_t committed = TInterruptWatch::Halt();
        std::vector<TOutcome> left;
        for (std::size_t i = emitted; i < count; ++i)
            if (finished[i] != 0) left.push_back(std::move(outcomes[i]));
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
        while (emitted < count && finished[emitted] != 0) {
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

} // namespace cli
