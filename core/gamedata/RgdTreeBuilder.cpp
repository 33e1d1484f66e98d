#include "gamedata/RgdTreeBuilder.h"

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/List.h"

// Reads the entry count and creates every record of the table from its entry array. from
// is the entry that leads to a nested table, none for the top table.
TStatus TRGDTreeBuilder::Open(TRGDRefTable& table, std::int64_t start, std::int64_t& dataArea, const Place* from)
{
    table.buffer_ = reader_.Data();
    table.start_ = start;
    std::int32_t count = 0;
    if (!reader_.I32At(start, count)) { // no room for the count
        const std::int64_t at = reader_.Fault().offset;
        if (from != nullptr) return PastEnd(*from, at);
        return Fail(rcBadFormat, TLoadFault::EntriesPastEnd, at, [at](std::string& out) {
            AppendTable(out, at);
            out += " has no room for its entry count";
        });
    }
    if (count < 0 || count > TList<TRGDRecord*>::MaxListSize) {
        Fail(rcBadFormat, TLoadFault::BadCount, start, [start, count](std::string& out) {
            AppendTable(out, start);
            out += " has an entry count of ";
            rgdtext::AppendGrouped(out, count);
            out += ", outside 0 to ";
            rgdtext::AppendGrouped(out, TList<TRGDRecord*>::MaxListSize);
        });
        throw EListError(count); // the error a list of that many records raises
    }
    // Positions are computed in 64 bits: nothing here can wrap around. The fault is the
    // table's, at its start.
    std::string_view entryBytes;
    if (!reader_.Seek(start + 4) || !reader_.ReadBytes(12 * std::int64_t{count}, entryBytes)) {
        return Fail(rcBadFormat, TLoadFault::EntriesPastEnd, start, [start, count](std::string& out) {
            out += "the ";
            rgdtext::AppendGrouped(out, count);
            out += " entries of ";
            AppendTable(out, start);
            out += " run past the end of the file";
        });
    }
    // Each distinct table's entries are 12 bytes of their own in the file: every entry array
    // lies after the top table's count, and a table's count and entries are not also the
    // entries of another table. So the distinct tables together hold at most as many entries
    // as those bytes have room for; more can only come from entry arrays that overlap, which
    // breaks the layout. This is what keeps the tree within a small multiple of the file's
    // size however its tables are shared, and it refuses no file whose tables lie apart.
    if (count > entriesLeft_) {
        return Fail(rcBadFormat, TLoadFault::EntriesOverlap, start, [start, count](std::string& out) {
            out += "the ";
            rgdtext::AppendGrouped(out, count);
            out += " entries of ";
            AppendTable(out, start);
            out += " overlap the entries of other tables";
        });
    }
    entriesLeft_ -= count;
    TRGDRecord* records = count > 0 ? arena_->Allocate<TRGDRecord>(static_cast<std::size_t>(count)) : nullptr;
    if (count > 0 && records == nullptr) return rcNoMemory;
    table.records_ = records;
    table.entryCount_ = 0;
    table.contents_ = {};
    // Three words an entry: key hash, type code, data offset. The array was found whole
    // above, so none of these reads fails.
    TByteReader entries(entryBytes);
    for (std::int32_t i = 0; i < count; ++i) {
        std::uint32_t keyHash = 0;
        std::int32_t typeCode = 0;
        std::uint32_t dataOffset = 0;
        entries.ReadU32(keyHash);
        entries.ReadI32(typeCode);
        entries.ReadU32(dataOffset);
        new (records + i) TRGDRecord(keyHash, typeCode, dataOffset, &table);
        ++table.entryCount_;
        if (typeCode == rdtTable) ++table.contents_.tableEntries;
        if (typeCode == rdtString && keyHash == RefKeyHash) ++table.contents_.refKeyStrings;
    }
    dataArea = reader_.Offset();
    return rcOk;
}

// A string entry under RefKeyHash gives its table's reference text; a later one replaces it.
void TRGDTreeBuilder::TakeRefText(TRGDRefTable& table, const TRGDRecord& record)
{
    if (record.keyHash_ != RefKeyHash) return;
    if (const auto source = record.RefText()) table.refText_ = *source;
}

void TRGDTreeBuilder::Count(TRGDTableContents& contents, const TRGDRecord& record)
{
    if (!record.HasValue()) return;
    switch (record.typeCode_) {
    case rdtFloat:
        ++contents.floats;
        return;
    case rdtBool:
        ++contents.bools;
        return;
    case rdtString:
        if (record.keyHash_ == RefKeyHash) {
            ++contents.refTexts;
            contents.refTextBytes += record.value_.span.length;
        } else {
            ++contents.strings;
            contents.stringBytes += record.value_.span.length;
        }
        return;
    default: // rdtWString
        ++contents.wideStrings;
        contents.wideUnits += record.value_.span.length;
        return;
    }
}

TStatus TRGDTreeBuilder::Run(std::int64_t start)
{
    const std::int64_t size = reader_.Size();
    entriesLeft_ = start >= 0 && size - start - 4 >= 0 ? (size - start - 4) / 12 : 0;
    if (!top_.arena_) top_.arena_ = std::make_unique<TRGDArena>();
    arena_ = top_.arena_.get();
    std::int64_t dataArea = 0;
    TStatus status = Open(top_, start, dataArea, nullptr);
    if (status != rcOk) return status;
    path_.push_back({&top_, dataArea, 0, TRGDRecord::NamedIn(top_)});

    while (!path_.empty()) {
        Frame& frame = path_.back();
        TRGDRefTable& table = *frame.table;
        if (status != rcOk || frame.next >= table.entryCount_) {
            // This table is done (or failed): its record in the enclosing table is resolved.
            path_.pop_back();
            if (path_.empty()) break;
            Frame& up = path_.back();
            TakeRefText(*up.table, up.table->records_[up.next]);
            ++up.next;
            continue;
        }

        TRGDRecord& record = table.records_[frame.next];
        if (frame.named) record.MarkNamed(); // unnamed without a dictionary; not a failure
        const std::int64_t position = frame.dataArea + record.dataOffset_;

        const Place place{&table, frame.next};
        if (record.typeCode_ != rdtTable) {
            status = record.CopyValue(reader_, position);
            if (status != rcOk) PastEnd(place, reader_.Fault().offset);
            Count(table.contents_, record);
            TakeRefText(table, record);
            ++frame.next;
            continue;
        }

        // A nested table starts at or after the end of its parent's entry array (data offsets
        // are unsigned and counted from there), so starts strictly grow along every path: no
        // table can lead back to one that encloses it, and a start met before belongs to a
        // table that is already built in full (those still being built start earlier).
        if (TRGDRefTable* known = tables_.Find(position)) {
            record.value_.child = known;
            ++frame.next;
            continue;
        }

        TRGDRefTable* made = arena_->Allocate<TRGDRefTable>(1);
        if (made == nullptr) {
            status = NoMemoryFor(place);
            ++frame.next;
            continue;
        }
        TRGDRefTable& child = *new (made) TRGDRefTable;
        ++top_.ownedCount_;
        child.dictionary_ = table.dictionary_;
        child.parent_ = &table; // the table that holds the record, not the record
        child.owner_ = &record; // the child's name is its record's name
        record.value_.child = &child;
        tables_.Add(position, &child);

        status = Open(child, position, dataArea, &place);
        if (status == rcOk) {
            // The child's name is its record's, named above.
            path_.push_back({&child, dataArea, 0, TRGDRecord::NamedIn(child)}); // frame is no longer valid
            continue;
        }
        if (status == rcNoMemory) { // no room for its records: the table is not made
            record.value_.child = nullptr;
            status = NoMemoryFor(place);
        }
        ++frame.next;
    }
    return status;
}

void TRGDTreeBuilder::Name(TRGDRefTable& root, const TRGDDic* dictionary)
{
    struct Step {
        TRGDRefTable* table;
        std::int32_t next;
        bool named; // whether its records are named (TRGDRecord::NamedIn)
    };
    std::unordered_set<const TRGDRefTable*> seen{&root};
    root.dictionary_ = dictionary;
    std::vector<Step> path{{&root, 0, TRGDRecord::NamedIn(root)}};
    while (!path.empty()) {
        Step& step = path.back();
        if (step.next >= step.table->entryCount_) {
            path.pop_back();
            continue;
        }
        TRGDRecord& record = step.table->records_[step.next++];
        if (step.named) record.MarkNamed();
        TRGDRefTable* child = record.MutableChild();
        if (child != nullptr && seen.insert(child).second) {
            child->dictionary_ = dictionary;
            path.push_back({child, 0, TRGDRecord::NamedIn(*child)}); // step is no longer valid
        }
    }
}

// Only a clear observer can tell records being cleared one by one from their memory
// going at once, so they are visited only while one watches: without native recursion, a
// shared table's records where the first path reaches them (later paths find it empty).
void TRGDTreeBuilder::Release(TRGDRefTable& table)
{
    if (table.entryCount_ > 0 && TRGDRecord::HasClearObserver()) {
        struct Frame {
            TRGDRefTable* table;
            std::int32_t next;
        };
        std::vector<Frame> stack{{&table, 0}};
        while (!stack.empty()) {
            Frame& frame = stack.back();
            if (frame.next < frame.table->entryCount_) {
                TRGDRecord& record = frame.table->records_[frame.next];
                TRGDRefTable* child = record.MutableChild();
                if (child != nullptr && child->entryCount_ > 0) {
                    stack.push_back({child, 0}); // frame is no longer valid
                    continue;
                }
                record.Clear(); // its nested table is empty by now
                ++frame.next;
                continue;
            }
            frame.table->entryCount_ = 0;
            stack.pop_back();
        }
    }
    // The records and the nested tables lie in the arena and need no destruction of their
    // own: a record holds nothing, a nested table nothing but its record array.
    table.records_ = nullptr;
    table.entryCount_ = 0;
    table.ownedCount_ = 0;
    table.contents_ = {};
    if (table.arena_) table.arena_->Release();
}
