#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "common/Status.h"
#include "gamedata/RgdCommon.h"

class TRGDDic;
class TRGDRefTable;
class TStrings;

// One entry of a data table: its key hash, type code and data offset, its name, and either
// the copy of its scalar value or the nested table it leads to.
//
// Names are kept compactly: a record stores only its own part of the name (the dictionary's
// name for its key, copied into its table's name storage, or nothing when the key is written
// in hexadecimal) and finds the rest through its table, so the full name
// GameData["a"]["b"]... is put together on demand by Name() and by the listing.
class TRGDRecord {
public:
    TRGDRecord() = default;
    ~TRGDRecord();
    // Records are moved only into their table's list while it is being filled, before any
    // of them is named or resolved.
    TRGDRecord(TRGDRecord&& other) noexcept;
    TRGDRecord& operator=(TRGDRecord&&) = delete;
    TRGDRecord(const TRGDRecord&) = delete;
    TRGDRecord& operator=(const TRGDRecord&) = delete;

    // Releases the nested table (with its whole tree) first, then the value, and gives every
    // field its initial value again.
    void Clear();

    // The record's part of the listing: its value line, its nested table's lines, nothing
    // for a reference text, or one line ending in " !!!UNKNOWN!!!" for an unknown type.
    TStatus ToStrings(TStrings* lines) const;
    // One line: the name (or "(null)"), " = " and the value. Always rcOk for a line list.
    TStatus ValueToStrings(TStrings* lines) const;

    std::uint32_t KeyHash() const { return keyHash_; }
    std::int32_t TypeCode() const { return typeCode_; }
    std::uint32_t DataOffset() const { return dataOffset_; }

    // The full name, e.g. GameData["weapon"]["name"], or none (no dictionary, or a table
    // without a name). Put together on each call.
    std::optional<std::string> Name() const;
    bool HasName() const { return (flags_ & kNamed) != 0; }
    // Appends the full name to out; false (out unchanged) when there is none.
    bool AppendName(std::string& out) const;
    // Appends ["name"] or ["0x0000ABCD"], the record's own part of its name.
    void AppendNamePart(std::string& out) const;

    // Whether the record holds a copy of a value (scalar types, once resolved).
    bool HasValue() const;
    // The 4 bytes of an rdtFloat or rdtBool value as one little-endian word.
    std::optional<std::uint32_t> WordValue() const;
    std::optional<float> FloatValue() const;
    std::optional<bool> BoolValue() const;
    // An rdtString value without its NUL.
    std::optional<std::string_view> StringValue() const;
    // An rdtWString value without its zero unit.
    std::optional<std::u16string_view> WStringValue() const;
    // For an rdtString under RefKeyHash in a table: the value itself.
    std::optional<std::string_view> RefText() const;

    const TRGDRefTable* Parent() const { return parent_; }
    const TRGDRefTable* Child() const;
    const TRGDDic* Dictionary() const;

    // Called by Clear for every record that belonged to a table, after its nested table is
    // gone and before its fields are reset, so the order of releasing can be watched.
    using ClearObserver = void (*)(const TRGDRecord& record);
    static ClearObserver SetClearObserver(ClearObserver observer);

private:
    friend class TRGDRefTable;
    friend class TRGDTreeBuilder;

    TRGDRecord(std::uint32_t keyHash, std::int32_t typeCode, std::uint32_t dataOffset, TRGDRefTable* parent)
        : keyHash_(keyHash), typeCode_(typeCode), dataOffset_(dataOffset), parent_(parent)
    {
    }

    // Steps of building (see TRGDTreeBuilder).
    TStatus MakeName();
    TStatus CopyValue(const char* buffer, std::int64_t size, std::int64_t position);
    TRGDRefTable* MutableChild();

    enum : std::uint8_t { kNamed = 1, kWord = 2, kRefText = 4, kDictionaryName = 8 };

    std::uint32_t keyHash_ = 0xFFFFFFFF;
    std::int32_t typeCode_ = -1;
    std::uint32_t dataOffset_ = 0xFFFFFFFF;
    std::uint32_t word_ = 0;         // the copy of an rdtFloat or rdtBool value
    std::uint32_t nameLength_ = 0;   // length of namePart_
    std::uint8_t flags_ = 0;         // kNamed, kWord, kRefText, kDictionaryName
    TRGDRefTable* parent_ = nullptr; // the table whose list holds this record
    const char* namePart_ = nullptr; // with kDictionaryName: the dictionary's name, in the parent's name storage
    // The copy of a string value (with its terminator) or the nested table.
    std::variant<std::monostate, std::unique_ptr<char[]>, std::unique_ptr<char16_t[]>, std::unique_ptr<TRGDRefTable>>
        owned_;
};
