#pragma once

// An edited text listing read line by line beside the walk of the original's tree: each
// line is matched to the line the listing has there, and each value line whose value
// differs becomes a change of the value's bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "EditClaims.h"
#include "EditValues.h"

class TRGDFile;

namespace rgdedit {

// The changes the listing asks, in its order; false with the first refusal ("line 17:
// ...") when it is not the original's listing with values changed.
// ownAtLeast: a size no larger than the original's own listing, from what was read of it.
// apart: every value's bytes and every table's count and entries lie after the header and
// after those the walk met before them, so that no two paths share a byte and the sharing
// check (CheckSharing) has nothing to find; told on the way, without a walk of its own.
bool ReadListingEdit(const TRGDFile& original, TTextStream& edited, TChanges& changes, std::string& refusal,
                     std::uint64_t& ownAtLeast, bool& apart);

} // namespace rgdedit
