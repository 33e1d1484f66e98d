#pragma once

// The pieces of an edited listing or JSON document read as the file's values: the
// listing's lines, floats, booleans and strings.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "EditStream.h"
#include "platform/Encodings.h"

namespace rgdedit {

enum class TEditFormat { Listing, Json };

// A JSON document when the first character that is not white space is '{' (after a UTF-8
// byte order mark, if any); otherwise a listing.
TEditFormat DetectFormat(std::string_view edited);

// The same for a stream, looking ahead without taking anything from it.
TEditFormat DetectFormat(TTextStream& edited);

// The lines of a listing as velkor-dump and the window's Save TXT write it: CR LF between
// lines and nothing after the last; one CR LF after the last line, as editors like to add,
// is taken as no line of its own.
std::vector<std::string_view> SplitLines(std::string_view text);

// A float line's value: the float nearest a decimal text (an optional sign, digits with an
// optional fraction and exponent), or +INF, -INF, +NAN, -NAN. The bits, or none with why.
// A text nearer zero than to the least float is the zero of its sign; a text beyond the
// largest float is refused, not taken as an infinity.
std::optional<std::uint32_t> ParseListingFloat(std::string_view text, std::string& why);
// A JSON number (as the JSON reader hands it on) as the nearest float, by the same rules;
// and the tokens Infinity, -Infinity and NaN, as Python's json module writes them.
std::optional<std::uint32_t> ParseJsonFloat(std::string_view number, std::string& why);
// A float given as a JSON string, as velkor-dump writes the infinities and NaN: "inf",
// "-inf" and "nan" (the string's text, without its quotes); none for any other text.
std::optional<std::uint32_t> JsonFloatString(std::string_view text);
// How a change keeps such a string as typed: between its quotes, apart from a number.
std::string JsonFloatTyped(std::string_view text);
// A float or bool change's value as typed (a listing's text; a JSON number, string
// between quotes, true or false) read again: the word it asks, or none. These readings
// are the plain ones, the exact conversion and nothing quicker, and stay so: the final
// check holds every word written to them.
std::optional<std::uint32_t> TypedWord(TEditFormat format, bool boolean, std::string_view typed);
// Why a finite text beyond the largest float is refused (the rest of a sentence: "1e39 is
// beyond ..."), saying how the edit's form writes an infinity.
std::string_view BeyondFloatRange(TEditFormat format);
// The bits of the float's NaN, given its sign.
std::uint32_t QuietNan(bool negative);
// Whether the bits are a NaN.
bool IsNan(std::uint32_t bits);

// A string that the file shows as JSON does: unpaired surrogates become U+FFFD.
std::u16string AsJsonShowsIt(std::u16string_view units);

} // namespace rgdedit
