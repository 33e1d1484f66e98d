#pragma once

// Edits written back: an edited listing or JSON document of a game-data file becomes the
// file's bytes with the edited values changed and nothing else.
//
// The layout never changes: the same size, header, tables, entries and offsets; only the
// bytes of values the edit changed are written. A value the file holds once for several
// paths (shared entries, shared tables, overlapping strings) is written only when every
// path asks for the same new value. An 8-bit or 16-bit string may become shorter or stay
// as long; the rest of its old room up to its terminator becomes zero. Before anything is
// handed back the patched bytes are decoded again and must list exactly as the edit asks.
// Whatever cannot be done refuses the whole edit with one line naming the edited line.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "EditClaims.h"
#include "EditValues.h"

class TRGDFile;

namespace patch {

struct TPatch {
    bool ok = false;
    std::string refusal; // why not, one line beginning with where
    TEditFormat format = TEditFormat::Listing;
    TChanges changes;              // in the order of the edit
    std::size_t valuesChanged = 0; // distinct values written (a shared one once)
    std::string bytes;             // the patched file; empty when the work beside the check took it
};

// Work a caller does with the patched bytes while the final check runs, such as writing
// them out on a second thread. It is called once the bytes are made, with them, the count
// of values they change and the check; it calls check() once, on the calling thread, and
// returns once its own work is done too. The bytes stay as they are until it returns, and
// whatever it made of them is to be used only when the plan ends ok. It returns whether it
// took the bytes: then TPatch::bytes stays empty.
using TBesideCheck =
    std::function<bool(std::string_view bytes, std::size_t valuesChanged, const std::function<void()>& check)>;

// Plans, applies in memory and checks the edit of the loaded file (loaded with rcOk).
TPatch PlanPatch(const TRGDFile& original, std::string_view edited);
// The same, reading the edit from a stream; beside, when given, works beside the final check.
TPatch PlanPatch(const TRGDFile& original, TTextStream& edited, const TBesideCheck& beside = nullptr);

} // namespace patch
