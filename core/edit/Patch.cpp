#include "Patch.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "FinalCheck.h"
#include "JsonEditReader.h"
#include "ListingEditReader.h"
#include "SharedValues.h"
#include "gamedata/RgdFile.h"

// The claims of the walk beside the edit are explained in EditClaims.h.

namespace patch {

TPatch PlanPatch(const TRGDFile& original, std::string_view edited)
{
    TTextStream stream(edited);
    return PlanPatch(original, stream);
}

TPatch PlanPatch(const TRGDFile& original, TTextStream& edited)
{
    TPatch patch;
    patch.format = DetectFormat(edited);
    if (original.RootTable() == nullptr || original.Buffer() == nullptr ||
        original.Size() < TRGDFile::RootTableOffset) {
        patch.refusal = "the original is not loaded";
        return patch;
    }
    const bool read = patch.format == TEditFormat::Listing
                          ? ReadListingEdit(original, edited, patch.changes, patch.refusal)
                          : ReadJsonEdit(original, edited, patch.changes, patch.refusal);
    if (!read) return patch;
    if (!CheckSharing(original, patch.format, patch.changes, patch.refusal)) return patch;

    patch.bytes.assign(original.Buffer(), static_cast<std::size_t>(original.Size()));
    std::vector<TRGDByteRange> distinct;
    for (const TChange& change : patch.changes) {
        std::memcpy(patch.bytes.data() + change.range.offset, change.bytes.data(), change.bytes.size());
        distinct.push_back(change.range);
    }
    std::sort(distinct.begin(), distinct.end(),
              [](const TRGDByteRange& a, const TRGDByteRange& b) { return a.offset < b.offset; });
    patch.valuesChanged = static_cast<std::size_t>(std::unique(distinct.begin(), distinct.end()) - distinct.begin());

    if (!CheckPatched(original, patch.format, patch.changes, patch.bytes, patch.refusal)) {
        patch.bytes.clear();
        return patch;
    }
    patch.ok = true;
    return patch;
}

} // namespace patch
