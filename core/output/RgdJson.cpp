#include "output/RgdJson.h"

#include <array>
#include <charconv>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <vector>

#include "common/Common.h"
#include "dictionary/RgdDic.h"
#include "gamedata/RgdCommon.h"
#include "gamedata/RgdRecord.h"
#include "gamedata/RgdRefTable.h"
#include "gamedata/RgdText.h"
#include "gamedata/RgdWalk.h"
#include "output/ByteSink.h"
#include "output/RgdTextParts.h"
#include "output/ShortestFloat.h"
#include "platform/CodePage.h"

namespace rgdjson {

namespace {

using rgdtext::AppendWritten;
using rgdtext::SatAdd;
using rgdtext::SatMul;

// "0xHHHHHHHH", quoted, at `at`; returns the end.
char* WriteHexWord(char* at, std::uint32_t value)
{
    std::memcpy(at, "\"0x", 3);
    rgdtext::WriteHex8(at + 3, value);
    at[11] = '"';
    return at + 12;
}

void AppendHexWord(std::string& out, std::uint32_t value)
{
    char text[12];
    out.append(text, WriteHexWord(text, value));
}

// The most bytes one character of 8-bit or one unit of 16-bit text takes in a JSON string
// ("\u001F"; no character of either takes more as UTF-8, a surrogate pair 4 for 2 units).
constexpr std::uint64_t kLongestChar = 6;
// The longest float: "-1.1754944e-38", or the quoted "-inf".
constexpr std::uint64_t kLongestFloat = rgdfloat::kLongestShortest;
// The longest type: a number (-2147483648), longer than any type's name quoted.
constexpr std::uint64_t kLongestType = 11;

// One character inside a JSON string at `at`, which has room for kLongestChar bytes: quote,
// backslash and the controls below 0x20 escaped, everything else as UTF-8. Returns the end.
char* WriteJsonChar(char* at, char32_t c)
{
    char escaped = 0;
    switch (c) {
    case '"':
        escaped = '"';
        break;
    case '\\':
        escaped = '\\';
        break;
    case '\b':
        escaped = 'b';
        break;
    case '\f':
        escaped = 'f';
        break;
    case '\n':
        escaped = 'n';
        break;
    case '\r':
        escaped = 'r';
        break;
    case '\t':
        escaped = 't';
        break;
    default:
        break;
    }
    if (escaped != 0) {
        *at++ = '\\';
        *at++ = escaped;
        return at;
    }
    if (c < 0x20) {
        std::memcpy(at, "\\u00", 4);
        at[4] = rgdtext::kHexDigits[c >> 4];
        at[5] = rgdtext::kHexDigits[c & 0xF];
        return at + 6;
    }
    return WriteUtf8(at, c);
}

// A JSON string of 8-bit text in Windows-1252 at `at`, which has room for
// JsonStringRoom(text.size()) bytes; returns the end.
constexpr std::uint64_t JsonStringRoom(std::uint64_t characters)
{
    return 2 + kLongestChar * characters;
}

// The bytes of 8-bit text that stand in a JSON string as they are: printable ASCII but the
// quote and the backslash.
constexpr std::array<bool, 256> kPlainBytes = [] {
    std::array<bool, 256> plain{};
    for (std::size_t byte = 0x20; byte < 0x80; ++byte) plain[byte] = byte != '"' && byte != '\\';
    return plain;
}();

char* WriteJsonString(char* at, std::string_view text)
{
    *at++ = '"';
    // Runs of plain bytes are copied whole; names and most values are one such run.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t next = 0;
    while (next < text.size()) {
        const std::size_t run = next;
        while (next < text.size() && kPlainBytes[bytes[next]]) ++next;
        at = PutBytes(at, text.substr(run, next - run));
        if (next < text.size()) at = WriteJsonChar(at, Cp1252ToUnicode(bytes[next++]));
    }
    *at++ = '"';
    return at;
}

// A JSON string of UTF-16 text, with room for JsonStringRoom(text.size()) bytes.
char* WriteJsonString(char* at, std::u16string_view text)
{
    *at++ = '"';
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        char32_t c = unit;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (char32_t{text[i + 1]} - 0xDC00);
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            c = 0xFFFD;
        }
        at = WriteJsonChar(at, c);
    }
    *at++ = '"';
    return at;
}

// A float's value at `at`, which has room for kLongestFloat bytes (see AppendJsonFloat).
char* WriteJsonFloat(char* at, std::uint32_t bits)
{
    if (((bits >> 23) & 0xFF) == 0xFF) {
        *at++ = '"';
        if ((bits & 0x7FFFFF) != 0)
            at = PutBytes(at, kNanString);
        else
            at = PutBytes(at, (bits >> 31) != 0 ? kMinusInfinityString : kInfinityString);
        *at++ = '"';
        return at;
    }
    // Negative zero as "-0.0": many readers take "-0" for the integer 0 and lose its sign.
    if (bits == 0x80000000u) return PutBytes(at, "-0.0");
    return rgdfloat::WriteShortest(at, bits);
}

// The pieces of the document, for writing and for sizing alike, so the two cannot
// disagree. Between the pieces stand line breaks.
struct TParts {
    static constexpr std::string_view kBreak = "\n";
    static constexpr std::string_view kComma = ",";           // ends every entry's line but a table's last
    static constexpr std::string_view kTableEnd = "]}";       // on a line of its own after a table's entries
    static constexpr std::string_view kEntryEnd = "}";        // after an entry's value
    static constexpr std::string_view kDocumentEnd = "}";     // after the root table; a break follows
    static constexpr std::string_view kRoot = rgdjson::kRoot; // on the second line

    // The first line: the thirteen header words.
    static void Header(std::string& out, const TRGDFile::THeaderWords& words)
    {
        out += kHeaderStart;
        for (std::size_t k = 0; k < words.size(); ++k) {
            if (k > 0) out += ',';
            AppendHexWord(out, words[k]);
        }
        out += "],";
    }

    static void TableStart(std::string& out, const TRGDRefTable& table)
    {
        out += kTableRef;
        if (const auto& ref = table.RefText())
            AppendJsonString(out, std::string_view(*ref));
        else
            out += kNull;
        out += kTableEntries;
    }

    // {"key":"0x...","name":...,"type":...,"value": up to the value, at `at`, which has
    // room for EntryStartRoom(name) bytes; returns the end.
    static std::uint64_t EntryStartRoom(std::optional<std::string_view> name)
    {
        return kEntryKey.size() + 12 + kEntryName.size() + (name ? JsonStringRoom(name->size()) : kNull.size()) +
               kEntryType.size() + kLongestType + kEntryValue.size();
    }
    static char* WriteEntryStart(char* at, const TRGDRecord& record, std::optional<std::string_view> name)
    {
        at = WriteHexWord(PutBytes(at, kEntryKey), record.KeyHash());
        at = PutBytes(at, kEntryName);
        at = name ? WriteJsonString(at, *name) : PutBytes(at, kNull);
        at = PutBytes(at, kEntryType);
        if (const std::string_view type = TypeName(record.TypeCode()); !type.empty()) {
            *at++ = '"';
            at = PutBytes(at, type);
            *at++ = '"';
        } else {
            at = std::to_chars(at, at + kLongestType, record.TypeCode()).ptr;
        }
        return PutBytes(at, kEntryValue);
    }

    static std::optional<std::string_view> NameOf(const TRGDDic* dictionary, const TRGDRecord& record)
    {
        return dictionary != nullptr ? dictionary->NameOf(record.KeyHash()) : std::nullopt;
    }

    // The most bytes WriteScalarValue can give, from the value's type and length alone.
    static std::uint64_t ScalarValueRoom(const TRGDRecord& record)
    {
        if (!record.HasValue()) return kNull.size();
        switch (record.TypeCode()) {
        case rdtFloat:
            return kLongestFloat;
        case rdtBool:
            return 5;
        case rdtString:
            return JsonStringRoom(record.StringValue()->size());
        default: // rdtWString
            return JsonStringRoom(record.WStringBytes()->size() / 2);
        }
    }

    // The value of an entry that is not a table at `at`, which has room for
    // ScalarValueRoom(record) bytes; null for an unknown type (nothing is read for it) and
    // for a value that building did not reach. Returns the end.
    static char* WriteScalarValue(char* at, const TRGDRecord& record, std::u16string& units)
    {
        if (!record.HasValue()) return PutBytes(at, kNull);
        switch (record.TypeCode()) {
        case rdtFloat:
            return WriteJsonFloat(at, *record.WordValue());
        case rdtBool:
            return PutBytes(at, *record.WordValue() != 0 ? kTrue : kFalse);
        case rdtString:
            return WriteJsonString(at, *record.StringValue());
        default: // rdtWString
            rgdtext::DecodeUnits(*record.WStringBytes(), units);
            return WriteJsonString(at, std::u16string_view(units));
        }
    }
    static void ScalarValue(std::string& out, const TRGDRecord& record, std::u16string& units)
    {
        AppendWritten(out, ScalarValueRoom(record), [&](char* at) { return WriteScalarValue(at, record, units); });
    }
};

// Writes the document piece by piece: most entries formatted straight into the sink's
// room, and through a line for the rest. A walk visitor that takes the walk's steps, each
// entry with its key's name as the walk looked it up ahead.
class TWriter {
public:
    // Entries need no path names, only their own keys' names (TStep::keyName).
    static constexpr bool kNames = false;
    static constexpr bool kLooksUpNames = true;
    static constexpr bool kBytes = false;

    explicit TWriter(TByteSink& sink) : sink_(sink) {}

    bool Step(const rgdwalk::TStep& step)
    {
        switch (step.kind) {
        case rgdwalk::TStep::Open:
            return TableOpen(*step.table, step.record, step.keyName);
        case rgdwalk::TStep::Record:
            return Record(*step.record, step.keyName);
        default:
            return TableClose(*step.table, step.record);
        }
    }

    bool Start(const TRGDFile::THeaderWords& words)
    {
        TParts::Header(line_, words);
        if (!Flush() || !sink_.Break(TParts::kBreak)) return false;
        line_ += TParts::kRoot;
        return Flush();
    }

    bool TableOpen(const TRGDRefTable& table, const TRGDRecord* record, std::optional<std::string_view> name)
    {
        if (record != nullptr && !EntryStart(*record, name)) return false;
        TParts::TableStart(line_, table);
        first_ = true;
        return Flush();
    }

    bool Record(const TRGDRecord& record, std::optional<std::string_view> name)
    {
        const std::uint64_t room = TParts::kComma.size() + TParts::kBreak.size() + TParts::EntryStartRoom(name) +
                                   TParts::ScalarValueRoom(record) + TParts::kEntryEnd.size();
        if (char* const start = room <= SIZE_MAX ? sink_.Reserve(static_cast<std::size_t>(room)) : nullptr) {
            char* at = start;
            if (!first_) at = PutBytes(at, TParts::kComma);
            first_ = false;
            at = TParts::WriteEntryStart(PutBytes(at, TParts::kBreak), record, name);
            at = PutBytes(TParts::WriteScalarValue(at, record, units_), TParts::kEntryEnd);
            sink_.Commit(static_cast<std::size_t>(at - start));
            return true;
        }
        if (!EntryStart(record, name)) return false;
        TParts::ScalarValue(line_, record, units_);
        line_ += TParts::kEntryEnd;
        return Flush();
    }

    bool TableClose(const TRGDRefTable&, const TRGDRecord* record)
    {
        if (!sink_.Break(TParts::kBreak)) return false;
        line_ += TParts::kTableEnd;
        if (record != nullptr) line_ += TParts::kEntryEnd;
        first_ = false;
        return Flush();
    }

    bool Finish()
    {
        line_ += TParts::kDocumentEnd;
        return Flush() && sink_.Break(TParts::kBreak);
    }

private:
    // The comma that ends the entry before, the break, and the start of this entry's line,
    // which stays in the line for the rest of it.
    bool EntryStart(const TRGDRecord& record, std::optional<std::string_view> name)
    {
        if (!first_) line_ += TParts::kComma;
        first_ = false;
        if (!Flush() || !sink_.Break(TParts::kBreak)) return false;
        AppendWritten(line_, TParts::EntryStartRoom(name),
                      [&](char* at) { return TParts::WriteEntryStart(at, record, name); });
        return true;
    }

    // The line so far to the sink.
    bool Flush()
    {
        const bool ok = line_.empty() || sink_.Write(line_);
        line_.clear();
        return ok;
    }

    TByteSink& sink_;
    std::string line_;
    std::u16string units_;
    bool first_ = true;
};

// The size of each distinct table's text, from its start to its closing bracket, children
// first on a stack of our own (tables may nest deep), kept for every other entry that
// reaches the same table. Exact, from the pieces themselves; or with atMost, a bound from
// the counts building kept of each table's values (TRGDTableContents), every entry's name
// counted as longestName characters and every value as long as its type and length allow:
// that looks at no record but the ones that lead to a table.
class TSizer {
public:
    explicit TSizer(const TRGDDic* dictionary) : dictionary_(dictionary) {}
    // With atMost, longestName stands for the dictionary's longest name (a name is at least
    // as long as null, the name of a key the dictionary does not name).
    TSizer(bool atMost, std::size_t longestName)
        : atMost_(atMost), longestName_(std::max<std::uint64_t>(kNull.size(), 2 + kLongestChar * longestName))
    {
    }

    TListingSize Document(const TRGDFile& file, const TRGDFile::THeaderWords& words)
    {
        TListingSize size = Measure([&words](std::string& out) { TParts::Header(out, words); });
        Add(size, Break());
        Add(size, Fixed(TParts::kRoot));
        Add(size, Table(*file.RootTable()));
        Add(size, Fixed(TParts::kDocumentEnd));
        Add(size, Break());
        return size;
    }

private:
    TListingSize Table(const TRGDRefTable& root)
    {
        struct Frame {
            const TRGDRefTable* table;
            std::int32_t next;
            TListingSize size;
        };
        std::vector<Frame> stack;
        auto open = [&](const TRGDRefTable* table) {
            stack.push_back({table, 0, Measure([table](std::string& out) { TParts::TableStart(out, *table); })});
            if (atMost_) Add(stack.back().size, OwnBound(*table));
        };
        open(&root);
        while (true) {
            Frame& frame = stack.back();
            if (frame.next < frame.table->EntryCount()) {
                const TRGDRecord& record = frame.table->Record(frame.next);
                if (atMost_) {
                    // The bound of the table's own entries is in already; what is left is
                    // the text of its nested tables, and only the entries that lead to one
                    // are looked at.
                    if (frame.table->Contents().tableEntries == 0) {
                        frame.next = frame.table->EntryCount();
                        continue;
                    }
                    if (const TRGDRefTable* child = record.Child()) {
                        const auto known = sizes_.find(child);
                        if (known == sizes_.end()) {
                            open(child); // frame is no longer valid; this entry is looked at again after
                            continue;
                        }
                        Add(frame.size, known->second);
                    }
                    ++frame.next;
                    continue;
                }
                rgdwalk::LookAheadNames(*frame.table, frame.next);
                const TRGDRefTable* child = record.Child();
                TListingSize entry = Fixed(frame.next == 0 ? std::string_view() : TParts::kComma);
                Add(entry, Break());
                Add(entry, Measure([&](std::string& out) {
                        AppendEntryStart(out, record, TParts::NameOf(dictionary_, record));
                    }));
                if (child != nullptr) {
                    const auto known = sizes_.find(child);
                    if (known == sizes_.end()) {
                        open(child); // frame is no longer valid; this entry is looked at again after
                        continue;
                    }
                    Add(entry, known->second);
                } else {
                    Add(entry, Measure([&](std::string& out) { TParts::ScalarValue(out, record, units_); }));
                }
                Add(entry, Fixed(TParts::kEntryEnd));
                Add(frame.size, entry);
                ++frame.next;
                continue;
            }
            TListingSize size = frame.size;
            Add(size, Break());
            Add(size, Fixed(TParts::kTableEnd));
            const TRGDRefTable* table = frame.table;
            stack.pop_back();
            if (stack.empty()) return size;
            sizes_.emplace(table, size);
        }
    }

    // A bound on a table's own entries, their values but for nested tables' text: a line
    // each, a comma between two, the fixed parts, the key's twelve characters, the longest
    // type, the longest name, a value as long as its type and length allow, and null for an
    // entry without a value.
    TListingSize OwnBound(const TRGDRefTable& table) const
    {
        const TRGDTableContents& contents = table.Contents();
        const auto entries = static_cast<std::uint64_t>(table.EntryCount());
        if (entries == 0) return {};
        constexpr std::uint64_t kFixed = kEntryKey.size() + 12 + kEntryName.size() + kEntryType.size() +
                                         kEntryValue.size() + TParts::kEntryEnd.size() + TParts::kBreak.size();
        std::uint64_t children = 0;
        if (contents.tableEntries > 0)
            for (const TRGDRecord& record : table.Records()) children += record.Child() != nullptr ? 1 : 0;
        const auto strings =
            static_cast<std::uint64_t>(contents.strings) + static_cast<std::uint64_t>(contents.refTexts);
        const auto valued = static_cast<std::uint64_t>(contents.floats) + static_cast<std::uint64_t>(contents.bools) +
                            strings + static_cast<std::uint64_t>(contents.wideStrings);
        std::uint64_t bytes = SatAdd(entries - 1, SatMul(entries, SatAdd(kFixed + kLongestType, longestName_)));
        bytes = SatAdd(bytes, SatMul(static_cast<std::uint64_t>(contents.floats), kLongestFloat));
        bytes = SatAdd(bytes, SatMul(static_cast<std::uint64_t>(contents.bools), 5));
        bytes = SatAdd(bytes, SatAdd(SatMul(strings, 2),
                                     SatMul(SatAdd(contents.stringBytes, contents.refTextBytes), kLongestChar)));
        bytes = SatAdd(bytes, SatAdd(SatMul(static_cast<std::uint64_t>(contents.wideStrings), 2),
                                     SatMul(contents.wideUnits, kLongestChar)));
        bytes = SatAdd(bytes, SatMul(entries - children - valued, kNull.size()));
        return {entries, bytes};
    }

    static void Add(TListingSize& to, const TListingSize& more)
    {
        to.lines = SatAdd(to.lines, more.lines);
        to.bytes = SatAdd(to.bytes, more.bytes);
    }
    // Text on a line: no line ends of its own (values escape theirs).
    static TListingSize Fixed(std::string_view text) { return {0, text.size()}; }
    static TListingSize Break() { return {1, TParts::kBreak.size()}; }
    template <class Write> TListingSize Measure(Write&& write)
    {
        scratch_.clear();
        write(scratch_);
        return Fixed(scratch_);
    }

    const TRGDDic* dictionary_ = nullptr;
    bool atMost_ = false;
    std::uint64_t longestName_ = 0;
    std::unordered_map<const TRGDRefTable*, TListingSize> sizes_;
    std::string scratch_;
    std::u16string units_;
};

// The header words of a file that can be written: one with a root table and a header.
std::optional<TRGDFile::THeaderWords> WritableHeader(const TRGDFile& file)
{
    if (file.RootTable() == nullptr) return std::nullopt;
    return file.HeaderWords();
}

} // namespace

bool WriteJson(const TRGDFile& file, TByteSink& sink)
{
    const auto words = WritableHeader(file);
    if (!words) return false;
    TWriter writer(sink);
    if (!writer.Start(*words)) return false;
    return rgdwalk::WalkTable(*file.RootTable(), writer) && writer.Finish();
}

TListingSize JsonSize(const TRGDFile& file, bool atMost)
{
    const auto words = WritableHeader(file);
    if (!words) return {};
    if (!atMost) return TSizer(file.Dictionary()).Document(file, *words);
    return TSizer(true, file.Dictionary() != nullptr ? file.Dictionary()->LongestName() : 0).Document(file, *words);
}

TListingSize JsonSizeForAnyNames(const TRGDFile& file, std::size_t longestName)
{
    const auto words = WritableHeader(file);
    if (!words) return {};
    // A name is counted as the longest given whether the file has a dictionary yet or not.
    return TSizer(true, longestName).Document(file, *words);
}

void AppendJsonFloat(std::string& out, std::uint32_t bits)
{
    AppendWritten(out, kLongestFloat, [bits](char* at) { return WriteJsonFloat(at, bits); });
}

void AppendJsonString(std::string& out, std::string_view text)
{
    AppendWritten(out, JsonStringRoom(text.size()), [text](char* at) { return WriteJsonString(at, text); });
}

void AppendJsonString(std::string& out, std::u16string_view text)
{
    AppendWritten(out, JsonStringRoom(text.size()), [text](char* at) { return WriteJsonString(at, text); });
}

void AppendEntryStart(std::string& out, const TRGDRecord& record, std::optional<std::string_view> name)
{
    AppendWritten(out, TParts::EntryStartRoom(name),
                  [&](char* at) { return TParts::WriteEntryStart(at, record, name); });
}

} // namespace rgdjson
