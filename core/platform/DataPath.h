#pragma once

#include <optional>
#include <string>

// The user's own copies of the data files the programs read when none is named
// (RGD_DIC.TXT), which come before those installed beside the programs.

// The user's own data folder of the programs: $XDG_DATA_HOME/velkor, or
// $HOME/.local/share/velkor when XDG_DATA_HOME is unset, empty or not an absolute path
// (as the base-directory rules of freedesktop.org say). None on Windows, whose programs
// keep their data beside them, and none when there is no absolute home either.
std::optional<std::string> UserDataFolder();
// The same worked out from the two values given (null for an unset variable).
std::optional<std::string> UserDataFolder(const char* xdgDataHome, const char* home);

// The file of that name in the user's data folder when one is there: anything of that
// name but a folder, so a file that cannot be read is still the one chosen, and its
// reader says why. None when there is no such file, or no such folder.
std::optional<std::string> UserDataFile(const std::string& fileName);
