#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/Status.h"
#include "gamedata/RgdArena.h"
#include "gamedata/RgdCommon.h"
#include "gamedata/RgdRecord.h"

class TRGDDic;

// What a table's own records hold, counted by building as it makes and resolves them, so
// that an output's size can be bounded from the tables alone, without a pass over every
// record. Values are those building reached (HasValue); the rest of the records, but for
// the ones that lead to a nested table, hold none.
struct TRGDTableContents {
    std::int32_t tableEntries = 0;  // records of type table, whether building made their table or not
    std::int32_t refKeyStrings = 0; // 8-bit string records under RefKeyHash, with a value or not
    std::int32_t floats = 0;        // with a value, as the rest below
    std::int32_t bools = 0;
    std::int32_t strings = 0;  // 8-bit strings, but for reference texts
    std::int32_t refTexts = 0; // 8-bit strings under RefKeyHash
    std::int32_t wideStrings = 0;
    std::uint64_t stringBytes = 0;  // of the 8-bit strings, reference texts apart
    std::uint64_t refTextBytes = 0; // of the reference texts
    std::uint64_t wideUnits = 0;    // of the 16-bit strings
};

// One data table of the value tree: its records in entry order, its name and its reference
// text. The root table is named "GameData" and is its own parent; a nested table belongs to
// the record whose value it is and takes that record's name.
//
// Entries may share a value, a nested table included. A nested table is known by where it
// starts in the file: the first entry that reaches a start builds the table there, with all
// its records, and every later entry that reaches the same start refers to that one table.
// The table Build was called on owns every nested table of its tree, and the records of
// them all, in one arena (gamedata/RgdArena.h) that goes at once when the tree is released;
// a record of type rdtTable only refers to its table. A shared table's Parent() and Name() are those of the
// first path that reached it (the listing puts each path's names together as it goes).
//
// Scalar values are not copied out of the file: a string record keeps where its text lies
// in the file's bytes, so those bytes must outlive the tree (the file object keeps them as
// long as the tree).
class TRGDRefTable {
public:
    TRGDRefTable() = default;
    ~TRGDRefTable();
    TRGDRefTable(const TRGDRefTable&) = delete;
    TRGDRefTable& operator=(const TRGDRefTable&) = delete;

    // Builds the table that starts at tableStart inside the size bytes at buffer, with every
    // nested table, depth first. Set the name, parent and dictionary first; the bytes must
    // outlive the tree.
    //   rcOk; rcBadArgument without a buffer; rcNoMemory when a nested table or a table's
    //   records cannot be made;
    //   rcBadFormat when a count, entry array, value or nested table lies outside the bytes,
    //   or when the entry arrays of distinct tables hold more entries than the bytes after
    //   this table's count can (see TRGDTreeBuilder).
    // An entry count below 0 or above 134,217,727 raises EListError (platform/List.h).
    // On any failure, what was built so far stays until Clear.
    // When result is given, a failure is described there: its fault, where it lies and why.
    TStatus Build(const char* buffer, std::int64_t size, std::int64_t tableStart, TLoadResult* result = nullptr);

    // Releases the tree, the reference text and the name; the parent link becomes none. The
    // tree goes with its arena at once; only while a clear observer watches (see
    // TRGDRecord::SetClearObserver) are the records cleared one by one first, in list order,
    // each after the whole tree below it (a shared table's records once, where the first
    // path reaches them).
    void Clear();

    // What the owner gives a table before Build: the name of a root table (e.g.
    // "GameData", or none), its parent (itself for a root table) and the dictionary, which
    // names are looked up in from then on and which must outlive their use.
    void SetName(std::optional<std::string> name);
    void SetParent(TRGDRefTable* parent) { parent_ = parent; }
    void SetDictionary(const TRGDDic* dictionary) { dictionary_ = dictionary; }

    std::int32_t EntryCount() const { return entryCount_; }
    // The records in entry order; empty before building, and for a table whose entries
    // building refused.
    std::span<const TRGDRecord> Records() const { return {records_, static_cast<std::size_t>(entryCount_)}; }
    // Record index, from 0; std::out_of_range outside the records.
    const TRGDRecord& Record(std::int32_t index) const
    {
        if (index < 0 || index >= entryCount_) ThrowOutOfRange(index);
        return records_[index];
    }
    // The value of the table's last RefKeyHash string entry, in the file's bytes, or none.
    std::optional<std::string_view> RefText() const { return refText_; }
    // The full name, put together on each call, or none.
    std::optional<std::string> Name() const;
    bool HasName() const;
    bool AppendName(std::string& out) const;
    const TRGDRefTable* Parent() const { return parent_; }
    const TRGDDic* Dictionary() const { return dictionary_; }
    // Where the table starts in the file's bytes (set by building).
    std::int64_t Start() const { return start_; }
    // Where its data area begins, right after its entry array; -1 before building.
    std::int64_t DataStart() const { return start_ < 0 ? -1 : start_ + 4 + 12 * std::int64_t{entryCount_}; }
    // The record whose value a nested table is (the first that reached it); none for a
    // root table.
    const TRGDRecord* Owner() const { return owner_; }
    // The file's bytes the tree was built from; none before building.
    const char* Buffer() const { return buffer_; }
    // The nested tables this table owns: every distinct table of its tree when Build was
    // called on it, in the order they were first reached; none for a nested table.
    std::size_t OwnedTableCount() const { return ownedCount_; }
    // What the table's own records hold, as building counted it.
    const TRGDTableContents& Contents() const { return contents_; }

private:
    // Building fills a table and releasing empties it; nothing else changes one.
    friend class TRGDTreeBuilder;

    [[noreturn]] void ThrowOutOfRange(std::int32_t index) const;

    std::int32_t entryCount_ = 0;
    std::optional<std::string_view> refText_;
    std::optional<std::string> ownName_; // a root table's name
    const TRGDRecord* owner_ = nullptr;  // a nested table's record, whose name it takes
    TRGDRecord* records_ = nullptr;      // entryCount_ of them, in the tree's arena
    TRGDRefTable* parent_ = nullptr;
    const TRGDDic* dictionary_ = nullptr;
    const char* buffer_ = nullptr;
    std::int64_t start_ = -1;
    // The table Build was called on holds the arena its whole tree lives in: the nested
    // tables and every table's records. Nested tables hold none.
    std::unique_ptr<TRGDArena> arena_;
    std::size_t ownedCount_ = 0;
    TRGDTableContents contents_;
};
