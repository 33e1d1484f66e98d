#pragma once

// Folder mode: every edit under a folder applied onto the game folder's files, the
// changed files written mirrored under the output folder.

#include <memory>

#include "PatchOptions.h"
#include "Progress.h"

class TRGDDic;

namespace patch {

// Runs --edits EDITS --out-dir OUT GAME; the exit status: kExitOk when every edit was
// applied, kExitUsage for an output folder inside the game folder.
int RunFolders(const TPatchOptions& options, const std::shared_ptr<const TRGDDic>& dictionary,
               cli::TReporter& reporter);

} // namespace patch
