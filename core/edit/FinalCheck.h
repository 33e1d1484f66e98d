#pragma once

// The last check before a patched file is handed back: decoded again as any file is
// loaded, it must have the original's tree with exactly the asked values, every byte
// outside them as it was, and each changed line must list exactly as edited.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "EditClaims.h"
#include "SharedValues.h"

class TRGDFile;

namespace rgdedit {

// True when the patched bytes (size bytes and one more) hold what the changes ask;
// otherwise false with why. The bytes are decoded where they are, not copied, and are
// handed back in patched whatever the outcome.
bool CheckPatched(const TRGDFile& original, TEditFormat format, const TChanges& changes, const TChangeIndex& index,
                  std::unique_ptr<char[]>& patched, std::int32_t size, std::string& refusal);

} // namespace rgdedit
