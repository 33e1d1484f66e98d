#include "JsonEditReader.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "EditReader.h"
#include "JsonReader.h"
#include "common/ByteReader.h"
#include "dictionary/RgdDic.h"
#include "gamedata/RgdFile.h"
#include "gamedata/RgdRecord.h"
#include "gamedata/RgdRefTable.h"
#include "gamedata/RgdText.h"
#include "output/RgdJson.h"
#include "output/RgdTextParts.h"
#include "platform/CodePage.h"

namespace rgdedit {

namespace {

// The document's header words: the file's bytes before the root table, four at a time.
constexpr int kHeaderWords = static_cast<int>(TRGDFile::RootTableOffset / 4);

class TJsonDocReader : public TReader, private TJsonReader::TSink {
public:
    // The walk puts no names together: a message works its name out from the claim.
    TJsonDocReader(const TRGDFile& original, TTextStream& edited)
        : TReader(original, TEditFormat::Json), json_(edited), steps_(*original.RootTable(), false, true)
    {
    }

    bool Read()
    {
        if (json_.Read(*this)) return true;
        // A token that breaks the grammar is the refusal, unless one came before it.
        if (!json_.Error().empty()) Refuse(Where(), "not JSON as velkor-dump writes it: " + json_.Error());
        return false;
    }

private:
    std::size_t Line() const override { return json_.Line(); }

    struct Frame {
        enum Kind { Document, Header, Table, Entries, Entry };
        explicit Frame(Kind k) : kind(k) {}
        Kind kind;
        unsigned seen = 0; // members met, one bit each
        int pending = -1;  // the member whose value comes next
        int words = 0;     // header words met
        const TRGDRefTable* table = nullptr;
        const TRGDRecord* record = nullptr;
        // An entry's value, a table's "ref" (and the entries of the table); its step's name is
        // the frame's in messages. None for the document and its header.
        std::optional<TClaim> claim;
    };

    // The dictionary's name for a record's key, as the document gives it in "name".
    std::optional<std::string_view> KeyName(const TRGDRecord& record) const
    {
        const TRGDDic* dictionary = original_.Dictionary();
        return dictionary != nullptr ? dictionary->NameOf(record.KeyHash()) : std::nullopt;
    }

    // The name of the step a frame reads, for a message: GameData["a"], or empty.
    std::string NameOf(const Frame& frame) const
    {
        return frame.claim
                   ? ClaimStepName(*original_.RootTable(), original_.Size(), TEditFormat::Json, frame.claim->index)
                   : std::string();
    }
    std::string NameOf(const TClaim& claim) const
    {
        return ClaimStepName(*original_.RootTable(), original_.Size(), TEditFormat::Json, claim.index);
    }

    // Each token as it comes, matched to the walk.
    bool Take(TJsonReader::Token token) override
    {
        using T = TJsonReader::Token;
        if (stack_.empty()) {
            if (started_) return Refuse(Where(), "text after the end of the document");
            started_ = true;
            if (token != T::ObjectStart) return Expected("the document to be an object");
            stack_.push_back(Frame{Frame::Document});
            return true;
        }
        Frame& frame = stack_.back();
        if (frame.pending >= 0) { // the value of the member just named
            const int bit = frame.pending;
            frame.pending = -1;
            return MemberValue(frame, bit, token);
        }
        switch (frame.kind) {
        case Frame::Document:
        case Frame::Table:
        case Frame::Entry:
            return token == T::ObjectEnd ? Close(frame) : token == T::Name ? Member(frame) : Expected("a member");
        case Frame::Header:
            return HeaderWord(frame, token);
        case Frame::Entries:
            return EntriesItem(frame, token);
        }
        return false;
    }

    std::string Where() const { return LineWhere(json_.Line()); }
    bool Expected(const std::string& what) { return Refuse(Where(), "expected " + what); }

    bool Step(TStep& step)
    {
        if (!steps_.Next(step)) return false;
        claim_ = claims_.Of(step);
        // The shortest entry the document can have ({"key":"0x00000000","name":"","type":0,
        // "value":0}), and its line break.
        constexpr std::size_t kShortestEntry = rgdjson::kEntryKey.size() + 12 + rgdjson::kEntryName.size() + 2 +
                                               rgdjson::kEntryType.size() + 1 + rgdjson::kEntryValue.size() + 1 + 1 + 1;
        if (step.record != nullptr) ownAtLeast += kShortestEntry;
        return true;
    }

    // The member's bit in its object; refuses a member that is not there or comes twice.
    // The names are ASCII: the name's UTF-8 bytes are its text.
    bool Seen(Frame& frame, std::initializer_list<std::string_view> members, std::string_view name, int& bit)
    {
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
        const auto text = ToCp1252(json_.Text(), why);
        return Refuse(Where(), "a member \"" + Shown(text.value_or("?")) + "\" that the document does not have");
    }

    // A member's name: its value comes next.
    bool Member(Frame& frame)
    {
        int bit = 0;
        switch (frame.kind) {
        case Frame::Document:
            if (!Seen(frame, {rgdjson::kHeaderMember, rgdjson::kRootMember}, json_.Bytes(), bit)) return false;
            break;
        case Frame::Table:
            if (!Seen(frame, {rgdjson::kRefMember, rgdjson::kEntriesMember}, json_.Bytes(), bit)) return false;
            if (bit == 0 && frame.claim) json_.LimitNextToken(TextRoom(frame.claim->range.length));
            break;
        default: // Frame::Entry
            if (!Seen(frame, {rgdjson::kKeyMember, rgdjson::kNameMember, rgdjson::kTypeMember, rgdjson::kValueMember},
                      json_.Bytes(), bit))
                return false;
            if (bit == 1) {
                const auto name = KeyName(*frame.record);
                if (name) json_.LimitNextToken(TextRoom(static_cast<std::int64_t>(name->size())));
            } else if (bit == 3 && frame.claim) {
                json_.LimitNextToken(TextRoom(frame.claim->range.length));
            }
            break;
        }
        frame.pending = bit;
        return true;
    }

    // The most a JSON string of text that the file holds in the given bytes can take: six
    // bytes (a \u escape) for each, beyond the reader's slack.
    static std::size_t TextRoom(std::int64_t bytes)
    {
        return 6 * static_cast<std::size_t>(std::max<std::int64_t>(bytes, 0));
    }

    bool MemberValue(Frame& frame, int bit, TJsonReader::Token token)
    {
        using T = TJsonReader::Token;
        switch (frame.kind) {
        case Frame::Document:
            if (bit == 0) {
                if (token != T::ArrayStart) return Expected("the header's words");
                stack_.push_back(Frame{Frame::Header});
                return true;
            }
            if (token != T::ObjectStart) return Expected("the GameData table");
            {
                TStep step;
                if (!Step(step)) return Refuse(Where(), "the document goes on after the file's last entry");
                Frame table{Frame::Table};
                table.table = step.table;
                table.claim = claim_;
                stack_.push_back(std::move(table));
            }
            return true;
        case Frame::Table:
            if (bit == 0) return Ref(frame, token);
            if (token != T::ArrayStart) return Expected("the table's entries");
            {
                Frame entries{Frame::Entries};
                entries.table = frame.table;
                entries.claim = frame.claim;
                stack_.push_back(std::move(entries)); // frame is no longer valid
            }
            return true;
        default: // Frame::Entry
            return EntryMember(frame, bit, token);
        }
    }

    bool Close(Frame& frame)
    {
        const unsigned all = frame.kind == Frame::Entry ? 0xF : 0x3;
        if (frame.seen != all) return Refuse(Where(), NameOf(frame) + ": a member is missing");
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
        if (token != T::String || frame.words >= kHeaderWords)
            return Refuse(Where(), "the header has 13 words and cannot change");
        std::uint32_t value = 0;
        TByteReader(original_.Buffer(), original_.Size()).U32At(4 * std::int64_t{frame.words}, value);
        std::string word = "0x";
        rgdtext::AppendHex8(word, value);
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
            if (!Step(step)) return Refuse(Where(), "the document goes on after the file's last entry");
            if (step.kind != TStep::Close)
                return Refuse(Where(), "the entries of " + NameOf(frame) + " end where the file goes on with " +
                                           NameOf(*claim_) + ": entries cannot be removed");
            stack_.pop_back();
            return true;
        }
        if (token != T::ObjectStart) return Expected("an entry");
        if (!Step(step)) return Refuse(Where(), "the document goes on after the file's last entry");
        if (step.kind == TStep::Close)
            return Refuse(Where(), NameOf(frame) + " has no more entries: entries cannot be added");
        Frame entry{Frame::Entry};
        entry.record = step.record;
        entry.claim = claim_;
        if (step.kind == TStep::Open) entry.table = step.table;
        stack_.push_back(std::move(entry)); // frame is no longer valid
        TakeEntryStart(stack_.back());
        return true;
    }

    // The entry's key, name and type, when the edit has them as velkor-dump wrote them: taken
    // at once, as Member and EntryMember would take them one by one, each the same as the
    // file's. Its value comes next, with the room Member gives it.
    // Comparing bytes instead of reading tokens takes nearly half off velkor-patch's time (bench/README.md).
    void TakeEntryStart(Frame& entry)
    {
        const auto name = KeyName(*entry.record);
        expected_.clear();
        rgdjson::AppendEntryStart(expected_, *entry.record, name);
        if (!json_.TakeMembersAhead(expected_, TextRoom(entry.claim->range.length))) return;
        entry.seen = 0xF;
        entry.pending = 3;
    }

    bool Ref(Frame& frame, TJsonReader::Token token)
    {
        using T = TJsonReader::Token;
        const auto ref = frame.table->RefText();
        const std::string where = Where();
        const auto name = [this, &frame] { return NameOf(frame) + " (its ref)"; };
        if (token == T::Null) {
            if (ref) return Refuse(where, name() + ": the reference text cannot be removed");
            return true;
        }
        if (token != T::String) return Expected("a string or null");
        std::string why;
        const auto text = ToCp1252(json_.Text(), why);
        if (!text) return Refuse(where, name() + ": " + why);
        if (!ref) return Refuse(where, name() + ": the table has no reference string in the file to hold one");
        return StringChange(*frame.claim, *text, where, name);
    }

    // The type as the document gives it: its name, or its number.
    static std::string TypeText(std::int32_t type)
    {
        const std::string_view name = rgdjson::TypeName(type);
        return name.empty() ? std::to_string(type) : std::string(name);
    }

    bool EntryMember(Frame& frame, int bit, TJsonReader::Token token)
    {
        using T = TJsonReader::Token;
        const TRGDRecord& record = *frame.record;
        // Where() only on a refusal: every entry's members pass through here.
        switch (bit) {
        case 0: { // key
            std::string key = "0x";
            rgdtext::AppendHex8(key, record.KeyHash());
            if (token != T::String || json_.Bytes() != key)
                return Refuse(Where(), NameOf(frame) + ": the key is " + key + " and cannot change");
            return true;
        }
        case 1: { // name
            const auto name = KeyName(record);
            bool same = false;
            if (token == T::Null) {
                same = !name;
            } else if (token == T::String && name) {
                same = SameText(json_.Text(), *name);
            }
            if (!same)
                return Refuse(Where(), NameOf(frame) +
                                           ": the name cannot change (and the dictionary must be the one the edit "
                                           "was made with)");
            return true;
        }
        case 2: { // type
            const std::string type = TypeText(record.TypeCode());
            const bool named = !rgdjson::TypeName(record.TypeCode()).empty();
            const bool same =
                named ? token == T::String && json_.Bytes() == type : token == T::Number && json_.NumberText() == type;
            if (!same) return Refuse(Where(), NameOf(frame) + ": the type is " + type + " and cannot change");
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
        // Where() only on a refusal or a string's change, the name only on a refusal: every
        // value passes through here.
        const auto name = [this, &frame] { return NameOf(frame); };
        if (frame.table != nullptr) {
            if (token != T::ObjectStart) return Refuse(Where(), name() + ": the value of a table entry is its table");
            Frame table{Frame::Table};
            table.table = frame.table;
            table.claim = frame.claim;
            stack_.push_back(std::move(table)); // frame is no longer valid
            return true;
        }
        const TClaim& claim = *frame.claim;
        std::string why;
        switch (record.TypeCode()) {
        case rdtFloat: {
            const std::uint32_t old = *record.WordValue();
            std::optional<std::uint32_t> bits;
            if (token == T::Number && AskedAsBefore(claim, json_.NumberText())) return true;
            if (token == T::Number) {
                bits = ParseJsonFloat(json_.NumberText(), why);
                if (!bits) return Refuse(Where(), name() + ": " + Shown(json_.NumberText()) + " is " + why);
            } else if (token == T::String) {
                bits = JsonFloatString(json_.Bytes());
            }
            if (!bits)
                return Refuse(Where(),
                              name() + ": a float is a number, \"inf\", \"-inf\", \"nan\", Infinity, -Infinity or NaN");
            // A NaN asked where the file holds one keeps the file's, sign and payload: the
            // document shows every NaN alike, as a listing line left as it was keeps its bytes.
            if (IsNan(*bits) && IsNan(old)) bits = old;
            if (*bits == old) return true;
            return token == T::Number ? WordChange(claim, *bits, json_.NumberText())
                                      : WordChange(claim, *bits, JsonFloatTyped(json_.Bytes()));
        }
        case rdtBool: {
            if (token != T::True && token != T::False) return Refuse(Where(), name() + ": a boolean is true or false");
            const bool asked = token == T::True;
            const bool was = *record.WordValue() != 0;
            return asked == was ||
                   WordChange(claim, asked ? 1 : 0, asked ? rgdtextlisting::kTrue : rgdtextlisting::kFalse);
        }
        case rdtString: {
            if (token != T::String) return Refuse(Where(), name() + ": a string value is a JSON string");
            const auto text = ToCp1252(json_.Text(), why);
            if (!text) return Refuse(Where(), name() + ": " + why);
            return StringChange(
                claim, *text, [this] { return Where(); }, name);
        }
        case rdtWString: {
            if (token != T::String) return Refuse(Where(), name() + ": a string value is a JSON string");
            const std::u16string& units = json_.Text();
            const std::u16string old = *record.WStringValue();
            if (units == AsJsonShowsIt(old)) return true; // as velkor-dump wrote it
            return WStringChange(claim, units, Where(), name, WideToCp1252(units.data(), units.size()));
        }
        default:
            if (token != T::Null)
                return Refuse(Where(), name() + ": an entry of an unknown type has no value to change");
            return true;
        }
    }

    TJsonReader json_;
    TTreeSteps steps_;
    std::optional<TClaim> claim_; // the claim of the last step taken
    std::vector<Frame> stack_;
    std::string expected_; // an entry's start as velkor-dump writes it
    bool started_ = false;
};

} // namespace

bool ReadJsonEdit(const TRGDFile& original, TTextStream& edited, TChanges& changes, std::string& refusal,
                  std::uint64_t& ownAtLeast)
{
    TJsonDocReader reader(original, edited);
    const bool ok = reader.Read();
    ownAtLeast = reader.ownAtLeast;
    changes = std::move(reader.changes);
    refusal = std::move(reader.refusal);
    return ok;
}

} // namespace rgdedit
