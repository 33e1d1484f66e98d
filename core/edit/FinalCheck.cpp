#include "FinalCheck.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "EditTexts.h"
#include "SharedValues.h"
#include "gamedata/RgdFile.h"
#include "output/RgdTextParts.h"
#include "platform/MessageBox.h"

namespace rgdedit {

namespace {

// A float's or bool's word as the listing writes it, for a message.
std::string ListedWord(std::int8_t type, std::uint32_t word)
{
    if (type == rdtBool) return std::string(word != 0 ? rgdtextlisting::kTrue : rgdtextlisting::kFalse);
    return FloatText(word);
}

bool SameBytes(const TRGDFile& a, const TRGDFile& b, const TRGDByteRange& range)
{
    return range.length <= 0 || std::memcmp(a.Buffer() + range.offset, b.Buffer() + range.offset,
                                            static_cast<std::size_t>(range.length)) == 0;
}

// One claim's change (as the claim shows it) against what the patched copy holds there.
// typedToo: whether the claim is the change's own path, whose typed text is read again here.
template <class Fail, class Internal>
bool Checked(const TRGDFile& original, TEditFormat format, const TClaim& claimA, const TClaim& claimB,
             const TChange& change, bool typedToo, const Fail& fail, const Internal& internal)
{
    const std::int64_t size = original.Size();
    // A number's or a boolean's value is its word: compared as one, without its bytes,
    // with the word the edit's text asks, read again here by the plain conversion and
    // never taken from what the reader made of it.
    const std::optional<std::uint32_t> word = claimB.record->WordValue();
    if (change.IsWord()) {
        const std::optional<std::uint32_t> asked =
            typedToo ? TypedWord(format, change.type == rdtBool, change.Typed()) : std::optional(change.word);
        if (!word || !asked || *word != *asked || change.word != *asked)
            return internal(change.Where() + ": " + ClaimName(*original.RootTable(), size, format, claimA.index) +
                            " would hold " + (word ? ListedWord(change.type, *word) : std::string("no value")) +
                            ", and the edit asks " + Shown(change.Typed()));
        return true;
    }
    if (DecodedValue(*claimB.record) != change.Value())
        return fail(change.Where() + ": " + ClaimName(*original.RootTable(), size, format, claimA.index) +
                    " decodes to another value");
    // A changed line lists exactly as edited (a 16-bit string goes through the code page).
    // A number's or a boolean's line is its word's text, and the word decoded as asked.
    if (format != TEditFormat::Listing) return true;
    const std::string listed =
        claimA.reference ? ReferenceText(*claimB.record->StringValue()) : ListingValue(*claimB.record);
    if (const std::string after = ChangeAfter(change); listed != after)
        return fail(change.Where() + ": " + ChangeName(original, format, change) + " would list as " + Shown(listed) +
                    ", not as " + Shown(after));
    return true;
}

} // namespace

bool CheckPatched(const TRGDFile& original, TEditFormat format, const TChanges& changes, const TChangeIndex& index,
                  std::unique_ptr<char[]>& patched, std::int32_t patchedSize, std::string& refusal)
{
    auto fail = [&refusal](const std::string& why) {
        refusal = "the patched file would not list as the edit asks: " + why;
        return false;
    };
    // The reader and the patched bytes disagree with the edit's own text: a fault of ours,
    // said as one, and nothing is written.
    const auto internal = [&refusal](const std::string& why) {
        refusal = "an internal check failed, and nothing was written: " + why;
        return false;
    };
    // Every byte outside the changed values as it was. The changes are nearly always in
    // order of offset already: their ranges are copied only when they are not.
    const auto byOffset = [](const TRGDByteRange& a, const TRGDByteRange& b) { return a.offset < b.offset; };
    const bool inOrder =
        std::is_sorted(changes.begin(), changes.end(),
                       [&byOffset](const TChange& a, const TChange& b) { return byOffset(a.range, b.range); });
    std::vector<TRGDByteRange> sorted;
    if (!inOrder) {
        sorted.reserve(changes.size());
        for (const TChange& change : changes) sorted.push_back(change.range);
        std::sort(sorted.begin(), sorted.end(), byOffset);
    }
    const std::size_t count = changes.size();
    const auto written = [&](std::size_t i) -> TRGDByteRange {
        return inOrder ? TRGDByteRange(changes[i].range) : sorted[i];
    };
    std::int64_t from = 0;
    const auto size = static_cast<std::int64_t>(patchedSize);
    if (size != original.Size()) return fail("its size differs");
    for (std::size_t i = 0; i <= count; ++i) {
        const std::int64_t to = i < count ? written(i).offset : size;
        if (to > from &&
            std::memcmp(patched.get() + from, original.Buffer() + from, static_cast<std::size_t>(to - from)) != 0)
            return fail("bytes outside the changed values differ");
        if (i < count) from = std::max(from, End(written(i)));
    }
    sorted = {};

    // Decoded as a file is loaded, in place and without a dictionary: the check compares
    // keys, and names the claims from the original. The bytes go back to the caller, and
    // the decoded tree is freed, as soon as the check ends.
    TRGDFile decoded{std::shared_ptr<const TRGDDic>()};
    struct TGiveBack {
        TRGDFile& file;
        std::unique_ptr<char[]>& to;
        ~TGiveBack() { to = file.ReleaseBuffer(); }
    } giveBack{decoded, patched};
    TStatus status = rcOk;
    {
        // The original's load gave its warnings (an unknown type) already: the same bytes
        // decoded again would give each a second time.
        const TQuietMessages quiet;
        status = decoded.LoadFromBuffer(std::move(patched), patchedSize);
    }
    if (status != rcOk) return fail("it does not decode");
    const TRGDRefTable& root = *decoded.RootTable();

    TTreeSteps before(*original.RootTable(), false);
    TTreeSteps after(root, false);
    TClaims claimsBefore(format, size);
    TClaims claimsAfter(format, size);
    TStep a;
    TStep b;
    while (before.Next(a)) {
        if (!after.Next(b) || a.kind != b.kind) return fail("its tree differs");
        if (a.kind != TStep::Close) {
            if (a.table->Start() != b.table->Start() || a.table->EntryCount() != b.table->EntryCount())
                return fail("its tables differ");
            if (a.record != nullptr &&
                (a.record->KeyHash() != b.record->KeyHash() || a.record->TypeCode() != b.record->TypeCode() ||
                 a.record->DataOffset() != b.record->DataOffset()))
                return fail("its entries differ");
        }
        const auto claimA = claimsBefore.Of(a);
        const auto claimB = claimsAfter.Of(b);
        if (!claimA) continue;
        if (!claimB || claimB->index != claimA->index) return fail("its values differ");
        // A claim's change writes its range: where no change writes, there is none.
        const TChange* change = index.MayTouch(claimA->range) ? index.OfClaim(claimA->index, claimA->range) : nullptr;
        if (claimA->record == nullptr) {
            if (claimB->record != nullptr || change != nullptr) return fail("a reference text differs");
            continue;
        }
        if (claimB->record == nullptr) return fail("a reference text differs");
        // A value no change asked for, its bytes as they were: it decodes as it did (the
        // entry's key, type and place are the same, and a value is its bytes).
        if (change == nullptr && claimB->range == claimA->range && SameBytes(original, decoded, claimA->range))
            continue;
        if (change == nullptr) {
            if (DecodedValue(*claimB->record) != DecodedValue(*claimA->record))
                return fail(ClaimName(*original.RootTable(), size, format, claimA->index) +
                            " decodes to another value");
            continue;
        }
        // The paths to one value that typed it alike keep the first path's change: each
        // change of the range is checked with the claim of its own path, and the first with
        // every claim that asked it.
        if (index.RangesOwn()) {
            TChange shown = *change;
            shown.claim = static_cast<std::uint32_t>(claimA->index);
            shown.reference = claimA->reference;
            if (!Checked(original, format, *claimA, *claimB, shown, change->claim == claimA->index, fail, internal))
                return false;
            continue;
        }
        const auto [first, last] = index.RangeGroup(claimA->range);
        for (std::size_t k = first; k < last; ++k) {
            const TChange& own = index.At(index.InRangeOrderPlace(k));
            const bool its = own.claim == claimA->index;
            if (k != first && !its) continue;
            // This claim's view of the change: its name, and a reference text shown as one.
            TChange shown = own;
            shown.claim = static_cast<std::uint32_t>(claimA->index);
            shown.reference = claimA->reference;
            if (!Checked(original, format, *claimA, *claimB, shown, its, fail, internal)) return false;
        }
    }
    if (after.Next(b)) return fail("its tree differs");
    return true;
}

} // namespace rgdedit
