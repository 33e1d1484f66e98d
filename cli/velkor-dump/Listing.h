#pragma once

// One file of a run: loaded, checked against the size limit and written whole, as text
// or as JSON, to its target or to standard output.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Options.h"
#include "Walk.h"
#include "common/AtomicFile.h"

class TRGDFile;

namespace dump {

// What listing one file said and whether it succeeded. Messages are kept, not printed,
// so that a run on several threads prints each file's messages whole and in input order.
struct TOutcome {
    bool ok = false;
    std::vector<TNotice> messages;
};

// What every file of a run shares; safe to use from several threads at once.
class TRunShared {
public:
    TRunShared(TFormat format, std::uint64_t maxOutput, TAtomicSync sync)
        : format(format), maxOutput(maxOutput), sync(sync)
    {
    }

    const TFormat format;
    const std::uint64_t maxOutput;
    // A batch syncs everything once at the end; one file is synced as it is committed,
    // which waits for that file alone rather than for the whole disk.
    const TAtomicSync sync;
    TDiskSync written; // the files of a deferred sync, pushed to disk before the run reports success

    // Makes the folder and the ones above it once per run; false with error set when it
    // cannot be made.
    bool MakeFolder(const std::filesystem::path& folder, std::string& error);

private:
    std::mutex mutex_;
    std::set<std::filesystem::path> folders_;
};

// Lists the job's file with the document (whose dictionary serves every file) and
// leaves the document cleared. Warnings the data classes raise through the message-box
// hook while it runs land in the outcome too (see TMessageCapture).
TOutcome ListJob(TRGDFile& document, const TJob& job, TRunShared& shared);

// Points the message-box hook's output, on the calling thread, at an outcome's messages
// with the given subject for as long as the object lives.
class TMessageCapture {
public:
    TMessageCapture(TOutcome& outcome, const std::string& subject);
    ~TMessageCapture();
    TMessageCapture(const TMessageCapture&) = delete;
    TMessageCapture& operator=(const TMessageCapture&) = delete;

    // Keeps a message for the capture of this thread; false when this thread has none.
    static bool Capture(const std::string& text);

private:
    TOutcome* previousOutcome_;
    const std::string* previousSubject_;
};

} // namespace dump
