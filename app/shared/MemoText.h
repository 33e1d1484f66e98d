#pragma once

// Text on its way into the text area, which holds Windows-1252 text with CR LF between
// its lines.

#include <string>
#include <string_view>

// A text file's bytes as text-area text, as velkor-patch reads an edited listing: a file
// that begins with UTF-8's byte order mark, as many editors save text, is UTF-8 (the mark
// dropped, a character Windows-1252 lacks one '?', as on paste); any other is
// Windows-1252 already and comes back as it is. Line breaks are left as they are.
std::string TextFromFileBytes(std::string bytes);

// Every CR, LF or CR LF becomes a CR LF; every other byte stays as it is.
std::string WithCrLfBreaks(std::string_view text);

// UTF-16 text (the clipboard's, a dropped name's) as text-area text: every CR, LF or CR LF
// becomes a CR LF, and every character Windows-1252 lacks becomes one '?', a character
// written as a surrogate pair included. A lone surrogate counts as one such character.
std::string MemoTextFromUtf16(std::u16string_view text);
