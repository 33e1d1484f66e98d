#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/Status.h"
#include "gamedata/RgdCommon.h"

class TByteReader;
class TRGDDic;
class TRGDRefTable;

// Where a value's bytes lie in the file: offset from the file's first byte, and length.
struct TRGDByteRange {
    std::int64_t offset = 0;
    std::int64_t length = 0;
    friend bool operator==(const TRGDByteRange&, const TRGDByteRange&) = default;
};

// One entry of a data table: its key hash, type code and data offset, its name, and either
// its scalar value or the nested table it leads to.
//
// A float or bool keeps its 4-byte word. A string keeps where its text lies in the file's
// bytes and how long it is, so entries that share a text, or texts that overlap, cost no
// more than one word each; the text is read from the bytes when it is asked for or listed.
// A nested table is owned by the tree's root table and only referred to here.
//
// Names are kept compactly: a record stores only whether it has a name. Its own part,
// ["name"] from the dictionary or ["0x0000ABCD"], comes from the dictionary when asked for,
// and the rest from its table, so the full name GameData["a"]["b"]... is put together on
// demand by Name() and by the listing. The dictionary is borrowed, as the tables borrow it:
// it must stay loaded and unchanged while the tree's names are used (the file object's
// dictionary never changes after construction).
class TRGDRecord {
public:
    TRGDRecord() = default;
    ~TRGDRecord();
    TRGDRecord(const TRGDRecord&) = delete;
    TRGDRecord& operator=(const TRGDRecord&) = delete;

    // Drops the value (a nested table is only referred to, and released by its owner) and
    // gives every field its initial value again.
    void Clear();

    std::uint32_t KeyHash() const { return keyHash_; }
    std::int32_t TypeCode() const { return typeCode_; }
    std::uint32_t DataOffset() const { return dataOffset_; }

    // The full name, e.g. GameData["weapon"]["name"], or none (no dictionary, or a table
    // without a name). Put together on each call.
    std::optional<std::string> Name() const;
    bool HasName() const { return (flags_ & kNamed) != 0; }
    // Appends the full name to out; false (out unchanged) when there is none.
    bool AppendName(std::string& out) const;
    // The dictionary's name for the record's key (TRGDDic::NameOf), looked up now; none
    // where it names none or the record's table has no dictionary.
    std::optional<std::string_view> KeyName() const;
    // Appends ["name"] or ["0x0000ABCD"], the record's own part of its name.
    void AppendNamePart(std::string& out) const;
    // The same, with the dictionary's answer for the record's key (TRGDDic::NameOf) given
    // by a caller that looked it up already.
    void AppendNamePart(std::string& out, std::optional<std::string_view> dictionaryName) const;
    // The same part written at `at`, which has room for NamePartSize(dictionaryName) bytes;
    // returns the end.
    char* WriteNamePart(char* at, std::optional<std::string_view> dictionaryName) const;
    static std::size_t NamePartSize(std::optional<std::string_view> dictionaryName)
    {
        return dictionaryName ? dictionaryName->size() + 4 : 14;
    }

    // Whether the record holds a value (scalar types, once resolved).
    bool HasValue() const
    {
        return (flags_ & kValue) != 0 &&
               (typeCode_ == rdtFloat || typeCode_ == rdtBool || typeCode_ == rdtString || typeCode_ == rdtWString);
    }
    // The 4 bytes of an rdtFloat or rdtBool value as one little-endian word.
    std::optional<std::uint32_t> WordValue() const
    {
        if ((flags_ & kValue) == 0 || (typeCode_ != rdtFloat && typeCode_ != rdtBool)) return std::nullopt;
        return value_.word;
    }
    std::optional<float> FloatValue() const;
    std::optional<bool> BoolValue() const;
    // An rdtString value without its NUL, in the file's bytes.
    std::optional<std::string_view> StringValue() const;
    // An rdtWString value without its zero unit, decoded from the file's bytes.
    std::optional<std::u16string> WStringValue() const;
    // The same value as it lies in the file: two little-endian bytes per unit.
    std::optional<std::string_view> WStringBytes() const;
    // For an rdtString under RefKeyHash in a table: the value itself.
    std::optional<std::string_view> RefText() const;

    // Where the entry's value lies in the file: its table's data area plus the data
    // offset; -1 when the record belongs to no built table. For a nested table, its start.
    std::int64_t ValueOffset() const;
    // The bytes of the value the record holds: the 4-byte word of a float or bool, an
    // 8-bit string without its NUL, a 16-bit string's units (2 bytes each) without the zero
    // unit. None for a table entry, an unknown type or a value building did not reach.
    std::optional<TRGDByteRange> ValueBytes() const
    {
        if ((flags_ & kValue) == 0) return std::nullopt;
        switch (typeCode_) {
        case rdtFloat:
        case rdtBool:
            return TRGDByteRange{ValueOffset(), 4};
        case rdtString:
            return TRGDByteRange{value_.span.position, value_.span.length};
        case rdtWString:
            return TRGDByteRange{value_.span.position, 2 * std::int64_t{value_.span.length}};
        default:
            return std::nullopt;
        }
    }

    const TRGDRefTable* Parent() const { return parent_; }
    const TRGDRefTable* Child() const { return typeCode_ == rdtTable ? value_.child : nullptr; }
    const TRGDDic* Dictionary() const;

    // Called by Clear for every record that belonged to a table, after its nested table is
    // gone and before its fields are reset, so the order of releasing can be watched. A
    // tree's records are cleared one by one only while an observer is set; otherwise they
    // go with the tree's arena, unvisited.
    using ClearObserver = void (*)(const TRGDRecord& record);
    static ClearObserver SetClearObserver(ClearObserver observer);

private:
    // Building makes, resolves and releases records; nothing else changes one.
    friend class TRGDTreeBuilder;

    TRGDRecord(std::uint32_t keyHash, std::int32_t typeCode, std::uint32_t dataOffset, TRGDRefTable* parent)
        : keyHash_(keyHash), typeCode_(typeCode), dataOffset_(dataOffset), parent_(parent)
    {
    }

    // Steps of building and releasing (see TRGDTreeBuilder).
    static bool HasClearObserver();
    // Whether the records of the table are named: those of a table with a dictionary and a
    // name. Building names a table's records together (MarkNamed), once the table's own
    // name is settled, rather than asking that of the table again for every record.
    static bool NamedIn(const TRGDRefTable& table);
    void MarkNamed() { flags_ |= kNamed; }
    TStatus CopyValue(TByteReader& bytes, std::int64_t position);
    TRGDRefTable* MutableChild() { return typeCode_ == rdtTable ? value_.child : nullptr; }

    // The file's bytes the record's table was built from.
    const char* Bytes() const;

    enum : std::uint8_t { kNamed = 1, kValue = 2, kRefText = 4 };

    // Where a string lies in the file's bytes: its first byte and its length (bytes of an
    // rdtString, units of an rdtWString), the terminator not counted.
    struct Span {
        std::uint32_t position;
        std::uint32_t length;
    };

    // The value, by the type code: the 4-byte word of an rdtFloat or rdtBool, the span of
    // an rdtString or rdtWString (each with kValue), the nested table of an rdtTable. A union
    // rather than a std::variant, so that a record takes 32 bytes.
    union Value {
        std::uint32_t word;
        Span span;
        TRGDRefTable* child;
    };

    std::uint32_t keyHash_ = 0xFFFFFFFF;
    std::int32_t typeCode_ = -1;
    std::uint32_t dataOffset_ = 0xFFFFFFFF;
    std::uint8_t flags_ = 0;         // kNamed, kValue, kRefText
    TRGDRefTable* parent_ = nullptr; // the table whose list holds this record
    Value value_{.child = nullptr};
};
