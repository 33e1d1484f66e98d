#pragma once

// velkor-dump's command line, declared once: it is read and --help is written from the
// same declarations.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CommandLine.h"

namespace dump {

inline constexpr const char* kProgram = "velkor-dump";

enum class TFormat { Text, Json };

// The largest listing written for one file unless --max-output says otherwise: 64 GiB.
inline constexpr std::uint64_t kDefaultMaxOutput = std::uint64_t{64} << 30;

struct TOptions {
    std::optional<std::string> dictionary;
    std::optional<std::string> output;
    std::optional<std::string> outDir;
    std::vector<std::string> inputs;
    TFormat format = TFormat::Text;
    std::optional<unsigned> jobs; // none: one per core
    std::uint64_t maxOutput = kDefaultMaxOutput;
    bool quiet = false;
    bool help = false;
    bool version = false;
};

// Reads the command line (the program's own name left out); on wrong usage returns none
// and sets error to what is wrong. With --help or --version nothing else is checked.
std::optional<TOptions> ParseArguments(const std::vector<std::string>& args, std::string& error);

// What --help writes.
std::string HelpText();

// A size in bytes with an optional suffix K, M, G or T (KiB, MiB, GiB, TiB; either case),
// as "4096", "64G" or "1t"; none when the text is no such size or the size exceeds 2^64 - 1.
std::optional<std::uint64_t> ParseSize(std::string_view text);

// "-j" values: 1 to kMaxJobs.
inline constexpr unsigned kMaxJobs = cli::kMaxJobs;

} // namespace dump
