#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Character tests for scanning NUL-terminated 8-bit text in memory. Each looks at the
// one character under the pointer and has a fixed answer for a null pointer.
bool IsLineChar(const char* p); // anything but NUL, LF, CR; null: false
bool IsBlank(const char* p);    // space or tab; null: true
bool IsLineEnd(const char* p);  // NUL, LF or CR; null: true
bool IsNewline(const char* p);  // LF or CR; null: true

// First position at or after p that is not a space or tab (may be the terminating NUL).
// Null gives null.
const char* SkipBlanks(const char* p);
char* SkipBlanks(char* p);

// File names are 8-bit text as PathFromName (platform/CodePage.h) reads them: UTF-8 on
// Windows, the bytes elsewhere.

// Size of a regular file in bytes; -2 for an empty name, -1 when it cannot be opened
// (missing, not a regular file, unreadable, or too large for 32 bits).
std::int32_t FileSizeOf(const std::string& name);

// Drive part ("C:") and directory part of a path, up to and including the last '\' or
// '/'. Only the first 260 characters are looked at; the directory part is cut to 255.
std::string DirectoryOf(const std::string& path);

// The whole content of a file plus one NUL byte after it; size gets the byte count
// (the NUL not counted). An empty name gives null and leaves size untouched; a file
// that cannot be opened or read completely gives null and size 0.
std::unique_ptr<char[]> ReadWholeFile(const std::string& name, std::int32_t& size);

// A hash of bytes that tells one file's contents from another's (no defence against a
// chosen collision): 8-byte words folded in by multiplying and shifting, every step one to
// one, so a single changed word always changes it. Bytes given in pieces hash as the whole
// when each piece but the last is a multiple of 8 bytes long.
constexpr std::uint64_t kHashSeed = 0xCBF29CE484222325u;
std::uint64_t HashBytes(std::string_view bytes, std::uint64_t hash = kHashSeed);

// Appends the UTF-8 bytes of the code point c (up to U+10FFFF; a surrogate's three bytes
// as they come).
void AppendUtf8(std::string& out, char32_t c);
// The same bytes written at `at`, which has room for four; returns the end.
char* WriteUtf8(char* at, char32_t c);
