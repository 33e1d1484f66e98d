/*
 * Turns decoded records and tables into the byte ranges they take up in the file, and finds a
 * table's reference entry.
 */
#include "TreeSteps.h"

#include "gamedata/RgdCommon.h"
#include "gamedata/RgdRecord.h"
#include "gamedata/RgdRefTable.h"

namespace rgdedit {

TRGDByteRange ValueRange(const TRGDRecord& record)
{
    const auto bytes = record.ValueBytes();
    if (!bytes) return {};
    // The terminator belongs to a string's room: a shorter text ends with it zeroed.
    const std::int64_t terminator = record.TypeCode() == rdtString ? 1 : record.TypeCode() == rdtWString ? 2 : 0;
    // Five text bytes at offset 100 give {100, 6} for a string; ten give {100, 12} for a wide one.
    return {bytes->offset, bytes->length + terminator};
}

TRGDByteRange EntriesRange(const TRGDRefTable& table)
{
    return {table.Start(), table.DataStart() - table.Start()};
}

const TRGDRecord* RefRecord(const TRGDRefTable& table)
{
    const TRGDRecord* found = nullptr;
    // No early exit: a later match replaces an earlier one, and an entry without a value never
    // does.
    for (const TRGDRecord& record : table.Records())
        if (record.KeyHash() == RefKeyHash && record.TypeCode() == rdtString && record.HasValue()) found = &record;
    return found;
}

} // namespace rgdedit
