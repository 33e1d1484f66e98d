#include "Patch.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "FinalCheck.h"
#include "JsonEditReader.h"
#include "ListingEditReader.h"
#include "SharedValues.h"
#include "gamedata/RgdFile.h"
#include "gamedata/RgdText.h"
#include "output/OutputSize.h"
#include "output/RgdJson.h"
#include "output/RgdTextListing.h"

// The claims of the walk beside the edit are explained in EditClaims.h.

namespace rgdedit {

namespace {

// The most an edit of a file may hold: the file's own listing or JSON document, as
// velkor-dump writes it, eight times over and 1 MiB more. The room is for values typed
// longer than they are written (a float with many digits, a string as \u escapes of six
// bytes a character) and for a document laid out again by a tool (indented, a member a
// line). Reading stops there, so however much more an edit holds (or a stream that never
// ends gives), it costs no more time, and looking ahead for the form no more memory. What
// a reader holds at once is bounded apart from this: a line, or a token, of the original's
// own size and some slack.
std::uint64_t EditLimit(std::uint64_t ownSize)
{
    constexpr std::uint64_t kTimes = 8;
    constexpr std::uint64_t kMore = std::uint64_t{1} << 20;
    return rgdtext::SatAdd(rgdtext::SatMul(ownSize, kTimes), kMore);
}

// How many distinct ranges the changes write (a shared value once: its paths' changes lie
// side by side once in order of offset). The ranges are copied only when they are not in
// that order already, as they nearly always are.
std::size_t DistinctRanges(const TChanges& changes)
{
    const auto byOffset = [](const TRGDByteRange& a, const TRGDByteRange& b) { return a.offset < b.offset; };
    const auto countRuns = [](const auto& ranges, auto rangeOf) {
        std::size_t count = 0;
        for (std::size_t i = 0; i < ranges.size(); ++i)
            if (i == 0 || !(rangeOf(ranges[i]) == rangeOf(ranges[i - 1]))) ++count;
        return count;
    };
    if (std::is_sorted(changes.begin(), changes.end(),
                       [&byOffset](const TChange& a, const TChange& b) { return byOffset(a.range, b.range); }))
        return countRuns(changes, [](const TChange& change) { return change.range; });
    std::vector<TRGDByteRange> distinct;
    distinct.reserve(changes.size());
    for (const TChange& change : changes) distinct.push_back(change.range);
    std::sort(distinct.begin(), distinct.end(), byOffset);
    return countRuns(distinct, [](const TRGDByteRange& range) { return range; });
}

} // namespace

// What the final check needs, in one place that stays put: the index looks at the changes
// where they lie.
struct TPlannedPatch::TState {
    explicit TState(const TRGDFile& original) : original(original) {}

    const TRGDFile& original;
    TPatch patch;
    std::optional<TChangeIndex> index;
    std::unique_ptr<char[]> patched; // the file's size and a terminator; none when refused before
    bool checked = false;
};

TPlannedPatch::TPlannedPatch(const TRGDFile& original) : state_(std::make_unique<TState>(original)) {}
TPlannedPatch::TPlannedPatch(TPlannedPatch&&) noexcept = default;
TPlannedPatch& TPlannedPatch::operator=(TPlannedPatch&&) noexcept = default;
TPlannedPatch::~TPlannedPatch() = default;

const TPatch& TPlannedPatch::Result() const
{
    return state_->patch;
}

std::string_view TPlannedPatch::Bytes() const
{
    if (!state_->patched) return {};
    return {state_->patched.get(), static_cast<std::size_t>(state_->original.Size())};
}

bool TPlannedPatch::Check()
{
    TState& state = *state_;
    if (!state.patched || state.checked) return state.patch.ok;
    state.checked = true;
    // The final check looks changes up by claim and range only. It lends the copy to the decoded file
    // and takes it back, where it stays, unchanged, for whatever works beside the check.
    state.patch.ok = CheckPatched(state.original, state.patch.format, state.patch.changes, *state.index, state.patched,
                                  state.original.Size(), state.patch.refusal);
    return state.patch.ok;
}

TPatch TPlannedPatch::Take()
{
    TPatch patch = std::move(state_->patch);
    if (patch.ok) patch.bytes.assign(Bytes());
    state_ = std::make_unique<TState>(state_->original);
    return patch;
}

TPatch PlanPatch(const TRGDFile& original, std::string_view edited)
{
    TTextStream stream(edited);
    TPlannedPatch planned = PlanPatch(original, stream);
    planned.Check();
    return planned.Take();
}

TPlannedPatch PlanPatch(const TRGDFile& original, TTextStream& edited)
{
    TPlannedPatch planned(original);
    TPlannedPatch::TState& state = *planned.state_;
    TPatch& patch = state.patch;
    const bool loaded =
        original.RootTable() != nullptr && original.Buffer() != nullptr && original.Size() >= TRGDFile::RootTableOffset;
    // The quick bounds of the original's own listing and JSON document: worked out without
    // naming a key or writing a value, they cost little beside reading. Telling the form
    // looks past any white space: until the form is known, the larger of the two.
    const std::uint64_t quickListing = loaded ? rgdtextlisting::ListingSize(original, true).bytes : 0;
    const std::uint64_t quickJson = loaded ? rgdjson::JsonSize(original, true).bytes : 0;
    if (loaded) edited.SetLimit(EditLimit(std::max(quickListing, quickJson)));
    patch.format = DetectFormat(edited);
    if (!loaded) {
        patch.refusal = "the original is not loaded";
        return planned;
    }
    const bool listing = patch.format == TEditFormat::Listing;
    edited.SetLimit(EditLimit(listing ? quickListing : quickJson));
    std::uint64_t ownAtLeast = 0;
    bool apart = false;
    const bool read = listing ? ReadListingEdit(original, edited, patch.changes, patch.refusal, ownAtLeast, apart)
                              : ReadJsonEdit(original, edited, patch.changes, patch.refusal, ownAtLeast);
    // The limit is the exact size's. It costs nearly as much as the listing itself, so it is
    // worked out only for an edit larger than the limit of what the reader met of the
    // original (a size no larger than the exact one); a whole edit of usual size never is.
    // Cut off at the quick bound, or past the limit, what was read may even have looked whole.
    const TSizeWithin own = SizeWithin(
        original, listing ? TOutputForm::Listing : TOutputForm::Json,
        [&edited](const TListingSize& size) { return !edited.Exceeded() && edited.Taken() <= EditLimit(size.bytes); },
        TListingSize{0, ownAtLeast});
    if (!own.within) {
        const std::uint64_t limit = EditLimit(own.size.bytes);
        std::string most;
        rgdtext::AppendGrouped(most, static_cast<std::int64_t>(std::min<std::uint64_t>(limit, INT64_MAX)));
        patch.changes.clear();
        patch.refusal = "the edit is larger than any edit of this file can be (at most " + most + " bytes: its own " +
                        (listing ? "listing" : "JSON document") + " eight times over and 1 MiB more)";
        return planned;
    }
    if (!read) return planned;
    TChangeIndex& index = state.index.emplace(patch.changes);
    // Values the walk found apart from each other and from the tables' entries are held for
    // one path each: then every change writes its own value's bytes only.
    if (!apart && !CheckSharing(original, patch.format, index, patch.refusal)) return planned;

    // The patched copy, decoded where it lies by the final check.
    const auto size = static_cast<std::size_t>(original.Size());
    auto patched = std::make_unique_for_overwrite<char[]>(size + 1);
    std::memcpy(patched.get(), original.Buffer(), size);
    patched[size] = '\0';
    for (const TChange& change : patch.changes) {
        const std::string bytes = ChangeBytes(change);
        std::memcpy(patched.get() + change.range.offset, bytes.data(), bytes.size());
    }
    patch.valuesChanged = DistinctRanges(patch.changes);
    index.ReleaseGroups();
    state.patched = std::move(patched);
    return planned;
}

} // namespace rgdedit
