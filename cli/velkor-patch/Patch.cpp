/*
 * Works out which bytes of a decoded game-data file an edited listing or JSON document asks to
 * change, and gives back a patched copy or a refusal. PlanPatch detects the format and lets
 * TListingReader or TJsonDocReader compare the edit with the original's tree, collecting a TChange
 * for each difference. CheckSharing then looks for other uses of the same bytes, the changes are
 * written into a copy, and Verify decodes that copy. Later stages find a change by its claim
 * number, so every walk needs a fresh TClaims of the same format.
 */
#include "Patch.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <utility>

#include "JsonReader.h"
#include "dictionary/RgdDic.h"
#include "gamedata/RgdCommon.h"
#include "gamedata/RgdFile.h"
#include "gamedata/RgdRecord.h"
#include "gamedata/RgdRefTable.h"
#include "gamedata/RgdText.h"
#include "output/RgdTextListing.h"
#include "platform/CodePage.h"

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

namespace patch {

namespace {

// 13 words of 4 bytes are the 52 bytes below. The last word is read from bytes 48 to 51, which
// PlanPatch's size test covers, so the two constants must change together.
constexpr int kHeaderWords = 13;
constexpr std::int64_t kHeaderBytes = 52;

// ----------------------------------------------------------------------------------------
// Claims

struct TClaim {
    std::size_t index = 0;
    TRange range;
    // For a table's reference text this is rdtString even when the table has no such string and
    // record is null.
    std::int32_t type = -1;
    const TRGDRecord* record = nullptr; // the value's record; none for a table without a reference string
    bool reference = false;             // a table's reference text
};

// A root is marked by being its own parent, as Verify sets it up, so a parent that is null or the
// table itself both mean not nested.
bool IsNested(const TRGDRefTable& table)
{
    return table.Parent() != nullptr && table.Parent() != &table;
}

// Numbers the claims of a walk (see above) and keeps each open table's reference record.
class TClaims {
public:
    // fileSize: a string that runs to the end of the file without its terminator has
    // room up to the end only.
    TClaims(TEditFormat format, std::int64_t fileSize) : format_(format), fileSize_(fileSize) {}

    // The claim a step makes, if any: a table's reference text on Open, a value on Value.
    std::optional<TClaim> Of(const TStep& step)
    {
        // Every step of the walk has to be passed in, in order, even where the caller has no use
        // for it: Open pushes onto refs_, Close pops, and a Value reads the back.
        if (step.kind == TStep::Close) {
            refs_.pop_back();
            return std::nullopt;
        }
        if (step.kind == TStep::Open) {
            const TRGDRecord* ref = RefRecord(*step.table);
            refs_.push_back(ref);
            // The push above comes before this return so that the root's Close finds its entry. In
            // a listing the root's reference string has no line here; its record is claimed later
            // as a plain value.
            if (format_ == TEditFormat::Listing && !IsNested(*step.table)) return std::nullopt;
            // A number is used up only when a claim is made. Making one claim more or less in one
            // walk would shift the later numbers and tie changes to the wrong values.
            TClaim claim{next_++, {}, rdtString, ref, true};
            if (ref != nullptr) claim.range = InFile(ValueRange(*ref));
            return claim;
        }
        const TRGDRecord& record = *step.record;
        // A listing shows a nested table's reference string in the table's opening line.
        if (format_ == TEditFormat::Listing && &record == refs_.back() && IsNested(*step.table)) return std::nullopt;
        // In JSON a table's reference string is claimed twice, as the table's "ref" and as an
        // entry. Both claims cover the same bytes, so an edit has to change both alike or
        // CheckSharing refuses it.
        return TClaim{next_++, InFile(ValueRange(record)), record.TypeCode(), &record, false};
    }

private:
    TRange InFile(TRange range) const
    {
        // Keeps writes inside the file: a range of 8 bytes at position 96 of a 100-byte file is
        // cut to 4.
        range.length = std::min(range.length, fileSize_ - range.position);
        return range;
    }

    TEditFormat format_;
    std::int64_t fileSize_;
    std::size_t next_ = 0;
    // One item for each open table, innermost last; null where the table has no reference string.
    std::vector<const TRGDRecord*> refs_;
};

// ----------------------------------------------------------------------------------------
// Texts

// A value as the listing writes it after "NAME = ".
std::string ListingValue(const TRGDRecord& record)
{
    std::string out;
    rgdtextlisting::AppendValue(out, record);
    // AppendValue begins with " = ", and those three characters are cut here.
    return out.substr(3);
}

std::string ReferenceText(std::string_view ref)
{
    // The opening is 12 characters and the closing 3. TListingReader::Reference cuts the text out
    // by these lengths, so the two must agree.
    std::string out = "Reference([[";
    out += ref;
    out += "]])";
    return out;
}

std::string WordBytes(std::uint32_t word)
{
    // Low byte first whatever the machine's own order: 0x3F800000 becomes the bytes 00 00 80 3F.
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i) out[static_cast<std::size_t>(i)] = static_cast<char>(word >> (8 * i));
    return out;
}

std::string FloatText(std::uint32_t bits)
{
    std::string out;
    rgdtext::AppendFloat(out, bits);
    return out;
}

// At most about 100 bytes of an edited text, for a message.
std::string Shown(std::string_view text)
{
    constexpr std::size_t kMost = 100;
    std::string out(text.substr(0, kMost));
    // Line breaks become spaces so that a message stays on one line even when the quoted value
    // spans several.
    for (char& c : out)
        if (c == '\r' || c == '\n') c = ' ';
    if (text.size() > kMost) out += "...";
    return out;
}

// Whether UTF-16 text is the 8-bit text read through Windows-1252, without making either.
bool SameText(std::u16string_view units, std::string_view text)
{
    // Each Windows-1252 byte is read as exactly one UTF-16 unit, so texts of different lengths
    // cannot match and one index serves both.
    if (units.size() != text.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (units[i] != Cp1252ToUnicode(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

// Whether the text holds an LF without a CR before it.
bool HasBareLineFeed(std::string_view text)
{
    for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1))
        if (at == 0 || text[at - 1] != '\r') return true;
    return false;
}

std::string LineWhere(std::size_t line)
{
    return "line " + std::to_string(line);
}

// The value the decoded record holds, as TChange::value has it.
std::string DecodedValue(const TRGDRecord& record)
{
    // Types without a comparable value, and values that could not be decoded, give an empty
    // string. Verify compares two such results, so these entries count as equal.
    switch (record.TypeCode()) {
    case rdtFloat:
    case rdtBool:
        return record.WordValue() ? WordBytes(*record.WordValue()) : std::string();
    case rdtString:
        return record.StringValue() ? std::string(*record.StringValue()) : std::string();
    case rdtWString:
        return record.WStringBytes() ? std::string(*record.WStringBytes()) : std::string();
    default:
        return {};
    }
}

// ----------------------------------------------------------------------------------------
// Reading the edit

class TReader {
public:
    TReader(const TRGDFile& original, TEditFormat format)
        : original_(original), format_(format), claims_(format, original.Size())
    {
    }

    // A listing's changes come in walk order. Those of a JSON document come in the order of its
    // members, so nothing later may rely on this vector being sorted by claim.
    std::vector<TChange> changes;
    std::string refusal;

protected:
    bool Refuse(const std::string& where, const std::string& why)
    {
        // The first refusal stands. Callers often refuse again with a more general text on the way
        // out, and this keeps the precise one. The result is false throughout, so it can be
        // returned directly.
        if (refusal.empty()) refusal = where + ": " + why;
        return false;
    }

    // An 8-bit string (a value or a reference text) asked to become text.
    bool StringChange(const TClaim& claim, std::string_view text, std::string where, std::string name,
                      std::string before, std::string after)
    {
        // When the record is not a string or has no decoded value, the old text counts as empty.
        // Any new text is then longer than it and is refused below.
        const std::string_view old = claim.record->TypeCode() == rdtString && claim.record->StringValue()
                                         ? *claim.record->StringValue()
                                         : std::string_view();
        if (text == old) return true;
        // A NUL would end the string early when the file is decoded again, and the rest of the new
        // text would be lost.
        if (text.find('\0') != std::string_view::npos)
            return Refuse(where, name + ": a string cannot hold a NUL character");
        if (text.size() > old.size())
            return Refuse(where, name + ": the new text has " + std::to_string(text.size()) +
                                     " characters, and the file holds room for " + std::to_string(old.size()) +
                                     " there (a string may become shorter or stay as long, never longer)");
        TChange change;
        change.value.assign(text);
        change.bytes = change.value;
        // Pads with NULs to the whole range so that no tail of the old text remains. With a range
        // of 6 bytes, "orc" over "grunt" writes o, r, c and three NULs. The value above stays
        // unpadded because Verify compares it with the decoded text.
        change.bytes.resize(static_cast<std::size_t>(claim.range.length), '\0');
        Add(claim, std::move(change), std::move(where), std::move(name), std::move(before), std::move(after));
        return true;
    }

    bool WStringChange(const TClaim& claim, std::u16string_view units, std::string where, std::string name,
                       std::string before, std::string after)
    {
        // Dereferenced without a test: callers pass only claims of rdtWString records.
        const std::u16string old = *claim.record->WStringValue();
        if (units == old) return true;
        if (units.find(u'\0') != std::u16string_view::npos)
            return Refuse(where, name + ": a string cannot hold a NUL character");
        if (units.size() > old.size())
            return Refuse(where, name + ": the new text has " + std::to_string(units.size()) +
                                     " characters, and the file holds room for " + std::to_string(old.size()) +
                                     " there (a string may become shorter or stay as long, never longer)");
        TChange change;
        // Lengths were compared in UTF-16 units, but the range counts bytes. The units are
        // therefore turned into bytes before the padding below.
        change.value = UnitBytes(units);
        change.bytes = change.value;
        change.bytes.resize(static_cast<std::size_t>(claim.range.length), '\0');
        Add(claim, std::move(change), std::move(where), std::move(name), std::move(before), std::move(after));
        return true;
    }

    void WordChange(const TClaim& claim, std::uint32_t word, std::string where, std::string name, std::string before,
                    std::string after)
    {
        // Makes a change unconditionally; the callers compare with the old word first. A word has
        // a fixed size, so the value and the bytes written are the same.
        TChange change;
        change.value = WordBytes(word);
        change.bytes = change.value;
        Add(claim, std::move(change), std::move(where), std::move(name), std::move(before), std::move(after));
    }

    const TRGDFile& original_;
    TEditFormat format_;
    TClaims claims_;

private:
    void Add(const TClaim& claim, TChange change, std::string where, std::string name, std::string before,
             std::string after)
    {
        // The number, range and type are copied out of the claim because the claim itself does not
        // outlive the step. The range is where PlanPatch later writes the bytes.
        change.claim = claim.index;
        change.range = claim.range;
        change.type = claim.type;
        change.where = std::move(where);
        change.name = std::move(name);
        change.before = std::move(before);
        change.after = std::move(after);
        changes.push_back(std::move(change));
    }
};

// An edited listing, read line by line beside the walk.
class TListingReader : public TReader {
public:
    TListingReader(const TRGDFile& original, TTextStream& edited)
        : TReader(original, TEditFormat::Listing), input_(edited)
    {
    }

    // The walk of the original leads and the edit follows: each claim that has a line takes its
    // lines from the input. A line removed or inserted therefore shows up as a wrong name at the
    // next claim, or as a missing or extra line at the end.
    bool Read()
    {
        if (!Header()) return false;
        TTreeSteps steps(*original_.RootTable());
        TStep step;
        while (steps.Next(step)) {
            const auto claim = claims_.Of(step);
            if (!claim) continue;
            if (claim->reference) {
                if (!Reference(step, *claim)) return false;
            } else if (claim->record->TypeCode() == rdtString && claim->record->KeyHash() == RefKeyHash) {
                continue; // no line of its own: the file keeps it
            } else if (!Value(step, *claim)) {
                return false;
            }
        }
        // The walk is over, so a further line can only be one that was added.
        bool tooLong = false;
        if (input_.NextLine(physical_, kHeaderLineLimit, tooLong))
            return Refuse(LineWhere(lines_ + 1),
                          "'" + Shown(physical_) + "' comes after the listing's last line: lines cannot be added");
        return true;
    }

private:
    // The most a header line can be: far more than any, and little enough to hold.
    static constexpr std::size_t kHeaderLineLimit = 4096;
    // What a value's text may exceed its original line by (a float with many digits).
    static constexpr std::size_t kLineSlack = 65536;

    bool Header()
    {
        // The sixteen expected lines are built from the original's own header words, two before
        // the 13 words and one after, and the edit must repeat them exactly.
        std::vector<std::string> header{"-- ***Header start***", "\t-- HDL 0000000D # Number of entries below"};
        for (int k = 0; k < kHeaderWords; ++k) {
            std::string line = "\t-- HDR 0x";
            rgdtext::AppendHex8(line, rgdtext::ReadU32(original_.Buffer() + 4 * k));
            header.push_back(std::move(line));
        }
        header.emplace_back("-- ***Header end***");
        for (std::size_t i = 0; i < header.size(); ++i) {
            bool tooLong = false;
            if (!input_.NextLine(physical_, kHeaderLineLimit, tooLong))
                return Refuse(LineWhere(i + 1), "the edit ends inside the header block");
            ++lines_;
            // The first line is judged apart, because a mismatch there usually means the whole
            // text is of another kind. A line feed inside it shows that the stream found no CR LF
            // to split at.
            if (i == 0 && physical_ != header[0]) {
                if (physical_.find('\n') != std::string::npos)
                    return Refuse("line 1", "the lines end in LF alone; a listing's lines end in CR LF");
                return Refuse("line 1", "not a listing as velkor-dump writes it, nor a JSON document");
            }
            if (physical_ != header[i])
                return Refuse(LineWhere(i + 1), "'" + Shown(physical_) + "' where the listing has '" +
                                                    Shown(header[i]) + "': the header cannot change");
        }
        return true;
    }

    // The next logical line, as many physical lines as the original line spans (a value
    // may hold CR LF); none when the edit has ended or refused.
    std::optional<std::string_view> Take(std::string_view original)
    {
        // The line count comes from the original, not from the edit. An original value "a CR LF b"
        // spans two physical lines, so two are taken and joined again; a value cannot gain or lose
        // a CR LF without putting the later lines out of step.
        std::size_t count = 1;
        for (std::size_t at = original.find("\r\n"); at != std::string_view::npos; at = original.find("\r\n", at + 2))
            ++count;
        line_.clear();
        // Set before reading, so that messages about a value of several lines name its first line.
        lineNumber_ = lines_ + 1;
        // The view returned points into physical_ or line_, and the next call overwrites it.
        // Callers must copy what they keep.
        if (count == 1) { // the line itself, without a copy
            if (!NextPhysical(original)) return std::nullopt;
            return std::string_view(physical_);
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (!NextPhysical(original)) return std::nullopt;
            if (i > 0) line_ += "\r\n";
            line_ += physical_;
        }
        return std::string_view(line_);
    }

    // One physical line of the edit into physical_, for a line of the original; false when
    // the edit has ended or the line is refused.
    bool NextPhysical(std::string_view original)
    {
        bool tooLong = false;
        // The limit allows each physical line the length of the whole original line plus the
        // slack, so an edit cannot make the reader hold an unbounded line.
        if (!input_.NextLine(physical_, original.size() + kLineSlack, tooLong)) {
            Ended(original);
            return false;
        }
        ++lines_;
        if (tooLong) {
            Refuse(LineWhere(lines_), "the line is far longer than any the file has room for");
            return false;
        }
        return true;
    }

    bool Ended(std::string_view name)
    {
        return Refuse(LineWhere(lines_ + 1),
                      "the edit ends where the listing goes on with " + Shown(name) + ": lines cannot be removed");
    }

    // Whether the edited line begins with the original's "NAME = "; refuses otherwise.
    bool SameName(std::string_view edited, std::string_view name, std::string_view original)
    {
        // The size is tested first, so both substr calls stay in range. A true result also lets
        // the callers cut off the name and three more characters without a further test.
        if (edited.size() >= name.size() + 3 && edited.substr(0, name.size()) == name &&
            edited.substr(name.size(), 3) == " = ")
            return true;
        return Refuse(LineWhere(lineNumber_), "'" + Shown(edited) + "' where the listing has '" + Shown(original) +
                                                  "': names, lines and their order cannot change (and the dictionary "
                                                  "must be the one the edit was made with)");
    }

    bool Reference(const TStep& step, const TClaim& claim)
    {
        // A table without a reference string is listed with nothing between the brackets, so an
        // empty text stands in for it.
        const std::string_view ref = step.table->RefText().value_or(std::string_view());
        const std::string before = ReferenceText(ref);
        const std::string original = std::string(step.name) + " = " + before;
        const auto edited = Take(original);
        // Take has already recorded why it failed, be it the end of the edit or an overlong line.
        // Refuse keeps that text, so this call only supplies the false.
        if (!edited) return Ended(original);
        if (*edited == original) return true;
        if (!SameName(*edited, step.name, original)) return false;
        std::string_view value = edited->substr(step.name.size() + 3);
        if (!value.starts_with("Reference([[") || !value.ends_with("]])") || value.size() < 15)
            return Refuse(LineWhere(lineNumber_),
                          "'" + Shown(*edited) + "': only the text between [[ and ]] of a reference line can change");
        // 15 is the 12 characters before the text and the 3 after it, and the test above keeps the
        // subtraction from wrapping. "Reference([[abc]])" has 18 characters, so 3 are taken from
        // position 12.
        value = value.substr(12, value.size() - 15);
        const std::string name(step.name);
        // The edited text differs from the empty one shown, but without a record there is no place
        // in the file to write it.
        if (claim.record == nullptr)
            return Refuse(LineWhere(lineNumber_),
                          name + ": the table has no reference string in the file to hold '" + Shown(value) + "'");
        return StringChange(claim, value, LineWhere(lineNumber_), name, before, ReferenceText(value));
    }

    bool Value(const TStep& step, const TClaim& claim)
    {
        const TRGDRecord& record = *claim.record;
        // The line as the listing has it, in a buffer of its own: most lines are unchanged.
        listed_.assign(step.name);
        const std::size_t valueAt = listed_.size() + 3; // after " = "
        rgdtextlisting::AppendValue(listed_, record);
        const auto edited = Take(listed_);
        if (!edited) return Ended(listed_);
        // Unchanged lines leave before the value is parsed. A value whose text could not be read
        // back, or one of an unknown type, is therefore accepted as long as it is left alone.
        if (*edited == listed_) return true;
        const std::string original = listed_;
        const std::string before = original.substr(valueAt);
        // A value that already held a bare line feed may keep it; only one that the edit brought
        // in is refused.
        if (HasBareLineFeed(*edited) && !HasBareLineFeed(original))
            return Refuse(LineWhere(lineNumber_),
                          "'" + Shown(*edited) + "': a line ends in LF alone, and a listing's lines end in CR LF");
        if (!SameName(*edited, step.name, original)) return false;
        const std::string_view value = edited->substr(step.name.size() + 3);
        const std::string name(step.name);
        const std::string where = LineWhere(lineNumber_);
        std::string why;
        switch (record.TypeCode()) {
        case rdtFloat: {
            const auto bits = ParseListingFloat(value, why);
            if (!bits) return Refuse(where, name + " = " + Shown(value) + ": " + why);
            // Bits are compared, not texts, so another spelling of the same number is no change.
            // The new text is the float as FloatText writes it rather than as typed, because
            // Verify compares it with the line listed from the patched file.
            if (*bits != *record.WordValue()) WordChange(claim, *bits, where, name, before, FloatText(*bits));
            return true;
        }
        case rdtBool: {
            if (value != "true" && value != "false")
                return Refuse(where, name + " = " + Shown(value) + ": a boolean is true or false");
            const bool asked = value == "true";
            // Compared as truth values: a stored word of 5 already means true, so "true" leaves it
            // at 5. Only a real switch writes 1 or 0.
            if (asked != (*record.WordValue() != 0))
                WordChange(claim, asked ? 1 : 0, where, name, before, std::string(value));
            return true;
        }
        case rdtString:
            // The length test catches a single quote mark, which would pass as both the first and
            // the last character.
            if (value.size() < 2 || value.front() != '"' || value.back() != '"')
                return Refuse(where, name + " = " + Shown(value) + ": a string stands between double quotes");
            return StringChange(claim, value.substr(1, value.size() - 2), where, name, before, std::string(value));
        case rdtWString:
            // Unlike an 8-bit string, this value has no quotes to cut: everything after " = " is
            // its text.
            return WStringChange(claim, FromCp1252(value), where, name, before, std::string(value));
        default:
            return Refuse(where, "'" + Shown(*edited) + "': an entry of an unknown type cannot change");
        }
    }

    TTextStream& input_;
    std::string physical_;       // the last physical line read
    std::string line_;           // the logical line being read, when it spans several
    std::string listed_;         // the line as the listing has it
    std::size_t lines_ = 0;      // physical lines read
    std::size_t lineNumber_ = 0; // where the logical line begins, from 1
};

// An edited JSON document, read beside the walk: every table, entry and member is matched
// to the original as it comes. Members may come in any order.
class TJsonDocReader : public TReader {
public:
    TJsonDocReader(const TRGDFile& original, TTextStream& edited)
        : TReader(original, TEditFormat::Json), json_(edited), steps_(*original.RootTable())
    {
    }

    // A stack of frames stands for the objects and arrays now open, and each token goes to the
    // innermost one. The reader steps through the original's tree only where a table or entry
    // opens or an entries array ends, so members can be matched in any order.
    bool Read()
    {
        using T = TJsonReader::Token;
        if (Next() != T::ObjectStart) return Expected("the document to be an object");
        stack_.push_back(Frame{Frame::Document});
        while (!stack_.empty()) {
            const T token = Next();
            if (token == T::Error) return false;
            // Handlers may push onto or pop from stack_, which invalidates this reference. Only ok
            // is read after the switch.
            Frame& frame = stack_.back();
            bool ok = true;
            switch (frame.kind) {
            case Frame::Document:
            case Frame::Table:
            case Frame::Entry:
                ok = token == T::ObjectEnd ? Close(frame) : token == T::Name ? Member(frame) : Expected("a member");
                break;
            case Frame::Header:
                ok = HeaderWord(frame, token);
                break;
            case Frame::Entries:
                ok = EntriesItem(frame, token);
                break;
            }
            if (!ok) return false;
        }
        return Next() == T::End;
    }

private:
    struct Frame {
        enum Kind { Document, Header, Table, Entries, Entry };
        explicit Frame(Kind k) : kind(k) {}
        Kind kind;
        unsigned seen = 0; // members met, one bit each
        int words = 0;     // header words met
        // On an entry this is set only when its value is a table, and EntryValue tells table
        // entries apart by it. On the other frames it is the table being read.
        const TRGDRefTable* table = nullptr;
        const TRGDRecord* record = nullptr;
        std::optional<TClaim> claim; // an entry's value, a table's "ref"
        std::string name;
    };

    // The next token; a token that breaks the grammar is the refusal, whatever the caller
    // makes of it after.
    TJsonReader::Token Next()
    {
        const TJsonReader::Token token = json_.Next();
        // Grammar errors are recorded here, so a caller that goes on to say what it expected does
        // not replace the reason.
        if (token == TJsonReader::Token::Error) Refuse(Where(), "not JSON as velkor-dump writes it: " + json_.Error());
        return token;
    }
    std::string Where() const { return LineWhere(json_.Line()); }
    bool Expected(const std::string& what) { return Refuse(Where(), "expected " + what); }

    // The only way this reader moves the walk on, so each step is numbered exactly once. claim_ is
    // overwritten by the next step, and whoever needs it later copies it into a frame.
    bool Step(TStep& step)
    {
        if (!steps_.Next(step)) return false;
        claim_ = claims_.Of(step);
        return true;
    }

    // The member's bit in its object; refuses a member that is not there or comes twice.
    bool Seen(Frame& frame, std::initializer_list<std::u16string_view> members, const std::u16string& name, int& bit)
    {
        // The bit is the member's place in the list passed in. For an entry, "type" is third, so
        // it gives bit 2 and sets the mask 4. Member and EntryMember branch on these places, so
        // reordering a list changes their meaning.
        int i = 0;
        for (const auto member : members) {
            if (name == member) {
                if ((frame.seen & (1u << i)) != 0) return Refuse(Where(), "a member comes twice");
                frame.seen |= 1u << i;
                bit = i;
                return true;
            }
            ++i;
        }
        std::string why;
        const auto text = ToCp1252(name, why);
        return Refuse(Where(), "a member \"" + Shown(text.value_or("?")) + "\" that the document does not have");
    }

    bool Member(Frame& frame)
    {
        using T = TJsonReader::Token;
        int bit = 0;
        switch (frame.kind) {
        case Frame::Document:
            if (!Seen(frame, {u"header", u"GameData"}, json_.Text(), bit)) return false;
            if (bit == 0) {
                if (Next() != T::ArrayStart) return Expected("the header's words");
                stack_.push_back(Frame{Frame::Header});
                return true;
            }
            if (Next() != T::ObjectStart) return Expected("the GameData table");
            {
                TStep step;
                if (!Step(step)) return Refuse(Where(), "the document goes on after the file's last entry");
                Frame table{Frame::Table};
                table.table = step.table;
                // Copied now because "ref" may come after "entries", when claim_ has long moved on
                // to another step.
                table.claim = claim_;
                table.name = step.name;
                stack_.push_back(std::move(table));
            }
            return true;
        case Frame::Table:
            if (!Seen(frame, {u"ref", u"entries"}, json_.Text(), bit)) return false;
            // A "ref" is a single token and is read on the spot; it needs no frame of its own.
            if (bit == 0) return Ref(frame);
            if (Next() != T::ArrayStart) return Expected("the table's entries");
            {
                Frame entries{Frame::Entries};
                entries.table = frame.table;
                entries.name = frame.name;
                stack_.push_back(std::move(entries)); // frame is no longer valid
            }
            return true;
        default: // Frame::Entry
            if (!Seen(frame, {u"key", u"name", u"type", u"value"}, json_.Text(), bit)) return false;
            return EntryMember(frame, bit);
        }
    }

    bool Close(Frame& frame)
    {
        // An entry has four members, bits 0 to 3, which is 0xF. The document and a table have two
        // each, which is 0x3.
        const unsigned all = frame.kind == Frame::Entry ? 0xF : 0x3;
        if (frame.seen != all) return Refuse(Where(), frame.name + ": a member is missing");
        stack_.pop_back();
        return true;
    }

    bool HeaderWord(Frame& frame, TJsonReader::Token token)
    {
        using T = TJsonReader::Token;
        if (token == T::ArrayEnd) {
            if (frame.words != kHeaderWords) return Refuse(Where(), "the header has 13 words and cannot change");
            stack_.pop_back();
            return true;
        }
        // The count is tested before the word is read, so a fourteenth item never reaches past the
        // 52 header bytes.
        if (token != T::String || frame.words >= kHeaderWords)
            return Refuse(Where(), "the header has 13 words and cannot change");
        std::string word = "0x";
        rgdtext::AppendHex8(word, rgdtext::ReadU32(original_.Buffer() + 4 * frame.words));
        // Raised before the comparison so that the message counts words from 1.
        ++frame.words;
        if (!SameText(json_.Text(), word))
            return Refuse(Where(), "header word " + std::to_string(frame.words) + " is " + word +
                                       " and the header cannot change");
        return true;
    }

    bool EntriesItem(Frame& frame, TJsonReader::Token token)
    {
        using T = TJsonReader::Token;
        TStep step;
        if (token == T::ArrayEnd) {
            // The table's Close step is taken at the end of its entries array, not at the end of
            // its object, because "ref" may still follow.
            if (!Step(step)) return Refuse(Where(), "the document goes on after the file's last entry");
            if (step.kind != TStep::Close)
                return Refuse(Where(), "the entries of " + frame.name + " end where the file goes on with " +
                                           std::string(step.name) + ": entries cannot be removed");
            stack_.pop_back();
            return true;
        }
        if (token != T::ObjectStart) return Expected("an entry");
        if (!Step(step)) return Refuse(Where(), "the document goes on after the file's last entry");
        // The edit opens another entry where the original's table has ended.
        if (step.kind == TStep::Close)
            return Refuse(Where(), frame.name + " has no more entries: entries cannot be added");
        Frame entry{Frame::Entry};
        entry.record = step.record;
        entry.name = step.name;
        entry.claim = claim_;
        // An Open step met here is an entry whose value is a table: its record gives the key and
        // type, and its table is what "value" must describe.
        if (step.kind == TStep::Open) entry.table = step.table;
        stack_.push_back(std::move(entry)); // frame is no longer valid
        return true;
    }

    bool Ref(Frame& frame)
    {
        using T = TJsonReader::Token;
        const TJsonReader::Token token = Next();
        const auto ref = frame.table->RefText();
        const std::string where = Where();
        const std::string name = frame.name + " (its ref)";
        if (token == T::Null) {
            // Null matches only a table that has no reference text. The opposite case, a string
            // where the table has none, is refused further down.
            if (ref) return Refuse(where, name + ": the reference text cannot be removed");
            return true;
        }
        if (token != T::String) return Expected("a string or null");
        std::string why;
        // Fails when a character has no place in the 8-bit code page, since the file could not
        // hold it.
        const auto text = ToCp1252(json_.Text(), why);
        if (!text) return Refuse(where, name + ": " + why);
        if (!ref) return Refuse(where, name + ": the table has no reference string in the file to hold one");
        return StringChange(*frame.claim, *text, where, name, ReferenceText(*ref), ReferenceText(*text));
    }

    static std::string TypeText(std::int32_t type)
    {
        switch (type) {
        case rdtFloat:
            return "float";
        case rdtBool:
            return "bool";
        case rdtString:
            return "string";
        case rdtWString:
            return "wstring";
        case rdtTable:
            return "table";
        default:
            // An unknown type is shown as its number, which EntryMember expects as a bare JSON
            // number rather than a string.
            return std::to_string(type);
        }
    }

    bool EntryMember(Frame& frame, int bit)
    {
        using T = TJsonReader::Token;
        const TRGDRecord& record = *frame.record;
        const T token = Next();
        const std::string where = Where();
        switch (bit) {
        case 0: { // key
            std::string key = "0x";
            rgdtext::AppendHex8(key, record.KeyHash());
            if (token != T::String || !SameText(json_.Text(), key))
                return Refuse(where, frame.name + ": the key is " + key + " and cannot change");
            return true;
        }
        case 1: { // name
            // Without a dictionary, or for a key it does not name, the edit must hold null. A
            // different dictionary from the one used for the edit is therefore noticed here.
            const TRGDDic* dictionary = original_.Dictionary();
            const auto name = dictionary != nullptr ? dictionary->NameOf(record.KeyHash()) : std::nullopt;
            bool same = false;
            if (token == T::Null) {
                same = !name;
            } else if (token == T::String && name) {
                same = SameText(json_.Text(), *name);
            }
            if (!same)
                return Refuse(where, frame.name +
                                         ": the name cannot change (and the dictionary must be the one the edit "
                                         "was made with)");
            return true;
        }
        case 2: { // type
            const std::string type = TypeText(record.TypeCode());
            const bool named = record.TypeCode() == rdtFloat || record.TypeCode() == rdtBool ||
                               record.TypeCode() == rdtString || record.TypeCode() == rdtWString ||
                               record.TypeCode() == rdtTable;
            const bool same = named ? token == T::String && SameText(json_.Text(), type)
                                    : token == T::Number && json_.NumberText() == type;
            if (!same) return Refuse(where, frame.name + ": the type is " + type + " and cannot change");
            return true;
        }
        default: // value
            return EntryValue(frame, token);
        }
    }

    bool EntryValue(Frame& frame, TJsonReader::Token token)
    {
        using T = TJsonReader::Token;
        const TRGDRecord& record = *frame.record;
        const std::string where = Where();
        const std::string& name = frame.name;
        if (frame.table != nullptr) {
            if (token != T::ObjectStart) return Refuse(where, name + ": the value of a table entry is its table");
            Frame table{Frame::Table};
            table.table = frame.table;
            // The claim made at the Open step is for the table's reference text, so it moves from
            // the entry's frame to the table's, where Ref uses it.
            table.claim = frame.claim;
            table.name = frame.name;
            stack_.push_back(std::move(table)); // frame is no longer valid
            return true;
        }
        const TClaim& claim = *frame.claim;
        std::string why;
        switch (record.TypeCode()) {
        case rdtFloat: {
            const std::uint32_t old = *record.WordValue();
            std::optional<std::uint32_t> bits;
            if (token == T::Number) {
                bits = ParseJsonFloat(json_.NumberText(), why);
                if (!bits) return Refuse(where, name + ": " + std::string(json_.NumberText()) + " is " + why);
            } else if (token == T::String && json_.Text() == u"inf") {
                bits = 0x7F800000u;
            } else if (token == T::String && json_.Text() == u"-inf") {
                bits = 0xFF800000u;
            } else if (token == T::String && json_.Text() == u"nan") {
                // All exponent bits set and a nonzero fraction make a NaN. The word "nan" cannot
                // carry the other bits, so an old 0x7FC00001 is kept as it is and counts as
                // unchanged; only a former number gets the standard quiet NaN.
                const bool wasNan = (old & 0x7F800000u) == 0x7F800000u && (old & 0x7FFFFF) != 0;
                bits = wasNan ? old : QuietNan(false);
            } else {
                return Refuse(where, name + ": a float is a number, \"inf\", \"-inf\" or \"nan\"");
            }
            // Compared as bits, so 0x00000000 and 0x80000000 count as different although the two
            // zeros are equal as floats.
            if (*bits != old) WordChange(claim, *bits, where, name, FloatText(old), FloatText(*bits));
            return true;
        }
        case rdtBool: {
            if (token != T::True && token != T::False) return Refuse(where, name + ": a boolean is true or false");
            const bool asked = token == T::True;
            const bool was = *record.WordValue() != 0;
            if (asked != was)
                WordChange(claim, asked ? 1 : 0, where, name, was ? "true" : "false", asked ? "true" : "false");
            return true;
        }
        case rdtString: {
            if (token != T::String) return Refuse(where, name + ": a string value is a JSON string");
            const auto text = ToCp1252(json_.Text(), why);
            if (!text) return Refuse(where, name + ": " + why);
            // The new text is put in quotes so that the before and after texts have the same form.
            return StringChange(claim, *text, where, name, ListingValue(record), '"' + *text + '"');
        }
        case rdtWString: {
            if (token != T::String) return Refuse(where, name + ": a string value is a JSON string");
            const std::u16string& units = json_.Text();
            const std::u16string old = *record.WStringValue();
            // The document's form of a string may differ from the units in the file. Without this
            // test, a value nobody touched would then be taken for a change.
            if (units == AsJsonShowsIt(old)) return true; // as velkor-dump wrote it
            return WStringChange(claim, units, where, name, ListingValue(record),
                                 WideToAnsi(units.data(), units.size()));
        }
        default:
            if (token != T::Null) return Refuse(where, name + ": an entry of an unknown type has no value to change");
            return true;
        }
    }

    TJsonReader json_;
    TTreeSteps steps_;
    std::optional<TClaim> claim_; // the claim of the last step taken
    std::vector<Frame> stack_;
};

// ----------------------------------------------------------------------------------------
// Checking the changes against everything else the file holds in their bytes

class TChangeIndex {
public:
    // Keeps a reference to the vector and positions into it, so the changes must outlive the index
    // and stay as they are while it is used.
    explicit TChangeIndex(const std::vector<TChange>& changes) : changes_(changes)
    {
        for (std::size_t i = 0; i < changes.size(); ++i) {
            byPosition_.push_back(i);
            byClaim_.emplace_back(changes[i].claim, i);
            longest_ = std::max(longest_, changes[i].range.length);
        }
        std::sort(byPosition_.begin(), byPosition_.end(), [&changes](std::size_t a, std::size_t b) {
            return changes[a].range.position < changes[b].range.position;
        });
        std::sort(byClaim_.begin(), byClaim_.end());
    }

    // The change a claim asks, or none.
    const TChange* OfClaim(std::size_t claim) const
    {
        // A pair with 0 as its second part is the smallest for that claim, so the search lands on
        // the claim's change if there is one.
        const auto it = std::lower_bound(byClaim_.begin(), byClaim_.end(), std::pair{claim, std::size_t{0}});
        return it != byClaim_.end() && it->first == claim ? &changes_[it->second] : nullptr;
    }

    // Calls visit(change) for each change whose bytes overlap the range, until it says false.
    template <typename Visit> bool ForOverlapping(const TRange& range, Visit visit) const
    {
        // An empty range overlaps nothing, and true means that no visit objected.
        if (range.length <= 0) return true;
        // The first change that starts at or after the range's end; those before it that
        // overlap start less than the longest change's length before the range.
        auto it =
            std::lower_bound(byPosition_.begin(), byPosition_.end(), range.End(),
                             [this](std::size_t i, std::int64_t end) { return changes_[i].range.position < end; });
        while (it != byPosition_.begin()) {
            --it;
            const TChange& change = changes_[*it];
            // With a longest change of 20 bytes and a range starting at 100, a change starting at
            // 80 ends at 100 at the latest, and those before it end no later. The scan can stop
            // there instead of going back to the first change.
            if (change.range.position + longest_ <= range.position) break;
            if (change.range.Overlaps(range) && !visit(change)) return false;
        }
        return true;
    }

private:
    const std::vector<TChange>& changes_;
    std::vector<std::size_t> byPosition_;
    std::vector<std::pair<std::size_t, std::size_t>> byClaim_;
    std::int64_t longest_ = 0;
};

// The name of the claim with the given number, for a message.
std::string ClaimName(const TRGDRefTable& root, std::int64_t fileSize, TEditFormat format, std::size_t index)
{
    // Repeats the walk up to the wanted number, which costs time but is done only for a message.
    // CheckSharing and Verify do not read step names in their own walks and come here for them.
    TTreeSteps steps(root);
    TClaims claims(format, fileSize);
    TStep step;
    while (steps.Next(step))
        if (const auto claim = claims.Of(step); claim && claim->index == index) {
            std::string name(step.name);
            if (claim->reference) name += format == TEditFormat::Json ? " (its ref)" : " (its reference)";
            return name;
        }
    return "?";
}

bool CheckSharing(const TRGDFile& original, TEditFormat format, const std::vector<TChange>& changes,
                  std::string& refusal)
{
    // Goes through everything the tree reads and asks whether a change touches it. If two entries
    // point at the same string and only one was edited, the other's claim overlaps the change
    // without asking for it, and the edit is refused.
    const TChangeIndex index(changes);
    const TRGDRefTable& root = *original.RootTable();
    auto refuse = [&](const TChange& change, const std::string& why) {
        refusal = change.where + ": " + change.name + " = " + Shown(change.after) + ": " + why;
        return false;
    };
    if (!index.ForOverlapping({0, kHeaderBytes},
                              [&](const TChange& change) { return refuse(change, "its bytes lie in the header"); }))
        return false;
    TTreeSteps steps(root, false);
    TClaims claims(format, original.Size());
    TStep step;
    while (steps.Next(step)) {
        // Writing into a table's count or entries would alter the structure itself, so no
        // agreement between claims can allow it.
        if (step.kind == TStep::Open && !index.ForOverlapping(EntriesRange(*step.table), [&](const TChange& change) {
                return refuse(change, "its bytes are also part of a table's entries");
            }))
            return false;
        const auto claim = claims.Of(step);
        if (!claim) continue;
        // Null when the edit leaves this claim as it was.
        const TChange* own = index.OfClaim(claim->index);
        const bool ok = index.ForOverlapping(claim->range, [&](const TChange& change) {
            if (change.claim == claim->index) return true;
            // Range, type and padded bytes must all match. Ranges that overlap only in part are
            // refused even if their common bytes would agree.
            if (own != nullptr && own->range == change.range && own->type == change.type && own->bytes == change.bytes)
                return true;
            const std::string other = ClaimName(root, original.Size(), format, claim->index);
            if (own != nullptr)
                return refuse(change, "the file holds these bytes once, for " + other + " too, which asks " +
                                          Shown(own->after) + " (" + own->where +
                                          "); every path to a shared value "
                                          "must ask the same");
            return refuse(change, "the file holds these bytes once, for " + other +
                                      " too, which keeps its value; every path to a shared value must ask the same");
        });
        if (!ok) return false;
    }
    return true;
}

// ----------------------------------------------------------------------------------------
// Checking the patched bytes

bool Verify(const TRGDFile& original, TEditFormat format, const std::vector<TChange>& changes,
            const std::string& patched, std::string& refusal)
{
    auto fail = [&refusal](const std::string& why) {
        refusal = "the patched file would not list as the edit asks: " + why;
        return false;
    };
    // Every byte outside the changed values as it was.
    std::vector<TRange> written;
    // Ranges are gathered so that the gaps between them can be compared with the original below.
    for (const TChange& change : changes) written.push_back(change.range);
    std::sort(written.begin(), written.end(), [](const TRange& a, const TRange& b) { return a.position < b.position; });
    std::int64_t from = 0;
    const auto size = static_cast<std::int64_t>(patched.size());
    // Tested before any comparison, because memcmp reads both buffers up to this size.
    if (size != original.Size()) return fail("its size differs");
    // One round more than there are ranges, for the stretch after the last one. With a single
    // change at 200 to 204 in a 1000-byte file, bytes 0 to 200 and 204 to 1000 are compared.
    for (std::size_t i = 0; i <= written.size(); ++i) {
        const std::int64_t to = i < written.size() ? written[i].position : size;
        if (to > from &&
            std::memcmp(patched.data() + from, original.Buffer() + from, static_cast<std::size_t>(to - from)) != 0)
            return fail("bytes outside the changed values differ");
        // Shared values bring the same range several times. Taking the maximum keeps the position
        // from moving back, and a repeated range leaves no gap to compare.
        if (i < written.size()) from = std::max(from, written[i].End());
    }

    TRGDRefTable root;
    root.SetDictionary(original.Dictionary());
    // Being its own parent makes this table a root for IsNested, so its claims are numbered like
    // the original's.
    root.SetParent(&root);
    root.SetName(std::string(kRootTableName));
    if (root.Build(patched.data(), size, TRGDFile::RootTableOffset) != rcOk) return fail("it does not decode");

    const TChangeIndex index(changes);
    TTreeSteps before(*original.RootTable(), false);
    TTreeSteps after(root, false);
    TClaims claimsBefore(format, size);
    TClaims claimsAfter(format, size);
    TStep a;
    TStep b;
    while (before.Next(a)) {
        // Both trees must give the same kinds of steps in the same order. Extra steps at the end
        // of the new tree are caught after the loop.
        if (!after.Next(b) || a.kind != b.kind) return fail("its tree differs");
        if (a.kind != TStep::Close) {
            if (a.table->Start() != b.table->Start() || a.table->EntryCount() != b.table->EntryCount())
                return fail("its tables differ");
            if (a.record != nullptr &&
                (a.record->KeyHash() != b.record->KeyHash() || a.record->TypeCode() != b.record->TypeCode() ||
                 a.record->DataOffset() != b.record->DataOffset()))
                return fail("its entries differ");
        }
        // Both counters are fed on every step, before any early continue, or their open-table
        // stacks and numbers would drift apart.
        const auto claimA = claimsBefore.Of(a);
        const auto claimB = claimsAfter.Of(b);
        if (!claimA) continue;
        if (!claimB || claimB->index != claimA->index) return fail("its values differ");
        const TChange* change = index.OfClaim(claimA->index);
        // A table that had no reference string must still have none, and no change can belong to
        // it.
        if (claimA->record == nullptr) {
            if (claimB->record != nullptr || change != nullptr) return fail("a reference text differs");
            continue;
        }
        if (claimB->record == nullptr) return fail("a reference text differs");
        const std::string now = DecodedValue(*claimB->record);
        // A changed claim must decode to the value asked, and an unchanged one to its original
        // value, so a side effect on a value the edit did not mention is found as well.
        const std::string asked = change != nullptr ? change->value : DecodedValue(*claimA->record);
        if (now != asked)
            return fail((change != nullptr ? change->where + ": " : std::string()) +
                        ClaimName(*original.RootTable(), size, format, claimA->index) + " decodes to another value");
        // For JSON the decoded value settles the matter; its after texts are not compared with a
        // new listing.
        if (change == nullptr || format != TEditFormat::Listing) continue;
        // A changed line lists exactly as edited (a 16-bit string goes through the code page).
        const std::string listed =
            claimA->reference ? ReferenceText(*claimB->record->StringValue()) : ListingValue(*claimB->record);
        if (listed != change->after)
            return fail(change->where + ": " + change->name + " would list as " + Shown(listed) + ", not as " +
                        Shown(change->after));
    }
    if (after.Next(b)) return fail("its tree differs");
    return true;
}

} // namespace

TPatch PlanPatch(const TRGDFile& original, std::string_view edited)
{
    TTextStream stream(edited);
    return PlanPatch(original, stream);
}

TPatch PlanPatch(const TRGDFile& original, TTextStream& edited)
{
    TPatch patch;
    // Set before anything can be refused, so the result names the format in each case.
    patch.format = DetectFormat(edited);
    // The readers dereference the root table and read 52 header bytes without tests of their own
    // and rely on this one.
    if (original.RootTable() == nullptr || original.Buffer() == nullptr || original.Size() < kHeaderBytes) {
        patch.refusal = "the original is not loaded";
        return patch;
    }
    if (patch.format == TEditFormat::Listing) {
        TListingReader reader(original, edited);
        if (!reader.Read()) {
            patch.refusal = reader.refusal;
            return patch;
        }
        patch.changes = std::move(reader.changes);
    } else {
        TJsonDocReader reader(original, edited);
        if (!reader.Read()) {
            patch.refusal = reader.refusal;
            return patch;
        }
        patch.changes = std::move(reader.changes);
    }
    // Has to come before the copy is written: once it passes, changes that overlap have the same
    // range and bytes, so the order in which they are written does not matter.
    if (!CheckSharing(original, patch.format, patch.changes, patch.refusal)) return patch;

    patch.bytes.assign(original.Buffer(), static_cast<std::size_t>(original.Size()));
    std::vector<TRange> distinct;
    for (const TChange& change : patch.changes) {
        std::memcpy(patch.bytes.data() + change.range.position, change.bytes.data(), change.bytes.size());
        distinct.push_back(change.range);
    }
    // Sorting brings equal ranges together, which unique needs. Three claims on one shared value
    // stay three changes but count as one value changed.
    std::sort(distinct.begin(), distinct.end(),
              [](const TRange& a, const TRange& b) { return a.position < b.position; });
    patch.valuesChanged = static_cast<std::size_t>(std::unique(distinct.begin(), distinct.end()) - distinct.begin());

    if (!Verify(original, patch.format, patch.changes, patch.bytes, patch.refusal)) {
        // A refused patch carries no bytes, so a half-accepted result cannot be written out by
        // mistake.
        patch.bytes.clear();
        return patch;
    }
    patch.ok = true;
    return patch;
}

} // namespace patch
