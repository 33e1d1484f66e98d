#pragma once

// The decoded tree of a game-data file walked in listing order, one step at a time, with
// each step's name as the listing writes it and where each value's bytes lie in the file.
// A table that several entries share is walked again under each of them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TRGDRecord;
class TRGDRefTable;

namespace patch {

// A stretch of the file's bytes: a value with its terminator, or a table's count and entries.
struct TRange {
    std::int64_t position = 0;
    std::int64_t length = 0;
    std::int64_t End() const { return position + length; }
    bool Overlaps(const TRange& other) const
    {
        return length > 0 && other.length > 0 && position < other.End() && other.position < End();
    }
    bool operator==(const TRange&) const = default;
};

struct TStep {
    enum Kind { Open, Value, Close };
    Kind kind = Open;
    // Open and Close: the table. Value: the table that holds the record.
    const TRGDRefTable* table = nullptr;
    // Value: the entry. Open and Close: the entry whose value the table is, none for the root.
    const TRGDRecord* record = nullptr;
    // The name the listing writes for the step: GameData["a"]["b"], or "(null)".
    std::string_view name;
};

class TTreeSteps {
public:
    // Without names every step's name is empty, which saves putting them together.
    explicit TTreeSteps(const TRGDRefTable& root, bool names = true);

    // The next step; false after the root table's Close. name stays valid until the next call.
    bool Next(TStep& step);

private:
    struct Frame {
        const TRGDRefTable* table;
        const TRGDRecord* record;
        std::size_t nameLength;
        bool named;
        std::int32_t next;
    };
    std::vector<Frame> stack_;
    std::string path_;
    bool started_ = false;
    bool names_;
    const TRGDRefTable& root_;
};

// Where a scalar record's value lies: 4 bytes for a float or bool, a string with its
// terminator; empty for an unknown type or a table.
TRange ValueRange(const TRGDRecord& record);
// A table's count and entry array.
TRange EntriesRange(const TRGDRefTable& table);
// The string entry whose value is the table's reference text (the last RefKeyHash string),
// or none.
const TRGDRecord* RefRecord(const TRGDRefTable& table);

} // namespace patch
