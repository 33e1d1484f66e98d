#pragma once

#include <string>

// Full path of the running executable as file-name text (UTF-8 on Windows, see
// PathFromName), or an empty string when it cannot be found.
std::string ExecutablePath();
