#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

// Windows-1252, the 8-bit code page of listings and of the text area. The five bytes
// the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the code
// points of the same value, so every byte has a character and round-trips.

// The character a byte stands for.
char16_t Cp1252ToUnicode(unsigned char byte);

// The byte for a UTF-16 unit, or -1 when the code page lacks it (surrogates included).
int UnicodeToCp1252(char16_t unit);

// 16-bit text as the 8-bit text of a listing, in Windows-1252 unit by unit: a UTF-16 unit
// the code page lacks becomes one '?' (so a surrogate pair becomes two), with no nearest
// look-alike. The same on every system, whatever its own code page: a listing made on one
// machine is read back on another.
std::string WideToCp1252(const char16_t* units, std::size_t count);
// The same for units stored as little-endian byte pairs, written at `at`, one byte a unit;
// returns the end.
char* WriteCp1252(char* at, std::string_view unitBytes);

// A file name held as 8-bit text, as a path for std::filesystem. Elsewhere the bytes are
// the name. On Windows the text is UTF-8, so that every name Windows allows can be held;
// a text that is not valid UTF-8 is read in the ANSI code page instead (the system's
// conversion, MultiByteToWideChar with CP_ACP, as the C runtime's fopen reads it), so a
// name from a narrow command line still names its file.
std::filesystem::path PathFromName(const std::string& name);

// A path as the 8-bit file-name text PathFromName reads: UTF-8 on Windows, the bytes
// elsewhere.
std::string NameFromPath(const std::filesystem::path& path);

// The same as PathFromName, under the name its older callers use.
inline std::filesystem::path PathFromAnsi(const std::string& name)
{
    return PathFromName(name);
}

// Opens the file named by 8-bit file-name text (see PathFromName) as std::fopen does.
std::FILE* OpenFile(const std::string& name, const char* mode);

#ifdef _WIN32
// UTF-8 and UTF-16 text in each other's form, by the system's conversions; an invalid
// sequence becomes U+FFFD.
std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view text);
#endif
