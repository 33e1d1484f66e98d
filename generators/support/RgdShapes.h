#pragma once

// Game-data files of particular shapes, made with rgdwriter: tables and values that many
// entries share, deep nesting, a listing too large to write, values at the very end of the
// file, and entry arrays that overlap. Used by the tests, the end-to-end fixtures and the
// benchmarks. Header-only, no dependency on the core.
//
// Keys are small numbers (k + 1 for the k-th entry of a table) unless said otherwise, so
// with a dictionary that names none of them every name part is ["0x0000000N"].

#include <cstdint>
#include <string>
#include <tuple>

#include "RgdWriter.h"

namespace rgdshapes {

inline constexpr std::uint32_t kRefKeyHash = 0x49D60FAE;
inline constexpr std::int32_t kFloat = 0;
inline constexpr std::int32_t kString = 3;
inline constexpr std::int32_t kWString = 4;
inline constexpr std::int32_t kTable = 100;

// Bytes of a table whose entries all share one value: count, entries, and the value.
inline std::string AllAt(std::uint32_t count, std::int32_t type, std::uint32_t dataOffset)
{
    std::string out;
    rgdwriter::PutU32(out, count);
    for (std::uint32_t k = 0; k < count; ++k) {
        rgdwriter::PutU32(out, k + 1);
        rgdwriter::PutU32(out, static_cast<std::uint32_t>(type));
        rgdwriter::PutU32(out, dataOffset);
    }
    return out;
}

// 100 root entries that all lead to one table of 100 floats (0.5, 1.5, ... 99.5): 2,860
// bytes, 100 x 101 = 10,100 lines below the header.
inline std::string SharedTable()
{
    rgdwriter::Table inner;
    for (std::uint32_t k = 0; k < 100; ++k) inner.Float(k + 1, static_cast<float>(k) + 0.5f);
    return rgdwriter::Header() + AllAt(100, kTable, 0) + inner.Encode();
}

// 20 root entries lead to one table whose 20 entries lead to one table of 20 strings
// ("s1" to "s20"): 20 x 20 x 20 string lines through two shared tables, 8,420 lines below
// the header.
inline std::string SharedStrings()
{
    rgdwriter::Table strings;
    for (std::uint32_t k = 0; k < 20; ++k) strings.String(k + 1, std::string(1, 's').append(std::to_string(k + 1)));
    return rgdwriter::Header() + AllAt(20, kTable, 0) + AllAt(20, kTable, 0) + strings.Encode();
}

// 600 root entries share one table whose 600 entries share one float (2.5): 14,464 bytes,
// 600 x 601 = 360,600 lines below the header.
inline std::string Shared600()
{
    return rgdwriter::Header() + AllAt(600, kTable, 0) + AllAt(600, kFloat, 0) + rgdwriter::F32(2.5f);
}

// `levels` tables nested one in the other below the root, each with one entry (key 1)
// leading to the next; the innermost holds `floats` entries sharing one float (1.0).
// With the defaults, 999 nested tables and 100,000 floats in about 1.2 MB, whose listing
// under a dictionary repeats a name of some 14,000 characters on every line: 1.4 GB.
inline std::string Deep(int levels = 999, std::uint32_t floats = 100000)
{
    std::string out = rgdwriter::Header();
    for (int i = 0; i < levels; ++i) out += AllAt(1, kTable, 0);
    return out + AllAt(floats, kFloat, 0) + rgdwriter::F32(1.0f);
}

// A chain of `doublings` tables from the root, each with two entries (keys 1 and 2) that
// lead to the next, ending in an empty table: 2^(doublings + 1) - 2 lines below the header.
// With the default 39, 2^40 - 2 lines (2^40 + 14 with the header) from 1,148 bytes.
inline std::string Doubling(int doublings = 39)
{
    std::string out = rgdwriter::Header();
    for (int i = 0; i < doublings; ++i) out += AllAt(2, kTable, 0);
    rgdwriter::PutU32(out, 0);
    return out;
}

// A float (key 1, 1.0), then an 8-bit string (key 2) and a 16-bit string (key 3) whose
// values both begin exactly at the end of the file: both are empty.
inline std::string StringAtEnd()
{
    std::string out = rgdwriter::Header();
    rgdwriter::PutU32(out, 3);
    for (const auto& [key, type, offset] : {std::tuple{1u, kFloat, 0u}, {2u, kString, 4u}, {3u, kWString, 4u}}) {
        rgdwriter::PutU32(out, key);
        rgdwriter::PutU32(out, static_cast<std::uint32_t>(type));
        rgdwriter::PutU32(out, offset);
    }
    return out + rgdwriter::F32(1.0f);
}

// Three root entries (keys 1 to 3) share one table holding a float (key 1, 1.0), an entry
// of the unknown type code 7 (key 2) and a string (key 3, "x"): one unknown entry in the
// file, reached three times.
inline std::string UnknownInShared()
{
    rgdwriter::Table shared;
    shared.Float(1, 1.0f).Value(2, 7, "").String(3, "x");
    return rgdwriter::Header() + AllAt(3, kTable, 0) + shared.Encode();
}

// Entry arrays that overlap. The root's n entries lead to n tables that start 4 bytes
// apart, in one run of words that repeats (n, 0, 2): the tables at every third word have n
// entries each (key 0, type rdtBool, data offset n), made of the same bytes as each
// other's, those after them none, and those after these two. Read as if that were allowed,
// the file of about 29 n bytes would hold n^2 / 3 records.
inline std::string OverlappingEntryArrays(std::uint32_t n = 30000)
{
    std::string out = rgdwriter::Header();
    rgdwriter::PutU32(out, n);
    for (std::uint32_t k = 0; k < n; ++k) {
        rgdwriter::PutU32(out, k + 1);
        rgdwriter::PutU32(out, static_cast<std::uint32_t>(kTable));
        rgdwriter::PutU32(out, 4 * k);
    }
    // Far enough for the last table's entries and the value after its data area.
    const std::uint32_t words = n + 3 * n + n / 4 + 8;
    for (std::uint32_t w = 0; w < words; ++w) rgdwriter::PutU32(out, w % 3 == 0 ? n : (w % 3 == 1 ? 0 : 2));
    return out;
}

} // namespace rgdshapes
