// The window's command line: --help and --version answered without a window, one FILE
// opened, anything else refused with one line and the hint to --help.

#include "WindowStart.h"

#include "VelkorVersion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The arguments come without the program's name. The files they name need not exist: nothing here
// creates walker.rgd, yet its row expects a Window start.
TEST(WindowStart, ArgumentsAreReadAsTheOtherProgramsReadThem)
{
    using TKind = TWindowStart::TKind;
    const struct {
        std::vector<std::string> arguments;
        TKind kind;
        // Set only in Window rows, and empty there when no argument is given. A lone "-" counts as
        // a name, and after "--" so does "--version".
        std::optional<std::string> file;
        // The bare reason, without the "velkor: " prefix or a line break, which WindowUsage adds.
        // Control characters are expected in escaped form, so the message stays on one line.
        std::string error;
    } kCases[] = {
        {{}, TKind::Window, std::nullopt, ""},
        {{"walker.rgd"}, TKind::Window, "walker.rgd", ""},
        {{"-"}, TKind::Window, "-", ""},
        {{"--", "--version"}, TKind::Window, "--version", ""},
        {{"--", "-h"}, TKind::Window, "-h", ""},
        {{"--help"}, TKind::Help, std::nullopt, ""},
        {{"-h"}, TKind::Help, std::nullopt, ""},
        {{"--version"}, TKind::Version, std::nullopt, ""},
        // Either wins over a file or a wrong option beside it; help over version.
        {{"walker.rgd", "--version"}, TKind::Version, std::nullopt, ""},
        {{"--bogus", "--help"}, TKind::Help, std::nullopt, ""},
        {{"--version", "--help"}, TKind::Help, std::nullopt, ""},
        {{"--help", "--version"}, TKind::Help, std::nullopt, ""},
        {{"-x"}, TKind::Usage, std::nullopt, "unknown option '-x'"},
        {{"--versio", "walker.rgd"}, TKind::Usage, std::nullopt, "unknown option '--versio'"},
        {{"-\t\n\x01"}, TKind::Usage, std::nullopt, "unknown option '-\\t\\n\\x01'"},
        {{"a.rgd", "b.rgd"}, TKind::Usage, std::nullopt, "one FILE at most, not 2 ('b.rgd' is the second)"},
        {{"a.rgd", "--", "b\r.rgd", "c"},
         TKind::Usage,
         std::nullopt,
         "one FILE at most, not 3 ('b\\r.rgd' is the second)"},
    };
    for (const auto& c : kCases) {
        // Brackets keep argument boundaries visible in a failure: {"--", "-h"} is traced as
        // "[--][-h]".
        std::string line;
        for (const std::string& argument : c.arguments) line += "[" + argument + "]";
        SCOPED_TRACE(line);
        const TWindowStart start = ReadWindowArguments(c.arguments);
        EXPECT_EQ(start.kind, c.kind);
        EXPECT_EQ(start.file, c.file);
        EXPECT_EQ(start.error, c.error);
    }
}

TEST(WindowStart, TextsHaveTheOtherProgramsForm)
{
    EXPECT_EQ(WindowVersion(), std::string("velkor ") + VELKOR_VERSION + "\n");
    EXPECT_EQ(WindowUsage("unknown option '-x'"),
              "velkor: unknown option '-x'\nTry 'velkor --help' for more information.\n");
    const std::string help = WindowHelp();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(help.rfind("Usage: velkor [FILE]\n", 0), 0u);
    for (const char* part : {"-h,--help", "--version", "velkor-patch"})
        EXPECT_NE(help.find(part), std::string::npos) << part;
    // The loop below relies on this: it stops when no line break is left, so an unterminated last
    // line would go unmeasured.
    EXPECT_EQ(help.back(), '\n');
    // Lines that fit a terminal of 80 columns, as the other programs' help does.
    std::size_t start = 0;
    // The length leaves out the line break. The usage line runs from 0 to 20, and the next starts
    // at 21.
    for (std::size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
}
