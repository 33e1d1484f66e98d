#pragma once

// UTF-8 text, as editors save a listing, read as the Windows-1252 text a listing is.

#include <string>
#include <string_view>

// The three bytes many editors write at the start of a UTF-8 text.
inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// UTF-8 text as the Windows-1252 text it spells. A character the code page lacks becomes
// one '?', as a pasted one does; so does each ill-formed stretch (a byte that begins no
// sequence, or a sequence cut short, overlong, a surrogate or beyond U+10FFFF: the
// longest start of a sequence that is well formed so far counts as one stretch).
std::string Utf8ToCp1252Replacing(std::string_view text);
