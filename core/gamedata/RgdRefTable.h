#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "common/Status.h"
#include "gamedata/RgdCommon.h"
#include "gamedata/RgdRecord.h"
#include "platform/List.h"

class TRGDDic;
class TStrings;

// Limits that building keeps, so that no file, however made, drives it outside its bytes or
// makes it recurse, allocate or work without bound.
namespace rgdlimits {

// Nested tables below the root table. Real files nest a handful of levels.
inline constexpr std::int32_t MaxNesting = 1000;

// The records a whole tree may hold for a file of the given size. Each entry takes 12 bytes
// of the file, so a file whose entries all lead to their own values holds at most size / 12
// records. Entries may share a value, a nested table included, and a shared table is built
// once for each entry that leads to it; four times the entries the file can hold, plus 4096
// for small files, leaves room for such sharing while a file whose tables each lead twice to
// the next (which would double the tree with every level) is refused long before it could
// exhaust memory or time.
inline constexpr std::int64_t MaxRecords(std::int64_t fileSize)
{
    return 4 * (fileSize / 12) + 4096;
}

} // namespace rgdlimits

// One data table of the value tree: its records in entry order, its name and its reference
// text. The root table is named "GameData" and is its own parent; a nested table belongs to
// the record whose value it is and takes that record's name.
class TRGDRefTable {
public:
    TRGDRefTable() = default;
    ~TRGDRefTable();
    TRGDRefTable(const TRGDRefTable&) = delete;
    TRGDRefTable& operator=(const TRGDRefTable&) = delete;

    // Builds the table that starts at tableStart inside the size bytes at buffer, with every
    // nested table, depth first. Set the name, parent and dictionary first.
    //   rcOk; rcBadArgument without a buffer; rcNoMemory when a nested table cannot be made;
    //   rcBadFormat when a count, entry array, value or nested table lies outside the bytes,
    //   nesting goes deeper than rgdlimits::MaxNesting or leads back into itself, or the
    //   tree would grow past rgdlimits::MaxRecords.
    // An entry count below 0 or above 134,217,727 makes the record list raise EListError.
    // On any failure, what was built so far stays until Clear.
    TStatus Build(const char* buffer, std::int64_t size, std::int64_t tableStart);

    // Releases the records in list order, each after the whole tree below it, then the
    // reference text and the name; the parent link becomes none.
    void Clear();

    // The table's listing: its reference line (for a nested table) and its records' lines.
    TStatus ToStrings(TStrings* lines) const;

    // What the owner gives a table before Build: the name of a root table (e.g.
    // "GameData", or none), its parent (itself for a root table) and the dictionary, which
    // names are looked up in from then on and which must outlive their use.
    void SetName(std::optional<std::string> name);
    void SetParent(TRGDRefTable* parent) { parent_ = parent; }
    void SetDictionary(const TRGDDic* dictionary) { dictionary_ = dictionary; }

    std::int32_t EntryCount() const { return entryCount_; }
    const TList<TRGDRecord>& Records() const { return records_; }
    const TRGDRecord& Record(std::int32_t index) const { return records_.Item(index); }
    const std::optional<std::string>& RefText() const { return refText_; }
    // The full name, put together on each call, or none.
    std::optional<std::string> Name() const;
    bool HasName() const;
    bool AppendName(std::string& out) const;
    const TRGDRefTable* Parent() const { return parent_; }
    const TRGDDic* Dictionary() const { return dictionary_; }

private:
    friend class TRGDRecord;
    friend class TRGDTreeBuilder;

    void ReleaseRecords();

    std::int32_t entryCount_ = 0;
    std::optional<std::string> refText_;
    std::optional<std::string> ownName_; // a root table's name
    const TRGDRecord* owner_ = nullptr;  // a nested table's record, whose name it takes
    TList<TRGDRecord> records_;
    TRGDRefTable* parent_ = nullptr;
    const TRGDDic* dictionary_ = nullptr;
};
