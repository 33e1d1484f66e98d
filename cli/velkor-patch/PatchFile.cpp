#include "PatchFile.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <functional>
#include <future>
#include <new>
#include <system_error>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "CommandLine.h"
#include "Patch.h"
#include "Walk.h"
#include "common/Common.h"
#include "gamedata/RgdCommon.h"
#include "gamedata/RgdFile.h"

namespace patch {

namespace {

cli::TOutcome Apply(const TPatchJob& job, const std::shared_ptr<const TRGDDic>& dictionary, bool& written,
                    TDiskSync* deferred)
{
    cli::TOutcome outcome;
    auto fail = [&outcome](const std::string& subject, const std::string& text) {
        outcome.messages.push_back({subject, text});
        return outcome;
    };
    TRGDFile original(dictionary);
    original.fileName = job.original;
    // Whatever the data classes say while this file is worked on (an unknown type) belongs
    // to it, and comes in its place among the files' lines.
    const cli::TMessageCapture capture(outcome, job.original);
    TStatus status = rcOk;
    try {
        status = original.Load();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        status = rcBadFormat; // an entry count the list cannot hold
    }
    if (status != rcOk) return fail(job.original, cli::LoadFailureText(status, job.original));
    if (job.pendingDictionary != nullptr) original.AttachDictionary(job.pendingDictionary->Get());
    // The edit is read a block at a time: it may be many times the size of the file. Its
    // name is path text, as the command line and the folder walk give it.
    std::ifstream edited;
    if (job.editedFromStdin) {
        cli::SetStdinBinary();
    } else {
        edited.open(cli::PathFromText(job.edited), std::ios::binary);
        if (!edited) return fail(job.edited, "cannot be read");
    }
    TTextStream stream([&edited, &job](char* to, std::size_t size) {
        if (job.editedFromStdin) return std::fread(to, 1, size, stdin);
        edited.read(to, static_cast<std::streamsize>(size));
        return static_cast<std::size_t>(edited.gcount());
    });
    // The target written beside the final check, when the job asks for it: writing and
    // flushing the file to disk take about as long as the check. It is renamed into place
    // only once the check has passed, and removed otherwise.
    std::optional<TAtomicFile> early;
    TBesideCheck beside;
    if (job.writeBesideCheck && job.target && !job.toStdout && !job.makeFolder)
        beside = [&early, &job](std::string_view bytes, std::size_t valuesChanged, const std::function<void()>& check) {
            // A device or a pipe would take the bytes as they are written, before the check:
            // it is written after the check, as are unchanged files that are not written.
            if ((valuesChanged == 0 && !job.writeUnchanged) || TAtomicFile::WritesDirectly(*job.target)) {
                check();
                return false;
            }
            TAtomicFile& file = early.emplace(*job.target, job.sync);
            std::future<bool> writing;
            try {
                writing = std::async(std::launch::async, [&file, bytes] {
                    return file.Open() && !file.IsDirect() && file.Write(bytes) && file.Flush();
                });
            } catch (const std::system_error&) { // no thread to be had
                early.reset();
                check();
                return false;
            }
            check();
            // A write that failed is tried again after the check, which then says why.
            if (!writing.get()) early.reset();
            return early.has_value();
        };
    const TPatch patch = PlanPatch(original, stream, beside);
    if (job.editedFromStdin ? std::ferror(stdin) != 0 : edited.bad()) return fail(job.edited, "cannot be read");
    if (!patch.ok) return fail(job.edited, patch.refusal + "; nothing written");

    const std::string subject = job.target || job.toStdout ? job.targetText : job.original;
    if (job.verbose) {
        const std::vector<std::string> names = ChangeNames(original, patch.format, patch.changes);
        const std::vector<std::string> before = ChangeBefores(original, patch.format, patch.changes);
        for (std::size_t i = 0; i < patch.changes.size(); ++i)
            outcome.messages.push_back({subject, names[i] + ": " + before[i] + " -> " + ChangeAfter(patch.changes[i])});
    }
    const std::string count = std::to_string(patch.valuesChanged) + " values changed";
    outcome.ok = true;
    if (job.toStdout) {
        cli::SetStdoutBinary();
        int error = 0;
        if (!cli::WriteStdout(patch.bytes, error) || !cli::FlushStdout(error)) {
            outcome.ok = false;
            return fail(subject, cli::CannotWriteText(error));
        }
        outcome.messages.push_back({subject, count});
        return outcome;
    }
    if (!job.target) {
        outcome.messages.push_back({subject, count + " (dry run: nothing written)"});
        return outcome;
    }
    if (patch.valuesChanged == 0 && !job.writeUnchanged) {
        outcome.messages.push_back({job.original, count + ": nothing written"});
        return outcome;
    }
    outcome.ok = false;
    std::string error;
    static cli::TFolderMaker folders;
    if (job.makeFolder && !folders.Make(job.target->parent_path(), error))
        return fail(job.targetText, "cannot write: " + error);
    const bool writtenBeside = early.has_value();
    TAtomicFile& file = writtenBeside ? *early : early.emplace(*job.target, job.sync);
    // The file's own error says "cannot write" or "cannot replace".
    if ((!writtenBeside && (!file.Open() || !file.Write(patch.bytes))) || !file.Commit())
        return fail(job.targetText, file.Error());
    if (deferred != nullptr && job.sync == TAtomicSync::Deferred && !file.IsDirect()) deferred->Add(file.Destination());
    written = true;
    outcome.ok = true;
    outcome.messages.push_back({subject, count});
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
