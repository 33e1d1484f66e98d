#pragma once

#include <string>

// Full path of the running executable, or an empty string when it cannot be found.
std::string ExecutablePath();
