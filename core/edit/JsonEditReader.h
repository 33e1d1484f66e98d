#pragma once

// An edited JSON document read beside the walk of the original's tree: every table, entry
// and member is matched to the original as it comes (members in any order), and each value
// that differs becomes a change of the value's bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "EditClaims.h"
#include "EditValues.h"

class TRGDFile;

namespace rgdedit {

// The changes the document asks, in its order; false with the first refusal ("line 17:
// ...") when it is not the original's document with values changed.
// ownAtLeast: a size no larger than the original's own JSON document, from what was read of it.
bool ReadJsonEdit(const TRGDFile& original, TTextStream& edited, TChanges& changes, std::string& refusal,
                  std::uint64_t& ownAtLeast);

} // namespace rgdedit
