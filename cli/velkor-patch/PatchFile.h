#pragma once

// One edit applied to one file: the original loaded, the edit read and checked, and the
// patched file written atomically, with what there is to say kept in order.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "Dictionary.h"
#include "Outcome.h"
#include "Walk.h"
#include "common/AtomicFile.h"

class TRGDDic;

namespace patch {

struct TPatchJob {
    std::string original; // as shown in messages and as read
    std::string edited;
    bool editedFromStdin = false;                // the edit is read from standard input
    std::optional<std::filesystem::path> target; // none: nothing is written (a dry run)
    bool toStdout = false;                       // the patched bytes go to standard output
    std::string targetText;
    bool verbose = false;
    bool writeUnchanged = true; // write the target even when nothing changed
    // Why the target may not be written (see InPlaceRefusal), or none: said, as a refusal,
    // only when the edit changes a value; an edit that changes nothing writes nothing.
    std::optional<std::string> targetRefusal;
    // Whether a file the edit leaves as it was, and one written, get their line ("N values
    // changed"): a folder run has a line only for what the user must see.
    bool reportUnchanged = true;
    bool reportWritten = true;
    // Makes the target's folder as needed: the run's one maker, or none when it is not to be made.
    cli::TFolderMaker* folders = nullptr;
    TAtomicSync sync = TAtomicSync::PerFile;
    // For a run of one file, the dictionary still being read: the original is built
    // without one and this one attached before the edit is read (the dictionary given
    // to PatchOneFile is then none).
    cli::TDictionaryLoad* pendingDictionary = nullptr;
    // Write the target on a second thread while the patched bytes are checked, for a run of
    // one file (a folder run keeps to one thread a worker).
    bool writeBesideCheck = false;
};

// Why --in-place may not replace the file, or none when it may: a file marked read-only,
// or one the user may not write, is left alone; so is a file of several names (hard
// links), whose other names would keep the old bytes when the name given is replaced.
std::optional<std::string> InPlaceRefusal(const std::filesystem::path& file);

// The outcome's messages: a refusal or failure as one line about the file concerned;
// with verbose, one line per change; then "N values changed" ("1 value changed"), as the
// job asks. The outcome tells whether the target was written (in a dry run: would have
// been), and a refusal from a failure. written tells whether the target was written.
// Never throws.
cli::TOutcome PatchOneFile(const TPatchJob& job, const std::shared_ptr<const TRGDDic>& dictionary,
                           bool* written = nullptr, TDiskSync* deferred = nullptr);

} // namespace patch
