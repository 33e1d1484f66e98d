#include "PatchFile.h"

#include <exception>
#include <new>

#include "Patch.h"
#include "PatchOptions.h"
#include "common/Common.h"
#include "gamedata/RgdCommon.h"
#include "gamedata/RgdFile.h"
#include "platform/CodePage.h"

namespace patch {

namespace {

std::string Line(const std::string& subject, const std::string& text)
{
    return std::string(kProgram) + ": " + subject + ": " + text;
}

std::string LoadFailure(TStatus status)
{
    switch (status) {
    case rcBadFormat:
        return kMsgBadFormat;
    case rcUnsupported:
        return kMsgUnsupported;
    case rcReadFailed:
        return "cannot be read";
    case rcNoMemory:
        return "out of memory";
    default:
        return "cannot be loaded (status " + std::to_string(status) + ")";
    }
}

TPatchOutcome Apply(const TPatchJob& job, const std::shared_ptr<const TRGDDic>& dictionary, TDiskSync* deferred)
{
    TPatchOutcome outcome;
    TRGDFile original(dictionary);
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
        outcome.lines.push_back(Line(job.original, LoadFailure(status)));
        return outcome;
    }
    std::int32_t size = 0;
    const auto edited = ReadWholeFile(job.edited, size);
    if (!edited) {
        outcome.lines.push_back(Line(job.edited, "cannot be read"));
        return outcome;
    }
    TPatch patch = PlanPatch(original, std::string_view(edited.get(), static_cast<std::size_t>(size)));
    if (!patch.ok) {
        outcome.lines.push_back(Line(job.edited, patch.refusal + "; nothing written"));
        return outcome;
    }
    if (job.verbose)
        for (const TChange& change : patch.changes)
            outcome.lines.push_back(change.name + ": " + change.before + " -> " + change.after);
    const std::string count = std::to_string(patch.valuesChanged) + " values changed";
    if (job.dryRun || !job.target) {
        outcome.lines.push_back(Line(job.original, count + " (dry run: nothing written)"));
        outcome.ok = true;
        return outcome;
    }
    if (patch.valuesChanged == 0 && !job.writeUnchanged) {
        outcome.lines.push_back(Line(job.original, count + ": nothing written"));
        outcome.ok = true;
        return outcome;
    }
    std::error_code ec;
    if (job.makeFolder) std::filesystem::create_directories(job.target->parent_path(), ec);
    TAtomicFile file(*job.target, job.sync);
    if (!file.Open() || !file.Write(patch.bytes) || !file.Commit()) {
        outcome.lines.push_back(Line(job.targetText, "cannot write: " + file.Error()));
        return outcome;
    }
    if (deferred != nullptr && job.sync == TAtomicSync::Deferred && !file.IsDirect()) deferred->Add(file.Destination());
    outcome.written = true;
    outcome.ok = true;
    outcome.lines.push_back(Line(job.targetText, count));
    return outcome;
}

} // namespace

TPatchOutcome PatchOneFile(const TPatchJob& job, const std::shared_ptr<const TRGDDic>& dictionary, TDiskSync* deferred)
{
    try {
        return Apply(job, dictionary, deferred);
    } catch (const std::bad_alloc&) {
        return TPatchOutcome{false, false, {Line(job.original, "out of memory")}};
    } catch (const std::exception& error) {
        return TPatchOutcome{false, false, {Line(job.original, error.what())}};
    }
}

} // namespace patch
