/*
 * Asks the system for the running program's path, through a growing buffer on Windows and the
 * /proc/self/exe link elsewhere.
 */
#include "platform/ExePath.h"

#ifdef _WIN32
#include "platform/CodePage.h"

#include "platform/Windows.h"
#else
#include <filesystem>
#include <system_error>
#endif

std::string ExecutablePath()
{
#ifdef _WIN32
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        // A result as long as the buffer means the path was cut, so the size doubles and the call
        // repeats.
        if (length < path.size()) {
            path.resize(length);
            return WideToUtf8(path);
        }
        path.resize(path.size() * 2);
    }
#else
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : path.string();
#endif
}
