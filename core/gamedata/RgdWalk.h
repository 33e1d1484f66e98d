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

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/RgdDic.h"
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

// Whether the visitor is given where each record's value lies: it is unless it says
// otherwise with `static constexpr bool kBytes = false;`, which spares working it out.
template <class Visitor> constexpr bool WantsBytes()
{
    if constexpr (requires { Visitor::kBytes; })
        return Visitor::kBytes;
    else
        return true;
}

// Whether the visitor looks keys up in the dictionary for each record: it does when it asks
// for names, or when it says so with `static constexpr bool kLooksUpNames = true;`.
template <class Visitor> constexpr bool LooksUpNames()
{
    if constexpr (requires { Visitor::kLooksUpNames; })
        return Visitor::kLooksUpNames;
    else
        return WantsNames<Visitor>();
}

// Walks the tree below table, the table's own TableOpen and TableClose included. The walk
// starts from the table's full name (its own, or put together through the records that
// lead to it), as the listing of that table alone shows it. Defined below, over TCursor.
template <class Visitor> bool WalkTable(const TRGDRefTable& table, Visitor& visitor);

// Walks one record: Record for a scalar, or the nested table it leads to, under the
// record's full name.
template <class Visitor> bool WalkRecord(const TRGDRecord& record, Visitor& visitor);

// Call before record `next` of the table is named. Naming a record looks its key up in
// the dictionary, and with a large dictionary nearly every lookup waits on memory three
// times over (bucket, slots, name) for keys in no order. Whatever goes through a table's
// records in order knows which keys come next, so it asks the dictionary to fetch them
// ahead: the bucket of the key 24 records on, the slots of the key 16 on (whose bucket is
// in the cache by then), the name of the key 8 on. It pays with a large dictionary
// (bench/README.md, "dictionary look-ahead of the walk").
inline constexpr std::int32_t kBucketAhead = 24;
inline constexpr std::int32_t kSlotsAhead = 16;
inline constexpr std::int32_t kNameAhead = 8;

// The bucket and the slots of the keys ahead, as above: the dictionary, or none.
inline const TRGDDic* LookAheadKeys(const TRGDRefTable& table, std::int32_t next)
{
    const TRGDDic* dictionary = table.Dictionary();
    if (dictionary == nullptr) return nullptr;
    const std::int32_t count = table.EntryCount();
    if (next + kBucketAhead < count) dictionary->PrefetchBucket(table.Record(next + kBucketAhead).KeyHash());
    if (next + kSlotsAhead < count) dictionary->PrefetchSlots(table.Record(next + kSlotsAhead).KeyHash());
    return dictionary;
}

inline void LookAheadNames(const TRGDRefTable& table, std::int32_t next)
{
    const TRGDDic* dictionary = LookAheadKeys(table, next);
    if (dictionary != nullptr && next + kNameAhead < table.EntryCount())
        dictionary->PrefetchName(table.Record(next + kNameAhead).KeyHash());
}

// One step of the walk, as a cursor gives it (see TCursor).
struct TStep {
    enum Kind { Open, Record, Close };
    Kind kind = Open;
    // Open and Close: the table. Record: the table whose records hold the record.
    const TRGDRefTable* table = nullptr;
    // Record: the record. Open and Close: the record that leads to the table, none for the
    // table the walk started at when it is the root.
    const TRGDRecord* record = nullptr;
    // Open and Record: the full name on this path, or none (see Names above); valid until
    // the next step. Close: none.
    std::optional<std::string_view> name;
    // Record: where the value's bytes lie (see above).
    std::optional<TRGDByteRange> bytes;
    // Record, and Open with a record, in a walk that looks names up: the dictionary's name
    // for the record's key, or none where it names none or the table has no dictionary.
    std::optional<std::string_view> keyName;
};

// The walk one step at a time, for a caller that pulls steps as it goes (reading an edit
// beside the tree, or two trees side by side). WalkTable and WalkRecord are this cursor
// handing each step to a visitor, so every output and every reader walks the same way.
class TCursor {
public:
    // From a table: its TableOpen first, its TableClose last.
    static TCursor OfTable(const TRGDRefTable& table, bool names = true, bool looksUpNames = true, bool bytes = true)
    {
        TCursor cursor(names, looksUpNames, bytes);
        if (names) cursor.named_ = table.AppendName(cursor.path_);
        cursor.first_ = {
            TStep::Open,   &table,
            table.Owner(), cursor.Name(cursor.named_),
            std::nullopt,  looksUpNames && table.Owner() != nullptr ? table.Owner()->KeyName() : std::nullopt};
        cursor.top_ = &table;
        cursor.topRecord_ = table.Owner();
        return cursor;
    }

    // From a record: one Record step, or the steps of the table it leads to.
    static TCursor OfRecord(const TRGDRecord& record, bool names = true, bool looksUpNames = true, bool bytes = true)
    {
        TCursor cursor(names, looksUpNames, bytes);
        if (names) cursor.named_ = record.AppendName(cursor.path_);
        if (const TRGDRefTable* child = record.Child()) {
            cursor.first_ = {TStep::Open,  child,
                             &record,      cursor.Name(cursor.named_),
                             std::nullopt, looksUpNames ? record.KeyName() : std::nullopt};
            cursor.top_ = child;
            cursor.topRecord_ = &record;
        } else {
            cursor.first_ = {TStep::Record,
                             record.Parent(),
                             &record,
                             cursor.Name(cursor.named_),
                             record.ValueBytes(),
                             looksUpNames ? record.KeyName() : std::nullopt};
        }
        return cursor;
    }

    // The next step into step; false when the walk is over.
    bool Next(TStep& step)
    {
        if (first_) {
            step = *first_;
            first_.reset();
            if (top_ != nullptr) stack_.push_back({top_, topRecord_, path_.size(), named_, 0});
            return true;
        }
        if (stack_.empty()) return false;
        Frame& frame = stack_.back();
        if (frame.next >= frame.table->EntryCount()) {
            step = {TStep::Close, frame.table, frame.record, std::nullopt, std::nullopt, std::nullopt};
            stack_.pop_back();
            return true;
        }
        const TRGDRecord& record = frame.table->Record(frame.next);
        // Taken before looking ahead, which fills the same place for the record kNameAhead on.
        const TKeptName kept = kept_[static_cast<std::size_t>(frame.next % kNameAhead)];
        if (looksUpNames_) LookAheadKeptNames(*frame.table, frame.next);
        ++frame.next;
        const bool recordNamed = names_ && frame.named && record.HasName();
        std::optional<std::string_view> keyName;
        if (looksUpNames_ || recordNamed) keyName = kept.record == &record ? kept.name : record.KeyName();
        if (names_) {
            // Written in place: the path's room is reused from record to record.
            path_.resize(frame.nameLength + (recordNamed ? TRGDRecord::NamePartSize(keyName) : 0));
            if (recordNamed) record.WriteNamePart(path_.data() + frame.nameLength, keyName);
        }
        if (const TRGDRefTable* child = record.Child()) {
            stack_.push_back({child, &record, path_.size(), recordNamed, 0}); // frame is no longer valid
            step = {TStep::Open, child, &record, Name(recordNamed), std::nullopt, keyName};
            return true;
        }
        step = {TStep::Record, frame.table, &record, Name(recordNamed), bytes_ ? record.ValueBytes() : std::nullopt,
                keyName};
        return true;
    }

    // Calls visit(record) for each record on the path to the last step's table, from the
    // root's first: the records that lead to the open tables (a step of Record adds its own).
    template <class Visit> void ForEachOpenRecord(Visit visit) const
    {
        for (const Frame& frame : stack_)
            if (frame.record != nullptr) visit(*frame.record);
    }

private:
    TCursor(bool names, bool looksUpNames, bool bytes) : names_(names), looksUpNames_(looksUpNames), bytes_(bytes) {}

    // A key looked up ahead, for the record the walk reaches kNameAhead steps later.
    struct TKeptName {
        const TRGDRecord* record = nullptr;
        std::optional<std::string_view> name; // the dictionary's answer
    };

    // LookAheadNames, for a walk that looks names up: the key kNameAhead records on is
    // looked up then, its name brought into the cache, and the answer kept for when the
    // walk reaches its record, which so looks its key up once rather than twice (the look
    // ahead and the name). A listing is mostly such lookups (bench/README.md).
    void LookAheadKeptNames(const TRGDRefTable& table, std::int32_t next)
    {
        const TRGDDic* dictionary = LookAheadKeys(table, next);
        if (dictionary == nullptr || next + kNameAhead >= table.EntryCount()) return;
        const TRGDRecord& ahead = table.Record(next + kNameAhead);
        const std::optional<std::string_view> name = dictionary->NameOf(ahead.KeyHash());
        if (name) __builtin_prefetch(name->data());
        kept_[static_cast<std::size_t>((next + kNameAhead) % kNameAhead)] = {&ahead, name};
    }

    std::optional<std::string_view> Name(bool named) const
    {
        return named ? std::optional<std::string_view>(path_) : std::nullopt;
    }

    struct Frame {
        const TRGDRefTable* table;
        const TRGDRecord* record; // the record that leads to the table
        std::size_t nameLength;   // the table's name is path_'s first nameLength bytes
        bool named;
        std::int32_t next;
    };
    std::vector<Frame> stack_;
    std::string path_;
    std::optional<TStep> first_;
    const TRGDRefTable* top_ = nullptr;
    const TRGDRecord* topRecord_ = nullptr;
    bool named_ = false;
    bool names_;
    bool looksUpNames_;
    bool bytes_;
    std::array<TKeptName, kNameAhead> kept_{};
};

namespace detail {

template <class Visitor> bool Visit(TCursor cursor, Visitor& visitor)
{
    TStep step;
    while (cursor.Next(step)) {
        bool go = true;
        if constexpr (requires { visitor.Step(step); }) {
            // A visitor that takes whole steps (for their keys' names) is given them so.
            go = visitor.Step(step);
        } else {
            switch (step.kind) {
            case TStep::Open:
                go = visitor.TableOpen(*step.table, step.record, step.name);
                break;
            case TStep::Record:
                go = visitor.Record(*step.record, step.name, step.bytes);
                break;
            case TStep::Close:
                go = visitor.TableClose(*step.table, step.record);
                break;
            }
        }
        if (!go) return false;
    }
    return true;
}

} // namespace detail

template <class Visitor> bool WalkTable(const TRGDRefTable& table, Visitor& visitor)
{
    return detail::Visit(TCursor::OfTable(table, WantsNames<Visitor>(), LooksUpNames<Visitor>(), WantsBytes<Visitor>()),
                         visitor);
}

template <class Visitor> bool WalkRecord(const TRGDRecord& record, Visitor& visitor)
{
    return detail::Visit(
        TCursor::OfRecord(record, WantsNames<Visitor>(), LooksUpNames<Visitor>(), WantsBytes<Visitor>()), visitor);
}

} // namespace rgdwalk
