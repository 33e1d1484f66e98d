#include "PatchFolders.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "PatchFile.h"
#include "Pool.h"
#include "Progress.h"
#include "Walk.h"

namespace patch {

namespace fs = std::filesystem;

namespace {

constexpr const char* kEditExtensions[] = {".txt", ".json"};

// The edits below the folder, by their path below it without the extension. The walk is
// the game folder's: a link loop or a folder that cannot be read is a notice.
std::set<fs::path> EditsIn(const fs::path& folder, std::vector<cli::TNotice>& notices, bool& failed)
{
    std::set<fs::path> edits;
    auto isEdit = [](const fs::path::string_type& name) {
        const fs::path extension = fs::path(name).extension();
        for (const char* wanted : kEditExtensions)
            if (extension == wanted) return true;
        return false;
    };
    cli::WalkFolder(
        folder, isEdit,
        [&edits](const fs::directory_entry& /*entry*/, const fs::path& relative, bool /*broken*/) {
            edits.insert(fs::path(relative).replace_extension());
        },
        notices, failed);
    return edits;
}

// The run's last line: "2 files written to OUT, 9,997 unchanged, 1 refused", what failed
// and the edits without a game file added when there are any.
std::string SummaryText(const cli::TTally& tally, std::size_t orphans, const TPatchOptions& options)
{
    std::string text = cli::CountText(tally.written, "file", "files", true);
    text += options.dryRun ? " would be written to " : " written to ";
    text += *options.outDir;
    text +=
        ", " + cli::GroupedNumber(tally.unchanged) + " unchanged, " + cli::GroupedNumber(tally.refused) + " refused";
    if (tally.failed != 0) text += ", " + cli::GroupedNumber(tally.failed) + " failed";
    if (orphans != 0) text += ", " + cli::CountText(orphans, "edit", "edits", true) + " without a game file";
    return text;
}

} // namespace

int RunFolders(const TPatchOptions& options, const std::shared_ptr<const TRGDDic>& dictionary, cli::TReporter& reporter)
{
    const fs::path editsDir = cli::PathFromText(*options.edits);
    const fs::path outDir = cli::PathFromText(*options.outDir);
    std::error_code ec;
    for (const auto& [text, path] :
         {std::pair{*options.edits, editsDir}, {options.game, cli::PathFromText(options.game)}})
        if (!fs::is_directory(path, ec)) {
            reporter.Message(text, "no such folder");
            return cli::kExitFailed;
        }
    // The game folder's walk would take the output for game files, and the mod would be
    // written into the game it is to be shipped for.
    if (cli::IsSameOrInside(outDir, cli::PathFromText(options.game))) {
        const bool same = cli::IsSameOrInside(cli::PathFromText(options.game), outDir);
        reporter.Message(*options.outDir, same ? "is the game folder itself; --out-dir must be a folder outside "
                                                 "it; nothing written"
                                               : "lies inside the game folder " + options.game +
                                                     "; --out-dir must be a folder outside it; nothing written");
        return cli::kExitUsage;
    }
    cli::TFolderMaker folders; // the output folders of the run
    if (!options.dryRun && !fs::is_directory(outDir, ec)) {
        std::string error;
        if (!folders.Make(outDir, error)) {
            reporter.Message(*options.outDir, "cannot write: " + error);
            return cli::kExitFailed;
        }
    }
    const bool progress = !options.quiet && cli::StderrIsTerminal();
    cli::TPlan plan = cli::PlanBatch({options.game}, *options.outDir, {}, progress);
    std::vector<cli::TNotice> notices = plan.notices;
    bool failed = plan.failed;
    std::set<fs::path> edits = EditsIn(editsDir, notices, failed);

    // Each game file with an edit, the edit found beside its relative path; a game file
    // with both a listing and a JSON document is refused, which one was meant is not known.
    std::vector<cli::TJob> jobs;
    std::vector<TPatchJob> patches;
    for (cli::TJob& job : plan.jobs) {
        const fs::path stem = fs::path(job.relative).replace_extension();
        if (edits.erase(stem) == 0) continue;
        std::vector<fs::path> found;
        for (const char* extension : kEditExtensions) {
            const fs::path edit = editsDir / fs::path(stem).concat(extension);
            if (fs::is_regular_file(edit, ec)) found.push_back(edit);
        }
        if (found.empty()) continue; // gone since the folder was read
        TPatchJob patch;
        patch.original = job.input;
        patch.edited = cli::PathText(found.front());
        if (found.size() > 1 && !job.refusal)
            job.refusal =
                "not patched: both " + cli::PathText(found[0]) + " and " + cli::PathText(found[1]) + " edit it";
        if (job.target) {
            patch.target = *job.target;
            patch.targetText = job.targetText;
        }
        patch.verbose = options.verbose;
        patch.writeUnchanged = false;
        patch.reportUnchanged = false;
        patch.reportWritten = !options.quiet;
        patch.folders = &folders;
        patch.sync = TAtomicSync::Deferred;
        if (options.dryRun) patch.target.reset();
        jobs.push_back(std::move(job));
        patches.push_back(std::move(patch));
    }
    // Edits without a game file: a name mistyped or a file moved.
    const std::size_t orphans = edits.size();
    for (const fs::path& stem : edits) {
        notices.push_back(
            {cli::PathText(editsDir / stem) + ".*",
             "no game file " + cli::PathText(cli::PathFromText(options.game) / stem) + ".rgd for this edit"});
        failed = true;
    }
    for (const auto& notice : notices) reporter.Message(notice.subject, notice.text);
    if (progress) {
        std::uint64_t bytes = 0;
        for (const auto& job : jobs) bytes += job.inputBytes;
        reporter.EnableProgress(jobs.size(), bytes);
        reporter.Progress(0, 0, true);
    }
    TDiskSync written;
    auto makeWorker = [&]() -> cli::TWorker {
        return [&](const cli::TJob& job) {
            const std::size_t index = static_cast<std::size_t>(&job - jobs.data());
            return PatchOneFile(patches[index], dictionary, nullptr, &written);
        };
    };
    auto interrupted = [&options](const cli::TTally& tally) {
        const std::string done = "interrupted after " + cli::GroupedNumber(tally.done) + " of " +
                                 cli::CountText(tally.total, "file", "files", true);
        return options.dryRun ? done + " (dry run: nothing written)"
                              : done + ": " + cli::GroupedNumber(tally.written) + " written to " + *options.outDir;
    };
    cli::TTally tally;
    bool ok = cli::RunJobs(jobs, cli::ThreadsFor(options.jobs, jobs.size()), makeWorker, reporter, "patched",
                           interrupted, &tally);
    std::string error;
    if (!written.SyncAll(error)) {
        reporter.Message("output", error);
        ok = false;
    }
    reporter.WipeProgress();
    if (!options.quiet) reporter.Message({}, SummaryText(tally, orphans, options));
    return ok && !failed ? cli::kExitOk : cli::kExitFailed;
}

} // namespace patch
