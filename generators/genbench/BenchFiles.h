#pragma once

// The large game-data files of the benchmarks, made with rgdwriter:
//   flat.rgd     one root table of 1,000,000 float entries (about 16 MB);
//   nested.rgd   1,000,000 entries in tables nested 10 levels deep (the root and 9 below it),
//                each table leading to 3 more, with floats, bools, strings, 16-bit strings
//                and a reference text in every table;
//   RGD_DIC.TXT  names for 500,000 of their keys (every second key of flat.rgd).
// Keys are spread over the whole 32-bit range, as hashes are; the same keys come back in
// the nested file, as the same names do in real files.

#include <cstdint>
#include <string>
#include <vector>

#include "RgdWriter.h"

namespace genbench {

inline constexpr std::uint32_t kEntries = 1000000;
inline constexpr std::uint32_t kNamedKeys = 500000;
inline constexpr int kLevels = 10;  // tables on the deepest path, the root included
inline constexpr int kBranches = 3; // nested tables in each table above the deepest level
inline constexpr std::uint32_t kRefKeyHash = 0x49D60FAE;

// The i-th key: distinct for every i below 2^32 (an odd multiplier), never RefKeyHash for
// the keys used here.
inline std::uint32_t Key(std::uint32_t i)
{
    return (i + 1) * 2654435761u;
}

inline std::string KeyName(std::uint32_t i)
{
    return "bench_key_" + std::to_string(i);
}

inline std::string FlatFile()
{
    rgdwriter::Table root;
    for (std::uint32_t i = 0; i < kEntries; ++i) root.Float(Key(i), static_cast<float>(i % 100000) * 0.37f - 1000.0f);
    return rgdwriter::File(root);
}

namespace detail {

// Tables in depth-first order; the first `extra` tables hold one scalar more than the
// others, so that the whole file holds exactly kEntries entries.
struct NestedMaker {
    std::uint32_t nextTable = 0;
    std::uint32_t scalarsPerTable;
    std::uint32_t extra;

    rgdwriter::Table Make(int level)
    {
        const std::uint32_t table = nextTable++;
        rgdwriter::Table out;
        const std::uint32_t scalars = scalarsPerTable + (table < extra ? 1 : 0);
        for (std::uint32_t j = 0; j < scalars; ++j) {
            const std::uint32_t k = (table * 37 + j) % kEntries;
            switch (j % 8) {
            case 0:
                if (j == 0) {
                    out.String(kRefKeyHash, "bench/ref_" + std::to_string(table % 97));
                    break;
                }
                [[fallthrough]];
            case 1:
            case 2:
            case 3:
            case 4:
                out.Float(Key(k), static_cast<float>(k) * 0.25f);
                break;
            case 5:
                out.Bool(Key(k), k & 1);
                break;
            case 6:
                out.String(Key(k), "text value " + std::to_string(k));
                break;
            default:
                out.WString(Key(k), u"wide value");
                break;
            }
        }
        if (level + 1 < kLevels)
            for (int b = 0; b < kBranches; ++b)
                out.Nested(Key((table * 7 + static_cast<std::uint32_t>(b)) % kEntries), Make(level + 1));
        return out;
    }
};

} // namespace detail

inline std::string NestedFile()
{
    std::uint32_t tables = 0;
    for (int level = 0, width = 1; level < kLevels; ++level, width *= kBranches)
        tables += static_cast<std::uint32_t>(width);
    const std::uint32_t nestedEntries = tables - 1;
    const std::uint32_t scalars = kEntries - nestedEntries;
    detail::NestedMaker maker{0, scalars / tables, scalars % tables};
    return rgdwriter::File(maker.Make(0));
}

inline std::string DictionaryFile()
{
    std::string text = "#RGD_DIC\r\n";
    text.reserve(kNamedKeys * 32);
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (std::uint32_t n = 0; n < kNamedKeys; ++n) {
        const std::uint32_t i = 2 * n;
        const std::uint32_t key = Key(i);
        text += "0x";
        for (int d = 7; d >= 0; --d) text.push_back(kDigits[(key >> (4 * d)) & 0xF]);
        text += '=';
        text += KeyName(i);
        text += "\r\n";
    }
    return text;
}

} // namespace genbench
