// velkor-patch: writes the values changed in a listing or JSON document of a game-data
// file back into the file, never changing its layout.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Dictionary.h"
#include "PatchFile.h"
#include "PatchFolders.h"
#include "PatchOptions.h"
#include "Progress.h"
#include "Walk.h"
#include "dictionary/RgdDic.h"
#include "platform/MessageBox.h"

namespace {

using namespace patch;

// The dictionary is read meanwhile, and asked for before anything is said about the file,
// so that its warning comes first.
int RunOne(const TPatchOptions& options, cli::TDictionaryLoad& dictionary, cli::TReporter& reporter)
{
    TPatchJob job;
    job.pendingDictionary = &dictionary;
    job.writeBesideCheck = true;
    job.original = options.original;
    job.edited = options.edited;
    if (job.edited == cli::kStandardStream) {
        job.edited = cli::kStandardInputText;
        job.editedFromStdin = true;
    }
    job.verbose = options.verbose;
    if (!options.dryRun && options.output == cli::kStandardStream) {
        job.targetText = cli::kStandardOutputText;
        job.toStdout = true;
    } else if (!options.dryRun && options.inPlace) {
        job.targetText = options.original;
        job.target = cli::PathFromText(options.original);
        job.writeUnchanged = false;
        job.targetRefusal = InPlaceRefusal(*job.target);
    } else if (!options.dryRun) {
        job.targetText = *options.output;
        job.target = cli::PathFromText(*options.output);
        // The original is replaced only when --in-place asks for it, and the edit never.
        std::vector<std::filesystem::path> named{cli::PathFromText(options.original)};
        if (!job.editedFromStdin) named.push_back(cli::PathFromText(options.edited));
        const cli::TInputSet inputs(named);
        if (inputs.Holds(*job.target)) {
            dictionary.Get();
            reporter.Message(job.targetText, "is an input of this run; --in-place replaces the original");
            return cli::kExitUsage;
        }
    }
    const cli::TOutcome outcome = PatchOneFile(job, nullptr);
    dictionary.Get(); // when the original did not load
    for (const auto& message : outcome.messages) reporter.Message(message.subject, message.text);
    return outcome.ok ? cli::kExitOk : cli::kExitFailed;
}

int Run(const TPatchOptions& options)
{
    cli::TReporter reporter(kProgram);
    ScopedMessageBoxHook hook([&reporter](const std::string& text, const std::string& /*caption*/) {
        if (!cli::TMessageCapture::Capture(text)) reporter.Message({}, text);
    });
    // The one dictionary of the run, shared read-only by every file; none when it cannot be
    // loaded, after the warning. One file is read while the dictionary is.
    if (options.edits) return RunFolders(options, cli::LoadDictionary(options.dictionary, reporter), reporter);
    cli::TDictionaryLoad dictionary(options.dictionary, reporter);
    return RunOne(options, dictionary, reporter);
}

} // namespace

int main(int argc, char** argv)
{
    return cli::Main(kProgram, argc, argv, ParsePatchArguments, PatchHelp, Run);
}
