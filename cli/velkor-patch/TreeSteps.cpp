/*
 * Walks a table tree depth-first with an explicit stack, one step per Next call. All frames share
 * one path buffer: each remembers the length of its own name, and the buffer is cut back to it
 * before another entry's part is appended. Separate helpers derive byte ranges and find the
 * reference entry.
 */
#include "TreeSteps.h"

#include "gamedata/RgdCommon.h"
#include "gamedata/RgdRecord.h"
#include "gamedata/RgdRefTable.h"

namespace patch {

namespace {
constexpr std::string_view kNoName = "(null)";
}

TTreeSteps::TTreeSteps(const TRGDRefTable& root, bool names) : names_(names), root_(root) {}

bool TTreeSteps::Next(TStep& step)
{
    if (!started_) {
        started_ = true;
        path_.clear();
        const bool named = names_ && root_.AppendName(path_);
        stack_.push_back({&root_, nullptr, path_.size(), named, 0});
        step = {TStep::Open, &root_, nullptr, named || !names_ ? std::string_view(path_) : kNoName};
        return true;
    }
    if (stack_.empty()) return false;
    Frame& frame = stack_.back();
    if (frame.next >= frame.table->EntryCount()) {
        // Drops what the last entry appended, so Close carries the same name as the table's Open.
        path_.resize(frame.nameLength);
        step = {TStep::Close, frame.table, frame.record, frame.named || !names_ ? std::string_view(path_) : kNoName};
        stack_.pop_back();
        return true;
    }
    const TRGDRecord& record = frame.table->Record(frame.next++);
    path_.resize(frame.nameLength);
    // One unnamed table leaves everything below it unnamed, as its part of the path is missing.
    const bool named = frame.named && record.HasName();
    if (named) record.AppendNamePart(path_);
    const std::string_view name = named || !names_ ? std::string_view(path_) : kNoName;
    if (const TRGDRefTable* child = record.Child()) {
        stack_.push_back({child, &record, path_.size(), named, 0}); // frame is no longer valid
        step = {TStep::Open, child, &record, name};
        return true;
    }
    step = {TStep::Value, frame.table, &record, name};
    return true;
}

TRange ValueRange(const TRGDRecord& record)
{
    const auto bytes = record.ValueBytes();
    if (!bytes) return {};
    // The terminator belongs to a string's room: a shorter text ends with it zeroed.
    const std::int64_t terminator = record.TypeCode() == rdtString ? 1 : record.TypeCode() == rdtWString ? 2 : 0;
    // Offset 100 and length 6 give {100, 7} for rdtString and {100, 8} for rdtWString.
    return {bytes->offset, bytes->length + terminator};
}

TRange EntriesRange(const TRGDRefTable& table)
{
    return {table.Start(), table.DataStart() - table.Start()};
}

const TRGDRecord* RefRecord(const TRGDRefTable& table)
{
    // Each match overwrites this, so the scan must run to the end.
    const TRGDRecord* found = nullptr;
    for (const TRGDRecord& record : table.Records())
        if (record.KeyHash() == RefKeyHash && record.TypeCode() == rdtString && record.HasValue()) found = &record;
    return found;
}

} // namespace patch
