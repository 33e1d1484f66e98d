#pragma once

#include <filesystem>

// Writes a file's data out to the disk, past the system's caches: false when the file
// cannot be opened for it or the system reports a failure.
bool FlushFileToDisk(const std::filesystem::path& file);
