/*
 * Finds the user's own copy of a data file. The lookup asks for the folder, which is worked out
 * from two environment variables by the two-argument form; without a folder there is no lookup.
 */
#include "platform/DataPath.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifndef _WIN32
namespace {

bool IsAbsolute(const char* path)
{
    return path != nullptr && path[0] == '/';
}

} // namespace
#endif

std::optional<std::string> UserDataFolder(const char* xdgDataHome, const char* home)
{
#ifdef _WIN32
    (void)xdgDataHome;
    (void)home;
    return std::nullopt;
#else
    // An empty variable fails this test too, since its first char is the terminator.
    if (IsAbsolute(xdgDataHome)) return (std::filesystem::path(xdgDataHome) / "velkor").string();
    if (IsAbsolute(home)) return (std::filesystem::path(home) / ".local" / "share" / "velkor").string();
    return std::nullopt;
#endif
}

std::optional<std::string> UserDataFolder()
{
#ifdef _WIN32
    return std::nullopt;
#else
    return UserDataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
#endif
}

std::optional<std::string> UserDataFile(const std::string& fileName)
{
    const auto folder = UserDataFolder();
    if (!folder) return std::nullopt;
    const std::filesystem::path path = std::filesystem::path(*folder) / fileName;
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // An error and a not-found status both count as no file. The status follows links, so a link
    // to a folder is refused as well.
    if (ec || !std::filesystem::exists(status) || std::filesystem::is_directory(status)) return std::nullopt;
    return path.string();
}
