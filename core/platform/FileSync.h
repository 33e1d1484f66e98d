#pragma once

#ifdef _WIN32
#include <filesystem>

// Writes a file's data out to the disk, past the system's caches: false when the file
// cannot be opened for it or the system reports a failure. Elsewhere the writer syncs
// files and folders with the POSIX calls itself.
bool FlushFileToDisk(const std::filesystem::path& file);
#endif
