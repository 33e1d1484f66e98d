#pragma once

// Pieces of the text listing and the JSON document that whatever reads them back needs as
// the writers have them: the listing's marks around names and values, the name of an
// unnamed record, which tables open with a line of their own, and the names the document
// gives the value types. The writers spell them here and the edit readers read them here.

#include <cstdint>
#include <string_view>

#include "gamedata/RgdCommon.h"
#include "gamedata/RgdRefTable.h"

namespace rgdtextlisting {

// What the listing writes where a record has no name (and below it).
inline constexpr std::string_view kNoName = "(null)";
// What stands between a line's name and its value.
inline constexpr std::string_view kValueMark = " = ";
// What stands around a nested table's reference text on its opening line.
inline constexpr std::string_view kReferenceOpen = "Reference([[";
inline constexpr std::string_view kReferenceClose = "]])";
// What a string's value stands between (a 16-bit string's stands alone).
inline constexpr char kQuote = '"';
// The words of a boolean.
inline constexpr std::string_view kTrue = "true";
inline constexpr std::string_view kFalse = "false";
// What stands between two lines.
inline constexpr std::string_view kLineBreak = "\r\n";

// Whether a table opens its listing with a line: a nested table does, the root table (its
// own parent) does not.
inline bool HasOpeningLine(const TRGDRefTable& table)
{
    return table.Parent() != nullptr && table.Parent() != &table;
}

} // namespace rgdtextlisting

namespace rgdjson {

// The name the document gives a value type, quoted in its "type" member; empty for a type
// the document writes as its number.
constexpr std::string_view TypeName(std::int32_t type)
{
    switch (type) {
    case rdtFloat:
        return "float";
    case rdtBool:
        return "bool";
    case rdtString:
        return "string";
    case rdtWString:
        return "wstring";
    case rdtTable:
        return "table";
    default:
        return {};
    }
}

} // namespace rgdjson
