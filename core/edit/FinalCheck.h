#pragma once

// The last check before a patched file is handed back: decoded again as any file is
// loaded, it must have the original's tree with exactly the asked values, every byte
// outside them as it was, and each changed line must list exactly as edited.

#include <string>
#include <vector>

#include "EditClaims.h"
#include "SharedValues.h"

class TRGDFile;

namespace patch {

// True when the patched bytes hold what the changes ask; otherwise false with why.
bool CheckPatched(const TRGDFile& original, TEditFormat format, const std::vector<TChange>& changes,
                  const TChangeIndex& index, const std::string& patched, std::string& refusal);

} // namespace patch
