#pragma once

// A small encoder of game-data files, for tests, examples, benchmarks and fuzz seeds.
// Header-only, no dependency on the core.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace rgdwriter {

inline void PutU32(std::string& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

inline void SetU32(std::string& out, std::size_t offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) out[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

inline std::string U32(std::uint32_t value)
{
    std::string out;
    PutU32(out, value);
    return out;
}

// A table entry's 12 bytes: its key, its type and its value's offset in the data area.
inline std::string Entry(std::uint32_t key, std::int32_t type, std::uint32_t offset)
{
    return U32(key) + U32(static_cast<std::uint32_t>(type)) + U32(offset);
}

inline std::string F32(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return U32(bits);
}

// A data table: entries in order, values laid out in the data area in the same order.
class Table {
public:
    Table& Float(std::uint32_t key, float value) { return Value(key, 0, F32(value)); }
    Table& Bool(std::uint32_t key, std::uint32_t word) { return Value(key, 2, U32(word)); }
    Table& String(std::uint32_t key, std::string_view text)
    {
        std::string bytes(text);
        bytes.push_back('\0');
        return Value(key, 3, bytes);
    }
    Table& WString(std::uint32_t key, std::u16string_view text)
    {
        std::string bytes;
        for (char16_t unit : text) {
            bytes.push_back(static_cast<char>(unit & 0xFF));
            bytes.push_back(static_cast<char>(unit >> 8));
        }
        bytes.append(2, '\0');
        return Value(key, 4, bytes);
    }
    Table& Nested(std::uint32_t key, const Table& table) { return Value(key, 100, table.Encode()); }

    // An entry of any type code whose value is the given bytes, placed in the data area.
    Table& Value(std::uint32_t key, std::int32_t type, std::string bytes)
    {
        entries_.push_back({key, type, std::move(bytes), false, 0});
        return *this;
    }

    // An entry of any type code with a given data offset and no bytes of its own (to share
    // another entry's value, or to point anywhere at all).
    Table& At(std::uint32_t key, std::int32_t type, std::uint32_t dataOffset)
    {
        entries_.push_back({key, type, {}, true, dataOffset});
        return *this;
    }

    std::size_t Count() const { return entries_.size(); }

    // Count, entry array, data area.
    std::string Encode() const
    {
        std::string out;
        PutU32(out, static_cast<std::uint32_t>(entries_.size()));
        std::string data;
        for (const auto& e : entries_) {
            PutU32(out, e.key);
            PutU32(out, static_cast<std::uint32_t>(e.type));
            PutU32(out, e.fixedOffset ? e.offset : static_cast<std::uint32_t>(data.size()));
            if (!e.fixedOffset) data += e.bytes;
        }
        return out + data;
    }

private:
    struct Entry {
        std::uint32_t key;
        std::int32_t type;
        std::string bytes;
        bool fixedOffset;
        std::uint32_t offset;
    };
    std::vector<Entry> entries_;
};

// The 52-byte header: magic, three zero words, chunk type (eight bytes, NUL padded),
// five words (zero unless given).
inline std::string Header(std::string_view chunkType = "DATAAEGD", const std::vector<std::uint32_t>& tail = {})
{
    std::string out = "Relic Chunky";
    for (int i = 0; i < 3; ++i) PutU32(out, 0);
    std::string type(chunkType.substr(0, 8));
    type.resize(8, '\0');
    out += type;
    for (std::size_t i = 0; i < 5; ++i) PutU32(out, i < tail.size() ? tail[i] : 0);
    return out;
}

// A whole file: the header and the root table at offset 52.
inline std::string File(const Table& root, std::string_view chunkType = "DATAAEGD")
{
    return Header(chunkType) + root.Encode();
}

} // namespace rgdwriter
