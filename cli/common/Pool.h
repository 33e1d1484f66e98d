#pragma once

// The files of a folder run worked on by several threads, with each file's messages
// printed whole and in input order, whatever the number of threads.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Outcome.h"
#include "Progress.h"
#include "Walk.h"

namespace cli {

// Works on one file. A worker serves one thread only, so it may hold state of its own
// (a document, buffers) from one file to the next.
using TWorker = std::function<TOutcome(const TJob& job)>;
// Makes a worker; called once on each thread.
using TWorkerFactory = std::function<TWorker()>;

// The number of threads for a run of that many files: the one asked for, or one per
// core, and never more than there are files.
unsigned ThreadsFor(std::optional<unsigned> asked, std::size_t files);

// What came of a run's jobs: each done job is written (or would have been, in a dry run),
// unchanged (it went well and nothing was to be written), refused or failed.
struct TTally {
    std::size_t total = 0;
    std::size_t done = 0;
    std::size_t written = 0;
    std::size_t unchanged = 0;
    std::size_t refused = 0;
    std::size_t failed = 0;
};

// The line said when a run is interrupted, from what was done by then.
using TInterruptedText = std::function<std::string(const TTally& tally)>;

// Works on every job on that many threads. A job with a refusal fails with it as its one
// message, without a worker. Each job's messages go to the reporter whole once it and
// every job before it are done, so they come in input order; the progress bar is redrawn
// meanwhile and always shown at the end. True when every job succeeded. Nothing a worker
// throws leaves its thread: such a job fails with "could not be ..." plus what. tally, when
// given, is set to what came of the jobs.
// A signal that would end the program (SIGINT, SIGTERM, SIGHUP) is noted, and within a
// fifth of a second no job is begun any more, the temporary files being written are
// removed, the messages of the jobs done go out, the bar is wiped, and the run says
// interrupted(tally) ("interrupted: D of N files done" without one) and ends by the
// signal (see TInterruptWatch).
bool RunJobs(const std::vector<TJob>& jobs, unsigned threads, const TWorkerFactory& makeWorker, TReporter& reporter,
             const char* what = "processed", const TInterruptedText& interrupted = {}, TTally* tally = nullptr);

// The jobs of a run handed to its workers as they are found; safe to use from several
// threads at once.
class TJobFeed {
public:
    // One more job, after those before it.
    void Add(TJob&& job);
    // No more jobs come: the workers waiting for one go on.
    void Close();
    // The job at index once it is there, or none once the feed is closed without it. The
    // job stays where it is while the feed lives.
    const TJob* Wait(std::size_t index);
    // The number of jobs added so far.
    std::size_t Size();

private:
    std::mutex mutex_;
    std::condition_variable added_;
    std::deque<TJob> jobs_;
    bool closed_ = false;
};

// Fills the feed and closes it; see RunJobs below.
using TJobSource = std::function<void(TJobFeed& feed)>;

// The same for jobs that are still being found: the workers start first, and take the jobs
// as fill, called on this thread, adds them to the feed (and closes it; it may stop early
// once TInterruptWatch::Interrupted). No job's messages go out before fill returns,
// so that fill may say first what it found on its way (the folders it could not read, say).
bool RunJobs(const TJobSource& fill, unsigned threads, const TWorkerFactory& makeWorker, TReporter& reporter,
             const char* what = "processed", const TInterruptedText& interrupted = {}, TTally* tally = nullptr);

} // namespace cli
