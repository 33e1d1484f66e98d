/*
 * On Windows, opens an existing file by itself just to have the system flush it to disk.
 */
#include "platform/FileSync.h"

#ifdef _WIN32
#include "platform/Windows.h"

bool FlushFileToDisk(const std::filesystem::path& file)
{
    // FlushFileBuffers needs a handle with write access.
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool flushed = FlushFileBuffers(handle) != 0;
    CloseHandle(handle);
    return flushed;
}
#endif
