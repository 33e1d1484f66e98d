#pragma once

// Building and releasing the value tree. The builder is the one part of the core that makes,
// resolves and releases tables and records, so it alone reaches their insides; everything
// else reads the tree through its public, const accessors.
//
// Building runs depth first as the tables nest, but on a stack of its own rather than by
// native recursion, so a deeply nested file cannot overflow the thread's stack. Each frame
// is a table whose records all exist and are being resolved one after the other.

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/ByteReader.h"
#include "common/Status.h"
#include "gamedata/RgdCommon.h"
#include "gamedata/RgdRecord.h"
#include "gamedata/RgdRefTable.h"
#include "gamedata/RgdText.h"

// Nested tables by their start, for finding the table an entry leads to when an earlier
// entry has built it already. Every table entry of a file asks, and most tables are reached
// once, so the set is asked far more often than it finds anything: an open-addressing table
// of (start, table) pairs in one block, probed linearly, answers in one or two reads of
// adjacent memory and grows by doubling with no allocation per table, where a node-based
// map allocates and rehashes its way up (bench/README.md has what that cost).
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
        : top_(top), reader_(buffer, size), result_(result)
    {
    }

    // Builds the tree of top from the table at start (see TRGDRefTable::Build).
    TStatus Run(std::int64_t start);

    // Gives the tree of root, built without a dictionary, this one: every table holds it and
    // every record is named as building with it would have named it (in the order of
    // building, so that each nested table is named through the record that owns it).
    static void Name(TRGDRefTable& root, const TRGDDic* dictionary);

    // Releases the records of table in list order, each after the whole tree below it,
    // then the nested tables it owns (see TRGDRefTable::Clear).
    static void Release(TRGDRefTable& table);

private:
    struct Frame {
        TRGDRefTable* table;
        std::int64_t dataArea; // where its data area begins: after its entry array
        std::int32_t next;     // the next record to resolve
        bool named;            // whether its records are named (TRGDRecord::NamedIn)
    };

    // The entry of a table whose value or nested table is being read.
    struct Place {
        const TRGDRefTable* table;
        std::int32_t index;
    };

    TStatus Open(TRGDRefTable& table, std::int64_t start, std::int64_t& dataArea, const Place* from);
    static void TakeRefText(TRGDRefTable& table, const TRGDRecord& record);
    // Counts a record building has just resolved in its table's contents.
    static void Count(TRGDTableContents& contents, const TRGDRecord& record);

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
    // The nested table of the entry at place, or its records, could not be made.
    TStatus NoMemoryFor(const Place& place)
    {
        return Fail(rcNoMemory, TLoadFault::NoMemory, EntryOffset(place), [&place](std::string& out) {
            out += "no memory for the nested table of ";
            AppendEntry(out, place);
        });
    }
    // An entry whose value at position lies past the end of the file, or begins inside it
    // and runs past.
    TStatus PastEnd(const Place& place, std::int64_t position)
    {
        const bool inside = position < reader_.Size();
        return Fail(rcBadFormat, TLoadFault::ValuePastEnd, EntryOffset(place), [&place, inside](std::string& out) {
            AppendEntry(out, place);
            out += inside ? " runs past the end of the file" : " points past the end of the file";
        });
    }

    TRGDRefTable& top_;          // the table Build was called on, owner of every nested table
    TByteReader reader_;         // the file's bytes: every count, entry and word is read through it
    TRGDArena* arena_ = nullptr; // top_'s, where the tables and records are made
    TLoadResult* result_;
    std::int64_t entriesLeft_ = 0; // entries the distinct tables may still hold
    TTableStarts tables_;          // nested tables by their start
    std::vector<Frame> path_;
};
