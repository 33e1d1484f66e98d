#pragma once

// The JSON form of a game-data file, for scripts: one document per file holding the
// thirteen header words and the value tree, every entry with its key hash, its name in
// the dictionary (or null), its type and its value. A table that several entries share is
// written under each of them, as the text listing lists it under each.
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
// One entry per line; the text is UTF-8 and ends with a line end.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "gamedata/RgdFile.h"

namespace dump {

// Receives the document in pieces, in order; false stops the writing.
using TByteSink = std::function<bool(std::string_view)>;

// The exact size of the document WriteJson writes for the loaded file, in lines and
// bytes, worked out from the decoded tree without writing it: each table's size is
// counted once and reused wherever the table is reached. Both counts saturate at
// 2^64 - 1; {0, 0} when nothing is loaded.
TListingSize JsonSize(const TRGDFile& file);

// Writes the document; false when nothing is loaded or the sink refused a piece.
bool WriteJson(const TRGDFile& file, const TByteSink& sink);

// Pieces of the document, exposed for tests.
// A float given by its bits: the shortest decimal that reads back to the same float
// (negative zero as -0.0, which keeps its sign in readers that take -0 for an integer), or
// "inf", "-inf", "nan" as strings.
void AppendJsonFloat(std::string& out, std::uint32_t bits);
// A JSON string of 8-bit text in Windows-1252.
void AppendJsonString(std::string& out, std::string_view text);
// A JSON string of UTF-16 text; an unpaired surrogate becomes U+FFFD.
void AppendJsonString(std::string& out, std::u16string_view text);

} // namespace dump
