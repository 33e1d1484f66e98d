#include "SharedValues.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "EditTexts.h"
#include "gamedata/RgdFile.h"

namespace patch {

TChangeIndex::TChangeIndex(const std::vector<TChange>& changes) : changes_(changes)
{
    // Changes come in the order of the walk, so each order is nearly always there already.
    byClaim_.reserve(changes.size());
    std::vector<std::tuple<std::int64_t, std::int64_t, std::size_t>> byRange;
    byRange.reserve(changes.size());
    for (std::size_t i = 0; i < changes.size(); ++i) {
        byClaim_.emplace_back(changes[i].claim, i);
        byRange.emplace_back(changes[i].range.offset, changes[i].range.length, i);
        longest_ = std::max(longest_, changes[i].range.length);
    }
    if (!std::is_sorted(byClaim_.begin(), byClaim_.end())) std::sort(byClaim_.begin(), byClaim_.end());
    if (!std::is_sorted(byRange.begin(), byRange.end())) std::sort(byRange.begin(), byRange.end());
    // By offset, and of those at one offset the earlier in the edit first.
    std::vector<std::pair<std::int64_t, std::size_t>> byPosition;
    byPosition.reserve(changes.size());
    for (const auto& [offset, length, i] : byRange) byPosition.emplace_back(offset, i);
    if (!std::is_sorted(byPosition.begin(), byPosition.end())) std::sort(byPosition.begin(), byPosition.end());
    byPosition_.reserve(changes.size());
    for (const auto& entry : byPosition) byPosition_.push_back(entry.second);
    // The groups: the changes of one range side by side.
    const TChange* first = nullptr;
    for (const auto& [offset, length, i] : byRange) {
        const TChange& change = changes[i];
        if (length <= 0) continue;
        if (first == nullptr || !(first->range == change.range)) {
            first = &change;
            groups_.push_back({change.range, true});
        } else if (first->type != change.type || first->value != change.value) {
            groups_.back().agrees = false;
        }
    }
    starts_.reserve(groups_.size());
    ends_.reserve(groups_.size());
    for (const TGroup& group : groups_) {
        starts_.push_back(group.range.offset);
        ends_.push_back(End(group.range));
    }
    if (!std::is_sorted(ends_.begin(), ends_.end())) std::sort(ends_.begin(), ends_.end());
}

std::size_t TChangeIndex::GroupsOverlapping(const TRGDByteRange& range) const
{
    if (range.length <= 0) return 0;
    // Those that start before the range's end, less those that end by its start (which all
    // start before its end too).
    const auto begun = std::lower_bound(starts_.begin(), starts_.end(), End(range)) - starts_.begin();
    const auto ended = std::upper_bound(ends_.begin(), ends_.end(), range.offset) - ends_.begin();
    return static_cast<std::size_t>(begun - ended);
}

bool TChangeIndex::GroupAgrees(const TRGDByteRange& range) const
{
    const auto it =
        std::lower_bound(groups_.begin(), groups_.end(), range, [](const TGroup& group, const TRGDByteRange& r) {
            return group.range.offset != r.offset ? group.range.offset < r.offset : group.range.length < r.length;
        });
    return it != groups_.end() && it->range == range && it->agrees;
}

bool CheckSharing(const TRGDFile& original, TEditFormat format, const TChangeIndex& index, std::string& refusal)
{
    const TRGDRefTable& root = *original.RootTable();
    auto refuse = [&](const TChange& change, const std::string& why) {
        refusal = change.Where() + ": " + ChangeName(original, format, change) + " = " + Shown(ChangeAfter(change)) +
                  ": " + why;
        return false;
    };
    const TRGDByteRange header{0, TRGDFile::RootTableOffset};
    if (index.GroupsOverlapping(header) > 0 && !index.ForOverlapping(header, [&](const TChange& change) {
            return refuse(change, "its bytes lie in the header");
        }))
        return false;
    TTreeSteps steps(root, false);
    TClaims claims(format, original.Size());
    TStep step;
    while (steps.Next(step)) {
        if (step.kind == TStep::Open && index.GroupsOverlapping(EntriesRange(*step.table)) > 0 &&
            !index.ForOverlapping(EntriesRange(*step.table), [&](const TChange& change) {
                return refuse(change, "its bytes are also part of a table's entries");
            }))
            return false;
        const auto claim = claims.Of(step);
        if (!claim) continue;
        const TChange* own = index.OfClaim(claim->index);
        // Nothing else to look at: no change in its bytes, or only its own group, which asks
        // one value on every path.
        const std::size_t groups = index.GroupsOverlapping(claim->range);
        if (groups == 0 || (groups == 1 && own != nullptr && index.GroupAgrees(own->range))) continue;
        const bool ok = index.ForOverlapping(claim->range, [&](const TChange& change) {
            if (change.claim == claim->index) return true;
            if (own != nullptr && own->range == change.range && own->type == change.type && own->value == change.value)
                return true;
            const std::string other = ClaimName(root, original.Size(), format, claim->index);
            if (own != nullptr)
                return refuse(change, "the file holds these bytes once, for " + other + " too, which asks " +
                                          Shown(ChangeAfter(*own)) + " (" + own->Where() +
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
