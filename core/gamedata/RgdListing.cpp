// The text listing of a game-data file: the header block and one line per value, and the
// size of that listing worked out without writing it.
//
// Lines are put together in one reusable buffer and handed to the line list with one Add
// each; names are not stored whole in the tree, so the listing keeps the name of the table
// it is in and appends each record's part to it. Tables are walked on a stack of our own.
// A table that several entries share is listed again, in place, for each of them.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dictionary/RgdDic.h"
#include "gamedata/RgdFile.h"
#include "gamedata/RgdRecord.h"
#include "gamedata/RgdRefTable.h"
#include "gamedata/RgdText.h"
#include "platform/CodePage.h"
#include "platform/Strings.h"

namespace {

constexpr std::string_view kNoName = "(null)";

constexpr std::string_view kHeaderStart = "-- ***Header start***";
constexpr std::string_view kHeaderCount = "\t-- HDL 0000000D # Number of entries below";
constexpr std::string_view kHeaderWord = "\t-- HDR 0x"; // then eight hexadecimal digits
constexpr std::string_view kHeaderEnd = "-- ***Header end***";
constexpr int kHeaderWords = 13;
constexpr std::uint64_t kHeaderLines = 3 + kHeaderWords;
constexpr std::uint64_t kHeaderBytes =
    kHeaderStart.size() + kHeaderCount.size() + kHeaderWords * (kHeaderWord.size() + 8) + kHeaderEnd.size();

// The bytes between two lines of a saved listing.
constexpr std::uint64_t kLineBreakBytes = 2;

// What stands on a line after the name. The listing and the sizing both write it here, so
// the sizes are those of the lines by construction.
class TLineTail {
public:
    // " = Reference([[TEXT]])", the opening line of a nested table.
    static void Reference(const TRGDRefTable& table, std::string& out)
    {
        out += " = Reference([[";
        if (const auto text = table.RefText()) out += *text;
        out += "]])";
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
        out += " = ";
        switch (record.TypeCode()) {
        case rdtFloat:
            rgdtext::AppendFloat(out, *record.WordValue());
            break;
        case rdtBool:
            out += *record.WordValue() != 0 ? "true" : "false";
            break;
        case rdtString:
            out += '"';
            out += *record.StringValue();
            out += '"';
            break;
        default: // rdtWString
            rgdtext::DecodeUnits(*record.WStringBytes(), units_);
            out += WideToAnsi(units_.data(), units_.size());
            break;
        }
    }

    // The line of a record whose value is not a nested table, as its table lists it: false
    // when it has none (a reference text, shown in its table's opening line instead).
    bool Line(const TRGDRecord& record, std::string& out)
    {
        if (record.TypeCode() == rdtString && record.KeyHash() == RefKeyHash) return false;
        Value(record, out);
        return true;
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

// Whether a table opens its listing with a line: a nested table does, the root table (its
// own parent) does not.
bool HasOpeningLine(const TRGDRefTable& table)
{
    return table.Parent() != nullptr && table.Parent() != &table;
}

class TListing {
public:
    explicit TListing(TStrings& lines) : lines_(lines) {}

    // The table's reference line (a nested table's) and the lines of its records.
    void Table(const TRGDRefTable& table)
    {
        path_.clear();
        const bool named = table.AppendName(path_);
        Opening(table, named ? std::string_view(path_) : kNoName);
        Walk(table, named);
    }

    // A record's lines as a table lists it.
    void Record(const TRGDRecord& record)
    {
        path_.clear();
        const bool named = record.AppendName(path_);
        const std::string_view name = named ? std::string_view(path_) : kNoName;
        if (const TRGDRefTable* child = record.Child()) {
            Opening(*child, name);
            Walk(*child, named);
            return;
        }
        std::string& out = Start(name);
        if (tail_.Line(record, out)) lines_.Add(out);
    }

    // A record's one value line.
    void Value(const TRGDRecord& record)
    {
        path_.clear();
        const bool named = record.AppendName(path_);
        std::string& out = Start(named ? std::string_view(path_) : kNoName);
        tail_.Value(record, out);
        lines_.Add(out);
    }

private:
    // path_ holds the name of the table being walked; each record's part is appended to
    // it for the record's line and for its nested table, and a named record's line is
    // finished in path_ itself (the next record cuts it back to the table's name).
    void Walk(const TRGDRefTable& table, bool named)
    {
        struct Frame {
            const TRGDRefTable* table;
            std::size_t nameLength;
            bool named;
            std::int32_t next;
        };
        std::vector<Frame> stack{{&table, path_.size(), named, 0}};
        while (!stack.empty()) {
            Frame& frame = stack.back();
            if (frame.next >= frame.table->EntryCount()) {
                stack.pop_back();
                continue;
            }
            const TRGDRecord& record = frame.table->Record(frame.next++);
            path_.resize(frame.nameLength);
            const bool recordNamed = frame.named && record.HasName();
            if (recordNamed) record.AppendNamePart(path_);
            if (const TRGDRefTable* child = record.Child()) {
                Opening(*child, recordNamed ? std::string_view(path_) : kNoName);
                stack.push_back({child, path_.size(), recordNamed, 0}); // frame is no longer valid
                continue;
            }
            std::string& out = recordNamed ? path_ : Start(kNoName);
            if (tail_.Line(record, out)) lines_.Add(out);
        }
    }

    void Opening(const TRGDRefTable& table, std::string_view name)
    {
        if (!HasOpeningLine(table)) return;
        std::string& out = Start(name);
        TLineTail::Reference(table, out);
        lines_.Add(out);
    }

    // The line buffer holding the name; the rest of the line is appended to it.
    std::string& Start(std::string_view name)
    {
        line_.assign(name);
        return line_;
    }

    TStrings& lines_;
    TLineTail tail_;
    std::string path_;
    std::string line_;
};

// ---------------------------------------------------------------------------------------
// The size of a listing
//
// A table lists the same lines wherever it is reached, except for the name that begins
// them: under a name N, each of its lines that is named begins with N, and the rest of
// each line is the same on every path. So each distinct table is sized once, children
// before parents: its lines, how many of them begin with its name, the bytes after that
// name, and the bytes of its lines when it is listed without a name ("(null)" on every
// line). A parent adds a child's figures with its own record's name part in front. The
// work is one pass over the decoded tables, however often they are shared.

// Counts that stop at UINT64_MAX instead of wrapping.
std::uint64_t SatAdd(std::uint64_t a, std::uint64_t b)
{
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

std::uint64_t SatMul(std::uint64_t a, std::uint64_t b)
{
    return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b;
}

struct TTableSize {
    std::uint64_t lines = 0;        // lines of its records, its own opening line not counted
    std::uint64_t namedLines = 0;   // listed under a name: the lines that begin with that name
    std::uint64_t namedBytes = 0;   // listed under a name: the bytes of the lines but for it
    std::uint64_t unnamedBytes = 0; // listed without a name: the bytes of the lines
};

class TListingSizer {
public:
    TListingSizer() = default;
    // Figures no smaller than the exact ones (see TRGDFile::ListingSizeAtMost), with
    // every record's name part counted as the longest the dictionary gives.
    explicit TListingSizer(const TRGDDic* dictionary)
        : atMost_(true),
          longestPart_(std::max<std::uint64_t>(kHexPart, dictionary != nullptr ? dictionary->LongestName() + 4 : 0))
    {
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
        for (const TRGDRecord& record : table.Records()) {
            // Listed without a name, or a record without one: "(null)" begins its lines.
            std::uint64_t partBytes = 0;
            const bool named = record.HasName();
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
            if (record.TypeCode() == rdtString && record.KeyHash() == RefKeyHash) continue; // no line
            std::uint64_t tail = 0;
            if (atMost_) {
                tail = LongestTail(record);
            } else {
                text_.clear();
                tail_.Value(record, text_);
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

    // The most bytes a value line can hold after the name, from the value's type and
    // length alone.
    static std::uint64_t LongestTail(const TRGDRecord& record)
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

    bool atMost_ = false;
    std::uint64_t longestPart_ = 0;
    std::unordered_map<const TRGDRefTable*, TTableSize> sizes_;
    TLineTail tail_;
    std::string text_;
};

// Lines and their bytes, and the listing's size with a line break between lines.
TListingSize WithLineBreaks(std::uint64_t lines, std::uint64_t lineBytes)
{
    if (lines == 0) return {};
    return {lines, SatAdd(lineBytes, SatMul(lines - 1, kLineBreakBytes))};
}

} // namespace

TStatus TRGDFile::ListHeader(TStrings* lines) const
{
    if (lines == nullptr) return rcBadArgument;
    if (!buffer_ || !rootTable_ || size_ < RootTableOffset) return rcNotReady;
    lines->Add(kHeaderStart);
    lines->Add(kHeaderCount);
    std::string line;
    for (int k = 0; k < kHeaderWords; ++k) {
        line.assign(kHeaderWord);
        rgdtext::AppendHex8(line, rgdtext::ReadU32(buffer_.get() + 4 * k));
        lines->Add(line);
    }
    lines->Add(kHeaderEnd);
    return rcOk;
}

TStatus TRGDFile::ToStrings(TStrings* lines) const
{
    if (lines == nullptr) return rcBadArgument;
    if (!rootTable_) return rcNotReady;
    const TStatus status = ListHeader(lines);
    if (status != rcOk) return status;
    return rootTable_->ToStrings(lines);
}

TListingSize TRGDFile::ListingSize() const
{
    return WholeListingSize(false);
}

TListingSize TRGDFile::ListingSizeAtMost() const
{
    return WholeListingSize(true);
}

TListingSize TRGDFile::WholeListingSize(bool atMost) const
{
    // What ToStrings appends: nothing unless the header block can be listed.
    if (!buffer_ || !rootTable_ || size_ < RootTableOffset) return {};
    const TListingSize tree = rootTable_->ListingSize(atMost);
    if (tree.lines == 0) return WithLineBreaks(kHeaderLines, kHeaderBytes);
    return {SatAdd(kHeaderLines, tree.lines),
            SatAdd(kHeaderBytes + (kHeaderLines - 1) * kLineBreakBytes, SatAdd(kLineBreakBytes, tree.bytes))};
}

TStatus TRGDRefTable::ToStrings(TStrings* lines) const
{
    if (lines == nullptr) return rcBadArgument;
    TListing(*lines).Table(*this);
    return rcOk;
}

TListingSize TRGDRefTable::ListingSize(bool atMost) const
{
    TListingSizer sizer = atMost ? TListingSizer(Dictionary()) : TListingSizer();
    const TTableSize& size = sizer.Of(*this);
    std::string name;
    const bool named = AppendName(name);
    const bool opening = HasOpeningLine(*this);
    const std::uint64_t openingBytes =
        opening ? (named ? name.size() : kNoName.size()) + sizer.ReferenceBytes(*this) : 0;
    const std::uint64_t recordBytes =
        named ? SatAdd(SatMul(size.namedLines, name.size()), size.namedBytes) : size.unnamedBytes;
    return WithLineBreaks(SatAdd(opening ? 1 : 0, size.lines), SatAdd(openingBytes, recordBytes));
}

TStatus TRGDRecord::ToStrings(TStrings* lines) const
{
    if (lines == nullptr) return rcBadArgument;
    TListing(*lines).Record(*this);
    return rcOk;
}

TStatus TRGDRecord::ValueToStrings(TStrings* lines) const
{
    if (lines == nullptr) return rcBadArgument;
    TListing(*lines).Value(*this);
    return rcOk;
}
