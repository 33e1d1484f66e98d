#include "output/RgdJson.h"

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
#include "platform/CodePage.h"

namespace rgdjson {

namespace {

using rgdtext::SatAdd;

// "0xHHHHHHHH", quoted.
void AppendHexWord(std::string& out, std::uint32_t value)
{
    char text[12] = {'"', '0', 'x'};
    rgdtext::WriteHex8(text + 3, value);
    text[11] = '"';
    out.append(text, sizeof text);
}

// One character inside a JSON string: quote, backslash and the controls below 0x20
// escaped, everything else as UTF-8.
void AppendJsonChar(std::string& out, char32_t c)
{
    switch (c) {
    case '"':
        out += "\\\"";
        return;
    case '\\':
        out += "\\\\";
        return;
    case '\b':
        out += "\\b";
        return;
    case '\f':
        out += "\\f";
        return;
    case '\n':
        out += "\\n";
        return;
    case '\r':
        out += "\\r";
        return;
    case '\t':
        out += "\\t";
        return;
    default:
        break;
    }
    if (c < 0x20) {
        out += "\\u00";
        out.push_back(rgdtext::kHexDigits[c >> 4]);
        out.push_back(rgdtext::kHexDigits[c & 0xF]);
        return;
    }
    AppendUtf8(out, c);
}

// The most bytes one character of 8-bit or one unit of 16-bit text takes in a JSON string
// ("\u001F"; no character of either takes more as UTF-8, a surrogate pair 4 for 2 units).
constexpr std::uint64_t kLongestChar = 6;
// The longest float: a sign, nine digits, a point and an exponent ("-1.17549435e-38").
constexpr std::uint64_t kLongestFloat = 16;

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

    // {"key":"0x...","name":...,"type":...,"value": up to the value.
    static void EntryStart(std::string& out, const TRGDRecord& record, std::optional<std::string_view> name)
    {
        out += kEntryKey;
        AppendHexWord(out, record.KeyHash());
        out += kEntryName;
        if (name)
            AppendJsonString(out, *name);
        else
            out += kNull;
        out += kEntryType;
        if (const std::string_view type = TypeName(record.TypeCode()); !type.empty()) {
            out += '"';
            out += type;
            out += '"';
        } else {
            rgdtext::AppendInt(out, record.TypeCode());
        }
        out += kEntryValue;
    }

    static std::optional<std::string_view> NameOf(const TRGDDic* dictionary, const TRGDRecord& record)
    {
        return dictionary != nullptr ? dictionary->NameOf(record.KeyHash()) : std::nullopt;
    }

    // The value of an entry that is not a table; null for an unknown type (nothing is
    // read for it) and for a value that building did not reach.
    static void ScalarValue(std::string& out, const TRGDRecord& record, std::u16string& units)
    {
        switch (record.TypeCode()) {
        case rdtFloat:
            if (const auto word = record.WordValue()) {
                AppendJsonFloat(out, *word);
                return;
            }
            break;
        case rdtBool:
            if (const auto word = record.WordValue()) {
                out += *word != 0 ? "true" : "false";
                return;
            }
            break;
        case rdtString:
            if (const auto text = record.StringValue()) {
                AppendJsonString(out, *text);
                return;
            }
            break;
        case rdtWString:
            if (const auto bytes = record.WStringBytes()) {
                rgdtext::DecodeUnits(*bytes, units);
                AppendJsonString(out, std::u16string_view(units));
                return;
            }
            break;
        default:
            break;
        }
        out += "null";
    }

    // The most bytes ScalarValue can give, from the value's type and length alone.
    static std::uint64_t LongestScalarValue(const TRGDRecord& record)
    {
        if (!record.HasValue()) return 4; // null
        switch (record.TypeCode()) {
        case rdtFloat:
            return kLongestFloat;
        case rdtBool:
            return 5;
        case rdtString:
            return 2 + kLongestChar * record.StringValue()->size();
        default: // rdtWString
            return 2 + kLongestChar * (record.WStringBytes()->size() / 2);
        }
    }
};

// Writes the document a line at a time: the line is put together in a buffer and goes to
// the sink at the break after it. A walk visitor that needs no path names.
class TWriter {
public:
    static constexpr bool kNames = false;
    static constexpr bool kLooksUpNames = true; // every entry's name

    TWriter(TByteSink& sink, const TRGDDic* dictionary) : sink_(sink), dictionary_(dictionary) {}

    bool Start(const TRGDFile::THeaderWords& words)
    {
        TParts::Header(line_, words);
        if (!Break()) return false;
        line_ += TParts::kRoot;
        return true;
    }

    bool TableOpen(const TRGDRefTable& table, const TRGDRecord* record, std::optional<std::string_view>)
    {
        if (record != nullptr && !EntryStart(*record)) return false;
        TParts::TableStart(line_, table);
        first_ = true;
        return true;
    }

    bool Record(const TRGDRecord& record, std::optional<std::string_view>, const std::optional<TRGDByteRange>&)
    {
        if (!EntryStart(record)) return false;
        TParts::ScalarValue(line_, record, units_);
        line_ += TParts::kEntryEnd;
        return true;
    }

    bool TableClose(const TRGDRefTable&, const TRGDRecord* record)
    {
        if (!Break()) return false;
        line_ += TParts::kTableEnd;
        if (record != nullptr) line_ += TParts::kEntryEnd;
        first_ = false;
        return true;
    }

    bool Finish()
    {
        line_ += TParts::kDocumentEnd;
        return Break();
    }

private:
    bool EntryStart(const TRGDRecord& record)
    {
        if (!first_) line_ += TParts::kComma;
        first_ = false;
        if (!Break()) return false;
        TParts::EntryStart(line_, record, TParts::NameOf(dictionary_, record));
        return true;
    }

    bool Break()
    {
        const bool ok = sink_.Write(line_) && sink_.Break(TParts::kBreak);
        line_.clear();
        return ok;
    }

    TByteSink& sink_;
    const TRGDDic* dictionary_;
    std::string line_;
    std::u16string units_;
    bool first_ = true;
};

// The size of each distinct table's text, from its start to its closing bracket, children
// first on a stack of our own (tables may nest deep), kept for every other entry that
// reaches the same table.
class TSizer {
public:
    TSizer(const TRGDDic* dictionary, bool atMost)
        : TSizer(dictionary, atMost, dictionary != nullptr ? dictionary->LongestName() : 0)
    {
    }
    // With atMost, longestName stands for the dictionary's longest name (a name is at least
    // as long as null, the name of a key the dictionary does not name).
    TSizer(const TRGDDic* dictionary, bool atMost, std::size_t longestName)
        : dictionary_(dictionary), atMost_(atMost), longestName_(2 + kLongestChar * longestName)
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
        };
        open(&root);
        while (true) {
            Frame& frame = stack.back();
            if (frame.next < frame.table->EntryCount()) {
                if (!atMost_) rgdwalk::LookAheadNames(*frame.table, frame.next);
                const TRGDRecord& record = frame.table->Record(frame.next);
                const TRGDRefTable* child = record.Child();
                TListingSize entry = Fixed(frame.next == 0 ? std::string_view() : TParts::kComma);
                Add(entry, Break());
                Add(entry, EntryStart(record));
                if (child != nullptr) {
                    const auto known = sizes_.find(child);
                    if (known == sizes_.end()) {
                        open(child); // frame is no longer valid; this entry is looked at again after
                        continue;
                    }
                    Add(entry, known->second);
                } else if (atMost_) {
                    Add(entry, {0, TParts::LongestScalarValue(record)});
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

    TListingSize EntryStart(const TRGDRecord& record)
    {
        if (!atMost_)
            return Measure(
                [&](std::string& out) { TParts::EntryStart(out, record, TParts::NameOf(dictionary_, record)); });
        // Counted, not written: the fixed parts, the key's twelve characters, the type, and
        // the longest name (or null).
        constexpr std::uint64_t kFixed = std::string_view("{\"key\":,\"name\":,\"type\":,\"value\":").size() + 12;
        constexpr std::uint64_t kLongestInt = 11; // -2147483648
        const std::string_view type = TypeName(record.TypeCode());
        const std::uint64_t typeBytes = !type.empty() ? type.size() + 2 : kLongestInt;
        return {0, kFixed + typeBytes + std::max<std::uint64_t>(std::string_view("null").size(), longestName_)};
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

    const TRGDDic* dictionary_;
    bool atMost_;
    std::uint64_t longestName_;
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
    TWriter writer(sink, file.Dictionary());
    return writer.Start(*words) && rgdwalk::WalkTable(*file.RootTable(), writer) && writer.Finish();
}

TListingSize JsonSize(const TRGDFile& file, bool atMost)
{
    const auto words = WritableHeader(file);
    if (!words) return {};
    return TSizer(file.Dictionary(), atMost).Document(file, *words);
}

TListingSize JsonSizeForAnyNames(const TRGDFile& file, std::size_t longestName)
{
    const auto words = WritableHeader(file);
    if (!words) return {};
    // A name is counted as the longest given whether the file has a dictionary yet or not.
    return TSizer(nullptr, true, longestName).Document(file, *words);
}

void AppendJsonFloat(std::string& out, std::uint32_t bits)
{
    if (((bits >> 23) & 0xFF) == 0xFF) {
        out += '"';
        if ((bits & 0x7FFFFF) != 0)
            out += kNanString;
        else
            out += (bits >> 31) != 0 ? kMinusInfinityString : kInfinityString;
        out += '"';
        return;
    }
    // Negative zero as "-0.0": many readers take "-0" for the integer 0 and lose its sign.
    if (bits == 0x80000000u) {
        out += "-0.0";
        return;
    }
    float value;
    std::memcpy(&value, &bits, sizeof value);
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}

void AppendJsonString(std::string& out, std::string_view text)
{
    out.push_back('"');
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\')
            out.push_back(c);
        else
            AppendJsonChar(out, Cp1252ToUnicode(byte));
    }
    out.push_back('"');
}

void AppendJsonString(std::string& out, std::u16string_view text)
{
    out.push_back('"');
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        char32_t c = unit;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (char32_t{text[i + 1]} - 0xDC00);
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            c = 0xFFFD;
        }
        AppendJsonChar(out, c);
    }
    out.push_back('"');
}

void AppendEntryStart(std::string& out, const TRGDRecord& record, std::optional<std::string_view> name)
{
    TParts::EntryStart(out, record, name);
}

} // namespace rgdjson
