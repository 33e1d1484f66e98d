#pragma once

// One walk of a loaded value tree in listing order, for every output and for whatever maps
// output back onto the file.
//
// The walk goes depth first: a table's records in entry order, and a record that leads to
// a nested table walks that table, whole, before the next record of its parent. A table
// that several entries share is walked again under every entry that reaches it, with that
// entry's name. Tables are walked on a stack of our own, so nesting depth costs no native
// stack. The visitor is a template parameter and its calls are inlined.
//
// What the visitor receives, in order:
//   TableOpen(table, record, name)   a table begins: the record that leads to it (none
//                                    for the table the walk started at when that table is
//                                    the root), and the table's full name on this path
//   Record(record, name, bytes)      a record that does not lead to a table: a scalar,
//                                    a reference text, an unknown type, or a table entry
//                                    that building never reached; with its full name on
//                                    this path and where its value's bytes lie in the file
//   TableClose(table, record)        the table's last record has been visited
// Each returns false to stop the walk, which then returns false.
//
// Names. A name is the full name on the path the walk is on, e.g. GameData["a"]["b"], or
// none where the listing writes "(null)" (no dictionary, or a record without a name, and
// everything below it). The name is kept in one buffer: each record's own part is appended
// to its table's name and cut off again for the next record, so a name costs one append of
// a short part. A visitor that has no use for names sets `static constexpr bool kNames =
// false;` and is given none at all, which saves their cost. A name view is valid only
// during the call.
//
// Mapping output back to the file's bytes:
//   - The text listing's header block: "\t-- HDR 0x%08X" line k (k from 0 to 12, the
//     third to fifteenth line) is the little-endian word of file bytes 4k to 4k + 3.
//   - Every later line of the text listing is, in order, either the opening line of a
//     nested table, "NAME = Reference([[TEXT]])", from TableOpen with a record (its TEXT
//     is the table's reference text, whose bytes are those of the table's last Record
//     call whose record gives RefText()), or the value line "NAME = VALUE" of a Record
//     call, except for a record that gives RefText() (a reference text shows only in its
//     table's opening line; the root table's shows nowhere). So counting the lines of an
//     edited listing against these calls leads each line to its record and its bytes.
//   - Every entry of the JSON document, one a line, is a record in walk order: a nested
//     table's entry opens at TableOpen with its record, a scalar's (reference texts
//     included) is one Record call. Entry k of the document is the k-th call of TableOpen
//     with a record or of Record.
//   - The bytes of a Record call: the 4-byte word of a float or bool, an 8-bit string's
//     characters without its NUL, a 16-bit string's units (two bytes each) without its
//     zero unit. None for an unknown type, a table entry without a table, or a value that
//     building did not reach. A string that runs to the end of the file without its
//     terminator ends at the end of the file (an edit must keep a terminator in mind).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gamedata/RgdRecord.h"
#include "gamedata/RgdRefTable.h"

namespace rgdwalk {

// The visitor is asked for names unless it says otherwise.
template <class Visitor> constexpr bool WantsNames()
{
    if constexpr (requires { Visitor::kNames; })
        return Visitor::kNames;
    else
        return true;
}

// Walks the tree below table, the table's own TableOpen and TableClose included. The walk
// starts from the table's full name (its own, or put together through the records that
// lead to it), as the listing of that table alone shows it.
template <class Visitor> bool WalkTable(const TRGDRefTable& table, Visitor& visitor);

// Walks one record: Record for a scalar, or the nested table it leads to, under the
// record's full name.
template <class Visitor> bool WalkRecord(const TRGDRecord& record, Visitor& visitor);

namespace detail {

constexpr std::optional<std::string_view> Named(bool named, const std::string& path)
{
    return named ? std::optional<std::string_view>(path) : std::nullopt;
}

// Walks the table, which has been opened under the name path holds (named) or none.
// record is the one that leads to the table, none for the table the walk started at
// when it is the root; it is handed back at TableClose.
template <class Visitor>
bool Walk(const TRGDRefTable& top, const TRGDRecord* topRecord, bool named, std::string& path, Visitor& visitor)
{
    constexpr bool kNames = WantsNames<Visitor>();
    struct Frame {
        const TRGDRefTable* table;
        const TRGDRecord* record; // the record that leads to the table
        std::size_t nameLength;   // the table's name is path's first nameLength bytes
        bool named;
        std::int32_t next;
    };
    std::vector<Frame> stack{{&top, topRecord, path.size(), named, 0}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next >= frame.table->EntryCount()) {
            const Frame done = frame;
            stack.pop_back();
            if (!visitor.TableClose(*done.table, done.record)) return false;
            continue;
        }
        const TRGDRecord& record = frame.table->Record(frame.next++);
        bool recordNamed = false;
        if constexpr (kNames) {
            path.resize(frame.nameLength);
            recordNamed = frame.named && record.HasName();
            if (recordNamed) record.AppendNamePart(path);
        }
        if (const TRGDRefTable* child = record.Child()) {
            const std::size_t length = path.size();
            // frame is no longer valid after the push
            stack.push_back({child, &record, length, recordNamed, 0});
            if (!visitor.TableOpen(*child, &record, Named(recordNamed, path))) return false;
            continue;
        }
        if (!visitor.Record(record, Named(recordNamed, path), record.ValueBytes())) return false;
    }
    return true;
}

} // namespace detail

template <class Visitor> bool WalkTable(const TRGDRefTable& table, Visitor& visitor)
{
    std::string path;
    bool named = false;
    if constexpr (WantsNames<Visitor>()) named = table.AppendName(path);
    const TRGDRecord* record = table.Owner();
    if (!visitor.TableOpen(table, record, detail::Named(named, path))) return false;
    return detail::Walk(table, record, named, path, visitor);
}

template <class Visitor> bool WalkRecord(const TRGDRecord& record, Visitor& visitor)
{
    std::string path;
    bool named = false;
    if constexpr (WantsNames<Visitor>()) named = record.AppendName(path);
    if (const TRGDRefTable* child = record.Child()) {
        if (!visitor.TableOpen(*child, &record, detail::Named(named, path))) return false;
        return detail::Walk(*child, &record, named, path, visitor);
    }
    return visitor.Record(record, detail::Named(named, path), record.ValueBytes());
}

} // namespace rgdwalk
