#pragma once

// velkor-patch's command line.

#include <optional>
#include <string>
#include <vector>

namespace patch {

inline constexpr const char* kProgram = "velkor-patch";

struct TPatchOptions {
    std::optional<std::string> dictionary;
    // One file: ORIGINAL EDITED with -o OUT, --in-place or --dry-run.
    std::string original;
    std::string edited;
    std::optional<std::string> output;
    bool inPlace = false;
    // Folders: --edits EDITS --out-dir OUT GAME.
    std::optional<std::string> edits;
    std::optional<std::string> outDir;
    std::string game;
    std::optional<unsigned> jobs; // none: one per core
    bool dryRun = false;
    bool verbose = false;
    bool quiet = false;
    bool help = false;
    bool version = false;
};

// Reads the command line (without the program's name); on wrong usage returns none and
// sets error to what is wrong.
std::optional<TPatchOptions> ParsePatchArguments(const std::vector<std::string>& args, std::string& error);

// The text of --help.
std::string PatchHelp();

} // namespace patch
