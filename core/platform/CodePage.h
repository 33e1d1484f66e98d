#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

// Windows-1252, the 8-bit code page of listings and of the text area. The five bytes
// the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the code
// points of the same value, so every byte has a character and round-trips.

// The character a byte stands for.
char16_t Cp1252ToUnicode(unsigned char byte);

// The byte for a UTF-16 unit, or -1 when the code page lacks it (surrogates included).
int UnicodeToCp1252(char16_t unit);

// 16-bit text to 8-bit text in the system's ANSI code page, unit by unit: a unit the
// code page lacks becomes one '?'. On Windows this is the system's own conversion
// (WideCharToMultiByte with CP_ACP), which may apply its best-fit substitutions.
std::string WideToAnsi(const char16_t* units, std::size_t count);

// A file name held as 8-bit text, as a path for std::filesystem. On Windows the text is
// in the ANSI code page and is widened by the system's conversion (MultiByteToWideChar
// with CP_ACP), as the C runtime's fopen widens it, so both name the same file; the
// standard library's own narrow conversion there does not follow the ANSI code page.
std::filesystem::path PathFromAnsi(const std::string& name);
