/*
 * Sorts the command line into a request for help or the version, a usage error, or a start with or
 * without a file, and builds the texts printed for the first three. One pass collects everything,
 * and the order of the checks after it sets the precedence: help, then version, then an error,
 * then the file. main calls the parser twice, and acts on an error only the second time, when
 * QApplication has taken out Qt's own options.
 */
#include "WindowStart.h"

#include "VelkorVersion.h"

#include <cstdio>

namespace {

// An argument as a one-line message shows it: a control character (a line break, a tab)
// as \r, \n, \t or \xNN.
std::string Shown(const std::string& argument)
{
    std::string out;
    for (const char c : argument) {
        // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass the test for
        // being below 0x20. As unsigned it is 195 and is kept as it is.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (byte < 0x20 || byte == 0x7F) {
            // The escape takes four characters and a terminator: byte 0x1B becomes \x1B.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

} // namespace

TWindowStart ReadWindowArguments(const std::vector<std::string>& arguments)
{
    TWindowStart start;
    std::vector<std::string> files;
    bool options = true;
    for (const std::string& argument : arguments) {
        // Only the first "--" ends the options; a second one is taken as a file name.
        if (options && argument == "--") {
            options = false;
        } else if (options && (argument == "-h" || argument == "--help")) {
            return {TWindowStart::TKind::Help, std::nullopt, {}};
        } else if (options && argument == "--version") {
            // Help still wins when it comes later on the line.
            start.kind = TWindowStart::TKind::Version;
        } else if (options && argument.size() > 1 && argument.front() == '-') {
            // The first unknown option is the one reported. A lone "-" fails the size test above
            // and counts as a file.
            if (start.error.empty()) start.error = "unknown option '" + Shown(argument) + "'";
        } else {
            files.push_back(argument);
        }
    }
    // Checked before the errors, so "--version --bogus" still gives the version.
    if (start.kind == TWindowStart::TKind::Version) return start;
    // An unknown option takes precedence over a surplus file, as its message is already set.
    if (start.error.empty() && files.size() > 1)
        start.error =
            "one FILE at most, not " + std::to_string(files.size()) + " ('" + Shown(files[1]) + "' is the second)";
    if (!start.error.empty()) {
        start.kind = TWindowStart::TKind::Usage;
        return start;
    }
    if (!files.empty()) start.file = files.front();
    return start;
}

std::string WindowHelp()
{
    return "Usage: velkor [FILE]\n"
           "  or:  velkor --help | --version\n"
           "\n"
           "Opens the Velkor window, which shows a game-data file (.rgd) as a text listing\n"
           "that can be edited, saved as text (Save TXT...) and opened again (Open TXT...).\n"
           "A FILE named is opened once the window is up: a name ending in .txt (any case)\n"
           "as Open TXT opens it, any other as Open RGD does.\n"
           "\n"
           "Options:\n"
           "  -h,--help           show this help and exit\n"
           "  --version           show the version and exit\n"
           "\n"
           "\"--\" ends the options: a later argument is the FILE, even one that begins\n"
           "with \"-\".\n"
           "\n"
           "The window never writes a .rgd file (Save RGD... does nothing): velkor-patch\n"
           "writes the values edited in a saved listing back into a copy of the .rgd file.\n"
           "See velkor-patch --help.\n";
}

std::string WindowVersion()
{
    return std::string("velkor ") + VELKOR_VERSION + "\n";
}

std::string WindowUsage(const std::string& error)
{
    return "velkor: " + error + "\nTry 'velkor --help' for more information.\n";
}
