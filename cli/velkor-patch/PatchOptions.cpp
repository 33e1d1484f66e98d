/*
 * Turns the command line into a TPatchOptions or a one-line error, and renders the help text. Both
 * entry points pass a new CLI::App through Declare, so the help and the parser work from one set
 * of options. Parsing fills the bound variables; the rules on which options go together are then
 * checked by hand, in an order that decides which error the user sees: help and version first,
 * then folder mode, then the one-file forms.
 */
#include "PatchOptions.h"

#include "CommandLine.h"

#include <CLI/CLI.hpp>

namespace patch {

namespace {

// The three forms are those ParsePatchArguments accepts. It also takes --dry-run in place of -o or
// --in-place, so a change to its rules has to be carried over here.
constexpr const char* kIntro =
    R"HELP(Usage: velkor-patch [OPTIONS] ORIGINAL.rgd EDITED -o OUT.rgd
  or:  velkor-patch [OPTIONS] --in-place ORIGINAL.rgd EDITED
  or:  velkor-patch [OPTIONS] --edits EDITS_DIR --out-dir OUT GAME_DIR

Writes the values changed in a listing or JSON document of a game-data file (.rgd) back
into the file. EDITED is the listing as velkor-dump and the window's Save TXT write it,
or the JSON document of velkor-dump --format json, with values changed and nothing
else; which of the two it is is told by its content. EDITED may be - for standard
input, and -o - writes the patched file to standard output.

Only changed values are written, and the file's layout never changes: a float line
takes the float nearest its text (3.25, 3.250000, +INF), a boolean is true or false,
and a string may become shorter or stay as long, never longer (the text between [[ and
]] of a reference line is its table's reference string). An edit that cannot be
written as asked is refused whole, with one line naming the edited line, what was asked
and why, and nothing is written: an added, removed or reordered line or entry, a
changed name, key, type or header, a value that does not parse, a longer string, or a
value the file holds once for several paths changed on some of them only. The patched
bytes are decoded again and must list exactly as the edit asks before they are
written, atomically.)HELP";

// The sample lines repeat wording built elsewhere: the last one is SummaryText's in
// PatchFolders.cpp, which adds failed files and edits without a game file only when there are
// some. Change both together.
constexpr const char* kFooter =
    R"HELP(Folders: with --edits and --out-dir, each EDITS_DIR/PATH/NAME.txt or NAME.json is
applied onto GAME_DIR/PATH/NAME.rgd and each file that changed is written to
OUT/PATH/ under the game file's own name (NAME.rgd, NAME.RGD: as it is spelt), a
folder to ship; game files without an edit are left out. OUT and its folders are made
as needed (not by --dry-run); OUT may not be GAME_DIR or lie inside it. The messages
and the exit status are the same whatever -j is.

--in-place replaces the file under its name, keeping its permissions, and its owner
and group where the user may. It leaves alone a file marked read-only or one the user
may not write, and a file of several names (hard links): replacing one name would
leave the old bytes under the others; write such a file with -o instead. An edit that
changes nothing writes nothing, and succeeds on such a file too.

Messages go to standard error, one line each: "N values changed" ("1 value changed")
for the file, and with --verbose one line per change, as
  velkor-patch: OUT.rgd: GameData["health"]: 450.000000 -> 500.000000
With --out-dir, a line for each file written, refused or failed, none for a file its
edit leaves as it was, and a last line that sums the run up, as
  velkor-patch: 2 files written to OUT, 9,997 unchanged, 1 refused
)HELP";

// RunFolders returns the usage status only for the output folder's place; a missing edits or game
// folder, or an edit without a game file, counts as failed.
constexpr const char* kExitStatus =
    R"HELP(Exit status: 0 when every edit was applied, 1 when any was refused or failed, 2 for
wrong usage (an output folder inside the game folder among it).)HELP";

// Parse results that cannot go straight into TPatchOptions: the common flags are copied over
// afterwards, and what the positionals mean depends on the mode.
struct TFlags {
    cli::TCommonFlags common;
    std::vector<std::string> positionals;
};

// The app keeps references to options and flags, so both must stay alive and in place until
// parsing is done.
void Declare(CLI::App& app, TPatchOptions& options, TFlags& flags)
{
    // kFooter already ends with a line break, so the one added here leaves an empty line before
    // the shared help.
    cli::SetUpApp(app, flags.common, kIntro, std::string(kFooter) + "\n" + cli::kSharedHelp + "\n\n" + kExitStatus);
    // Collected in one list without a fixed count, since folder mode takes one name and a one-file
    // run two.
    app.add_option("files", flags.positionals, "ORIGINAL.rgd and EDITED, or GAME_DIR with --edits")->type_name("FILE");
    app.add_option("-o", options.output, "write the patched file to OUT.rgd (- for standard output)")
        ->type_name("OUT.rgd")
        ->check(cli::NotEmpty());
    app.add_flag("--in-place", options.inPlace, "replace ORIGINAL.rgd itself, atomically (see below)");
    app.add_flag("--dry-run", options.dryRun, "say what would change and write nothing");
    app.add_flag("-v,--verbose", options.verbose, "one line per changed value");
    cli::AddDictionaryOption(app, options.dictionary);
    app.add_option("--edits", options.edits, "folder mode: the edited listings and JSON documents")
        ->type_name("EDITS_DIR")
        ->check(cli::NotEmpty());
    app.add_option("--out-dir", options.outDir,
                   "folder mode: where the changed files go, made as needed;\n"
                   "outside GAME_DIR")
        ->type_name("OUT")
        ->check(cli::NotEmpty());
    cli::AddJobsOption(app, options.jobs);
    cli::AddQuietOption(app, options.quiet);
}

} // namespace

// The options and flags are never read here; they exist because Declare needs variables to bind.
std::string PatchHelp()
{
    CLI::App app("", kProgram);
    TPatchOptions options;
    TFlags flags;
    Declare(app, options, flags);
    return app.help();
}

// On failure the result is none and error says why. A caller must look at help and version first:
// with either set, the other rules were not checked and the file names are not filled in.
std::optional<TPatchOptions> ParsePatchArguments(const std::vector<std::string>& args, std::string& error)
{
    CLI::App app("", kProgram);
    TPatchOptions options;
    TFlags flags;
    Declare(app, options, flags);
    if (!cli::ParseArgs(app, args, error)) return std::nullopt;
    options.help = flags.common.help;
    options.version = flags.common.version;
    // Must come before the counts below, or --help alone would be refused for lacking file names.
    if (options.help || options.version) return options;
    const auto& positionals = flags.positionals;

    // Either option selects folder mode, so --edits E GAME is told about the missing --out-dir,
    // not about a missing EDITED. RunFolders dereferences both without a test and relies on this
    // check.
    if (options.edits || options.outDir) {
        if (!options.edits || !options.outDir) {
            error = "--edits and --out-dir go together";
            return std::nullopt;
        }
        if (options.output || options.inPlace) {
            error = "-o and --in-place are for one file, not for --edits";
            return std::nullopt;
        }
        if (positionals.size() != 1) {
            error = "one GAME_DIR expected with --edits";
            return std::nullopt;
        }
        options.game = positionals[0];
        return options;
    }
    if (options.jobs || options.quiet) {
        error = "-j and -q are for folders (--edits)";
        return std::nullopt;
    }
    if (positionals.size() != 2) {
        error = "ORIGINAL.rgd and EDITED expected";
        return std::nullopt;
    }
    options.original = positionals[0];
    options.edited = positionals[1];
    // The original is loaded by file name, so it cannot come from a stream. Only the exact text is
    // refused; ./- still names a file.
    if (options.original == cli::kStandardStream) {
        error = "ORIGINAL.rgd is a file; standard input (-) may stand for EDITED";
        return std::nullopt;
    }
    if (options.output && options.inPlace) {
        error = "-o and --in-place cannot go together";
        return std::nullopt;
    }
    // --dry-run suffices without a destination, yet may also accompany -o or --in-place.
    if (!options.output && !options.inPlace && !options.dryRun) {
        error = "say where the patched file goes: -o OUT.rgd, --in-place or --dry-run";
        return std::nullopt;
    }
    return options;
}

} // namespace patch
