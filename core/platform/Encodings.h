#pragma once

// Text between UTF-8, UTF-16 and Windows-1252 (the code page of listings, CodePage.h), as
// the edit readers and the windows take it in.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The three bytes many editors write at the start of a UTF-8 text.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// UTF-16 to Windows-1252 bytes; none when a character has no byte there (why names it).
std::optional<std::string> ToCp1252(std::u16string_view text, std::string& why);
// The well-formed UTF-8 sequence that bytes begin with (no overlong form, no surrogate,
// nothing past U+10FFFF): its length, with its character in code; 0 when they begin none,
// cut then saying whether they end inside a sequence that is well formed so far.
std::size_t Utf8Sequence(std::string_view bytes, char32_t& code, bool& cut);
// UTF-8 text as the Windows-1252 text it spells, in place (it can only become shorter).
// False when it is not UTF-8 or holds a character the code page lacks; why says which,
// as the rest of a sentence about the text ("is not UTF-8", "holds U+4E00, ..."), and the
// text is left part-way converted.
bool Utf8ToCp1252(std::string& text, std::string& why);
// The same, never refusing: a character the code page lacks becomes one '?', as a pasted
// one does; so does each ill-formed stretch (a byte that begins no sequence, or a sequence
// cut short, overlong, a surrogate or beyond U+10FFFF: the longest start of a sequence
// that is well formed so far counts as one stretch).
std::string Utf8ToCp1252Replacing(std::string_view text);
// Windows-1252 bytes to UTF-16, each byte one unit.
std::u16string FromCp1252(std::string_view text);

// UTF-16 units as the file holds them, two little-endian bytes each.
std::string UnitBytes(std::u16string_view units);

// Whether UTF-16 text is the 8-bit text read through Windows-1252, without making either.
bool SameText(std::u16string_view units, std::string_view text);
// UTF-8 text checked to be well formed (see Utf8Sequence) appended as UTF-16. Where its
// bytes encode half a surrogate pair (as a JSON \u escape of one is kept), that unit.
void AppendUtf16(std::u16string& out, const char* text, std::size_t length);
