#include "output/RgdTextListing.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dictionary/RgdDic.h"
#include "gamedata/RgdRecord.h"
#include "gamedata/RgdRefTable.h"
#include "gamedata/RgdText.h"
#include "gamedata/RgdWalk.h"
#include "output/ByteSink.h"
#include "output/RgdTextParts.h"
#include "platform/CodePage.h"

namespace rgdtextlisting {

namespace {

using rgdtext::SatAdd;
using rgdtext::SatMul;

constexpr std::string_view kHeaderStart = "-- ***Header start***";
constexpr std::string_view kHeaderCount = "\t-- HDL 0000000D # Number of entries below";
constexpr std::string_view kHeaderWord = "\t-- HDR 0x"; // then eight hexadecimal digits
constexpr std::string_view kHeaderEnd = "-- ***Header end***";

// What stands on a line after the name. The writer and the sizer both use these, so the
// sizes are those of the lines by construction.
class TLineTail {
public:
    // " = Reference([[TEXT]])", the opening line of a nested table.
    static void Reference(const TRGDRefTable& table, std::string& out)
    {
        out += rgdtextlisting::kValueMark;
        out += rgdtextlisting::kReferenceOpen;
        if (const auto text = table.RefText()) out += *text;
        out += rgdtextlisting::kReferenceClose;
    }

    // A record's value: " = VALUE", or the unresolved or unknown marks.
    void Value(const TRGDRecord& record, std::string& out)
    {
        switch (record.TypeCode()) {
        case rdtFloat:
        case rdtBool:
        case rdtString:
        case rdtWString:
            break;
        case rdtTable:
            if (const TRGDRefTable* child = record.Child())
                Reference(*child, out);
            else
                Unresolved(out);
            return;
        default:
            Unknown(record, out);
            return;
        }
        if (!record.HasValue()) {
            Unresolved(out);
            return;
        }
        out += rgdtextlisting::kValueMark;
        switch (record.TypeCode()) {
        case rdtFloat:
            rgdtext::AppendFloat(out, *record.WordValue());
            break;
        case rdtBool:
            out += *record.WordValue() != 0 ? rgdtextlisting::kTrue : rgdtextlisting::kFalse;
            break;
        case rdtString:
            out += rgdtextlisting::kQuote;
            out += *record.StringValue();
            out += rgdtextlisting::kQuote;
            break;
        default: // rdtWString
            rgdtext::DecodeUnits(*record.WStringBytes(), units_);
            out += WideToCp1252(units_.data(), units_.size());
            break;
        }
    }

    // Whether a record that does not lead to a table has a line of its own in its table's
    // listing: not a reference text, which shows in its table's opening line instead.
    static bool HasLine(const TRGDRecord& record)
    {
        return !(record.TypeCode() == rdtString && record.KeyHash() == RefKeyHash);
    }

    // The most bytes Value can give, from the value's type and length alone.
    static std::uint64_t LongestValue(const TRGDRecord& record)
    {
        // " = 0xHASH (type -2147483648) !!!UNKNOWN!!!" and " = (unresolved)".
        constexpr std::uint64_t kLongestMark = 3 + 10 + 7 + 11 + 15;
        if (!record.HasValue()) return kLongestMark;
        switch (record.TypeCode()) {
        case rdtFloat:
            return 3 + 47; // "-", 39 integer digits, ".", six decimals
        case rdtBool:
            return 3 + 5;
        case rdtString:
            return 3 + 2 + record.StringValue()->size();
        default: // rdtWString: no code page gives more than three bytes for a unit
            return 3 + 3 * (record.WStringBytes()->size() / 2);
        }
    }

private:
    // NAME = 0xHASH (type N) !!!UNKNOWN!!!
    static void Unknown(const TRGDRecord& record, std::string& out)
    {
        out += " = 0x";
        rgdtext::AppendHex8(out, record.KeyHash());
        out += " (type ";
        rgdtext::AppendInt(out, record.TypeCode());
        out += ") !!!UNKNOWN!!!";
    }

    // A record that building did not reach (it stopped at a failure before it).
    static void Unresolved(std::string& out) { out += " = (unresolved)"; }

    std::u16string units_;
};

// Writes lines to the sink, a break before each but the first; a walk visitor.
class TWriter {
public:
    static constexpr bool kBytes = false;

    explicit TWriter(TByteSink& sink) : sink_(sink) {}

    bool TableOpen(const TRGDRefTable& table, const TRGDRecord*, std::optional<std::string_view> name)
    {
        if (!HasOpeningLine(table)) return true;
        tail_.clear();
        TLineTail::Reference(table, tail_);
        return Line(name.value_or(kNoName), tail_);
    }

    bool Record(const TRGDRecord& record, std::optional<std::string_view> name, const std::optional<TRGDByteRange>&)
    {
        if (!TLineTail::HasLine(record)) return true;
        return ValueLine(record, name);
    }

    bool TableClose(const TRGDRefTable&, const TRGDRecord*) { return true; }

    bool ValueLine(const TRGDRecord& record, std::optional<std::string_view> name)
    {
        tail_.clear();
        pieces_.Value(record, tail_);
        return Line(name.value_or(kNoName), tail_);
    }

    bool Header(const TRGDFile::THeaderWords& words)
    {
        if (!Line(kHeaderStart, {}) || !Line(kHeaderCount, {})) return false;
        for (const std::uint32_t word : words) {
            tail_.clear();
            rgdtext::AppendHex8(tail_, word);
            if (!Line(kHeaderWord, tail_)) return false;
        }
        return Line(kHeaderEnd, {});
    }

private:
    bool Line(std::string_view head, std::string_view tail)
    {
        const std::string_view lineBreak = first_ ? std::string_view() : kLineBreak;
        first_ = false;
        return sink_.Line(lineBreak, head, tail);
    }

    TByteSink& sink_;
    TLineTail pieces_;
    std::string tail_;
    bool first_ = true;
};

// The header words of a file that can be listed: one with a root table and a header.
std::optional<TRGDFile::THeaderWords> ListableHeader(const TRGDFile& file)
{
    if (file.RootTable() == nullptr) return std::nullopt;
    return file.HeaderWords();
}

// ---------------------------------------------------------------------------------------
// The size of a listing
//
// A table lists the same lines wherever it is reached, except for the name that begins
// them: under a name N, each of its lines that is named begins with N, and the rest of
// each line is the same on every path. So each distinct table is sized once, children
// before parents: its lines, how many of them begin with its name, the bytes after that
// name, and the bytes of its lines when it is listed without a name ("(null)" on every
// line). A parent adds a child's figures with its own record's name part in front.

struct TTableSize {
    std::uint64_t lines = 0;        // lines of its records, its own opening line not counted
    std::uint64_t namedLines = 0;   // listed under a name: the lines that begin with that name
    std::uint64_t namedBytes = 0;   // listed under a name: the bytes of the lines but for it
    std::uint64_t unnamedBytes = 0; // listed without a name: the bytes of the lines
};

class TSizer {
public:
    TSizer() = default;
    // Figures no smaller than the exact ones, with every record's name part counted as the
    // longest the dictionary gives.
    explicit TSizer(const TRGDDic* dictionary)
        : atMost_(true),
          longestPart_(std::max<std::uint64_t>(kHexPart, dictionary != nullptr ? dictionary->LongestName() + 4 : 0))
    {
    }
    // Figures no smaller than the above give with any dictionary whose names are at most
    // longestName characters, whether one is attached yet or not: every record counted as
    // named (with a dictionary every record below a named table is; a "(null)" line is
    // shorter than any named one), its name part as the longest such a dictionary gives.
    static TSizer ForAnyNames(std::size_t longestName)
    {
        TSizer sizer;
        sizer.atMost_ = true;
        sizer.allNamed_ = true;
        sizer.longestPart_ = std::max<std::uint64_t>(kHexPart, longestName + 4);
        return sizer;
    }

    // The figures of the table and of every table below it, each once.
    const TTableSize& Of(const TRGDRefTable& top)
    {
        // Depth first on a stack of our own; a table is sized once all its children are
        // (a table never leads back to one that encloses it).
        struct Frame {
            const TRGDRefTable* table;
            std::int32_t next;
        };
        std::vector<Frame> stack;
        if (!sizes_.contains(&top)) stack.push_back({&top, 0});
        while (!stack.empty()) {
            Frame& frame = stack.back();
            if (frame.next < frame.table->EntryCount()) {
                const TRGDRefTable* child = frame.table->Record(frame.next++).Child();
                if (child != nullptr && !sizes_.contains(child)) stack.push_back({child, 0});
                continue;
            }
            sizes_.emplace(frame.table, Own(*frame.table));
            stack.pop_back();
        }
        return sizes_.at(&top);
    }

    // The bytes of a table's opening line after its name.
    std::uint64_t ReferenceBytes(const TRGDRefTable& table)
    {
        text_.clear();
        TLineTail::Reference(table, text_);
        return text_.size();
    }

private:
    // One table's figures from its records and its children's figures.
    TTableSize Own(const TRGDRefTable& table)
    {
        TTableSize size;
        std::int32_t next = 0;
        for (const TRGDRecord& record : table.Records()) {
            if (!atMost_) rgdwalk::LookAheadNames(table, next++);
            // Listed without a name, or a record without one: "(null)" begins its lines.
            std::uint64_t partBytes = 0;
            const bool named = allNamed_ || record.HasName();
            if (named && atMost_) {
                partBytes = longestPart_;
            } else if (named) {
                text_.clear();
                record.AppendNamePart(text_);
                partBytes = text_.size();
            }
            if (const TRGDRefTable* child = record.Child()) {
                const TTableSize& below = sizes_.at(child);
                const std::uint64_t opening = ReferenceBytes(*child);
                size.lines = SatAdd(size.lines, SatAdd(1, below.lines));
                const std::uint64_t unnamed = SatAdd(kNoName.size() + opening, below.unnamedBytes);
                size.unnamedBytes = SatAdd(size.unnamedBytes, unnamed);
                if (named) {
                    // The opening line and every named line below begin with this name and
                    // the record's part.
                    size.namedLines = SatAdd(size.namedLines, SatAdd(1, below.namedLines));
                    const std::uint64_t parts = SatMul(SatAdd(1, below.namedLines), partBytes);
                    size.namedBytes = SatAdd(size.namedBytes, SatAdd(SatAdd(parts, opening), below.namedBytes));
                } else {
                    size.namedBytes = SatAdd(size.namedBytes, unnamed);
                }
                continue;
            }
            if (!TLineTail::HasLine(record)) continue;
            std::uint64_t tail = 0;
            if (atMost_) {
                tail = TLineTail::LongestValue(record);
            } else {
                text_.clear();
                pieces_.Value(record, text_);
                tail = text_.size();
            }
            size.lines = SatAdd(size.lines, 1);
            size.unnamedBytes = SatAdd(size.unnamedBytes, kNoName.size() + tail);
            if (named) {
                size.namedLines = SatAdd(size.namedLines, 1);
                size.namedBytes = SatAdd(size.namedBytes, partBytes + tail);
            } else {
                size.namedBytes = SatAdd(size.namedBytes, kNoName.size() + tail);
            }
        }
        return size;
    }

    // ["0x0000ABCD"], the name part of a key the dictionary does not name.
    static constexpr std::uint64_t kHexPart = 14;

    bool atMost_ = false;
    bool allNamed_ = false;
    std::uint64_t longestPart_ = 0;
    std::unordered_map<const TRGDRefTable*, TTableSize> sizes_;
    TLineTail pieces_;
    std::string text_;
};

// Lines and their bytes, and the size of the output with a break between lines.
TListingSize WithLineBreaks(std::uint64_t lines, std::uint64_t lineBytes)
{
    if (lines == 0) return {};
    return {lines, SatAdd(lineBytes, SatMul(lines - 1, kLineBreak.size()))};
}

// Two outputs one after the other, with a break between them when both have lines.
TListingSize Joined(const TListingSize& first, const TListingSize& second)
{
    if (first.lines == 0) return second;
    if (second.lines == 0) return first;
    return {SatAdd(first.lines, second.lines), SatAdd(SatAdd(first.bytes, kLineBreak.size()), second.bytes)};
}

} // namespace

bool WriteHeader(const TRGDFile& file, TByteSink& sink)
{
    const auto words = ListableHeader(file);
    if (!words) return false;
    return TWriter(sink).Header(*words);
}

bool WriteListing(const TRGDFile& file, TByteSink& sink)
{
    const auto words = ListableHeader(file);
    if (!words) return false;
    TWriter writer(sink);
    return writer.Header(*words) && rgdwalk::WalkTable(*file.RootTable(), writer);
}

bool WriteTable(const TRGDRefTable& table, TByteSink& sink)
{
    TWriter writer(sink);
    return rgdwalk::WalkTable(table, writer);
}

bool WriteRecord(const TRGDRecord& record, TByteSink& sink)
{
    TWriter writer(sink);
    return rgdwalk::WalkRecord(record, writer);
}

void AppendValue(std::string& out, const TRGDRecord& record)
{
    TLineTail().Value(record, out);
}

void AppendReference(std::string& out, const TRGDRefTable& table)
{
    TLineTail::Reference(table, out);
}

bool WriteValueLine(const TRGDRecord& record, TByteSink& sink)
{
    std::string name;
    const bool named = record.AppendName(name);
    return TWriter(sink).ValueLine(record, named ? std::optional<std::string_view>(name) : std::nullopt);
}

namespace {

TListingSize TableSize(const TRGDRefTable& table, TSizer sizer)
{
    const TTableSize& size = sizer.Of(table);
    std::string name;
    const bool named = table.AppendName(name);
    const bool opening = HasOpeningLine(table);
    const std::uint64_t openingBytes =
        opening ? (named ? name.size() : kNoName.size()) + sizer.ReferenceBytes(table) : 0;
    const std::uint64_t recordBytes =
        named ? SatAdd(SatMul(size.namedLines, name.size()), size.namedBytes) : size.unnamedBytes;
    return WithLineBreaks(SatAdd(opening ? 1 : 0, size.lines), SatAdd(openingBytes, recordBytes));
}

TListingSize DocumentSize(const TRGDFile& file, TSizer sizer)
{
    if (!ListableHeader(file)) return {};
    // The header's lines do not depend on the file's words but for their digits, which
    // are always eight: counted by writing them.
    TCountingSink header;
    WriteHeader(file, header);
    return Joined({header.breaks + 1, header.bytes}, TableSize(*file.RootTable(), std::move(sizer)));
}

} // namespace

TListingSize ListingSize(const TRGDFile& file, bool atMost)
{
    return DocumentSize(file,
                        atMost && file.RootTable() != nullptr ? TSizer(file.RootTable()->Dictionary()) : TSizer());
}

TListingSize ListingSizeForAnyNames(const TRGDFile& file, std::size_t longestName)
{
    return DocumentSize(file, TSizer::ForAnyNames(longestName));
}

TListingSize TableSize(const TRGDRefTable& table, bool atMost)
{
    return TableSize(table, atMost ? TSizer(table.Dictionary()) : TSizer());
}

} // namespace rgdtextlisting
