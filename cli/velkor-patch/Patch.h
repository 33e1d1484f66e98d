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
#include <string>
#include <string_view>
#include <vector>

#include "EditValues.h"
#include "TreeSteps.h"

class TRGDFile;

namespace patch {

// One edited line or JSON entry whose value changes.
struct TChange {
    std::size_t claim = 0; // the place in the walk that asks it (see Patch.cpp)
    TRange range;          // the value's bytes in the file, terminator included
    std::int32_t type = 0; // rdtFloat, rdtBool, rdtString (a reference text too) or rdtWString
    std::string bytes;     // the new bytes of the whole range
    std::string value;     // the new value as it is decoded: 4 bytes, or the text without terminator
    std::string where;     // "line 17"
    std::string name;      // GameData["health"]
    std::string before;    // the value as the listing writes it, before and after
    std::string after;
};

struct TPatch {
    bool ok = false;
    std::string refusal; // why not, one line beginning with where
    TEditFormat format = TEditFormat::Listing;
    std::vector<TChange> changes;  // in the order of the edit
    std::size_t valuesChanged = 0; // distinct values written (a shared one once)
    std::string bytes;             // the patched file
};

// Plans, applies in memory and checks the edit of the loaded file (loaded with rcOk).
TPatch PlanPatch(const TRGDFile& original, std::string_view edited);
// The same, reading the edit from a stream.
TPatch PlanPatch(const TRGDFile& original, TTextStream& edited);

} // namespace patch
