#include "gamedata/RgdRefTable.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "gamedata/RgdText.h"

// ---------------------------------------------------------------------------------------
// Building
//
// Building runs depth first as the tables nest, but on a stack of its own rather than by
// native recursion, so a deeply nested file cannot overflow the thread's stack. Each frame
// is a table whose records all exist and are being resolved one after the other.

// Nested tables by their start, for finding the table an entry leads to when an earlier
// entry has built it already. Every table entry of a file asks, and most tables are reached
// once, so the set is asked far more often than it finds anything: an open-addressing table
// of (start, table) pairs in one block, probed linearly, answers in one or two reads of
// adjacent memory and grows by doubling with no allocation per table, where a node-based
// map allocates and rehashes its way up (a tenth of the time of building a file of 30,000
// tables went there).
class TTableStarts {
public:
    TRGDRefTable* Find(std::int64_t start) const
    {
        if (slots_.empty()) return nullptr;
        for (std::size_t i = Home(start);; i = (i + 1) & mask_) {
            if (slots_[i].table == nullptr) return nullptr;
            if (slots_[i].start == start) return slots_[i].table;
        }
    }

    void Add(std::int64_t start, TRGDRefTable* table)
    {
        if (2 * (count_ + 1) > slots_.size()) Grow();
        Place(start, table);
        ++count_;
    }

private:
    struct Slot {
        std::int64_t start = 0;
        TRGDRefTable* table = nullptr; // none: the slot is free
    };

    std::size_t Home(std::int64_t start) const
    {
        // Fibonacci hashing: starts of tables in one file are close together and would
        // otherwise crowd the low slots.
        return static_cast<std::size_t>((static_cast<std::uint64_t>(start) * 0x9E3779B97F4A7C15ull) >> shift_);
    }

    void Place(std::int64_t start, TRGDRefTable* table)
    {
        std::size_t i = Home(start);
        while (slots_[i].table != nullptr) i = (i + 1) & mask_;
        slots_[i] = {start, table};
    }

    void Grow()
    {
        std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(slots_.empty() ? 64 : 2 * slots_.size()));
        mask_ = slots_.size() - 1;
        shift_ = 64 - std::countr_zero(slots_.size());
        for (const Slot& slot : old)
            if (slot.table != nullptr) Place(slot.start, slot.table);
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
    std::size_t mask_ = 0;
    int shift_ = 64;
};

class TRGDTreeBuilder {
public:
    TRGDTreeBuilder(TRGDRefTable& top, const char* buffer, std::int64_t size, TLoadResult* result)
        : top_(top), buffer_(buffer), size_(size), result_(result)
    {
    }

    TStatus Run(std::int64_t start);

private:
    struct Frame {
        TRGDRefTable* table;
        std::int64_t dataArea; // where its data area begins: after its entry array
        std::int32_t next;     // the next record to resolve
    };

    // The entry of a table whose value or nested table is being read.
    struct Place {
        const TRGDRefTable* table;
        std::int32_t index;
    };

    TStatus Open(TRGDRefTable& table, std::int64_t start, std::int64_t& dataArea, const Place* from);
    static void TakeRefText(TRGDRefTable& table, const TRGDRecord& record);

    // Describes a failure in result_, if there is one; the reason is put together only then.
    template <class Reason> TStatus Fail(TStatus status, TLoadFault fault, std::int64_t offset, Reason&& reason)
    {
        if (result_ != nullptr) {
            result_->fault = fault;
            result_->offset = offset;
            result_->reason.clear();
            reason(result_->reason);
        }
        return status;
    }
    static std::int64_t EntryOffset(const Place& place)
    {
        return place.table->Start() + 4 + 12 * std::int64_t{place.index};
    }
    // "entry I of the table at offset T"
    static void AppendEntry(std::string& out, const Place& place)
    {
        out += "entry ";
        rgdtext::AppendGrouped(out, place.index);
        out += " of ";
        AppendTable(out, place.table->Start());
    }
    static void AppendTable(std::string& out, std::int64_t start)
    {
        out += "the table at offset ";
        rgdtext::AppendGrouped(out, start);
    }
    // An entry whose value at position lies past the end of the file, or begins inside it
    // and runs past.
    TStatus PastEnd(const Place& place, std::int64_t position)
    {
        const bool inside = position < size_;
        return Fail(rcBadFormat, TLoadFault::ValuePastEnd, EntryOffset(place), [&place, inside](std::string& out) {
            AppendEntry(out, place);
            out += inside ? " runs past the end of the file" : " points past the end of the file";
        });
    }

    TRGDRefTable& top_; // the table Build was called on, owner of every nested table
    const char* buffer_;
    std::int64_t size_;
    TLoadResult* result_;
    std::int64_t entriesLeft_ = 0; // entries the distinct tables may still hold
    TTableStarts tables_;          // nested tables by their start
    std::vector<Frame> path_;
};

// Reads the entry count and creates every record of the table from its entry array. from
// is the entry that leads to a nested table, none for the top table.
TStatus TRGDTreeBuilder::Open(TRGDRefTable& table, std::int64_t start, std::int64_t& dataArea, const Place* from)
{
    table.buffer_ = buffer_;
    table.start_ = start;
    if (start < 0 || start > size_ - 4) { // no room for the count
        if (from != nullptr) return PastEnd(*from, start);
        return Fail(rcBadFormat, TLoadFault::EntriesPastEnd, start, [start](std::string& out) {
            AppendTable(out, start);
            out += " has no room for its entry count";
        });
    }
    const std::int32_t count = rgdtext::ReadI32(buffer_ + start);
    if (count < 0 || count > TList<TRGDRecord>::MaxListSize) {
        Fail(rcBadFormat, TLoadFault::BadCount, start, [start, count](std::string& out) {
            AppendTable(out, start);
            out += " has an entry count of ";
            rgdtext::AppendGrouped(out, count);
            out += ", outside 0 to ";
            rgdtext::AppendGrouped(out, TList<TRGDRecord>::MaxListSize);
        });
        table.records_.SetCapacity(count); // raises the list's capacity error
        return rcBadFormat;
    }
    // Positions are computed in 64 bits: nothing here can wrap around.
    const std::int64_t end = start + 4 + 12 * std::int64_t{count};
    if (end > size_) { // the entry array does not fit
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
    table.records_.SetCapacity(count);
    table.entryCount_ = 0;
    const char* entry = buffer_ + start + 4;
    for (std::int32_t i = 0; i < count; ++i, entry += 12) {
        table.records_.Add(
            TRGDRecord(rgdtext::ReadU32(entry), rgdtext::ReadI32(entry + 4), rgdtext::ReadU32(entry + 8), &table));
        ++table.entryCount_;
    }
    dataArea = end;
    return rcOk;
}

// A string entry under RefKeyHash gives its table's reference text; a later one replaces it.
void TRGDTreeBuilder::TakeRefText(TRGDRefTable& table, const TRGDRecord& record)
{
    if (record.keyHash_ != RefKeyHash) return;
    if (const auto source = record.RefText()) table.refText_ = *source;
}

TStatus TRGDTreeBuilder::Run(std::int64_t start)
{
    entriesLeft_ = start >= 0 && size_ - start - 4 >= 0 ? (size_ - start - 4) / 12 : 0;
    std::int64_t dataArea = 0;
    TStatus status = Open(top_, start, dataArea, nullptr);
    if (status != rcOk) return status;
    path_.push_back({&top_, dataArea, 0});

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
        if (!record.HasName()) record.MakeName(); // unnamed without a dictionary; not a failure
        const std::int64_t position = frame.dataArea + record.dataOffset_;

        const Place place{&table, frame.next};
        if (record.typeCode_ != rdtTable) {
            status = record.CopyValue(buffer_, size_, position);
            if (status != rcOk) PastEnd(place, position);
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

        std::unique_ptr<TRGDRefTable> made(new (std::nothrow) TRGDRefTable);
        if (!made) {
            status = Fail(rcNoMemory, TLoadFault::NoMemory, EntryOffset(place), [&place](std::string& out) {
                out += "no memory for the nested table of ";
                AppendEntry(out, place);
            });
            ++frame.next;
            continue;
        }
        TRGDRefTable& child = *made;
        top_.owned_.push_back(std::move(made));
        child.dictionary_ = table.dictionary_;
        child.parent_ = &table; // the table that holds the record, not the record
        child.owner_ = &record; // the child's name is its record's name
        record.value_.child = &child;
        tables_.Add(position, &child);

        status = Open(child, position, dataArea, &place);
        if (status == rcOk) {
            path_.push_back({&child, dataArea, 0}); // frame is no longer valid
            continue;
        }
        ++frame.next;
    }
    return status;
}

// ---------------------------------------------------------------------------------------
// The table

TRGDRefTable::~TRGDRefTable()
{
    Clear();
}

TStatus TRGDRefTable::Build(const char* buffer, std::int64_t size, std::int64_t tableStart, TLoadResult* result)
{
    if (buffer == nullptr || size < 0) return rcBadArgument;
    ReleaseRecords();
    refText_.reset();
    TRGDTreeBuilder builder(*this, buffer, size, result);
    return builder.Run(tableStart);
}

void TRGDRefTable::Clear()
{
    ReleaseRecords();
    refText_.reset();
    ownName_.reset();
    owner_ = nullptr;
    parent_ = nullptr;
    buffer_ = nullptr;
    start_ = -1;
}

// Releases the records of this table in list order, each after the whole tree below it,
// without native recursion; a shared table's records go where the first path reaches
// them (later paths find it empty). Then the nested tables this table owns, all empty.
void TRGDRefTable::ReleaseRecords()
{
    if (records_.Count() > 0) {
        struct Frame {
            TRGDRefTable* table;
            std::int32_t next;
        };
        std::vector<Frame> stack{{this, 0}};
        while (!stack.empty()) {
            Frame& frame = stack.back();
            TList<TRGDRecord>& records = frame.table->records_;
            if (frame.next < records.Count()) {
                TRGDRecord& record = records[frame.next];
                TRGDRefTable* child = record.MutableChild();
                if (child != nullptr && child->records_.Count() > 0) {
                    stack.push_back({child, 0}); // frame is no longer valid
                    continue;
                }
                record.Clear(); // its nested table is empty by now
                ++frame.next;
                continue;
            }
            records.Clear();
            frame.table->entryCount_ = 0;
            stack.pop_back();
        }
    }
    records_.Clear();
    entryCount_ = 0;
    owned_.clear();
}

void TRGDRefTable::SetName(std::optional<std::string> name)
{
    ownName_ = std::move(name);
    owner_ = nullptr;
}

bool TRGDRefTable::HasName() const
{
    return owner_ != nullptr ? owner_->HasName() : ownName_.has_value();
}

std::optional<std::string> TRGDRefTable::Name() const
{
    std::string name;
    if (!AppendName(name)) return std::nullopt;
    return name;
}

bool TRGDRefTable::AppendName(std::string& out) const
{
    // Up through the records that own the nested tables to the named table at the top,
    // then down again, appending each record's part.
    std::vector<const TRGDRecord*> chain;
    const TRGDRefTable* table = this;
    while (table->owner_ != nullptr) {
        const TRGDRecord* owner = table->owner_;
        if (!owner->HasName() || owner->parent_ == nullptr) return false;
        chain.push_back(owner);
        table = owner->parent_;
    }
    if (!table->ownName_) return false;
    out += *table->ownName_;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->AppendNamePart(out);
    return true;
}
