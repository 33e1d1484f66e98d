#pragma once

// One file of a run: loaded, checked against the size limit and written whole, as text
// or as JSON, to its target or to standard output.

#include <cstdint>
#include <memory>
#include <utility>

#include "Dictionary.h"
#include "Options.h"
#include "Outcome.h"
#include "Walk.h"
#include "common/AtomicFile.h"

class TRGDDic;
class TRGDFile;

namespace dump {

// What every file of a run shares; safe to use from several threads at once.
class TRunShared {
public:
    TRunShared(TFormat format, std::uint64_t maxOutput, TAtomicSync sync)
        : format(format), maxOutput(maxOutput), sync(sync)
    {
    }

    const TFormat format;
    const std::uint64_t maxOutput;
    // A batch syncs the files it makes once at the end (one that replaces a file is synced
    // before it does); one file is synced as it is committed, which waits for that file
    // alone rather than for the whole disk.
    const TAtomicSync sync;
    TDiskSync written;         // the files of a deferred sync, pushed to disk before the run reports success
    cli::TFolderMaker folders; // the output folders of a folder run
    // For a run of one file, the dictionary still being read: the file is built without
    // one, and this one attached once the file is built. A folder run's workers make their
    // documents with the dictionary once it is read.
    cli::TDictionaryLoad* pending = nullptr;
    // Whether each block of output is written on a second thread while the next is listed
    // (cli::TWriteBehind): for a run's one output, not for a folder run, whose workers keep
    // both cores busy already.
    bool writeBehind = false;
};

// Lists the job's file with the document (made with the run's dictionary, which serves
// every file) and leaves the document cleared. Warnings the data classes raise through the
// message-box hook while it runs land in the outcome too (see cli::TMessageCapture).
cli::TOutcome ListJob(TRGDFile& document, const cli::TJob& job, TRunShared& shared);

} // namespace dump
