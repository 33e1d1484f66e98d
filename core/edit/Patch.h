#pragma once

// Edits written back: an edited listing or JSON document of a game-data file becomes the
// file's bytes with the edited values changed and nothing else.
//
// The layout never changes: the same size, header, tables, entries and offsets; only the
// bytes of values the edit changed are written. A value the file holds once for several
// paths (shared entries, shared tables, overlapping strings) is written only when every
// path asks for the same new value. An 8-bit or 16-bit string may become shorter or stay
// as long; the rest of its old room up to its terminator becomes zero. Before the patched
// bytes may be used they are decoded again and must list exactly as the edit asks (the
// final check). Whatever cannot be done refuses the whole edit with one line naming the edited line.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "EditClaims.h"
#include "EditValues.h"

class TRGDFile;

namespace rgdedit {

struct TPatch {
    bool ok = false;
    std::string refusal; // why not, one line beginning with where
    TEditFormat format = TEditFormat::Listing;
    TChanges changes;              // in the order of the edit
    std::size_t valuesChanged = 0; // distinct values written (a shared one once)
    std::string bytes;             // the patched file, once checked
};

// An edit planned and applied in memory: the patched bytes are made, and the final check is
// the caller's to run, so that it may do other work with the bytes meanwhile (write them
// out on a second thread, say), to be used only once the check has passed.
class TPlannedPatch {
public:
    TPlannedPatch(TPlannedPatch&&) noexcept;
    TPlannedPatch& operator=(TPlannedPatch&&) noexcept;
    ~TPlannedPatch();

    // The plan: a refusal, or the changes; ok only once Check has passed. No bytes in it.
    const TPatch& Result() const;
    // The patched file, not yet checked: empty when the edit was refused before they were made.
    std::string_view Bytes() const;
    // The final check, once: the bytes are decoded again where they lie and must list exactly
    // as the edit asks. True when they do; false with the refusal, or when there are no bytes.
    // The bytes stay as they are while it runs, so another thread may read them meanwhile.
    bool Check();
    // The outcome, with a copy of the bytes once checked; the plan is left empty.
    TPatch Take();

private:
    friend TPlannedPatch PlanPatch(const TRGDFile& original, TTextStream& edited);
    explicit TPlannedPatch(const TRGDFile& original);
    struct TState;
    std::unique_ptr<TState> state_;
};

// Plans, applies in memory and checks the edit of the loaded file (loaded with rcOk).
TPatch PlanPatch(const TRGDFile& original, std::string_view edited);
// Plans and applies the edit read from a stream, leaving the final check to the caller.
TPlannedPatch PlanPatch(const TRGDFile& original, TTextStream& edited);

} // namespace rgdedit
