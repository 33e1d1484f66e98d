#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

// Plain text files as the text area saves and loads them: bytes, unchanged. Paths are
// 8-bit names in the system's ANSI code page, as the file dialogs give them.

// A text file that cannot be opened, created, read or written; its message names the path.
class EFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The whole file. Throws EFileError.
std::string ReadTextFile(const std::string& path);

// Creates or replaces the file with exactly these bytes. They go to a new file in the
// same folder that replaces the old one only once everything is written, so a save that
// fails leaves the old file as it was. Throws EFileError.
void WriteTextFile(const std::string& path, std::string_view bytes);
