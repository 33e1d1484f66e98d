#pragma once

#include <string>
#include <string_view>

// Plain text files as the text area saves and loads them: bytes, unchanged. Paths are
// file-name text as PathFromName reads it (UTF-8), so any name Windows allows works.
// Failures throw EFileError with the system's own message text.

// The whole file.
std::string ReadTextFile(const std::string& path);

// Creates or replaces the file with exactly these bytes, through the core's atomic
// writer: a save that fails leaves the old file as it was.
void WriteTextFile(const std::string& path, std::string_view bytes);

// The whole file as the text area takes it (TextFromFileBytes: UTF-8 by its byte order
// mark read as Windows-1252), any CR, LF or CR LF a CR LF. A file holding
// a NUL byte is refused with an EFileError that says so, since the text area would end
// its text there and lose the rest.
std::string ReadTextFileForMemo(const std::string& path);
