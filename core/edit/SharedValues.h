#pragma once

// The check that a change is written only where it changes nothing else: a value the file
// holds once for several paths (a shared entry or table, overlapping strings) changes only
// when every path asks the same new bytes, and no change may touch the header or a table's
// count and entries.

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "EditClaims.h"

class TRGDFile;

namespace patch {

// The changes by the claim that asks each and by where their bytes lie.
class TChangeIndex {
public:
    explicit TChangeIndex(const std::vector<TChange>& changes) : changes_(changes)
    {
        for (std::size_t i = 0; i < changes.size(); ++i) {
            byPosition_.push_back(i);
            byClaim_.emplace_back(changes[i].claim, i);
            longest_ = std::max(longest_, changes[i].range.length);
        }
        std::sort(byPosition_.begin(), byPosition_.end(), [&changes](std::size_t a, std::size_t b) {
            return changes[a].range.offset < changes[b].range.offset;
        });
        std::sort(byClaim_.begin(), byClaim_.end());
    }

    // The change a claim asks, or none.
    const TChange* OfClaim(std::size_t claim) const
    {
        const auto it = std::lower_bound(byClaim_.begin(), byClaim_.end(), std::pair{claim, std::size_t{0}});
        return it != byClaim_.end() && it->first == claim ? &changes_[it->second] : nullptr;
    }

    // Calls visit(change) for each change whose bytes overlap the range, until it says false.
    template <typename Visit> bool ForOverlapping(const TRGDByteRange& range, Visit visit) const
    {
        if (range.length <= 0) return true;
        // The first change that starts at or after the range's end; those before it that
        // overlap start less than the longest change's length before the range.
        auto it = std::lower_bound(byPosition_.begin(), byPosition_.end(), End(range),
                                   [this](std::size_t i, std::int64_t end) { return changes_[i].range.offset < end; });
        while (it != byPosition_.begin()) {
            --it;
            const TChange& change = changes_[*it];
            if (change.range.offset + longest_ <= range.offset) break;
            if (Overlaps(change.range, range) && !visit(change)) return false;
        }
        return true;
    }

private:
    const std::vector<TChange>& changes_;
    std::vector<std::size_t> byPosition_;
    std::vector<std::pair<std::size_t, std::size_t>> byClaim_;
    std::int64_t longest_ = 0;
};

// True when the changes can be written; otherwise false with the refusal, one line naming
// the change's line and the other path that holds its bytes.
bool CheckSharing(const TRGDFile& original, TEditFormat format, const std::vector<TChange>& changes,
                  std::string& refusal);

} // namespace patch
