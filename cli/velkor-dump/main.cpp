// velkor-dump: lists game-data files as text from the command line. The bytes it writes
// are those the window's Save TXT writes after Open RGD, so the two are interchangeable.
// For scripts it writes the same files as JSON instead.

#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "CommandLine.h"
#include "Dictionary.h"
#include "Listing.h"
#include "Options.h"
#include "Pool.h"
#include "Progress.h"
#include "Walk.h"
#include "gamedata/RgdFile.h"
#include "platform/MessageBox.h"

namespace {

using namespace dump;
namespace fs = std::filesystem;

bool SyncWritten(TRunShared& shared, cli::TReporter& reporter)
{
    std::string error;
    if (shared.written.SyncAll(error)) return true;
    reporter.Message("output", error);
    return false;
}

// One file to standard output or to the file -o names.
// The dictionary is read meanwhile (shared.pending), and asked for before anything is said
// about the file, so that its warning comes first.
int RunOne(const TOptions& options, TRunShared& shared, cli::TReporter& reporter)
{
    cli::TJob job;
    job.input = options.inputs.front();
    if (job.input == cli::kStandardStream) {
        job.input = cli::kStandardInputText;
        job.standardInput = true;
    } else if (std::error_code ec; fs::is_directory(cli::PathFromText(job.input), ec)) {
        shared.pending->Get();
        return cli::UsageError(kProgram, job.input + ": is a folder; folders are listed with --out-dir DIR");
    }
    if (options.output) {
        job.targetText = *options.output;
        job.target = cli::PathFromText(*options.output);
        if (!job.standardInput && cli::TInputSet({cli::PathFromText(job.input)}).Holds(*job.target)) {
            shared.pending->Get();
            reporter.Message(job.input, "not listed: its output " + job.targetText + " is an input of this run");
            return cli::kExitFailed;
        }
    } else {
        cli::SetStdoutBinary();
    }
    TRGDFile document(std::shared_ptr<const TRGDDic>{});
    shared.writeBehind = true; // one output: written on a second thread (see TRunShared)
    const cli::TOutcome outcome = ListJob(document, job, shared);
    shared.pending->Get(); // when the file did not load
    for (const auto& message : outcome.messages) reporter.Message(message.subject, message.text);
    if (!outcome.ok) return cli::kExitFailed;
    return SyncWritten(shared, reporter) ? cli::kExitOk : cli::kExitFailed;
}

// Files and folders into the folder --out-dir names. The folders are walked on this
// thread while the dictionary is read on another; the workers begin on the first files
// found once the dictionary is there, before the walk is done.
int RunFolder(const TOptions& options, cli::TDictionaryLoad& dictionary, TRunShared& shared, cli::TReporter& reporter)
{
    std::string error;
    if (!shared.folders.Make(cli::PathFromText(*options.outDir), error)) {
        dictionary.Get();
        reporter.Message(*options.outDir, "cannot write: " + error);
        return cli::kExitFailed;
    }
    const bool progress = !options.quiet && cli::StderrIsTerminal();
    const std::string_view extension = options.format == TFormat::Json ? ".json" : ".txt";
    bool failed = false;
    // Nothing is said until the walk is done, so the lines come as they would after a
    // whole plan: the dictionary's warning, what the walk found wrong, then the files'.
    auto fill = [&](cli::TJobFeed& feed) {
        std::vector<cli::TNotice> notices;
        std::size_t files = 0;
        std::uint64_t bytes = 0;
        cli::StreamBatch(
            options.inputs, *options.outDir, extension, progress,
            [&](cli::TJob&& job) {
                ++files;
                bytes += job.inputBytes;
                feed.Add(std::move(job));
            },
            notices, failed, [] { return cli::TInterruptWatch::Interrupted(); });
        feed.Close();
        dictionary.Get();
        for (const auto& notice : notices) reporter.Message(notice.subject, notice.text);
        if (progress) {
            reporter.EnableProgress(files, bytes);
            reporter.Progress(0, 0, true);
        }
    };
    // Each thread lists with a document of its own; all share the one dictionary.
    auto makeWorker = [&shared, &dictionary]() -> cli::TWorker {
        auto document = std::make_shared<TRGDFile>(dictionary.Ready());
        return [document, &shared](const cli::TJob& job) { return ListJob(*document, job, shared); };
    };
    auto interrupted = [&options](const cli::TTally& tally) {
        return "interrupted: " + cli::GroupedNumber(tally.written) + " of " +
               cli::CountText(tally.total, "file", "files", true) + " written to " + *options.outDir;
    };
    // As many threads as asked for: the number of files is not known yet, and a thread
    // without a file ends without a document.
    bool ok = cli::RunJobs(fill, cli::ThreadsFor(options.jobs, SIZE_MAX), makeWorker, reporter, "listed", interrupted);
    ok = SyncWritten(shared, reporter) && ok && !failed;
    reporter.WipeProgress();
    return ok ? cli::kExitOk : cli::kExitFailed;
}

int Run(const TOptions& options)
{
    cli::TReporter reporter(kProgram);
    // Warnings of the data classes belong to the file being listed on the thread that
    // raises them; any other goes out at once.
    ScopedMessageBoxHook hook([&reporter](const std::string& text, const std::string& /*caption*/) {
        if (!cli::TMessageCapture::Capture(text)) reporter.Message({}, text);
    });
    // The dictionary is read while the run finds its first file, and its warning given
    // before anything is said about a file.
    cli::TDictionaryLoad dictionary(options.dictionary, reporter);
    if (options.outDir) {
        TRunShared shared(options.format, options.maxOutput, TAtomicSync::Deferred);
        return RunFolder(options, dictionary, shared, reporter);
    }
    TRunShared shared(options.format, options.maxOutput, TAtomicSync::PerFile);
    shared.pending = &dictionary;
    return RunOne(options, shared, reporter);
}

} // namespace

int main(int argc, char** argv)
{
    return cli::Main(kProgram, argc, argv, ParseArguments, HelpText, Run);
}
