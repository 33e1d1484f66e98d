#pragma once

// The window's command line: a file to open, or --help or --version, which are printed
// instead of opening the window, as the command-line programs print them.

#include <optional>
#include <string>
#include <vector>

struct TWindowStart {
    enum class TKind {
        Window,  // open the window, with file if one was named
        Help,    // print WindowHelp() and exit with 0
        Version, // print WindowVersion() and exit with 0
        Usage,   // print error (one line) and the hint to standard error, exit with kWindowUsageExit
    };
    TKind kind = TKind::Window;
    std::optional<std::string> file;
    std::string error;
};

// The exit status of a command line the window does not take, as the other programs use it.
inline constexpr int kWindowUsageExit = 2;

// Reads the arguments after the program's name: -h or --help, --version, at most one
// FILE. "--" ends the options, so a file whose name begins with "-" can still be named;
// "-" alone is a file name. Help and version win over anything else on the line, as
// they do in the other programs.
TWindowStart ReadWindowArguments(const std::vector<std::string>& arguments);

// The texts printed, each ending in a line break. The usage text is the error's line
// and the hint to --help.
std::string WindowHelp();
std::string WindowVersion();
std::string WindowUsage(const std::string& error);
