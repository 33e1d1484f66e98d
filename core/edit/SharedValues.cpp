#include "SharedValues.h"

#include <algorithm>
#include <tuple>
#include <unordered_set>
#include <utility>

#include "EditTexts.h"
#include "gamedata/RgdFile.h"
#include "output/RgdTextParts.h"

namespace rgdedit {

TChangeIndex::TChangeIndex(const TChanges& changes) : changes_(changes)
{
    // Changes come in the order of the walk, nearly always by offset: the order by range is
    // kept only when it is not there already.
    auto rangeLess = [this](std::size_t a, std::size_t b) {
        const TChangeRange& x = changes_[a].range;
        const TChangeRange& y = changes_[b].range;
        return x.offset != y.offset ? x.offset < y.offset : x.length < y.length;
    };
    bool rangesInOrder = true;
    for (std::size_t i = 1; i < changes.size() && rangesInOrder; ++i)
        if (rangeLess(i, i - 1)) rangesInOrder = false;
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
    disagrees_ = {};
    ends_ = {};
}

const TChange* TChangeIndex::OfClaim(std::size_t claim, const TRGDByteRange& range) const
{
    const std::size_t place = PlaceOfClaim(claim, range);
    return place != kNone ? &changes_[place] : nullptr;
}

std::size_t TChangeIndex::PlaceOfClaim(std::size_t claim, const TRGDByteRange& range) const
{
    if (!changes_.Asked(claim)) return kNone;
    // The walk asks in turn: nearly always the change after the last answer is the claim's own.
    if (const std::size_t next = editHint_ + 1; next < changes_.size() && changes_[next].claim == claim)
        return editHint_ = next;
    const auto [first, last] = RangeGroup(range);
    if (first >= last) return kNone;
    return editHint_ = InRangeOrderPlace(first);
}

std::pair<std::size_t, std::size_t> TChangeIndex::RangeGroup(const TRGDByteRange& range) const
{
    if (range.length <= 0) return {0, 0};
    if (lastRange_ == TChangeRange(range)) return lastGroup_;
    // The walk asks in turn: nearly always the group after the last answer.
    if (const std::size_t next = claimHint_ + 1; next < groupCount_ && GroupRange(next) == range) {
        claimHint_ = next;
        return Grouped(next, range);
    }
    const std::size_t g = FirstGroupNot(
        [this, &range](std::size_t group) {
            const TRGDByteRange own = GroupRange(group);
            return own.offset != range.offset ? own.offset < range.offset : own.length < range.length;
        },
        claimHint_);
    if (g >= groupCount_ || !(GroupRange(g) == range)) return {0, 0};
    return Grouped(g, range);
}

std::pair<std::size_t, std::size_t> TChangeIndex::Grouped(std::size_t g, const TRGDByteRange& range) const
{
    const std::size_t first = GroupFirst(g);
    std::size_t last = first + 1;
    while (last < changes_.size() && InRangeOrder(last).range == TChangeRange(range)) ++last;
    lastRange_ = range;
    lastGroup_ = {first, last};
    return lastGroup_;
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

std::size_t TAskedRanges::FindMarked(const TChanges& changes, const TRGDByteRange& range)
{
    if (!mapped_) {
        // A second path to a marked byte: the table of ranges made now, and kept from here on.
        for (std::size_t i = 0; i < changes.size(); ++i) byRange_.emplace(Key(changes[i].range), i);
        mapped_ = true;
    }
    if (Key(range) == lastKey_) return lastAt_;
    const auto it = byRange_.find(Key(range));
    if (it == byRange_.end()) return kNone;
    lastKey_ = Key(range);
    lastAt_ = it->second;
    return lastAt_;
}

void TAskedRanges::Add(const TChanges&, const TRGDByteRange& range, std::size_t at)
{
    const auto offset = static_cast<std::uint64_t>(range.offset);
    if (starts_.empty()) starts_.resize(static_cast<std::size_t>(std::max<std::int64_t>(fileSize_, 0)) / 64 + 1);
    if (offset / 64 >= starts_.size()) starts_.resize(offset / 64 + 1);
    starts_[offset / 64] |= std::uint64_t{1} << (offset % 64);
    if (mapped_) byRange_.emplace(Key(range), at);
}

std::string SharedRefusal(const TRGDFile& original, TEditFormat format, const TChange& change, std::size_t other,
                          const TChange* own)
{
    const std::string said = ChangeName(original, format, change) + std::string(rgdtextlisting::kValueMark) +
                             Shown(ChangeAfter(change)) + ": the file holds these bytes once, for " +
                             ClaimName(*original.RootTable(), original.Size(), format, other) + " too, which ";
    if (own != nullptr)
        return said + "asks " + Shown(ChangeAfter(*own)) + " (" + own->Where() +
               "); every path to a shared value must ask the same";
    return said + "keeps its value; every path to a shared value must ask the same";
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
    // The tables whose entries were looked at already: a table reached by many paths is
    // the same table on each, and its entries need looking at once.
    std::unordered_set<const TRGDRefTable*> entriesClear;
    while (steps.Next(step)) {
        if (step.kind == TStep::Open && index.MayTouch(EntriesRange(*step.table)) &&
            !entriesClear.contains(step.table)) {
            if (index.GroupsOverlapping(EntriesRange(*step.table)) > 0 &&
                !index.ForOverlapping(EntriesRange(*step.table), [&](const TChange& change) {
                    return refuse(change, "its bytes are also part of a table's entries");
                }))
                return false;
            entriesClear.insert(step.table);
        }
        const auto claim = claims.Of(step);
        // A claim of no bytes (a table without a reference string) shares none.
        if (!claim || claim->range.length <= 0 || !index.MayTouch(claim->range)) continue;
        const std::size_t place = index.PlaceOfClaim(claim->index, claim->range);
        const TChange* own = place != TChangeIndex::kNone ? &index.At(place) : nullptr;
        // Nothing else to look at: no change in its bytes, or only its own group, which asks
        // one value on every path. The usual edit, of values the file holds once each, is
        // answered by the change's neighbours; the rest by the searches.
        if (own != nullptr && TRGDByteRange(own->range) == claim->range && index.AloneAt(place)) continue;
        const std::size_t groups = index.GroupsOverlapping(claim->range);
        if (groups == 0 || (groups == 1 && own != nullptr && index.GroupAgrees(own->range))) continue;
        const bool ok = index.ForOverlapping(claim->range, [&](const TChange& change) {
            if (own != nullptr && own->range == change.range && own->SameValue(change)) return true;
            refusal = change.Where() + ": " + SharedRefusal(original, format, change, claim->index, own);
            return false;
        });
        if (!ok) return false;
    }
    return true;
}

} // namespace rgdedit
