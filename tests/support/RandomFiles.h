#pragma once

// Random valid game-data files for property tests: tables made bottom up, so that each new
// table may hold tables made before and one table can be reached from many places; values
// shared inside a table; strings with any byte but NUL, 16-bit strings with any unit but 0.
// Each test gives its own odds, since what it checks (and how often a case comes) depends
// on them; the same odds and the same generator give the same files.

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "RgdWriter.h"
#include "gamedata/RgdCommon.h"

namespace randomfiles {

// A number from 0 to n - 1.
inline int Pick(std::mt19937& random, int n)
{
    return static_cast<int>(random() % static_cast<unsigned>(n));
}

// What a test's files are made of; each test names every field.
struct Sizes {
    int tables;        // 1 + Pick(tables) tables, picked anew after each
    int fewestEntries; // fewestEntries + Pick(entries) entries a table
    int entries;
    int stringBytes;  // Pick(stringBytes) bytes before a string's NUL
    int wstringUnits; // Pick(wstringUnits) units before a 16-bit string's 0
};
struct Kinds {
    // A new value's kind is Pick(of): 0 a float, 1 a bool, 2 and 3 a string, 4 a 16-bit
    // string, 5 a value of an unknown type, above that a table made before.
    int of;
    bool bools0x100;     // a bool's word 0x100 one time in three, else 0 or 1; or else 0, 1 or 2
    bool oneUnknownType; // a value of an unknown type is of type 7; or else 1, 6 or 11
};
struct References {
    int strings;        // a string is under the reference key one time in strings,
    bool stringsShared; // and later entries may share it
    int shared;         // an entry sharing an earlier value is under it one time in shared (0: never)
};
struct Odds {
    Sizes sizes;
    Kinds kinds;
    References references;
};

inline std::string RandomFile(std::mt19937& random, const Odds& odds)
{
    const auto pick = [&random](int n) { return Pick(random, n); };
    std::vector<rgdwriter::Table> made;
    for (int t = 0; t < 1 + pick(odds.sizes.tables); ++t) {
        rgdwriter::Table table;
        std::uint32_t dataSize = 0;
        std::vector<std::pair<std::int32_t, std::uint32_t>> values; // type, offset
        const int entries = odds.sizes.fewestEntries + pick(odds.sizes.entries);
        for (int e = 0; e < entries; ++e) {
            const auto key = static_cast<std::uint32_t>(pick(12)) * 0x01010101u;
            if (!values.empty() && pick(3) == 0) {
                const auto& [type, offset] = values[static_cast<std::size_t>(pick(static_cast<int>(values.size())))];
                table.At(odds.references.shared > 0 && pick(odds.references.shared) == 0 ? RefKeyHash : key, type,
                         offset);
                continue;
            }
            std::string bytes;
            std::int32_t type = rdtFloat;
            std::uint32_t entryKey = key;
            bool shareable = true;
            switch (pick(odds.kinds.of)) {
            case 0:
                bytes = rgdwriter::U32(static_cast<std::uint32_t>(random()));
                break;
            case 1:
                type = rdtBool;
                if (odds.kinds.bools0x100)
                    bytes = rgdwriter::U32(pick(3) == 0 ? 0x100u : static_cast<std::uint32_t>(pick(2)));
                else
                    bytes = rgdwriter::U32(static_cast<std::uint32_t>(pick(3)));
                break;
            case 2:
            case 3:
                type = rdtString;
                for (int i = pick(odds.sizes.stringBytes); i > 0; --i)
                    bytes.push_back(static_cast<char>(1 + pick(255)));
                bytes.push_back('\0');
                if (pick(odds.references.strings) == 0) {
                    entryKey = RefKeyHash;
                    shareable = odds.references.stringsShared;
                }
                break;
            case 4:
                type = rdtWString;
                for (int i = pick(odds.sizes.wstringUnits); i > 0; --i) {
                    const auto unit = static_cast<std::uint16_t>(1 + random() % 0xFFFF);
                    bytes.push_back(static_cast<char>(unit & 0xFF));
                    bytes.push_back(static_cast<char>(unit >> 8));
                }
                bytes.append(2, '\0');
                break;
            case 5:
                type = odds.kinds.oneUnknownType ? 7 : 1 + pick(3) * 5;
                break;
            default:
                if (made.empty()) continue;
                type = rdtTable;
                bytes = made[static_cast<std::size_t>(pick(static_cast<int>(made.size())))].Encode();
                break;
            }
            const auto size = static_cast<std::uint32_t>(bytes.size());
            table.Value(entryKey, type, std::move(bytes));
            if (shareable) values.emplace_back(type, dataSize);
            dataSize += size;
        }
        made.push_back(table);
    }
    return rgdwriter::File(made.back());
}

} // namespace randomfiles
