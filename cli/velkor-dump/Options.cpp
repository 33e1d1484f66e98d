/*
 * Turns the command line into a TOptions and writes the help text, both from the one set of
 * declarations in Declare. ParseArguments lets the parser fill TOptions, the common flags and the
 * raw texts of TGiven, then converts those texts and last applies the rules that span several
 * options. The checks attached to single options run during the parse, so the conversions after it
 * take their texts as valid. HelpText makes the same declarations on variables it throws away and
 * asks the app for its text.
 */
#include "Options.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "CommandLine.h"

#include <CLI/CLI.hpp>

namespace dump {

// The suffix becomes a shift count and is cut off, the rest is read as a plain decimal number, and
// the number is shifted at the end: "64G" gives 64 << 30, which is 68719476736.
std::optional<std::uint64_t> ParseSize(std::string_view text)
{
    unsigned shift = 0;
    if (!text.empty()) {
        switch (text.back()) {
        case 'K':
        case 'k':
            shift = 10;
            break;
        case 'M':
        case 'm':
            shift = 20;
            break;
        case 'G':
        case 'g':
            shift = 30;
            break;
        case 'T':
        case 't':
            shift = 40;
            break;
        default:
            break;
        }
        // The shift is nonzero just when a suffix was recognised, so a last digit stays. A lone
        // "K" leaves nothing and is refused by the next test.
        if (shift != 0) text.remove_suffix(1);
    }
    // The empty test must come first, since front() on an empty view is undefined. Asking for a
    // digit at the front refuses signs and leading spaces.
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Stopping before the end means something follows the digits: "4KK" loses one K above and
    // stops at the other. A number too large for 64 bits comes back as an error.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    // Compared before the shift, because a shift would silently drop the high bits. With G the
    // most allowed is 2^34 - 1, so "17179869184G" is refused instead of becoming 0.
    if (value > (std::numeric_limits<std::uint64_t>::max() >> shift)) return std::nullopt;
    return value << shift;
}

namespace {

constexpr const char* kIntro =
    R"HELP(Usage: velkor-dump [OPTIONS] FILE.rgd
  or:  velkor-dump [OPTIONS] -o OUT.txt FILE.rgd
  or:  velkor-dump [OPTIONS] --out-dir DIR FILE.rgd|FOLDER...

Lists a game-data file (.rgd) as text: a header block of sixteen lines, then one line
per value. The bytes written are exactly those the Velkor window saves with Save TXT
after Open RGD: the lines with CR LF between them and nothing after the last one.
A FILE.rgd alone is listed to standard output; a folder is listed with --out-dir
only.)HELP";

constexpr const char* kFooter =
    R"HELP(The long options also take their value after "=", as in --out-dir=DIR, and "--"
ends the options: every later argument is an input.

Output files are written to a temporary file in the same folder and renamed over the
target only when complete, so a failure never leaves a half-written or destroyed file.
Everything written is synced to disk once, at the end, before the run reports success.
No run writes over one of its own inputs. The folder --out-dir names, and the folders
below it, are made as needed.

Warnings and errors go to standard error, one line each, as
  velkor-dump: FILE: text
where FILE is the file or folder concerned (the dictionary for "Could not load RGD
dictionary, sorry."). A dictionary that cannot be loaded is a warning: the keys are
then listed without names, as "(null)". A folder that cannot be read, a link loop or
a file that vanished is named in one line and the run goes on. With --out-dir and
standard error on a terminal, a progress bar (files, megabytes, rate, time left) is
shown there until the run ends.)HELP";

constexpr const char* kExitStatus =
    R"HELP(Exit status: 0 when every file was listed, 1 when any was refused or failed or a
folder could not be read, 2 for wrong usage (a folder named without --out-dir among
it).)HELP";

// The options as given, before their values are read.
struct TGiven {
    std::string format;
    std::string maxOutput;
};

// The library takes an empty string from a check as success and other text as the error message.
// The two empty arguments keep the check from adding a description of its own to the help.
CLI::Validator Checked(std::string (*check)(const std::string&))
{
    return CLI::Validator(check, "", "");
}

// The app keeps references to options, flags and given and writes to them while parsing, so the
// callers declare all three before the app and they outlive it.
void Declare(CLI::App& app, TOptions& options, cli::TCommonFlags& flags, TGiven& given)
{
    cli::SetUpApp(app, flags, kIntro, std::string(kFooter) + "\n\n" + cli::kSharedHelp + "\n\n" + kExitStatus);
    app.add_option("inputs", options.inputs, "the files and folders to list")->type_name("FILE.rgd|FOLDER");
    app.add_option("-o", options.output, "write the listing of the one FILE.rgd to OUT.txt (- for\nstandard output)")
        ->type_name("OUT.txt")
        ->check(cli::NotEmpty());
    app.add_option("--out-dir", options.outDir,
                   "list each input into DIR, made as needed, and go on past\n"
                   "  failures:\n"
                   "  a file into DIR/NAME.txt, where NAME is the file's name without\n"
                   "  its .rgd extension (any case; another name keeps its whole name);\n"
                   "  a folder is walked, following links to folders, and each file in\n"
                   "  it whose name ends in .rgd (any case) goes to DIR/PATH/NAME.txt,\n"
                   "  PATH being its folder below the one named; other files are\n"
                   "  skipped. An output that an earlier input of the run already\n"
                   "  took is refused, and so is an output that is one of the inputs")
        ->type_name("DIR")
        ->check(cli::NotEmpty());
    app.add_option("--format", given.format,
                   "text (the default) or json: one JSON document per file (NAME.json\n"
                   "with --out-dir) holding the header words and every entry's key,\n"
                   "name, type and value; see the README")
        ->type_name("FORMAT")
        ->check(Checked([](const std::string& value) {
            return value == "text" || value == "json" ? std::string() : "unknown format '" + value + "' (text or json)";
        }));
    cli::AddJobsOption(app, options.jobs);
    app.add_option("--max-output", given.maxOutput,
                   "the largest listing written for one file, in bytes, with an\n"
                   "optional K, M, G or T for KiB, MiB, GiB, TiB (default 64G). A\n"
                   "larger one (text or JSON) is refused before anything is\n"
                   "written for it: a message names its size in lines and bytes,\n"
                   "and the file counts as failed")
        ->type_name("SIZE")
        ->check(Checked([](const std::string& value) {
            return ParseSize(value) ? std::string()
                                    : "needs a size in bytes, optionally with K, M, G or T, not '" + value + "'";
        }));
    cli::AddQuietOption(app, options.quiet);
    cli::AddDictionaryOption(app, options.dictionary);
}

} // namespace

std::optional<TOptions> ParseArguments(const std::vector<std::string>& args, std::string& error)
{
    TOptions options;
    cli::TCommonFlags flags;
    TGiven given;
    CLI::App app;
    Declare(app, options, flags, given);
    if (!cli::ParseArgs(app, args, error)) return std::nullopt;
    options.help = flags.help;
    options.version = flags.version;
    if (given.format == "json") options.format = TFormat::Json;
    // The option's check has already run ParseSize on this text, so the result can be
    // dereferenced. An empty text means the option was not given, and the default limit stays.
    if (!given.maxOutput.empty()) options.maxOutput = *ParseSize(given.maxOutput);
    // Leaves before the rules below, so --help works without an input file.
    if (options.help || options.version) return options;
    if (options.output && options.outDir) {
        error = "-o and --out-dir cannot be used together";
        return std::nullopt;
    }
    if (options.inputs.empty()) {
        error = "no input file";
        return std::nullopt;
    }
    if (!options.outDir && options.inputs.size() > 1) {
        error = "more than one input needs --out-dir";
        return std::nullopt;
    }
    if (options.outDir &&
        std::find(options.inputs.begin(), options.inputs.end(), cli::kStandardStream) != options.inputs.end()) {
        error = "standard input (-) is listed without --out-dir, to standard output or -o";
        return std::nullopt;
    }
    // Comes after the test for -o with --out-dir, so "-o -" with a folder is still refused. From
    // here on an empty output is the one sign for standard output.
    if (options.output == cli::kStandardStream) options.output.reset(); // -o -: standard output
    return options;
}

std::string HelpText()
{
    TOptions options;
    cli::TCommonFlags flags;
    TGiven given;
    CLI::App app("", kProgram);
    Declare(app, options, flags, given);
    return app.help();
}

} // namespace dump
