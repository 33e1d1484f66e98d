#include "SharedValues.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "EditTexts.h"
#include "gamedata/RgdFile.h"
#include "output/RgdTextParts.h"

namespace patch {

TChangeIndex::TChangeIndex(const TChanges& changes) : changes_(changes)
{
    // Changes come in the order of the walk: by claim always for a listing, and nearly
    // always by offset. Only an order that is not there already is kept.
    auto rangeLess = [this](std::size_t a, std::size_t b) {
        const TChangeRange& x = changes_[a].range;
        const TChangeRange& y = changes_[b].range;
        return x.offset != y.offset ? x.offset < y.offset : x.length < y.length;
    };
    bool rangesInOrder = true;
    for (std::size_t i = 1; i < changes.size(); ++i) {
        if (changes_[i].claim < changes_[i - 1].claim) claimsInOrder_ = false;
        if (rangeLess(i, i - 1)) rangesInOrder = false;
    }
    if (!claimsInOrder_) {
        byClaim_.reserve(changes.size());
        for (std::size_t i = 0; i < changes.size(); ++i) byClaim_.emplace_back(changes_[i].claim, i);
        std::sort(byClaim_.begin(), byClaim_.end());
    }
    if (!rangesInOrder) {
        byRange_.resize(changes.size());
        for (std::size_t i = 0; i < changes.size(); ++i) byRange_[i] = i;
        std::stable_sort(byRange_.begin(), byRange_.end(), rangeLess);
    }
    // The groups: the changes of one range side by side.
    std::size_t count = 0;
    for (std::size_t k = 0; k < changes.size(); ++k)
        if (InRangeOrder(k).range.length > 0 && (k == 0 || !(InRangeOrder(k - 1).range == InRangeOrder(k).range)))
            ++count;
    groupCount_ = count;
    if (count < changes.size()) {
        groups_.reserve(count);
        disagrees_.reserve(count);
        const TChange* first = nullptr;
        for (std::size_t k = 0; k < changes.size(); ++k) {
            const TChange& change = InRangeOrder(k);
            if (change.range.length <= 0) continue;
            if (first == nullptr || !(first->range == change.range)) {
                first = &change;
                groups_.push_back(k);
                disagrees_.push_back(false);
            } else if (!first->SameValue(change)) {
                disagrees_.back() = true;
            }
        }
    }
    // The blocks the changes write in: each range counted where it starts and where it ends,
    // then the counts summed along the file (however long and many the ranges).
    std::uint64_t blocks = 0;
    for (const TChange& change : changes)
        if (change.range.length > 0)
            blocks = std::max(blocks, (static_cast<std::uint64_t>(End(change.range) - 1) >> kBlockShift) + 1);
    std::vector<std::int64_t> starts(blocks + 1);
    for (const TChange& change : changes) {
        if (change.range.length <= 0) continue;
        ++starts[static_cast<std::uint64_t>(change.range.offset) >> kBlockShift];
        --starts[(static_cast<std::uint64_t>(End(change.range) - 1) >> kBlockShift) + 1];
    }
    touched_.assign((blocks + 63) / 64, 0);
    std::int64_t open = 0;
    for (std::uint64_t b = 0; b < blocks; ++b) {
        open += starts[b];
        if (open > 0) touched_[b / 64] |= std::uint64_t{1} << (b % 64);
    }

    bool endsInOrder = true;
    for (std::size_t g = 1; g < groupCount_ && endsInOrder; ++g)
        if (End(GroupRange(g)) < End(GroupRange(g - 1))) endsInOrder = false;
    if (!endsInOrder) {
        ends_.reserve(groupCount_);
        for (std::size_t g = 0; g < groupCount_; ++g) ends_.push_back(End(GroupRange(g)));
        std::sort(ends_.begin(), ends_.end());
    }
}

void TChangeIndex::ReleaseGroups()
{
    byRange_ = {};
    groupCount_ = 0;
    groups_ = {};
    disagrees_ = {};
    ends_ = {};
}

const TChange* TChangeIndex::OfClaim(std::size_t claim) const
{
    const std::size_t place = PlaceOfClaim(claim);
    return place != kNone ? &changes_[place] : nullptr;
}

bool TChangeIndex::AloneAt(std::size_t place) const
{
    // Every change a group of its own, in the order of ranges and of ends: change g is
    // group g, and a change whose neighbours end before it and start after it overlaps no
    // other (the ones before end earlier still, the ones after start later).
    if (groupCount_ != changes_.size() || !byRange_.empty() || !ends_.empty()) return false;
    const TChangeRange& own = changes_[place].range;
    return (place == 0 || End(changes_[place - 1].range) <= own.offset) &&
           (place + 1 == changes_.size() || changes_[place + 1].range.offset >= End(own));
}

std::size_t TChangeIndex::PlaceOfClaim(std::size_t claim) const
{
    if (claimsInOrder_) {
        // The first change of this claim or a later one: where the last ask ended, or a little
        // after, when the walk asks in turn; else a binary search.
        const std::size_t n = changes_.size();
        const auto before = [this, claim](std::size_t k) { return changes_[k].claim < claim; };
        const auto search = [&before, n] { return FirstNot(n, before); };
        std::size_t k = claimHint_;
        // The usual ask: every value changed, each claim's change the one after the last answer.
        if (k + 1 < n && changes_[k + 1].claim == claim && before(k)) return claimHint_ = k + 1;
        if (k > n || (k > 0 && !before(k - 1))) {
            k = search();
        } else {
            for (int steps = 0; steps < 8 && k < n && before(k); ++steps) ++k;
            if (k < n && before(k)) k = search();
        }
        claimHint_ = k;
        return k < n && changes_[k].claim == claim ? k : kNone;
    }
    const auto it = std::lower_bound(byClaim_.begin(), byClaim_.end(), std::pair{claim, std::size_t{0}});
    return it != byClaim_.end() && it->first == claim ? it->second : kNone;
}

std::size_t TChangeIndex::GroupsOverlapping(const TRGDByteRange& range) const
{
    if (range.length <= 0) return 0;
    // Those that start before the range's end, less those that end by its start (which all
    // start before its end too).
    const std::size_t begun =
        FirstGroupNot([this, end = End(range)](std::size_t g) { return GroupRange(g).offset < end; }, begunHint_);
    const std::size_t ended =
        ends_.empty()
            ? FirstGroupNot([this, &range](std::size_t g) { return End(GroupRange(g)) <= range.offset; }, endedHint_)
            : static_cast<std::size_t>(std::upper_bound(ends_.begin(), ends_.end(), range.offset) - ends_.begin());
    return begun - ended;
}

bool TChangeIndex::GroupAgrees(const TRGDByteRange& range) const
{
    const std::size_t g = FirstGroupNot(
        [this, &range](std::size_t group) {
            const TRGDByteRange own = GroupRange(group);
            return own.offset != range.offset ? own.offset < range.offset : own.length < range.length;
        },
        agreesHint_);
    return g < groupCount_ && GroupRange(g) == range && (disagrees_.empty() || !disagrees_[g]);
}

bool CheckSharing(const TRGDFile& original, TEditFormat format, const TChangeIndex& index, std::string& refusal)
{
    const TRGDRefTable& root = *original.RootTable();
    auto refuse = [&](const TChange& change, const std::string& why) {
        refusal = change.Where() + ": " + ChangeName(original, format, change) +
                  std::string(rgdtextlisting::kValueMark) + Shown(ChangeAfter(change)) + ": " + why;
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
        if (step.kind == TStep::Open && index.MayTouch(EntriesRange(*step.table)) &&
            index.GroupsOverlapping(EntriesRange(*step.table)) > 0 &&
            !index.ForOverlapping(EntriesRange(*step.table), [&](const TChange& change) {
                return refuse(change, "its bytes are also part of a table's entries");
            }))
            return false;
        const auto claim = claims.Of(step);
        if (!claim || !index.MayTouch(claim->range)) continue;
        const std::size_t place = index.PlaceOfClaim(claim->index);
        const TChange* own = place != TChangeIndex::kNone ? &index.At(place) : nullptr;
        // Nothing else to look at: no change in its bytes, or only its own group, which asks
        // one value on every path. The usual edit, of values the file holds once each, is
        // answered by the change's neighbours; the rest by the searches.
        if (own != nullptr && TRGDByteRange(own->range) == claim->range && index.AloneAt(place)) continue;
        const std::size_t groups = index.GroupsOverlapping(claim->range);
        if (groups == 0 || (groups == 1 && own != nullptr && index.GroupAgrees(own->range))) continue;
        const bool ok = index.ForOverlapping(claim->range, [&](const TChange& change) {
            if (change.claim == claim->index) return true;
            if (own != nullptr && own->range == change.range && own->SameValue(change)) return true;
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
