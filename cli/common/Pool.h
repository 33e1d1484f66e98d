#pragma once

// The files of a folder run worked on by several threads, with each file's messages
// printed whole and in input order, whatever the number of threads.

#include <cstddef>
#include <functional>
#include <optional>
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

// Works on every job on that many threads. A job with a refusal fails with it as its one
// message, without a worker. Each job's messages go to the reporter whole once it and
// every job before it are done, so they come in input order; the progress bar is redrawn
// meanwhile and always shown at the end. True when every job succeeded. Nothing a worker
// throws leaves its thread: such a job fails with "could not be ..." plus what.
bool RunJobs(const std::vector<TJob>& jobs, unsigned threads, const TWorkerFactory& makeWorker, TReporter& reporter,
             const char* what = "processed");

} // namespace cli
