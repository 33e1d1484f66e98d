#include "PatchOptions.h"

#include <CLI/CLI.hpp>

namespace patch {

namespace {

constexpr unsigned kMaxJobs = 1024;

constexpr const char* kDescription =
    "Writes edited values back into a game-data file (.rgd). EDITED is the file's listing as "
    "velkor-dump or the window's Save TXT writes it, or its JSON document (velkor-dump --format "
    "json), with values changed and nothing else; which one is told by its content. Only "
    "changed values are written and the file's layout never changes: a string may become "
    "shorter or stay as long, never longer. An edit that cannot be written as asked (an added, "
    "removed or reordered line, a changed name, key, type or header, a value that does not "
    "parse, one path of a shared value changed alone) is refused whole, with one line naming "
    "the edited line, and nothing is written. The patched bytes are decoded again and checked "
    "before they are written, atomically.";

constexpr const char* kFooter =
    "Folders: with --edits and --out-dir, each EDITS/PATH/NAME.txt or .json is applied onto\n"
    "GAME/PATH/NAME.rgd and the files that changed are written to OUT/PATH/NAME.rgd.\n"
    "\n"
    "Messages go to standard error: \"N values changed\" for each file written, with\n"
    "--verbose one line per change, as GameData[\"health\"]: 450.000000 -> 500.000000.\n"
    "\n"
    "Exit status: 0 when every edit was applied, 1 when any was refused or failed,\n"
    "2 for wrong usage.";

// The declarations, once, for parsing and for --help.
void Declare(CLI::App& app, TPatchOptions& options, std::vector<std::string>& positionals)
{
    app.description(kDescription);
    app.footer(kFooter);
    app.set_help_flag("-h,--help", "Show this help and exit");
    app.add_flag("--version", options.version, "Show the version and exit");
    app.add_option("--dictionary", options.dictionary,
                   "Name the keys with this dictionary, the one the edit was made with (default: "
                   "RGD_DIC.TXT beside the program)")
        ->option_text("FILE");
    app.add_option("-o,--output", options.output, "Write the patched file here")->option_text("OUT.rgd");
    app.add_flag("--in-place", options.inPlace, "Replace ORIGINAL itself, atomically");
    app.add_flag("-n,--dry-run", options.dryRun, "Report what would change and write nothing");
    app.add_flag("-v,--verbose", options.verbose, "One line per changed value");
    app.add_option("--edits", options.edits, "Folder mode: the folder of edited listings or JSON documents")
        ->option_text("EDITS_DIR");
    app.add_option("--out-dir", options.outDir, "Folder mode: where the changed files go, mirrored")
        ->option_text("OUT");
    app.add_option("-j,--jobs", options.jobs, "Folder mode: patch N files at a time (default: one per core)")
        ->option_text("N")
        ->check(CLI::Range(1u, kMaxJobs));
    app.add_flag("-q,--quiet", options.quiet, "Folder mode: no progress bar");
    app.add_option("files", positionals, "ORIGINAL.rgd EDITED, or in folder mode GAME_DIR")->option_text(" ");
}

} // namespace

std::string PatchHelp()
{
    CLI::App app("", kProgram);
    TPatchOptions options;
    std::vector<std::string> positionals;
    Declare(app, options, positionals);
    return "Usage: velkor-patch [OPTIONS] ORIGINAL.rgd EDITED -o OUT.rgd\n"
           "       velkor-patch [OPTIONS] --in-place ORIGINAL.rgd EDITED\n"
           "       velkor-patch [OPTIONS] --edits EDITS_DIR --out-dir OUT GAME_DIR\n\n" +
           app.help();
}

std::optional<TPatchOptions> ParsePatchArguments(const std::vector<std::string_view>& args, std::string& error)
{
    CLI::App app("", kProgram);
    TPatchOptions options;
    std::vector<std::string> positionals;
    Declare(app, options, positionals);
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        options.help = true;
        return options;
    } catch (const CLI::ParseError& failure) {
        error = failure.what();
        return std::nullopt;
    }
    if (options.version) return options;

    const bool folders = options.edits || options.outDir;
    if (folders) {
        if (!options.edits || !options.outDir) {
            error = "--edits and --out-dir go together";
            return std::nullopt;
        }
        if (options.output || options.inPlace) {
            error = "-o and --in-place are for one file, not with --edits";
            return std::nullopt;
        }
        if (positionals.size() != 1) {
            error = "one GAME_DIR expected with --edits";
            return std::nullopt;
        }
        options.game = positionals[0];
        return options;
    }
    if (options.jobs) {
        error = "-j is for folders (--edits)";
        return std::nullopt;
    }
    if (positionals.size() != 2) {
        error = "ORIGINAL.rgd and EDITED expected";
        return std::nullopt;
    }
    options.original = positionals[0];
    options.edited = positionals[1];
    if (options.output && options.inPlace) {
        error = "-o and --in-place cannot go together";
        return std::nullopt;
    }
    if (!options.output && !options.inPlace && !options.dryRun) {
        error = "say where the patched file goes: -o OUT.rgd, --in-place or --dry-run";
        return std::nullopt;
    }
    return options;
}

} // namespace patch
