#pragma once

// How an edit is read. The original's tree is walked in listing order (TTreeSteps) beside
// the edit. Each value that the edit shows, and each value it cannot show, is a "claim":
// a place in the walk that asks for the bytes of one range of the file. The claims of a
// walk are numbered in walk order, the same way whenever the same tree is walked for the
// same kind of edit, so a claim found while reading the edit is found again by its number
// in the later walks:
//   - a listing claims each value line, each nested table's reference line (the bytes of
//     the table's reference string, if it has one) and, without a line, every other
//     RefKeyHash string (the root table's, and the earlier ones of a table);
//   - a JSON document claims every entry and every table's "ref".
// Reading the edit gives the changed claims. A second walk then finds every claim and
// every table's count and entries whose bytes overlap a changed claim's: the change stands
// only if each of them is a change too, of the same bytes to the same new value. Then the
// changes are written into a copy of the file, the copy is decoded again, and a third walk
// of both trees side by side checks that every claim of the copy holds what was asked.
// The readers are ListingEditReader and JsonEditReader, the second walk SharedValues, the
// third FinalCheck; Patch puts them together.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "EditValues.h"
#include "TreeSteps.h"
#include "gamedata/RgdCommon.h"
#include "gamedata/RgdRecord.h"
#include "gamedata/RgdRefTable.h"
#include "output/RgdTextParts.h"

class TRGDFile;

namespace rgdedit {

// A change's text, kept in the store of texts of the changes it belongs to (TChanges):
// a string's new bytes, and the value as the edit typed it. One pointer, to the text's
// size and bytes: an edit of every float of a file keeps a million changes. Valid while
// the changes that hold it live.
class TChangeText {
public:
    TChangeText() = default;

    std::string_view View() const
    {
        if (at_ == nullptr) return {};
        std::uint32_t size = 0;
        std::memcpy(&size, at_, sizeof size);
        return {at_ + sizeof size, size};
    }

private:
    friend class TChanges;
    explicit TChangeText(const char* at) : at_(at) {}
    const char* at_ = nullptr;
};

// A change's range in the file, in half the room: a loaded file is under 2 GiB (its size
// is a 32-bit count), so its offsets and lengths fit 32 bits.
struct TChangeRange {
    std::int32_t offset = 0;
    std::int32_t length = 0;

    TChangeRange() = default;
    TChangeRange(const TRGDByteRange& range) // NOLINT: stands for a TRGDByteRange
        : offset(static_cast<std::int32_t>(range.offset)), length(static_cast<std::int32_t>(range.length))
    {
    }
    operator TRGDByteRange() const { return {offset, length}; } // NOLINT: as above
    friend bool operator==(const TChangeRange&, const TChangeRange&) = default;
};

// One edited line or JSON entry whose value changes. Kept compact, one per changed value:
// a float or bool holds its new word inline, a string its bytes beside. Later paths to the
// same bytes that ask the same value as typed the same keep no change of their own, only
// their claim's bit (TChanges::Ask): claim and line are the first path's.
struct TChange {
    TChangeRange range;      // the value's bytes in the file, terminator included
    std::uint32_t claim = 0; // the place in the walk that asks it (see above)
    std::uint32_t line = 0;  // the edited line that asks it, from 1 (see kLastChangePlace)
    // A string's new bytes as they are decoded (the text without terminator) and, for a
    // 16-bit string's value, after them its new text as the edit gives it (see ChangeAfter);
    // a float's or bool's value as the edit gives it, which the final check reads again.
    TChangeText text;
    std::uint32_t word = 0; // a float's or bool's new word; a string's: how many bytes of text are its value
    std::int8_t type = 0;   // rdtFloat, rdtBool, rdtString (a reference text too) or rdtWString
    bool reference = false; // a table's reference text
    // No record: the walks that name a change for a message find it again by its claim.

    bool IsWord() const { return !reference && (type == rdtFloat || type == rdtBool); }
    // The new value as it is decoded: 4 bytes, or the text without terminator.
    std::string Value() const;
    // Whether two changes ask the same value of the same type.
    bool SameValue(const TChange& other) const
    {
        if (type != other.type) return false;
        return IsWord() ? word == other.word : text.View().substr(0, word) == other.text.View().substr(0, other.word);
    }
    // A 16-bit string's, a float's or a bool's new value as the edit gives it; empty for the rest.
    std::string_view Typed() const
    {
        if (IsWord()) return text.View();
        return type == rdtWString && !reference ? text.View().substr(word) : std::string_view();
    }

    std::string Where() const { return "line " + std::to_string(line); }
};

// The last claim and line a change can keep: 32 bits each keep a change in 32 bytes, which
// matters for an edit of every value. An edit reaching past them is refused; it would be
// gigabytes long, far past any file's own listing.
inline constexpr std::uint64_t kLastChangePlace = UINT32_MAX;

// The changes of an edit, in its order, kept in blocks of a fixed size. An edit of every
// value holds a million changes: a vector grown to that size leaves behind the blocks it
// outgrew (half as much again, which the heap does not give back), and the checks read
// each change by its place many times, which here is a shift and a mask (a deque's place
// costs a good deal more, a pointer to each change 8 bytes more a change).
class TChanges {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = TChange;
        using difference_type = std::ptrdiff_t;
        using pointer = const TChange*;
        using reference = const TChange&;

        const_iterator() = default;
        const_iterator(const TChanges* changes, std::size_t at) : changes_(changes), at_(at) {}
        const TChange& operator*() const { return (*changes_)[at_]; }
        const TChange* operator->() const { return &(*changes_)[at_]; }
        const_iterator& operator++()
        {
            ++at_;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator was = *this;
            ++at_;
            return was;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.at_ == b.at_; }

    private:
        const TChanges* changes_ = nullptr;
        std::size_t at_ = 0;
    };

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const TChange& operator[](std::size_t at) const { return blocks_[at >> kShift][at & kMask]; }
    TChange& operator[](std::size_t at) { return blocks_[at >> kShift][at & kMask]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }

    void push_back(TChange change)
    {
        if (size_ >> kShift == blocks_.size()) blocks_.push_back(std::make_unique<TChange[]>(kMask + 1));
        (*this)[size_++] = std::move(change);
    }
    void pop_back() { (*this)[--size_] = TChange(); }
    void clear()
    {
        blocks_.clear();
        size_ = 0;
        asked_.clear();
        texts_.clear();
        textRoom_ = 0;
        lastText_ = TChangeText();
    }

    // Which claims asked a change, a bit each. The paths to one value that ask it alike
    // keep one change (the first path's) and a bit each, so that memory follows the
    // file's values and not the number of paths to them.
    void Ask(std::size_t claim)
    {
        if (claim / 64 >= asked_.size()) asked_.resize(std::max(claim / 64 + 1, asked_.size() * 2));
        asked_[claim / 64] |= std::uint64_t{1} << (claim % 64);
    }
    bool Asked(std::size_t claim) const
    {
        return claim / 64 < asked_.size() && (asked_[claim / 64] >> (claim % 64) & 1) != 0;
    }

    // Keeps the text (first and then second) for a change of these changes. The same text
    // as the one kept last is kept once: an edit that asks one new value of every path to
    // it keeps the value once.
    TChangeText Keep(std::string_view first, std::string_view second = {})
    {
        const std::string_view last = lastText_.View();
        if (last.size() == first.size() + second.size() && last.starts_with(first) && last.ends_with(second) &&
            lastText_.at_ != nullptr)
            return lastText_;
        const auto size = static_cast<std::uint32_t>(first.size() + second.size());
        const std::size_t need = sizeof size + size;
        if (need > textRoom_) {
            const std::size_t block = std::max(need, kTextBlock);
            texts_.push_back(std::make_unique_for_overwrite<char[]>(block));
            textAt_ = texts_.back().get();
            textRoom_ = block;
        }
        char* at = textAt_;
        std::memcpy(at, &size, sizeof size);
        if (!first.empty()) std::memcpy(at + sizeof size, first.data(), first.size());
        if (!second.empty()) std::memcpy(at + sizeof size + first.size(), second.data(), second.size());
        textAt_ += need;
        textRoom_ -= need;
        lastText_ = TChangeText(at);
        return lastText_;
    }

private:
    static constexpr std::size_t kTextBlock = std::size_t{1} << 16;
    // The texts, in blocks that are never moved (a change points into them).
    std::vector<std::unique_ptr<char[]>> texts_;
    char* textAt_ = nullptr;
    std::size_t textRoom_ = 0;
    TChangeText lastText_;

    static constexpr unsigned kShift = 9; // 512 changes, 16 KiB, a block
    static constexpr std::size_t kMask = (std::size_t{1} << kShift) - 1;
    std::vector<std::unique_ptr<TChange[]>> blocks_;
    std::size_t size_ = 0;
    std::vector<std::uint64_t> asked_;
};

// A change's texts, worked out when a message needs them so that an edit of every value
// keeps no more than the values. The name as messages give it: GameData["health"], and for
// a JSON document's "ref" GameData["a"] (its ref); one walk for one change, one walk for all.
std::string ChangeName(const TRGDFile& original, TEditFormat format, const TChange& change);
std::vector<std::string> ChangeNames(const TRGDFile& original, TEditFormat format, const TChanges& changes);
// The values before, as the listing writes them: one walk for all (a change does not keep
// its record). The value after, as the listing writes it (a 16-bit string: as the edit
// gives it, which the final check holds to how it lists).
std::vector<std::string> ChangeBefores(const TRGDFile& original, TEditFormat format, const TChanges& changes);
// For every claim that asked a change, in the order of the walk: "name: before -> after"
// (one walk; a shared value once for each path that asked it).
std::vector<std::string> ChangeLines(const TRGDFile& original, TEditFormat format, const TChanges& changes);
std::string ChangeAfter(const TChange& change);
// The new bytes of the whole range: the value, and zeros up to the old terminator's end.
std::string ChangeBytes(const TChange& change);

// A place in the walk that asks for the bytes of one range of the file.
struct TClaim {
    std::size_t index = 0;
    TRGDByteRange range;
    std::int32_t type = -1;
    const TRGDRecord* record = nullptr; // the value's record; none for a table without a reference string
    bool reference = false;             // a table's reference text
};

// Numbers the claims of a walk (see above) and keeps each open table's reference record.
class TClaims {
public:
    // fileSize: a string that runs to the end of the file without its terminator has
    // room up to the end only.
    TClaims(TEditFormat format, std::int64_t fileSize) : format_(format), fileSize_(fileSize) {}

    // The claim a step makes, if any: a table's reference text on Open, a value on Value.
    std::optional<TClaim> Of(const TStep& step)
    {
        if (step.kind == TStep::Close) {
            refs_.pop_back();
            return std::nullopt;
        }
        if (step.kind == TStep::Open) {
            const TRGDRecord* ref = RefRecord(*step.table);
            refs_.push_back(ref);
            if (format_ == TEditFormat::Listing && !rgdtextlisting::HasOpeningLine(*step.table)) return std::nullopt;
            TClaim claim{next_++, {}, rdtString, ref, true};
            if (ref != nullptr) claim.range = InFile(ValueRange(*ref));
            return claim;
        }
        const TRGDRecord& record = *step.record;
        // A listing shows a nested table's reference string in the table's opening line.
        if (format_ == TEditFormat::Listing && &record == refs_.back() && rgdtextlisting::HasOpeningLine(*step.table))
            return std::nullopt;
        return TClaim{next_++, InFile(ValueRange(record)), record.TypeCode(), &record, false};
    }

private:
    TRGDByteRange InFile(TRGDByteRange range) const
    {
        range.length = std::min(range.length, fileSize_ - range.offset);
        return range;
    }

    TEditFormat format_;
    std::int64_t fileSize_;
    std::size_t next_ = 0;
    std::vector<const TRGDRecord*> refs_;
};

// The name of the claim with the given number, for a message: a second walk, for a refusal.
std::string ClaimName(const TRGDRefTable& root, std::int64_t fileSize, TEditFormat format, std::size_t index);
// The same without " (its ref)" or " (its reference)": the name of the step that makes it.
std::string ClaimStepName(const TRGDRefTable& root, std::int64_t fileSize, TEditFormat format, std::size_t index);

} // namespace rgdedit
