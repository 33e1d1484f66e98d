#pragma once

// The decoded tree of a game-data file walked in listing order, one step at a time, with
// each step's name as the listing writes it and where each value's bytes lie in the file.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gamedata/RgdRecord.h"
#include "gamedata/RgdWalk.h"
#include "output/RgdTextParts.h"

class TRGDRecord;
class TRGDRefTable;

namespace rgdedit {

// A stretch of the file's bytes (a value with its terminator, or a table's count and
// entries), and where it ends.
inline std::int64_t End(const TRGDByteRange& range)
{
    return range.offset + range.length;
}
// Whether two stretches share a byte.
inline bool Overlaps(const TRGDByteRange& a, const TRGDByteRange& b)
{
    return a.length > 0 && b.length > 0 && a.offset < End(b) && b.offset < End(a);
}

// A step of the walk: the core's own (rgdwalk::TStep), each Open and Record step named.
using TStep = rgdwalk::TStep;

// The core's walk (rgdwalk::TCursor) with each step's name as the listing writes it. Where
// a value's bytes lie is the claims' to work out (ValueRange), so the walk leaves it out.
class TTreeSteps {
public:
    // Without names every step's name is empty, which saves putting them together.
    explicit TTreeSteps(const TRGDRefTable& root, bool names = true) : TTreeSteps(root, names, names) {}
    // looksUpNames: the dictionary's entries of the keys a few steps on are brought into the
    // cache, for a reader that looks up each key's name.
    TTreeSteps(const TRGDRefTable& root, bool names, bool looksUpNames)
        : cursor_(rgdwalk::TCursor::OfTable(root, names, looksUpNames, false)), names_(names)
    {
    }

    // The next step; false after the root table's Close. An Open or Record step's name is
    // the listing's, "(null)" where it writes no name (empty without names), and stays
    // valid until the next call; a Close step has none.
    bool Next(TStep& step)
    {
        if (!cursor_.Next(step)) return false;
        if (!step.name && step.kind != TStep::Close) step.name = names_ ? rgdtextlisting::kNoName : std::string_view();
        return true;
    }

    // Calls visit(record) for each record on the path of the last step: the records that
    // lead to its open tables, from the root's first, and a Record step's own.
    template <class Visit> void ForEachPathRecord(const TStep& step, Visit visit) const
    {
        cursor_.ForEachOpenRecord(visit);
        if (step.kind == TStep::Record) visit(*step.record);
    }

private:
    rgdwalk::TCursor cursor_;
    bool names_;
};

// Where a scalar record's value lies: 4 bytes for a float or bool, a string with its
// terminator; empty for an unknown type or a table.
TRGDByteRange ValueRange(const TRGDRecord& record);
// A table's count and entry array.
TRGDByteRange EntriesRange(const TRGDRefTable& table);
// The string entry whose value is the table's reference text (the last RefKeyHash string),
// or none.
const TRGDRecord* RefRecord(const TRGDRefTable& table);

} // namespace rgdedit
