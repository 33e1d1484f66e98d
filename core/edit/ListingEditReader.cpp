#include "ListingEditReader.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "EditReader.h"
#include "gamedata/RgdRecord.h"
#include "gamedata/RgdRefTable.h"
#include "gamedata/RgdText.h"
#include "output/ByteSink.h"
#include "output/RgdTextListing.h"
#include "output/RgdTextParts.h"
#include "platform/CodePage.h"

namespace rgdedit {

namespace {

using rgdtextlisting::kFalse;
using rgdtextlisting::kQuote;
using rgdtextlisting::kReferenceClose;
using rgdtextlisting::kReferenceOpen;
using rgdtextlisting::kTrue;
using rgdtextlisting::kValueMark;

class TListingReader : public TReader {
public:
    TListingReader(const TRGDFile& original, TTextStream& edited)
        : TReader(original, TEditFormat::Listing), input_(edited), steps_(*original.RootTable())
    {
    }

    bool Read()
    {
        // A listing saved as UTF-8 with a byte order mark, as many editors on Windows save
        // text: each line is read back into the Windows-1252 text the listing is.
        if (input_.StartsWith(kUtf8ByteOrderMark)) {
            input_.Skip(kUtf8ByteOrderMark.size());
            utf8_ = true;
        }
        if (!Header()) return false;
        TStep step;
        while (steps_.Next(step)) {
            const auto claim = claims_.Of(step);
            if (step.kind == TStep::Open) FollowApart(EntriesRange(*step.table));
            if (!claim) continue;
            if (claim->range.length > 0) FollowApart(claim->range);
            if (!HasLine(*claim)) continue;
            if (!(claim->reference ? Reference(step, *claim) : Value(step, *claim))) return Unmatching();
        }
        bool tooLong = false;
        if (input_.NextLine(physical_, kHeaderLineLimit, tooLong))
            return Refuse(LineWhere(lines_ + 1),
                          Quoted(physical_) + " comes after the listing's last line: lines cannot be added");
        return true;
    }

    // Whether every stretch the walk met lay after the header and after those before it.
    bool apart = true;

private:
    // After a line refused for its value: the rest of the edit read beside the rest of the
    // walk for where the listing stops matching the file (a name or key, a kind of value, a
    // line too many or too few), which then is the refusal, as the edit is most likely the
    // listing of another file. False either way.
    bool Unmatching()
    {
        if (!valueRefused_) return false;
        TStep step;
        while (steps_.Next(step)) {
            const auto claim = claims_.Of(step);
            if (!claim) continue;
            if (!HasLine(*claim)) continue;
            const std::string_view original = claim->reference ? ListedReference(step) : Listed(step, *claim);
            const std::size_t line = lines_ + 1;
            const auto edited = Take(original);
            if (!edited) {
                if (physicalRefused_) return false; // refused as it was read: that refusal stays
                return Unmatched(line, "the listing ends where the file goes on with " + Shown(original));
            }
            if (*edited == original) continue;
            const std::optional<std::size_t> nameLength = NameLength(*edited, step);
            if (!nameLength)
                return Unmatched(lineNumber_, Quoted(*edited) + " where the file lists " + Quoted(original));
            const std::string_view value = edited->substr(*nameLength + kValueMark.size());
            if (!claim->reference && OtherKind(value, claim->record->TypeCode()))
                return Unmatched(lineNumber_, Quoted(*edited) + " where the file lists " + Quoted(original));
        }
        bool tooLong = false;
        if (input_.NextLine(physical_, kHeaderLineLimit, tooLong))
            return Unmatched(lines_ + 1, Quoted(physical_) + " after the file's last line");
        return false;
    }

    // Whether a claim has a line: a table's reference string (but for its opening line's)
    // has none, the file keeps it.
    static bool HasLine(const TClaim& claim)
    {
        return claim.reference || !(claim.record->TypeCode() == rdtString && claim.record->KeyHash() == RefKeyHash);
    }

    // Where the listing stops matching the file, said so: the rest of the refusal after its
    // line.
    static std::string NotMatching(const std::string& where)
    {
        return "the listing does not match this file from here: " + where +
               " (is it the listing of another file, or made with another dictionary?)";
    }

    bool Unmatched(std::size_t line, const std::string& where)
    {
        refusal = LineWhere(line) + ": " + NotMatching(where);
        return false;
    }

    std::size_t Line() const override { return lineNumber_; }

    void FollowApart(const TRGDByteRange& range)
    {
        if (range.offset < apartFrom_)
            apart = false;
        else
            apartFrom_ = End(range);
    }

    // The most a header line can be: far more than any, and little enough to hold.
    static constexpr std::size_t kHeaderLineLimit = 4096;
    // What a value's text may exceed its original line by (a float with many digits).
    static constexpr std::size_t kLineSlack = 65536;
    // What to do with an edit saved in an encoding the listing is not read in.
    static constexpr const char* kSaveAs = "save it as Windows-1252 (ANSI), or as UTF-8 with a byte order mark (BOM)";
    // The most bytes UTF-8 takes for a byte of Windows-1252.
    static constexpr std::size_t kUtf8PerByte = 3;

    bool Header()
    {
        TStringSink written;
        rgdtextlisting::WriteHeader(original_, written);
        const std::vector<std::string_view> header = SplitLines(written.text);
        ownAtLeast += written.text.size();
        for (std::size_t i = 0; i < header.size(); ++i) {
            bool tooLong = false;
            if (!input_.NextLine(physical_, kHeaderLineLimit, tooLong))
                return Refuse(LineWhere(i + 1), "the edit ends inside the header block");
            ++lines_;
            if (i == 0 && physical_ != header[0]) {
                // What Notepad saves as "Unicode": a listing (or JSON document) as UTF-16.
                if (physical_.starts_with("\xFF\xFE") || physical_.starts_with("\xFE\xFF"))
                    return Refuse("line 1",
                                  std::string("the edit is UTF-16 text, and a listing is Windows-1252 text: ") +
                                      kSaveAs);
                if (physical_.find('\n') != std::string::npos)
                    return Refuse("line 1", "the lines end in LF alone; a listing's lines end in CR LF");
                return Refuse("line 1", "not a listing as velkor-dump writes it, nor a JSON document");
            }
            if (physical_ != header[i]) {
                std::string why = "'";
                why += Shown(physical_);
                why += "' where the listing has '";
                why += Shown(header[i]);
                why += "': the header cannot change";
                return Refuse(LineWhere(i + 1), why);
            }
        }
        return true;
    }

    // The next logical line, as many physical lines as the original line spans (a value
    // may hold CR LF); none when the edit has ended or refused.
    std::optional<std::string_view> Take(std::string_view original)
    {
        const std::size_t count = 1 + Breaks(original);
        line_.clear();
        lineNumber_ = lines_ + 1;
        valueRefused_ = false;
        ownAtLeast += original.size() + 2; // and its CR LF
        if (count == 1) {                  // the line itself, without a copy
            if (NextPhysical(original.size()) != TRead::Line) return std::nullopt;
            return std::string_view(physical_);
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (NextPhysical(original.size()) != TRead::Line) return std::nullopt;
            if (i > 0) line_ += rgdtextlisting::kLineBreak;
            line_ += physical_;
        }
        return std::string_view(line_);
    }

    enum class TRead { Line, Ended, Refused };

    // One physical line of the edit into physical_, for a line of the original of size
    // bytes: read, or the edit has ended (which the caller words), or the line is refused.
    TRead NextPhysical(std::size_t size)
    {
        bool tooLong = false;
        const std::size_t most = (utf8_ ? kUtf8PerByte : 1) * size + kLineSlack;
        if (!input_.NextLine(physical_, most, tooLong)) return TRead::Ended;
        ++lines_;
        if (tooLong) {
            Refuse(LineWhere(lines_), "the line is far longer than any the file has room for");
            physicalRefused_ = true;
            return TRead::Refused;
        }
        std::string why;
        if (utf8_ && !Utf8ToCp1252(physical_, why)) {
            Refuse(LineWhere(lines_), "the line " + why +
                                          " (the edit is UTF-8 by its byte order mark, and is read as the Windows-1252 "
                                          "text a listing is)");
            physicalRefused_ = true;
            return TRead::Refused;
        }
        return TRead::Line;
    }

    // A line refused as it stands that, read as UTF-8, is the original line or one taken:
    // the listing was saved as UTF-8 without a byte order mark, and the line is one of the
    // first to show it (most likely one never touched). Then that is what the refusal says.
    // Looked at only once a line is refused, so the edits that are taken never pay for it.
    template <class TCheck> bool Refused(std::string_view edited, std::string_view original, TCheck check)
    {
        if (utf8_) return false;
        std::string decoded(edited);
        std::string why;
        if (!Utf8ToCp1252(decoded, why) || decoded.size() == edited.size()) return false; // no UTF-8 beyond ASCII
        std::string refused = std::move(refusal);
        refusal.clear();
        const std::size_t kept = changes.size();
        const bool taken = decoded == original || check(std::string_view(decoded));
        while (changes.size() > kept) changes.pop_back();
        if (taken) valueRefused_ = false;
        refusal = taken ? LineWhere(lineNumber_) +
                              ": the edit is UTF-8 text without a byte order mark, and a listing is Windows-1252 "
                              "text: " +
                              kSaveAs
                        : std::move(refused);
        return false;
    }

    bool Ended(std::string_view name)
    {
        return Refuse(LineWhere(lines_ + 1),
                      "the edit ends where the listing goes on with " + Shown(name) + ": lines cannot be removed");
    }

    // How long the edited line's name is, when it begins with the original's "NAME = ", or
    // with the same name but for keys named otherwise (see SameKeys); refuses otherwise.
    std::optional<std::size_t> SameName(std::string_view edited, const TStep& step, std::string_view original)
    {
        if (const auto length = NameLength(edited, step)) return length;
        std::string why = "'";
        why += Shown(edited);
        why += "' where the listing has '";
        why += Shown(original);
        why += "': names, lines and their order cannot change (and the dictionary must be the one the edit was made "
               "with)";
        Refuse(LineWhere(lineNumber_), why);
        return std::nullopt;
    }

    // How long the edited line's name is, when it begins with the original's "NAME = " or
    // names the same keys otherwise (see SameKeys); none otherwise.
    std::optional<std::size_t> NameLength(std::string_view edited, const TStep& step) const
    {
        const std::string_view name = *step.name;
        if (edited.starts_with(name) && edited.substr(name.size()).starts_with(kValueMark)) return name.size();
        return SameKeys(edited, step);
    }

    // The length of the edited line's name when it names the step's keys, each part as the
    // listing writes it now or as it wrote it with the dictionary named otherwise: a key's
    // hash where the dictionary now has its name ("0x7E3D0042", listed before the name was
    // added), or a name where the dictionary now has none (listed with a dictionary that
    // had one). The line's place in the listing says which key it is.
    std::optional<std::size_t> SameKeys(std::string_view edited, const TStep& step) const
    {
        const std::string_view name = *step.name;
        const std::size_t rootLength = name.find("[\"");
        if (rootLength == std::string_view::npos || !edited.starts_with(name.substr(0, rootLength)))
            return std::nullopt;
        std::size_t at = rootLength;
        bool same = true;
        steps_.ForEachPathRecord(step, [&](const TRGDRecord& record) {
            if (!same) return;
            const std::size_t end = edited.find("\"]", at + 2);
            same = record.HasName() && edited.substr(at).starts_with("[\"") && end != std::string_view::npos &&
                   SameKey(record, edited.substr(at + 2, end - at - 2));
            at = end + 2;
        });
        if (!same || !edited.substr(at).starts_with(kValueMark)) return std::nullopt;
        return at;
    }

    // Whether a part of a name, between [" and "], names the record's key (see SameKeys).
    static bool SameKey(const TRGDRecord& record, std::string_view part)
    {
        char hash[11] = {'0', 'x'};
        rgdtext::WriteHex8(hash + 2, record.KeyHash());
        if (part == std::string_view(hash, sizeof hash - 1)) return true;
        if (const std::optional<std::string_view> named = record.KeyName()) return part == *named;
        // Any name, but not another key's hash.
        return !(part.size() == 10 && part.starts_with("0x") &&
                 part.find_first_not_of("0123456789ABCDEF", 2) == std::string_view::npos);
    }

    // A table's reference line as the listing writes it, in a buffer kept from line to line:
    // a file of many tables reached by many paths has a reference line for each, and putting
    // each together from new strings took a tenth of reading such an edit.
    std::string_view ListedReference(const TStep& step)
    {
        const std::string_view ref = step.table->RefText().value_or(std::string_view());
        referenceLine_.assign(*step.name);
        referenceLine_ += kValueMark;
        referenceLine_ += rgdtextlisting::kReferenceOpen;
        referenceLine_ += ref;
        referenceLine_ += rgdtextlisting::kReferenceClose;
        return referenceLine_;
    }

    bool Reference(const TStep& step, const TClaim& claim)
    {
        const std::string_view original = ListedReference(step);
        const auto edited = Take(original);
        if (!edited) return Ended(original);
        if (*edited == original) return true;
        const auto check = [&](std::string_view line) { return ReferenceLine(step, claim, line, original); };
        return check(*edited) || Refused(*edited, original, check);
    }

    // A reference line that differs from the original's.
    bool ReferenceLine(const TStep& step, const TClaim& claim, std::string_view edited, std::string_view original)
    {
        const auto nameLength = SameName(edited, step, original);
        if (!nameLength) return false;
        valueRefused_ = true; // whatever refuses the line from here is about its value
        std::string_view value = edited.substr(*nameLength + kValueMark.size());
        if (!value.starts_with(kReferenceOpen) || !value.ends_with(kReferenceClose) ||
            value.size() < kReferenceOpen.size() + kReferenceClose.size())
            return Refuse(LineWhere(lineNumber_),
                          Quoted(edited) + ": only the text between [[ and ]] of a reference line can change");
        value = value.substr(kReferenceOpen.size(), value.size() - kReferenceOpen.size() - kReferenceClose.size());
        // As listed but for the name's keys (see SameKeys): no change.
        if (value == step.table->RefText().value_or(std::string_view())) return true;
        const std::string name(*step.name);
        if (claim.record == nullptr)
            return Refuse(LineWhere(lineNumber_),
                          name + ": the table has no reference string in the file to hold '" + Shown(value) + "'");
        return StringChange(claim, value, LineWhere(lineNumber_), name);
    }

    bool Value(const TStep& step, const TClaim& claim)
    {
        const TRGDRecord& record = *claim.record;
        rgdtext::TFixedFloat fixed;
        if (record.TypeCode() == rdtFloat && record.HasValue() && rgdtext::FixedFloat(*record.WordValue(), fixed) &&
            step.name->find('\n') == std::string_view::npos)
            return FloatValue(step, claim, fixed);
        const std::string_view original = Listed(step, claim);
        const auto edited = Take(original);
        if (!edited) return Ended(original);
        return Changed(step, claim, *edited, original);
    }

    // The line as the listing has it, in a buffer of its own (which nothing else changes).
    std::string_view Listed(const TStep& step, const TClaim& claim)
    {
        listed_.assign(*step.name);
        rgdtextlisting::AppendValue(listed_, *claim.record);
        return listed_;
    }

    // A value line as edited: as listed, or a change, or refused.
    bool Changed(const TStep& step, const TClaim& claim, std::string_view edited, std::string_view original)
    {
        if (edited == original) return true;
        // The listing's last line, a 16-bit string ending in LF: the LF taken for the break
        // after the last line was the value's own.
        if (input_.FinalLineFeed() && original.ends_with('\n') && original.substr(0, original.size() - 1) == edited)
            return true;
        const auto check = [&](std::string_view line) { return ValueLine(step, claim, line, original); };
        const bool first = refusal.empty();
        if (check(edited) || Refused(edited, original, check)) return true;
        if (first && LostLineBreak(step, edited, original)) {
            valueRefused_ = false;
            refusal = LineWhere(lineNumber_) + ": " + std::string(*step.name) + " holds " + LineBreaks(original) +
                      ", and the edit has fewer: each stays a line break (CR LF) where the listing has one, or the "
                      "line after it is read as part of the value (change it in the JSON form to remove one)";
        }
        return false;
    }

    // The kind of value a line's text has the form of, as the listing writes each: a string
    // between quotes, a boolean, a number; none for anything else (a 16-bit string's text
    // has no form of its own).
    static std::optional<std::int32_t> KindOf(std::string_view value)
    {
        const std::string_view word = WithoutTrailingSpace(value);
        if (value.size() >= 2 && value.front() == kQuote && value.back() == kQuote) return rdtString;
        if (word == kTrue || word == kFalse) return rdtBool;
        std::string why;
        if (!word.empty() && ParseListingFloat(word, why)) return rdtFloat;
        return std::nullopt;
    }

    // Whether a value refused for its type has the form of another kind of value: then the
    // listing is most likely of another file, and the refusal says so rather than what the
    // value should look like.
    static bool OtherKind(std::string_view value, std::int32_t type)
    {
        const auto kind = KindOf(value);
        return kind && *kind != type;
    }

    static std::string_view KindName(std::int32_t type)
    {
        switch (type) {
        case rdtFloat:
            return "a float";
        case rdtBool:
            return "a boolean";
        default:
            return "a string";
        }
    }

    bool Unmatched(std::string_view edited, std::string_view value, std::int32_t type)
    {
        valueRefused_ = false; // where the listing stops matching: nothing later is looked for
        return Refuse(LineWhere(lineNumber_), Quoted(edited) + ": " +
                                                  NotMatching("it has " + std::string(KindName(*KindOf(value))) +
                                                              " where the file holds " + std::string(KindName(type))));
    }

    static std::string_view WithoutTrailingSpace(std::string_view text)
    {
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
        return text;
    }

    // Whether Windows-1252 has a byte for every unit of 16-bit text.
    static bool WritesAll(std::u16string_view units)
    {
        return std::all_of(units.begin(), units.end(), [](char16_t unit) { return UnicodeToCp1252(unit) >= 0; });
    }

    // How many line breaks a line holds (a value may hold CR LF).
    static std::size_t Breaks(std::string_view line)
    {
        std::size_t count = 0;
        const std::string_view mark = rgdtextlisting::kLineBreak;
        for (std::size_t at = line.find(mark); at != std::string_view::npos; at = line.find(mark, at + mark.size()))
            ++count;
        return count;
    }

    // How many line breaks a listed line holds, in words.
    static std::string LineBreaks(std::string_view original)
    {
        const std::size_t count = Breaks(original);
        return count == 1 ? "a line break (CR LF) in its value"
                          : std::to_string(count) + " line breaks (CR LF) in its value";
    }

    // Whether a refused line whose value spans several lines of the listing lost one of its
    // line breaks: one saved as LF alone, or one removed so that the next line of the
    // listing was read as the value's last (it begins with a name of the same table).
    static bool LostLineBreak(const TStep& step, std::string_view edited, std::string_view original)
    {
        const std::size_t lastBreak = original.rfind(rgdtextlisting::kLineBreak);
        if (lastBreak == std::string_view::npos) return false;
        if (HasBareLineFeed(edited) && !HasBareLineFeed(original)) return true;
        const std::string_view name = *step.name;
        const std::string_view table = name.substr(0, name.rfind('[') + 1);
        const std::size_t last = edited.rfind(rgdtextlisting::kLineBreak);
        const std::string_view tail =
            last == std::string_view::npos ? edited : edited.substr(last + rgdtextlisting::kLineBreak.size());
        return tail.starts_with(table) && tail.find(kValueMark) != std::string_view::npos &&
               !original.substr(lastBreak + rgdtextlisting::kLineBreak.size()).starts_with(table);
    }

    // A float's line, compared with the listed one without writing that out: an edit's
    // floats are mostly either as listed or changed to another number, and writing out
    // each listed one only to compare it cost much of reading such an edit (bench/README.md,
    // "Short floats read directly, and a float's line compared without writing it"). Any
    // other line goes the general way, which words a refusal with the listed line.
    bool FloatValue(const TStep& step, const TClaim& claim, const rgdtext::TFixedFloat& fixed)
    {
        const std::string_view name = *step.name;
        const std::size_t size = name.size() + kValueMark.size() + rgdtext::FixedFloatSize(fixed);
        lineNumber_ = lines_ + 1;
        valueRefused_ = false;
        ownAtLeast += size + 2; // and its CR LF
        switch (NextPhysical(size)) {
        case TRead::Line:
            break;
        case TRead::Ended:
            return Ended(Listed(step, claim));
        case TRead::Refused:
            return false;
        }
        const std::string_view edited = physical_;
        if (edited.starts_with(name) && edited.substr(name.size()).starts_with(kValueMark)) {
            const std::string_view value = edited.substr(name.size() + kValueMark.size());
            if (rgdtext::ListsAs(value, fixed) || AskedAsBefore(claim, value)) return true;
            std::string why;
            const auto bits = ParseListingFloat(value, why);
            if (bits && (*bits == *claim.record->WordValue() || WordChange(claim, *bits, value))) return true;
        }
        // Anything else is refused, the general way, which words the refusal with the listed
        // line (where a change was refused already, that first refusal stays).
        return Changed(step, claim, edited, Listed(step, claim));
    }

    // A value line that differs from the original's.
    bool ValueLine(const TStep& step, const TClaim& claim, std::string_view edited, std::string_view original)
    {
        const TRGDRecord& record = *claim.record;
        if (HasBareLineFeed(edited) && !HasBareLineFeed(original))
            return Refuse(LineWhere(lineNumber_),
                          Quoted(edited) + ": a line ends in LF alone, and a listing's lines end in CR LF");
        const auto nameLength = SameName(edited, step, original);
        if (!nameLength) return false;
        valueRefused_ = true; // whatever refuses the line from here is about its value
        const std::string_view value = edited.substr(*nameLength + kValueMark.size());
        // The line's place and the entry's name are texts for a message or a string's
        // change: a changed number or boolean never needs them.
        const auto where = [this] { return LineWhere(lineNumber_); };
        const std::string_view name = *step.name;
        const auto refuse = [&](const std::string& why) {
            return Refuse(where(), std::string(name) + std::string(kValueMark) + Shown(value) + ": " + why);
        };
        switch (record.TypeCode()) {
        case rdtFloat: {
            // Spaces or tabs after a number, as an editor may leave them, are no part of it.
            const std::string_view number = WithoutTrailingSpace(value);
            std::string why;
            const auto bits = ParseListingFloat(number, why);
            if (!bits) return OtherKind(value, rdtFloat) ? Unmatched(edited, value, rdtFloat) : refuse(why);
            return *bits == *record.WordValue() || WordChange(claim, *bits, number);
        }
        case rdtBool: {
            const std::string_view word = WithoutTrailingSpace(value);
            if (word != kTrue && word != kFalse)
                return OtherKind(value, rdtBool) ? Unmatched(edited, value, rdtBool)
                                                 : refuse("a boolean is true or false");
            const bool asked = word == kTrue;
            return asked == (*record.WordValue() != 0) || WordChange(claim, asked ? 1 : 0, word);
        }
        case rdtString:
            if (value.size() < 2 || value.front() != kQuote || value.back() != kQuote)
                return OtherKind(value, rdtString) ? Unmatched(edited, value, rdtString)
                                                   : refuse("a string stands between double quotes");
            return StringChange(claim, value.substr(1, value.size() - 2), where, std::string(name));
        case rdtWString:
            // Such a string lists with a ? for each character Windows-1252 lacks: its line,
            // edited, would write those ? into the file.
            if (!WritesAll(*record.WStringValue()))
                return Refuse(where(), std::string(name) +
                                           ": the string holds characters a listing cannot carry (it lists them as ?); "
                                           "change it in the JSON form (velkor-dump --format json), which carries "
                                           "every character");
            return WStringChange(claim, FromCp1252(value), where, std::string(name), value);
        default:
            return Refuse(where(), Quoted(edited) + ": an entry of an unknown type cannot change");
        }
    }

    TTextStream& input_;
    TTreeSteps steps_;             // the original's walk, in listing order
    std::string physical_;         // the last physical line read
    std::string line_;             // the logical line being read, when it spans several
    std::string listed_;           // the line as the listing has it
    std::size_t lines_ = 0;        // physical lines read
    std::size_t lineNumber_ = 0;   // where the logical line begins, from 1
    bool utf8_ = false;            // the edit began with a UTF-8 byte order mark
    bool valueRefused_ = false;    // the line being read was refused for its value, its name as listed
    bool physicalRefused_ = false; // a line was refused as it was read (too long, not the text it should be)
    std::string referenceLine_;    // see ListedReference
    std::int64_t apartFrom_ = TRGDFile::RootTableOffset; // where the next stretch may begin, for apart
};

} // namespace

bool ReadListingEdit(const TRGDFile& original, TTextStream& edited, TChanges& changes, std::string& refusal,
                     std::uint64_t& ownAtLeast, bool& apart)
{
    TListingReader reader(original, edited);
    const bool ok = reader.Read();
    ownAtLeast = reader.ownAtLeast;
    apart = ok && reader.apart;
    changes = std::move(reader.changes);
    refusal = std::move(reader.refusal);
    return ok;
}

} // namespace rgdedit
