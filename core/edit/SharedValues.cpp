#include "SharedValues.h"

#include <algorithm>
#include <utility>

#include "EditTexts.h"
#include "gamedata/RgdFile.h"

namespace patch {

bool CheckSharing(const TRGDFile& original, TEditFormat format, const std::vector<TChange>& changes,
                  std::string& refusal)
{
    const TChangeIndex index(changes);
    const TRGDRefTable& root = *original.RootTable();
    auto refuse = [&](const TChange& change, const std::string& why) {
        refusal = change.where + ": " + change.name + " = " + Shown(change.after) + ": " + why;
        return false;
    };
    if (!index.ForOverlapping({0, TRGDFile::RootTableOffset},
                              [&](const TChange& change) { return refuse(change, "its bytes lie in the header"); }))
        return false;
    TTreeSteps steps(root, false);
    TClaims claims(format, original.Size());
    TStep step;
    while (steps.Next(step)) {
        if (step.kind == TStep::Open && !index.ForOverlapping(EntriesRange(*step.table), [&](const TChange& change) {
                return refuse(change, "its bytes are also part of a table's entries");
            }))
            return false;
        const auto claim = claims.Of(step);
        if (!claim) continue;
        const TChange* own = index.OfClaim(claim->index);
        const bool ok = index.ForOverlapping(claim->range, [&](const TChange& change) {
            if (change.claim == claim->index) return true;
            if (own != nullptr && own->range == change.range && own->type == change.type && own->bytes == change.bytes)
                return true;
            const std::string other = ClaimName(root, original.Size(), format, claim->index);
            if (own != nullptr)
                return refuse(change, "the file holds these bytes once, for " + other + " too, which asks " +
                                          Shown(own->after) + " (" + own->where +
                                          "); every path to a shared value "
                                          "must ask the same");
            return refuse(change, "the file holds these bytes once, for " + other +
                                      " too, which keeps its value; every path to a shared value must ask the same");
        });
        if (!ok) return false;
    }
    return true;
}

} // namespace patch
