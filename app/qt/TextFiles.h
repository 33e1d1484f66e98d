#pragma once

#include <QString>

#include <string>
#include <string_view>

// Plain text files as the text area saves and loads them: bytes, unchanged.

// The whole file. Throws EFileError when it cannot be opened or read.
std::string ReadTextFile(const QString& path);

// Creates or replaces the file with exactly these bytes. The bytes go to a new file in
// the same folder that replaces the old one only once everything is written, so a save
// that fails (no space, no permission) leaves the old file as it was. Throws EFileError.
void WriteTextFile(const QString& path, std::string_view bytes);
