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
    static void Value(const TRGDRecord& record, std::string& out)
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
        rgdtext::AppendWritten(out, LongestValue(record), [&record](char* at) { return WriteScalar(record, at); });
    }

    // " = VALUE" of a record that holds a value (HasValue) at `at`, which has room for
    // LongestValue(record) bytes; returns the end.
    static char* WriteScalar(const TRGDRecord& record, char* at)
    {
        at = PutBytes(at, rgdtextlisting::kValueMark);
        switch (record.TypeCode()) {
        case rdtFloat:
            return rgdtext::WriteFloat(at, *record.WordValue());
        case rdtBool:
            return PutBytes(at, *record.WordValue() != 0 ? rgdtextlisting::kTrue : rgdtextlisting::kFalse);
        case rdtString:
            *at++ = rgdtextlisting::kQuote;
            at = PutBytes(at, *record.StringValue());
            *at++ = rgdtextlisting::kQuote;
            return at;
        default: // rdtWString
            return WriteCp1252(at, *record.WStringBytes());
        }
    }

    // Whether a record that does not lead to a table has a line of its own in its table's
    // listing: not a reference text, which shows in its table's opening line instead.
    static bool HasLine(const TRGDRecord& record)
    {
        return !(record.TypeCode() == rdtString && record.KeyHash() == RefKeyHash);
    }

    // The most bytes Value gives for each kind of value, from its type and length alone.
    // " = 0xHASH (type -2147483648) !!!UNKNOWN!!!" and " = (unresolved)", for a record
    // without a value.
    static constexpr std::uint64_t kLongestMark = 3 + 10 + 7 + 11 + 15;
    static constexpr std::uint64_t kLongestFloat = 3 + rgdtext::kLongestFloatText;
    static constexpr std::uint64_t kLongestBool = 3 + 5;
    static constexpr std::uint64_t StringLength(std::uint64_t bytes) { return 3 + 2 + bytes; }
    static constexpr std::uint64_t WideStringLength(std::uint64_t units) { return 3 + units; } // a byte a unit

    // The most bytes Value can give, from the value's type and length alone.
    static std::uint64_t LongestValue(const TRGDRecord& record)
    {
        if (!record.HasValue()) return kLongestMark;
        switch (record.TypeCode()) {
        case rdtFloat:
            return kLongestFloat;
        case rdtBool:
            return kLongestBool;
        case rdtString:
            return StringLength(record.StringValue()->size());
        default: // rdtWString
            return WideStringLength(record.WStringBytes()->size() / 2);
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
        // Most lines are formatted straight into the sink's block.
        if (record.HasValue()) {
            const std::string_view head = name.value_or(kNoName);
            const std::string_view lineBreak = first_ ? std::string_view() : kLineBreak;
            char* const start = sink_.Reserve(lineBreak.size() + head.size() + TLineTail::LongestValue(record));
            if (start != nullptr) {
                first_ = false;
                char* at = PutBytes(PutBytes(start, lineBreak), head);
                sink_.Commit(static_cast<std::size_t>(TLineTail::WriteScalar(record, at) - start));
                return true;
            }
        }
        tail_.clear();
        TLineTail::Value(record, tail_);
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

// Works out figures for the table and every table below it, each table once and after
// all its children (a table never leads back to one that encloses it), depth first on a
// stack of our own: own(table) gives a table's figures, which may use its children's in
// figures.
template <class Figures, class Own>
void ForEachTableBelow(const TRGDRefTable& top, std::unordered_map<const TRGDRefTable*, Figures>& figures, Own own)
{
    struct Frame {
        const TRGDRefTable* table;
        std::int32_t next;
    };
    std::vector<Frame> stack;
    if (!figures.contains(&top)) stack.push_back({&top, 0});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        // Only a table with table entries has children to look for.
        if (frame.table->Contents().tableEntries > 0 && frame.next < frame.table->EntryCount()) {
            const TRGDRefTable* child = frame.table->Record(frame.next++).Child();
            if (child != nullptr && !figures.contains(child)) stack.push_back({child, 0});
            continue;
        }
        figures.emplace(frame.table, own(*frame.table));
        stack.pop_back();
    }
}

// The bytes of a table's opening line after its name.
std::uint64_t ReferenceBytes(const TRGDRefTable& table)
{
    std::string text;
    TLineTail::Reference(table, text);
    return text.size();
}

struct TTableSize {
    std::uint64_t lines = 0;        // lines of its records, its own opening line not counted
    std::uint64_t namedLines = 0;   // listed under a name: the lines that begin with that name
    std::uint64_t namedBytes = 0;   // listed under a name: the bytes of the lines but for it
    std::uint64_t unnamedBytes = 0; // listed without a name: the bytes of the lines
};

class TSizer {
public:
    // The figures of the table and of every table below it, each once.
    const TTableSize& Of(const TRGDRefTable& top)
    {
        ForEachTableBelow(top, sizes_, [this](const TRGDRefTable& table) { return Own(table); });
        return sizes_.at(&top);
    }

private:
    // One table's figures from its records and its children's figures.
    TTableSize Own(const TRGDRefTable& table)
    {
        TTableSize size;
        std::int32_t next = 0;
        for (const TRGDRecord& record : table.Records()) {
            rgdwalk::LookAheadNames(table, next++);
            // Listed without a name, or a record without one: "(null)" begins its lines.
            std::uint64_t partBytes = 0;
            const bool named = record.HasName();
            if (named) {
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
            text_.clear();
            TLineTail::Value(record, text_);
            const std::uint64_t tail = text_.size();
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

    std::unordered_map<const TRGDRefTable*, TTableSize> sizes_;
    std::string text_;
};

// ---------------------------------------------------------------------------------------
// A bound on the size of a listing, from the tables' contents
//
// Counted as though every line were named, with every record's part of the name as long
// as the longest a dictionary gives and every value as long as its type and length allow,
// a table's lines take three figures: how many there are, how many name parts stand on
// them together (a line k levels below the table has k), and their bytes after the names.
// Those follow from the counts building kept of each table's values and from the figures
// of its nested tables: no record is looked at but the ones that lead to a table, so the
// bound costs next to nothing beside writing the listing.

struct TBoundFigures {
    std::uint64_t lines = 0;
    std::uint64_t parts = 0;
    std::uint64_t tails = 0;
};

class TContentsBound {
public:
    // The figures of the table and of every table below it, each once.
    const TBoundFigures& Of(const TRGDRefTable& top)
    {
        ForEachTableBelow(top, figures_, [this](const TRGDRefTable& table) { return Own(table); });
        return figures_.at(&top);
    }

private:
    TBoundFigures Own(const TRGDRefTable& table)
    {
        const TRGDTableContents& contents = table.Contents();
        TBoundFigures figures;
        std::uint64_t children = 0;
        if (contents.tableEntries > 0) {
            for (const TRGDRecord& record : table.Records()) {
                const TRGDRefTable* child = record.Child();
                if (child == nullptr) continue;
                // The opening line, with its part, and every line below with this part too.
                const TBoundFigures& below = figures_.at(child);
                ++children;
                figures.lines = SatAdd(figures.lines, SatAdd(1, below.lines));
                figures.parts = SatAdd(figures.parts, SatAdd(SatAdd(1, below.lines), below.parts));
                figures.tails = SatAdd(figures.tails, SatAdd(ReferenceBytes(*child), below.tails));
            }
        }
        // Every other record has a line but a reference text; those with a value are
        // counted by kind, the rest show a mark.
        const auto own = static_cast<std::uint64_t>(table.EntryCount()) - children -
                         static_cast<std::uint64_t>(contents.refKeyStrings);
        const auto valued = static_cast<std::uint64_t>(contents.floats) + static_cast<std::uint64_t>(contents.bools) +
                            static_cast<std::uint64_t>(contents.strings) +
                            static_cast<std::uint64_t>(contents.wideStrings);
        std::uint64_t tails = SatMul(static_cast<std::uint64_t>(contents.floats), TLineTail::kLongestFloat);
        tails = SatAdd(tails, SatMul(static_cast<std::uint64_t>(contents.bools), TLineTail::kLongestBool));
        tails = SatAdd(tails, SatAdd(SatMul(static_cast<std::uint64_t>(contents.strings), TLineTail::StringLength(0)),
                                     contents.stringBytes));
        tails = SatAdd(tails,
                       SatAdd(SatMul(static_cast<std::uint64_t>(contents.wideStrings), TLineTail::WideStringLength(0)),
                              contents.wideUnits));
        tails = SatAdd(tails, SatMul(own - valued, TLineTail::kLongestMark));
        figures.lines = SatAdd(figures.lines, own);
        figures.parts = SatAdd(figures.parts, own);
        figures.tails = SatAdd(figures.tails, tails);
        return figures;
    }

    std::unordered_map<const TRGDRefTable*, TBoundFigures> figures_;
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
    TLineTail::Value(record, out);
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

// The size of a table's listing: its opening line when it has one, then its records'
// lines, each beginning with the table's name (or "(null)").
TListingSize TableSize(const TRGDRefTable& table, bool atMost, std::size_t longestName)
{
    std::string name;
    const bool named = table.AppendName(name);
    const bool opening = HasOpeningLine(table);
    const std::uint64_t lead = named ? name.size() : kNoName.size();
    const std::uint64_t openingBytes = opening ? lead + ReferenceBytes(table) : 0;
    if (atMost) {
        // ["0x0000ABCD"] is the part of a key the dictionary does not name.
        const std::uint64_t longestPart = std::max<std::uint64_t>(14, SatAdd(longestName, 4));
        TContentsBound bound;
        const TBoundFigures& figures = bound.Of(table);
        // A line without a name is "(null)" and its value, which no lead is shorter than.
        const std::uint64_t recordBytes =
            SatAdd(SatAdd(SatMul(figures.lines, std::max<std::uint64_t>(lead, kNoName.size())),
                          SatMul(figures.parts, longestPart)),
                   figures.tails);
        return WithLineBreaks(SatAdd(opening ? 1 : 0, figures.lines), SatAdd(openingBytes, recordBytes));
    }
    TSizer sizer;
    const TTableSize& size = sizer.Of(table);
    const std::uint64_t recordBytes =
        named ? SatAdd(SatMul(size.namedLines, name.size()), size.namedBytes) : size.unnamedBytes;
    return WithLineBreaks(SatAdd(opening ? 1 : 0, size.lines), SatAdd(openingBytes, recordBytes));
}

TListingSize DocumentSize(const TRGDFile& file, bool atMost, std::size_t longestName)
{
    if (!ListableHeader(file)) return {};
    // The header's lines do not depend on the file's words but for their digits, which
    // are always eight: counted by writing them.
    TCountingSink header;
    WriteHeader(file, header);
    return Joined({header.breaks + 1, header.bytes}, TableSize(*file.RootTable(), atMost, longestName));
}

// The longest name a table's dictionary gives, or none.
std::size_t LongestName(const TRGDDic* dictionary)
{
    return dictionary != nullptr ? dictionary->LongestName() : 0;
}

} // namespace

TListingSize ListingSize(const TRGDFile& file, bool atMost)
{
    return DocumentSize(file, atMost, file.RootTable() != nullptr ? LongestName(file.RootTable()->Dictionary()) : 0);
}

TListingSize ListingSizeForAnyNames(const TRGDFile& file, std::size_t longestName)
{
    return DocumentSize(file, true, longestName);
}

TListingSize TableSize(const TRGDRefTable& table, bool atMost)
{
    return TableSize(table, atMost, LongestName(table.Dictionary()));
}

} // namespace rgdtextlisting
