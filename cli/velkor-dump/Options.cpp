#include "Options.h"

#include <charconv>
#include <limits>

namespace dump {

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
        if (shift != 0) text.remove_suffix(1);
    }
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    if (value > (std::numeric_limits<std::uint64_t>::max() >> shift)) return std::nullopt;
    return value << shift;
}

namespace {

std::optional<unsigned> ParseJobs(std::string_view text)
{
    unsigned value = 0;
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < 1 || value > kMaxJobs) return std::nullopt;
    return value;
}

} // namespace

std::optional<TOptions> ParseArguments(const std::vector<std::string_view>& args, std::string& error)
{
    TOptions options;
    bool optionsEnded = false;
    // Options given once at most, by the name they were given under.
    std::optional<std::string> format, jobs, maxOutput;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (optionsEnded || arg == "-" || !arg.starts_with("-")) {
            options.inputs.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            continue;
        }
        if (arg == "--version") {
            options.version = true;
            continue;
        }
        if (arg == "--quiet" || arg == "-q") {
            options.quiet = true;
            continue;
        }
        // Options with a value: "--name VALUE", "--name=VALUE", "-o VALUE", "-j N", "-jN".
        std::string_view name = arg;
        std::optional<std::string_view> inlineValue;
        if (const auto equals = arg.find('='); arg.starts_with("--") && equals != std::string_view::npos) {
            name = arg.substr(0, equals);
            inlineValue = arg.substr(equals + 1);
        } else if (arg.starts_with("-j") && arg.size() > 2) {
            name = "-j";
            inlineValue = arg.substr(2);
        }
        std::optional<std::string>* slot = nullptr;
        if (name == "--dictionary")
            slot = &options.dictionary;
        else if (name == "-o")
            slot = &options.output;
        else if (name == "--out-dir")
            slot = &options.outDir;
        else if (name == "--format")
            slot = &format;
        else if (name == "-j" || name == "--jobs")
            slot = &jobs;
        else if (name == "--max-output")
            slot = &maxOutput;
        if (slot == nullptr) {
            error = "unknown option '" + std::string(arg) + "'";
            return std::nullopt;
        }
        if (slot->has_value()) {
            error = "option " + std::string(name) + " given twice";
            return std::nullopt;
        }
        if (inlineValue) {
            *slot = std::string(*inlineValue);
        } else if (i + 1 < args.size()) {
            *slot = std::string(args[++i]);
        } else {
            error = "option " + std::string(name) + " needs a value";
            return std::nullopt;
        }
        if ((*slot)->empty()) {
            error = "option " + std::string(name) + " needs a value that is not empty";
            return std::nullopt;
        }
    }
    if (format) {
        if (*format == "text") {
            options.format = TFormat::Text;
        } else if (*format == "json") {
            options.format = TFormat::Json;
        } else {
            error = "unknown format '" + *format + "' (text or json)";
            return std::nullopt;
        }
    }
    if (jobs) {
        options.jobs = ParseJobs(*jobs);
        if (!options.jobs) {
            error = "-j needs a number of jobs from 1 to " + std::to_string(kMaxJobs) + ", not '" + *jobs + "'";
            return std::nullopt;
        }
    }
    if (maxOutput) {
        const auto size = ParseSize(*maxOutput);
        if (!size) {
            error = "--max-output needs a size in bytes, optionally with K, M, G or T, not '" + *maxOutput + "'";
            return std::nullopt;
        }
        options.maxOutput = *size;
    }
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
    return options;
}

} // namespace dump
