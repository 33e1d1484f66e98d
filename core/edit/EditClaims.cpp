/*
 * Turns the changes of an edit into text for messages and into the bytes that are patched in. A
 * change keeps its claim's number but no name or record, so names and values before come from
 * walking the original's tree again, with a new TTreeSteps and a new TClaims side by side. The
 * numbers match those of the reading only if the tree, the format and the file size are the same.
 * The value after and the new bytes come from the change alone, without a walk.
 */
#include "EditClaims.h"

#include <algorithm>

#include "EditTexts.h"
#include "gamedata/RgdFile.h"
#include "output/RgdTextParts.h"

namespace rgdedit {

namespace {

// The step that makes the claim with the given number, and the claim; false when none does.
bool FindClaim(const TRGDRefTable& root, std::int64_t fileSize, TEditFormat format, std::size_t index,
               std::string& name, bool& reference)
{
    TTreeSteps steps(root);
    TClaims claims(format, fileSize);
    TStep step;
    // Every step goes through claims.Of, Close steps too: it counts the claims and keeps the stack
    // of open tables, so a skipped step would shift the later numbers or unbalance the stack.
    while (steps.Next(step))
        if (const auto claim = claims.Of(step); claim && claim->index == index) {
            name = *step.name;
            reference = claim->reference;
            return true;
        }
    return false;
}

} // namespace

std::string ClaimName(const TRGDRefTable& root, std::int64_t fileSize, TEditFormat format, std::size_t index)
{
    std::string name;
    bool reference = false;
    if (!FindClaim(root, fileSize, format, index, name, reference)) return "?";
    if (reference) name += format == TEditFormat::Json ? " (its ref)" : " (its reference)";
    return name;
}

std::string ClaimStepName(const TRGDRefTable& root, std::int64_t fileSize, TEditFormat format, std::size_t index)
{
    std::string name;
    bool reference = false;
    return FindClaim(root, fileSize, format, index, name, reference) ? name : "?";
}

namespace {

// Calls name(i, its name, its claim) for each change i, in one walk.
template <typename Name>
void NameChanges(const TRGDFile& original, TEditFormat format, const TChanges& changes, Name name)
{
    // A JSON table's "ref" may come after its entries: the changes in the order of their claims.
    std::vector<std::size_t> order(changes.size());
    // order holds places in changes, so the callback still gets the caller's index: claims 7 and 3
    // give the order 1, 0.
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&changes](std::size_t a, std::size_t b) { return changes[a].claim < changes[b].claim; });
    std::size_t next = 0;
    TTreeSteps steps(*original.RootTable());
    TClaims claims(format, original.Size());
    TStep step;
    // Claims and sorted changes both ascend, so next only moves forward and the walk ends once the
    // last change is named. A claim number that the walk does not reach leaves the caller's
    // default.
    while (next < order.size() && steps.Next(step)) {
        const auto claim = claims.Of(step);
        if (!claim) continue;
        for (; next < order.size() && changes[order[next]].claim == claim->index; ++next) {
            std::string text(*step.name);
            if (claim->reference && format == TEditFormat::Json) text += " (its ref)";
            name(order[next], std::move(text), *claim);
        }
    }
}

} // namespace

std::string ChangeName(const TRGDFile& original, TEditFormat format, const TChange& change)
{
    // As NameChanges names it: a JSON table's "ref" is marked, a listing's reference line not.
    std::string name;
    bool reference = false;
    if (!FindClaim(*original.RootTable(), original.Size(), format, change.claim, name, reference)) return "?";
    if (reference && format == TEditFormat::Json) name += " (its ref)";
    return name;
}

std::vector<std::string> ChangeNames(const TRGDFile& original, TEditFormat format, const TChanges& changes)
{
    std::vector<std::string> names(changes.size(), "?");
    NameChanges(original, format, changes,
                [&names](std::size_t i, std::string name, const TClaim&) { names[i] = std::move(name); });
    return names;
}

std::vector<std::string> ChangeBefores(const TRGDFile& original, TEditFormat format, const TChanges& changes)
{
    std::vector<std::string> before(changes.size());
    NameChanges(original, format, changes, [&before](std::size_t i, std::string, const TClaim& claim) {
        // A table without a reference string has no record, and its value before stays empty.
        if (claim.record == nullptr) return;
        if (claim.reference) {
            const TRGDRefTable* table = claim.record->Parent();
            before[i] =
                ReferenceText(table != nullptr ? table->RefText().value_or(std::string_view()) : std::string_view());
        } else {
            before[i] = ListingValue(*claim.record);
        }
    });
    return before;
}

std::vector<std::string> ChangeLines(const TRGDFile& original, TEditFormat format, const TChanges& changes)
{
    // The changes by range: a claim that asked one finds it by its bytes.
    const auto key = [](const TRGDByteRange& range) { return std::pair{range.offset, range.length}; };
    // One change may stand for several claims, so its claim number would find only the first path.
    // The range is the same for all of them.
    std::vector<std::pair<std::pair<std::int64_t, std::int64_t>, std::size_t>> byRange;
    byRange.reserve(changes.size());
    for (std::size_t i = 0; i < changes.size(); ++i) byRange.emplace_back(key(changes[i].range), i);
    std::stable_sort(byRange.begin(), byRange.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> lines;
    TTreeSteps steps(*original.RootTable());
    TClaims claims(format, original.Size());
    TStep step;
    while (steps.Next(step)) {
        const auto claim = claims.Of(step);
        if (!claim || !changes.Asked(claim->index)) continue;
        // Where changes have equal ranges, the stable sort makes this the earliest of them in the
        // edit.
        const auto it = std::lower_bound(byRange.begin(), byRange.end(), key(claim->range),
                                         [](const auto& a, const auto& k) { return a.first < k; });
        if (it == byRange.end() || it->first != key(claim->range)) continue;
        // The claim's own view of the change: a reference text shows as one, its entry as a string.
        TChange change = changes[it->second];
        // Set on the copy, this decides whether ChangeAfter writes a reference text or goes by the
        // type; the stored change stays as it was.
        change.reference = claim->reference;
        std::string name(*step.name);
        if (claim->reference && format == TEditFormat::Json) name += " (its ref)";
        std::string before;
        if (claim->record != nullptr && claim->reference) {
            const TRGDRefTable* table = claim->record->Parent();
            before =
                ReferenceText(table != nullptr ? table->RefText().value_or(std::string_view()) : std::string_view());
        } else if (claim->record != nullptr) {
            before = ListingValue(*claim->record);
        }
        lines.push_back(name + ": " + before + " -> " + ChangeAfter(change));
    }
    return lines;
}

std::string TChange::Value() const
{
    if (IsWord()) return WordBytes(word);
    // For a string, word is a length: with word 4, the first 4 bytes are the value, and what
    // follows is the text as typed.
    return std::string(text.View().substr(0, word));
}

std::string ChangeAfter(const TChange& change)
{
    // Tested before the type, because a reference text has type rdtString too and would otherwise
    // come out as a plain quoted string.
    if (change.reference) return ReferenceText(change.Value());
    switch (change.type) {
    case rdtFloat:
        return FloatText(change.word);
    case rdtBool:
        return std::string(change.word != 0 ? rgdtextlisting::kTrue : rgdtextlisting::kFalse);
    case rdtString:
        return '"' + change.Value() + '"';
    default:
        return std::string(change.Typed());
    }
}

std::string ChangeBytes(const TChange& change)
{
    std::string bytes = change.Value();
    // A 3-byte value in a range of 7 gets 4 zeros, which overwrite the rest of the old text and
    // its terminator. A negative length counts as 0, since the cast would make it huge.
    bytes.resize(static_cast<std::size_t>(std::max<std::int64_t>(change.range.length, 0)), '\0');
    return bytes;
}

} // namespace rgdedit
