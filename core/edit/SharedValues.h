#pragma once

// The check that a change is written only where it changes nothing else: a value the file
// holds once for several paths (a shared entry or table, overlapping strings) changes only
// when every path asks the same new bytes, and no change may touch the header or a table's
// count and entries.

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "EditClaims.h"

class TRGDFile;

namespace rgdedit {

// The ranges of the changes read so far, for a later path to the same bytes to find the
// change an earlier path made. Most edits reach each value by one path: a bit for every
// byte of the file where a change begins tells them apart at once, and a table of ranges is
// made only once a second path reaches a marked byte.
class TAskedRanges {
public:
    explicit TAskedRanges(std::int64_t fileSize) : fileSize_(fileSize) {}
    static constexpr std::size_t kNone = SIZE_MAX;

    // The place of the first change of exactly this range, or kNone: at once for a range
    // where no change begins, as for nearly every range of most edits.
    std::size_t Find(const TChanges& changes, const TRGDByteRange& range)
    {
        const auto at = static_cast<std::uint64_t>(range.offset);
        if (at / 64 >= starts_.size() || (starts_[at / 64] >> (at % 64) & 1) == 0) return kNone;
        return FindMarked(changes, range);
    }
    // The change at this place, about to be added to the changes, has this range.
    void Add(const TChanges& changes, const TRGDByteRange& range, std::size_t at);

private:
    std::size_t FindMarked(const TChanges& changes, const TRGDByteRange& range);
    static std::uint64_t Key(const TRGDByteRange& range)
    {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(range.offset)) << 32 |
               static_cast<std::uint32_t>(range.length);
    }
    std::int64_t fileSize_;
    std::vector<std::uint64_t> starts_;
    std::unordered_map<std::uint64_t, std::size_t> byRange_;
    bool mapped_ = false;
    // The last range found and its place: the paths to one value come one after the other.
    std::uint64_t lastKey_ = UINT64_MAX;
    std::size_t lastAt_ = kNone;
};

// The sharing check's refusal of a change, after its line: its bytes are held once for the
// claim other too, which asks own's value (own given) or keeps its value (own null).
std::string SharedRefusal(const TRGDFile& original, TEditFormat format, const TChange& change, std::size_t other,
                          const TChange* own);
inline std::string SharedRefusal(const TRGDFile& original, TEditFormat format, const TChange& change,
                                 const TChange* own)
{
    return SharedRefusal(original, format, change, own->claim, own);
}

// The changes by where their bytes lie: a claim's change is found by its range, once the
// claim's bit says it asked one (TChanges::Ask). The changes that ask for one stretch of
// bytes (paths of one shared value typing it two ways) form a group; how many
// groups overlap a stretch is counted with two binary searches, so checking every claim of
// a walk costs n log n in the changes however many paths share a value or however long a
// change is beside many short ones.
class TChangeIndex {
public:
    // The changes outlive the index, unchanged.
    explicit TChangeIndex(const TChanges& changes);

    // Frees all but the changes by range, once overlaps are no longer asked.
    void ReleaseGroups();

    // Whether a change may have bytes in the range: false for sure, true for the searches
    // below to tell. The walks ask it of every claim, nearly all of which no change
    // touches, so it answers from a bit for every 64 bytes of the file that a change writes
    // in; a range over more than two such blocks is left to the searches.
    bool MayTouch(const TRGDByteRange& range) const
    {
        if (range.length <= 0) return true;
        const auto first = static_cast<std::uint64_t>(range.offset) >> kBlockShift;
        const auto last = static_cast<std::uint64_t>(End(range) - 1) >> kBlockShift;
        return last - first > 1 || Touched(first) || Touched(last);
    }
    // The change a claim of this range asks (the first of its range's), or none; and its
    // place in the edit, or kNone.
    const TChange* OfClaim(std::size_t claim, const TRGDByteRange& range) const;
    static constexpr std::size_t kNone = SIZE_MAX;
    std::size_t PlaceOfClaim(std::size_t claim, const TRGDByteRange& range) const;
    // The changes of exactly this range side by side (more than one only when paths spell
    // one value differently), by their place in the edit: first, and the one past the last.
    std::pair<std::size_t, std::size_t> RangeGroup(const TRGDByteRange& range) const;
    std::size_t InRangeOrderPlace(std::size_t k) const { return byRange_.empty() ? k : byRange_[k]; }
    // Whether every change has a range of its own (no two paths typed one value two ways).
    bool RangesOwn() const { return groupCount_ == changes_.size(); }
    const TChange& At(std::size_t place) const { return changes_[place]; }
    // True when the change at this place is the only one with bytes in its range (one group
    // of one change, which agrees with itself), told by its neighbours alone: when every
    // change is a group of its own and they lie in the order of their ranges. False says
    // nothing; GroupsOverlapping and GroupAgrees tell.
    bool AloneAt(std::size_t place) const;

    // How many groups have bytes in the range.
    std::size_t GroupsOverlapping(const TRGDByteRange& range) const;
    // Whether every change of the group of exactly this range asks the same bytes of the
    // same type (false when there is no such group).
    bool GroupAgrees(const TRGDByteRange& range) const;

    // Calls visit(change) for each change whose bytes overlap the range, until it says
    // false; changes that start later first, and of those that start together the later
    // in the edit first. It sorts and goes through every change: it is for finding the
    // change a refusal names, once the counts above have shown that there is one.
    template <typename Visit> bool ForOverlapping(const TRGDByteRange& range, Visit visit) const
    {
        if (range.length <= 0) return true;
        std::vector<std::pair<std::int64_t, std::size_t>> byPosition;
        for (std::size_t i = 0; i < changes_.size(); ++i)
            if (changes_[i].range.offset < End(range)) byPosition.emplace_back(changes_[i].range.offset, i);
        std::sort(byPosition.begin(), byPosition.end());
        for (auto it = byPosition.rbegin(); it != byPosition.rend(); ++it) {
            const TChange& change = changes_[it->second];
            if (Overlaps(change.range, range) && !visit(change)) return false;
        }
        return true;
    }

private:
    static constexpr unsigned kBlockShift = 6;
    bool Touched(std::uint64_t block) const
    {
        return block / 64 < touched_.size() && (touched_[block / 64] >> (block % 64) & 1) != 0;
    }

    // RangeGroup's answer for group g, of this range.
    std::pair<std::size_t, std::size_t> Grouped(std::size_t g, const TRGDByteRange& range) const;
    // The change at place k in the order of ranges.
    const TChange& InRangeOrder(std::size_t k) const { return changes_[byRange_.empty() ? k : byRange_[k]]; }
    // The place of a group's first change in the order of ranges.
    std::size_t GroupFirst(std::size_t group) const { return groups_.empty() ? group : groups_[group]; }
    TRGDByteRange GroupRange(std::size_t group) const { return InRangeOrder(GroupFirst(group)).range; }
    // The first group for which before(group) is false, before being true up to some group.
    // The walks ask about their claims in turn, so the answer is nearly always the last one
    // or the next: hint, the last answer, is tried first, then a binary search (the changes
    // lie in blocks of their own, where each probe of a search costs more than in one).
    template <typename Before> std::size_t FirstGroupNot(Before before, std::size_t& hint) const
    {
        for (std::size_t at = hint; at <= hint + 1 && at <= groupCount_; ++at)
            if ((at == 0 || before(at - 1)) && (at == groupCount_ || !before(at))) return hint = at;
        return hint = FirstNot(groupCount_, before);
    }
    // The first of 0 to n - 1 for which before is false (n if none), before being true up to it.
    template <typename Before> static std::size_t FirstNot(std::size_t n, Before before)
    {
        std::size_t low = 0;
        std::size_t high = n;
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (before(middle))
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    }

    // The changes, by their place in the edit (the index keeps no copy).
    const TChanges& changes_;
    // The changes by range (offset, then length), when they do not come in that order.
    std::vector<std::size_t> byRange_;
    // Each group by the place of its first change in the order of ranges; none of no bytes.
    // A group's range is its first change's. When every change is a group of its own (an
    // edit of every float, say), none are kept: group g is change g.
    std::size_t groupCount_ = 0;
    // The last answers of OfClaim and of the searches of GroupsOverlapping and GroupAgrees:
    // where the next ask most likely finds its answer (see FirstGroupNot). An index serves
    // one thread.
    mutable std::size_t claimHint_ = 0;       // of OfClaim's search by range
    mutable std::size_t editHint_ = SIZE_MAX; // OfClaim's last answer, in the edit's order
    // RangeGroup's last range and answer: the paths to one value ask it one after the other.
    mutable TChangeRange lastRange_{TRGDByteRange{-1, -1}};
    mutable std::pair<std::size_t, std::size_t> lastGroup_;
    mutable std::size_t begunHint_ = 0;
    mutable std::size_t endedHint_ = 0;
    mutable std::size_t agreesHint_ = 0;
    std::vector<std::size_t> groups_;
    std::vector<bool> disagrees_;        // by group, when kept: whether its changes ask different values
    std::vector<std::int64_t> ends_;     // the groups' ends in order, when the groups' own are not
    std::vector<std::uint64_t> touched_; // a bit for each block of the file a change writes in
};

// True when the changes can be written; otherwise false with the refusal, one line naming
// the change's line and the other path that holds its bytes.
bool CheckSharing(const TRGDFile& original, TEditFormat format, const TChangeIndex& index, std::string& refusal);

} // namespace rgdedit
