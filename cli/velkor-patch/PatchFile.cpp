#include "PatchFile.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <new>
#include <optional>
#include <string_view>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "Beside.h"
#include "CommandLine.h"
#include "Patch.h"
#include "Progress.h"
#include "Walk.h"
#include "common/Common.h"
#include "gamedata/RgdCommon.h"
#include "gamedata/RgdFile.h"

namespace patch {

namespace {

cli::TOutcome& Failed(cli::TOutcome& outcome, const std::string& subject, const std::string& text)
{
    outcome.messages.push_back({subject, text});
    outcome.ok = false;
    return outcome;
}

// The original loaded, and the run's dictionary attached when it was still being read.
bool LoadOriginal(TRGDFile& original, const TPatchJob& job, cli::TOutcome& outcome)
{
    original.fileName = job.original;
    TStatus status = rcOk;
    try {
        status = original.Load();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        status = rcBadFormat; // an entry count the list cannot hold
    }
    if (status != rcOk) {
        Failed(outcome, job.original, cli::LoadFailureText(status, job.original));
        return false;
    }
    if (job.pendingDictionary != nullptr) original.AttachDictionary(job.pendingDictionary->Get());
    return true;
}

// The edit read and planned onto the original, its bytes made but not yet checked; none
// when the edit cannot be read. It is read a block at a time: it may be many times the size
// of the file, and the plan stops reading at the most an edit of the file may hold. Its
// name is path text, as the command line and the folder walk give it.
std::optional<rgdedit::TPlannedPatch> PlanEdit(const TRGDFile& original, const TPatchJob& job, cli::TOutcome& outcome)
{
    std::ifstream edited;
    if (job.editedFromStdin) {
        cli::SetStdinBinary();
    } else {
        edited.open(cli::PathFromText(job.edited), std::ios::binary);
        if (!edited) {
            Failed(outcome, job.edited, "cannot be read");
            return std::nullopt;
        }
    }
    rgdedit::TTextStream stream([&edited, &job](char* to, std::size_t size) {
        if (job.editedFromStdin) return std::fread(to, 1, size, stdin);
        edited.read(to, static_cast<std::streamsize>(size));
        return static_cast<std::size_t>(edited.gcount());
    });
    rgdedit::TPlannedPatch planned = rgdedit::PlanPatch(original, stream);
    if (job.editedFromStdin ? std::ferror(stdin) != 0 : edited.bad()) {
        Failed(outcome, job.edited, "cannot be read");
        return std::nullopt;
    }
    return planned;
}

// Whether the target is written beside the final check: for a run of one file that writes
// a file (see TPatchJob::writeBesideCheck). A device or a pipe would take the bytes as they
// are written, before the check: it is written after the check, as are unchanged files
// that are not written.
bool WritesBesideCheck(const TPatchJob& job, const rgdedit::TPlannedPatch& planned)
{
    return job.writeBesideCheck && job.target && !job.targetRefusal && !job.toStdout && job.folders == nullptr &&
           !planned.Bytes().empty() && (planned.Result().valuesChanged != 0 || job.writeUnchanged) &&
           !TAtomicFile::WritesDirectly(*job.target);
}

// The final check, with the target written meanwhile when the job asks for it: writing and
// flushing the file to disk take about as long as the check. What is written so stays a
// temporary file in early, put in place only once the check has passed (CommitTarget) and
// removed otherwise; a write that failed is left to WriteTarget, which then says why.
bool CheckPlan(rgdedit::TPlannedPatch& planned, const TPatchJob& job, std::optional<TAtomicFile>& early)
{
    if (!WritesBesideCheck(job, planned)) return planned.Check();
    TAtomicFile& file = early.emplace(*job.target, job.sync);
    bool wrote = false;
    cli::TBeside writer;
    writer.Run([&file, &wrote, bytes = planned.Bytes()] {
        wrote = file.Open() && !file.IsDirect() && file.Write(bytes) && file.Flush();
    });
    const bool checked = planned.Check();
    writer.Wait();
    if (!wrote) early.reset();
    return checked;
}

// With verbose, a line for each path that asked a change: its name, the value before and after.
void ReportChanges(const TRGDFile& original, const rgdedit::TPatch& patch, const std::string& subject,
                   cli::TOutcome& outcome)
{
    for (std::string& line : rgdedit::ChangeLines(original, patch.format, patch.changes))
        outcome.messages.push_back({subject, std::move(line)});
}

// The target opened and written whole, unless it was written beside the check already; its
// folder made first when the job asks for it. False with the failure.
bool WriteTarget(const TPatchJob& job, std::string_view bytes, std::optional<TAtomicFile>& early,
                 cli::TOutcome& outcome)
{
    if (early) return true;
    std::string error;
    if (job.folders != nullptr && !job.folders->Make(job.target->parent_path(), error)) {
        Failed(outcome, job.targetText, "cannot write: " + error);
        return false;
    }
    TAtomicFile& file = early.emplace(*job.target, job.sync);
    if (file.Open() && file.Write(bytes)) return true;
    Failed(outcome, job.targetText, file.Error()); // says "cannot write"
    return false;
}

// The written target put in place, and kept for the run's deferred sync. False with the failure.
bool CommitTarget(const TPatchJob& job, TAtomicFile& file, TDiskSync* deferred, cli::TOutcome& outcome)
{
    if (!cli::TInterruptWatch::Commit(file)) {
        Failed(outcome, job.targetText, file.Error()); // says "cannot write" or "cannot replace"
        return false;
    }
    if (deferred != nullptr && job.sync == TAtomicSync::Deferred && !file.IsDirect()) deferred->Add(file.Destination());
    return true;
}

cli::TOutcome Apply(const TPatchJob& job, const std::shared_ptr<const TRGDDic>& dictionary, bool& written,
                    TDiskSync* deferred)
{
    cli::TOutcome outcome;
    TRGDFile original(dictionary);
    // Whatever the data classes say while this file is worked on (an unknown type) belongs
    // to it, and comes in its place among the files' lines.
    const cli::TMessageCapture capture(outcome, job.original);
    if (!LoadOriginal(original, job, outcome)) return outcome;
    std::optional<rgdedit::TPlannedPatch> planned = PlanEdit(original, job, outcome);
    if (!planned) return outcome;
    std::optional<TAtomicFile> early;
    if (!CheckPlan(*planned, job, early)) {
        outcome.refused = true;
        return Failed(outcome, job.edited, planned->Result().refusal + "; nothing written");
    }

    const rgdedit::TPatch& patch = planned->Result();
    const bool unchanged = patch.valuesChanged == 0 && !job.writeUnchanged;
    if (job.targetRefusal && !unchanged) {
        outcome.refused = true;
        return Failed(outcome, job.targetText, *job.targetRefusal);
    }
    const std::string subject = job.target || job.toStdout ? job.targetText : job.original;
    if (job.verbose) ReportChanges(original, patch, subject, outcome);
    const std::string count = cli::CountText(patch.valuesChanged, "value changed", "values changed");
    auto say = [&outcome, &job, unchanged](const std::string& about, std::string text) {
        if (unchanged ? job.reportUnchanged : job.reportWritten) outcome.messages.push_back({about, std::move(text)});
    };
    if (job.toStdout) {
        cli::SetStdoutBinary();
        int error = 0;
        if (!cli::WriteStdout(planned->Bytes(), error) || !cli::FlushStdout(error))
            return Failed(outcome, subject, cli::CannotWriteText(error));
        outcome.written = true;
        say(subject, count);
    } else if (!job.target) {
        outcome.written = !unchanged;
        say(subject, count + " (dry run: nothing written)");
    } else if (unchanged) {
        say(job.original, count + ": nothing written");
    } else {
        if (!WriteTarget(job, planned->Bytes(), early, outcome) || !CommitTarget(job, *early, deferred, outcome))
            return outcome;
        written = true;
        outcome.written = true;
        say(subject, count);
    }
    outcome.ok = true;
    return outcome;
}

} // namespace

std::optional<std::string> InPlaceRefusal(const std::filesystem::path& file)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (ec || !fs::is_regular_file(status)) return std::nullopt; // loading it says what is wrong
    constexpr fs::perms kWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    bool writable = (status.permissions() & kWrite) != fs::perms::none;
#ifndef _WIN32
    writable = writable && access(file.c_str(), W_OK) == 0;
#endif
    const std::string refused = "not replaced (--in-place): ";
    if (!writable) return refused + "the file is read-only for you; nothing written";
    const auto names = fs::hard_link_count(file, ec);
    if (!ec && names > 1)
        return refused + "the file has " + std::to_string(names) +
               " names (hard links), and the others would keep the old bytes; write the patched file with -o "
               "and put it in place yourself; nothing written";
    return std::nullopt;
}

cli::TOutcome PatchOneFile(const TPatchJob& job, const std::shared_ptr<const TRGDDic>& dictionary, bool* written,
                           TDiskSync* deferred)
{
    bool wrote = false;
    cli::TOutcome outcome;
    try {
        outcome = Apply(job, dictionary, wrote, deferred);
    } catch (const std::bad_alloc&) {
        outcome = cli::TOutcome{false, {{job.original, "out of memory"}}};
    } catch (const std::exception& error) {
        outcome = cli::TOutcome{false, {{job.original, error.what()}}};
    }
    if (written != nullptr) *written = wrote;
    return outcome;
}

} // namespace patch
