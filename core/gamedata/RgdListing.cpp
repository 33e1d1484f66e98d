// The text listing of a game-data file: the header block and one line per value.
//
// Lines are put together in one reusable buffer and handed to the line list with one Add
// each; names are not stored whole in the tree, so the listing keeps the name of the table
// it is in and appends each record's part to it. Tables are walked on a stack of our own.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gamedata/RgdFile.h"
#include "gamedata/RgdRecord.h"
#include "gamedata/RgdRefTable.h"
#include "gamedata/RgdText.h"
#include "platform/CodePage.h"
#include "platform/Strings.h"

namespace {

constexpr std::string_view kNoName = "(null)";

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

    // A record's lines as a table lists them.
    void Record(const TRGDRecord& record)
    {
        path_.clear();
        const bool named = record.AppendName(path_);
        const std::string_view name = named ? std::string_view(path_) : kNoName;
        if (record.TypeCode() == rdtTable) {
            if (const TRGDRefTable* child = record.Child()) {
                Opening(*child, name);
                Walk(*child, named);
            } else {
                Unresolved(Start(name));
            }
            return;
        }
        Line(record, Start(name));
    }

    // A record's one value line.
    void Value(const TRGDRecord& record)
    {
        path_.clear();
        const bool named = record.AppendName(path_);
        const std::string_view name = named ? std::string_view(path_) : kNoName;
        switch (record.TypeCode()) {
        case rdtFloat:
        case rdtBool:
        case rdtString:
        case rdtWString:
            ValueLine(record, Start(name));
            break;
        case rdtTable:
            if (const TRGDRefTable* child = record.Child())
                ReferenceLine(*child, name);
            else
                Unresolved(Start(name));
            break;
        default:
            Unknown(record, Start(name));
        }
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
            if (record.TypeCode() == rdtTable) {
                const std::string_view name = recordNamed ? std::string_view(path_) : kNoName;
                if (const TRGDRefTable* child = record.Child()) {
                    Opening(*child, name);
                    stack.push_back({child, path_.size(), recordNamed, 0}); // frame is no longer valid
                } else {
                    Unresolved(Start(name));
                }
                continue;
            }
            Line(record, recordNamed ? path_ : Start(kNoName));
        }
    }

    // The root table (its own parent) opens without a line; a nested table with its
    // reference line.
    void Opening(const TRGDRefTable& table, std::string_view name)
    {
        if (table.Parent() == nullptr || table.Parent() == &table) return;
        ReferenceLine(table, name);
    }

    void ReferenceLine(const TRGDRefTable& table, std::string_view name)
    {
        std::string& out = Start(name);
        out += " = Reference([[";
        if (table.RefText()) out += *table.RefText();
        out += "]])";
        lines_.Add(out);
    }

    // The line buffer holding the name; the value is appended to it.
    std::string& Start(std::string_view name)
    {
        line_.assign(name);
        return line_;
    }

    // The lines below take a text holding the record's name and finish the line in it.

    // A scalar record's line as its table lists it: nothing for a reference text.
    void Line(const TRGDRecord& record, std::string& out)
    {
        switch (record.TypeCode()) {
        case rdtString:
            if (record.KeyHash() == RefKeyHash) return;
            [[fallthrough]];
        case rdtFloat:
        case rdtBool:
        case rdtWString:
            ValueLine(record, out);
            return;
        default:
            Unknown(record, out);
        }
    }

    void ValueLine(const TRGDRecord& record, std::string& out)
    {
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
        case rdtWString: {
            const std::u16string_view text = *record.WStringValue();
            out += WideToAnsi(text.data(), text.size());
            break;
        }
        default:
            break;
        }
        lines_.Add(out);
    }

    // NAME = 0xHASH (type N) !!!UNKNOWN!!!
    void Unknown(const TRGDRecord& record, std::string& out)
    {
        out += " = 0x";
        rgdtext::AppendHex8(out, record.KeyHash());
        out += " (type ";
        rgdtext::AppendInt(out, record.TypeCode());
        out += ") !!!UNKNOWN!!!";
        lines_.Add(out);
    }

    // A record that building did not reach (it stopped at a failure before it).
    void Unresolved(std::string& out)
    {
        out += " = (unresolved)";
        lines_.Add(out);
    }

    TStrings& lines_;
    std::string path_;
    std::string line_;
};

} // namespace

TStatus TRGDFile::ListHeader(TStrings* lines) const
{
    if (lines == nullptr) return rcBadArgument;
    if (!buffer_ || !rootTable_ || size_ < RootTableOffset) return rcNotReady;
    lines->Add("-- ***Header start***");
    lines->Add("\t-- HDL 0000000D # Number of entries below");
    std::string line;
    for (int k = 0; k < 13; ++k) {
        line.assign("\t-- HDR 0x");
        rgdtext::AppendHex8(line, rgdtext::ReadU32(buffer_.get() + 4 * k));
        lines->Add(line);
    }
    lines->Add("-- ***Header end***");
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

namespace {

// Counts what a listing appends, saturating.
class TSizeCounter : public TStrings {
public:
    void Add(std::string_view line) override
    {
        if (size.lines < UINT64_MAX) ++size.lines;
        const std::uint64_t more = line.size() + (size.lines > 1 ? 2 : 0);
        size.bytes = size.bytes > UINT64_MAX - more ? UINT64_MAX : size.bytes + more;
    }
    TListingSize size;
};

} // namespace

TListingSize TRGDFile::ListingSize() const
{
    if (!rootTable_) return {};
    TSizeCounter counter;
    if (ToStrings(&counter) != rcOk) return {};
    return counter.size;
}

TStatus TRGDRefTable::ToStrings(TStrings* lines) const
{
    if (lines == nullptr) return rcBadArgument;
    TListing(*lines).Table(*this);
    return rcOk;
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
