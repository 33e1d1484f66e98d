#pragma once

// What the listing reader and the JSON reader of an edit share: the claims of the walk beside
// the edit, the changes found, and the first refusal.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "EditClaims.h"
#include "EditTexts.h"
#include "EditValues.h"
#include "SharedValues.h"
#include "gamedata/RgdFile.h"

namespace rgdedit {

class TReader {
public:
    TReader(const TRGDFile& original, TEditFormat format)
        : original_(original), format_(format), claims_(format, original.Size()), asked_(original.Size())
    {
    }

    TChanges changes;
    std::string refusal;
    // A size no larger than the original's own listing or JSON document: what the lines or
    // entries met so far take in it at least.
    std::uint64_t ownAtLeast = 0;

protected:
    virtual ~TReader() = default;
    // The line of the value being read, from 1.
    virtual std::size_t Line() const = 0;

    bool Refuse(const std::string& where, const std::string& why)
    {
        if (refusal.empty()) refusal = where + ": " + why;
        return false;
    }

    // A text of a message (where the value is, its name): given, or worked out by a function
    // when a refusal needs it.
    template <class Text> static std::string Said(const Text& text)
    {
        if constexpr (std::is_invocable_v<const Text&>)
            return text();
        else
            return text;
    }

    // Why a string's new text does not fit: the rest of a sentence after its name.
    static std::string Longer(std::size_t size, std::size_t room)
    {
        return ": the new text has " + std::to_string(size) + (size == 1 ? " character" : " characters") +
               ", and the file holds room for " + std::to_string(room) +
               " there (a string may become shorter or stay as long, never longer)";
    }

    // An 8-bit string (a value or a reference text) asked to become text.
    template <class Where, class Name>
    bool StringChange(const TClaim& claim, std::string_view text, const Where& where, const Name& name)
    {
        const std::string_view old = claim.record->TypeCode() == rdtString && claim.record->StringValue()
                                         ? *claim.record->StringValue()
                                         : std::string_view();
        if (text == old) return true;
        if (text.find('\0') != std::string_view::npos)
            return Refuse(Said(where), Said(name) + ": a string cannot hold a NUL character");
        if (text.size() > old.size()) return Refuse(Said(where), Said(name) + Longer(text.size(), old.size()));
        TChange change;
        change.word = static_cast<std::uint32_t>(text.size());
        return Add(claim, std::move(change), text);
    }

    // typed is the new text as the edit gives it, which messages and the final check show.
    template <class Where, class Name>
    bool WStringChange(const TClaim& claim, std::u16string_view units, const Where& where, const Name& name,
                       std::string_view typed)
    {
        const std::u16string old = *claim.record->WStringValue();
        if (units == old) return true;
        if (units.find(u'\0') != std::u16string_view::npos)
            return Refuse(Said(where), Said(name) + ": a string cannot hold a NUL character");
        if (units.size() > old.size()) return Refuse(Said(where), Said(name) + Longer(units.size(), old.size()));
        TChange change;
        const std::string bytes = UnitBytes(units);
        change.word = static_cast<std::uint32_t>(bytes.size());
        // The text as typed goes after the bytes (see Add).
        return Add(claim, std::move(change), bytes, typed);
    }

    // typed is the value as the edit gives it, which the final check reads again.
    bool WordChange(const TClaim& claim, std::uint32_t word, std::string_view typed)
    {
        TChange change;
        change.word = word;
        return Add(claim, std::move(change), typed);
    }

    // Whether an earlier path to the claim's bytes asked the number or boolean typed exactly
    // so: then this path asks it alike, without reading the text again (the earlier path's
    // text, the same, is read again by the final check). Paths to one value come by the
    // million, and reading each one's number took a tenth of the work.
    bool AskedAsBefore(const TClaim& claim, std::string_view typed)
    {
        if (claim.index > kLastChangePlace || Line() > kLastChangePlace) return false;
        const std::size_t at = asked_.Find(changes, claim.range);
        if (at == TAskedRanges::kNone) return false;
        const TChange& was = changes[at];
        if (!was.IsWord() || was.type != claim.type || was.reference != claim.reference || was.Typed() != typed)
            return false;
        changes.Ask(claim.index);
        return true;
    }

    const TRGDFile& original_;
    TEditFormat format_;
    TClaims claims_;

private:
    // The change, keeping what its messages cannot work out again: its line, and a 16-bit
    // string's text as typed (name, before and after come from the walk and the value).
    // Its text is first and then second (see TChange::text).
    bool Add(const TClaim& claim, TChange change, std::string_view first, std::string_view second = {})
    {
        const std::size_t line = Line();
        if (claim.index > kLastChangePlace || line > kLastChangePlace)
            return Refuse(LineWhere(line), "the edit is too long to patch: it changes a value past its " +
                                               std::to_string(kLastChangePlace) + "th value or line");
        change.claim = static_cast<std::uint32_t>(claim.index);
        change.range = claim.range;
        change.type = static_cast<std::int8_t>(claim.type);
        change.reference = claim.reference;
        change.line = static_cast<std::uint32_t>(line);
        if (const std::size_t at = asked_.Find(changes, change.range); at != TAskedRanges::kNone) {
            const TChange& was = changes[at];
            const std::string_view typed = change.IsWord() ? first : (change.type == rdtWString ? second : "");
            if (change.type != was.type ||
                (change.IsWord() ? change.word != was.word : first.substr(0, change.word) != was.Value()))
                return SharedAskedTwoWays(was, std::move(change), first, second);
            if (typed == was.Typed()) {
                changes.Ask(claim.index);
                return true;
            }
        }
        change.text = changes.Keep(first, second);
        asked_.Add(changes, change.range, changes.size());
        changes.push_back(std::move(change));
        changes.Ask(claim.index);
        return true;
    }

    // A second path to the bytes of an earlier change that asks another value: refused at
    // once, as the sharing check words it.
    bool SharedAskedTwoWays(const TChange& was, TChange change, std::string_view first, std::string_view second)
    {
        change.text = changes.Keep(first, second);
        return Refuse(change.Where(), SharedRefusal(original_, format_, change, &was));
    }

    TAskedRanges asked_;
};

} // namespace rgdedit
