#pragma once

// The JSON form of a game-data file, for scripts: one document per file holding the
// thirteen header words and the value tree, every entry with its key hash, its name in
// the dictionary (or null), its type and its value. Entries come in the walk's order (see
// gamedata/RgdWalk.h): a table that several entries share is written under each of them,
// as the text listing lists it under each, and a reference text is an entry of its own.
//
//   {"header":["0x696C6552",...thirteen words...],
//   "GameData":{"ref":null,"entries":[
//   {"key":"0x00000011","name":"speed","type":"float","value":2.5},
//   {"key":"0x00000022","name":"weapon","type":"table","value":{"ref":"shared/base","entries":[
//   {"key":"0x49D60FAE","name":null,"type":"string","value":"shared/base"},
//   {"key":"0x00000044","name":null,"type":"bool","value":true}
//   ]}},
//   {"key":"0x00000077","name":null,"type":7,"value":null}
//   ]}}
//
// One entry per line; the text is UTF-8 and ends with a line end. Line ends go to the sink
// as breaks, so a line-list sink takes the document line by line.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "gamedata/RgdFile.h"

class TByteSink;
class TRGDRecord;

namespace rgdjson {

// Writes the document; false when nothing is loaded or the sink refused a piece.
bool WriteJson(const TRGDFile& file, TByteSink& sink);

// The size of the document WriteJson writes, in lines (its line ends) and bytes, worked
// out from the decoded tree by the writer's own piece functions, each distinct table once
// however often it is shared. Both counts saturate at 2^64 - 1; {0, 0} when nothing is
// loaded. With atMost, a size no smaller, worked out without looking up a name or writing
// a value: every name counted as the longest the dictionary gives, every value as the
// longest its type and length allow.
TListingSize JsonSize(const TRGDFile& file, bool atMost = false);
// A size no smaller than JsonSize(file, true) gives once any dictionary whose names are at
// most longestName characters is attached, and as cheap: worked out as well before the
// dictionary is in, for a check that need not wait for it.
TListingSize JsonSizeForAnyNames(const TRGDFile& file, std::size_t longestName);

// Pieces of the document, exposed for tests.
// A float given by its bits: the shortest decimal that reads back to the same float
// (negative zero as -0.0, which keeps its sign in readers that take -0 for an integer), or
// "inf", "-inf", "nan" as strings.
void AppendJsonFloat(std::string& out, std::uint32_t bits);
// A JSON string of 8-bit text in Windows-1252.
void AppendJsonString(std::string& out, std::string_view text);
// A JSON string of UTF-16 text; an unpaired surrogate becomes U+FFFD.
void AppendJsonString(std::string& out, std::u16string_view text);
// An entry's line up to its value: {"key":"0x...","name":...,"type":...,"value":
void AppendEntryStart(std::string& out, const TRGDRecord& record, std::optional<std::string_view> name);

} // namespace rgdjson
