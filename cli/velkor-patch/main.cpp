// velkor-patch: writes the values changed in a listing or JSON document of a game-data
// file back into the file, never changing its layout.

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "PatchFile.h"
#include "PatchFolders.h"
#include "PatchOptions.h"
#include "VelkorVersion.h"
#include "common/Common.h"
#include "dictionary/RgdDic.h"
#include "gamedata/RgdCommon.h"
#include "platform/CodePage.h"
#include "platform/ExePath.h"
#include "platform/MessageBox.h"

namespace {

using namespace patch;
namespace fs = std::filesystem;

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

void Say(const std::string& line)
{
    std::fprintf(stderr, "%s\n", line.c_str());
}

std::shared_ptr<const TRGDDic> LoadDictionary(const std::string& path)
{
    auto dictionary = std::make_shared<TRGDDic>();
    if (dictionary->LoadFromFile(path) == rcOk) return dictionary;
    Say(std::string(kProgram) + ": " + path + ": " + kMsgNoDictionary);
    return nullptr;
}

bool SameFile(const std::string& a, const std::string& b)
{
    std::error_code ec;
    return fs::equivalent(PathFromAnsi(a), PathFromAnsi(b), ec);
}

int Run(const TPatchOptions& options)
{
    // The data classes' warnings go to standard error as one line each.
    ScopedMessageBoxHook hook(
        [](const std::string& text, const std::string&) { Say(std::string(kProgram) + ": " + text); });
    const auto dictionary =
        LoadDictionary(options.dictionary.value_or(DirectoryOf(ExecutablePath()) + kDictionaryFileName));

    if (options.edits) return RunFolders(options, dictionary) ? kExitOk : kExitFailed;

    TPatchJob job;
    job.original = options.original;
    job.edited = options.edited;
    job.dryRun = options.dryRun;
    job.verbose = options.verbose;
    if (options.inPlace) {
        job.targetText = options.original;
        job.target = PathFromAnsi(options.original);
    } else if (options.output) {
        // The original is replaced only when asked for by --in-place, and the edit never.
        if (SameFile(*options.output, options.original) || SameFile(*options.output, options.edited)) {
            Say(std::string(kProgram) + ": " + *options.output +
                ": is one of the inputs; use --in-place to replace the original");
            return kExitUsage;
        }
        job.targetText = *options.output;
        job.target = PathFromAnsi(*options.output);
    }
    job.writeUnchanged = !options.inPlace;
    const TPatchOutcome outcome = PatchOneFile(job, dictionary);
    for (const std::string& line : outcome.lines) Say(line);
    return outcome.ok ? kExitOk : kExitFailed;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string_view> args(argv + std::min(argc, 1), argv + argc);
    std::string usage;
    const auto options = ParsePatchArguments(args, usage);
    if (!options) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", kProgram, usage.c_str(), kProgram);
        return kExitUsage;
    }
    if (options->help) {
        std::fputs(PatchHelp().c_str(), stdout);
        return kExitOk;
    }
    if (options->version) {
        std::printf("%s %s\n", kProgram, VELKOR_VERSION);
        return kExitOk;
    }
    try {
        return Run(*options);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s: out of memory\n", kProgram);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", kProgram, error.what());
    }
    return kExitFailed;
}
