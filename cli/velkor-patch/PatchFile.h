#pragma once

// One edit applied to one file: the original loaded, the edit read and checked, and the
// patched file written atomically, with the lines to report kept in order.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/AtomicFile.h"

class TRGDDic;

namespace patch {

struct TPatchJob {
    std::string original; // as shown in messages and as read
    std::string edited;
    std::optional<std::filesystem::path> target; // none: nothing is written (a dry run)
    std::string targetText;
    bool dryRun = false;
    bool verbose = false;
    bool writeUnchanged = true; // write the target even when nothing changed
    bool makeFolder = false;    // make the target's folder as needed
    TAtomicSync sync = TAtomicSync::PerFile;
};

struct TPatchOutcome {
    bool ok = false;
    bool written = false;
    std::vector<std::string> lines; // whole lines for standard error, in order
};

// Never throws; a failure of any kind is a refusal with its line.
TPatchOutcome PatchOneFile(const TPatchJob& job, const std::shared_ptr<const TRGDDic>& dictionary,
                           TDiskSync* deferred = nullptr);

} // namespace patch
