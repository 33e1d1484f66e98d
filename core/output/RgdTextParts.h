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

// The document's pieces around the values:
//   {"header":[...],
//   "GameData":{"ref":...,"entries":[
//   {"key":"0x...","name":...,"type":...,"value":...},
// each member's name once, and an entry's start as its pieces come.
inline constexpr std::string_view kHeaderMember = "header";
inline constexpr std::string_view kRootMember = "GameData";
inline constexpr std::string_view kRefMember = "ref";
inline constexpr std::string_view kEntriesMember = "entries";
inline constexpr std::string_view kKeyMember = "key";
inline constexpr std::string_view kNameMember = "name";
inline constexpr std::string_view kTypeMember = "type";
inline constexpr std::string_view kValueMember = "value";
inline constexpr std::string_view kHeaderStart = "{\"header\":[";
inline constexpr std::string_view kRoot = "\"GameData\":";
inline constexpr std::string_view kTableRef = "{\"ref\":";
inline constexpr std::string_view kTableEntries = ",\"entries\":[";
inline constexpr std::string_view kEntryKey = "{\"key\":";
inline constexpr std::string_view kEntryName = ",\"name\":";
inline constexpr std::string_view kEntryType = ",\"type\":";
inline constexpr std::string_view kEntryValue = ",\"value\":";
inline constexpr std::string_view kNull = "null";
inline constexpr std::string_view kTrue = "true";
inline constexpr std::string_view kFalse = "false";
// The strings a float's value is where it is no number, between quotes: NaN and the infinities.
inline constexpr std::string_view kNanString = "nan";
inline constexpr std::string_view kInfinityString = "inf";
inline constexpr std::string_view kMinusInfinityString = "-inf";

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
