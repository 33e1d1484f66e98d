#include "Listing.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string_view>

#include "CommandLine.h"
#include "Progress.h"
#include "WriteBehind.h"
#include "dictionary/RgdDic.h"
#include "gamedata/RgdCommon.h"
#include "gamedata/RgdFile.h"
#include "output/ByteSink.h"
#include "output/OutputSize.h"
#include "output/RgdJson.h"
#include "output/RgdListing.h"
#include "output/RgdTextListing.h"
#include "platform/CodePage.h"
#include "platform/List.h"
#include "platform/Strings.h"

namespace dump {

namespace fs = std::filesystem;

namespace {

// Why and where the file was refused, after the message: " (REASON)", or nothing where the
// message says it all.
std::string WhyText(TStatus status, const TRGDFile& document)
{
    if (status != rcBadFormat && status != rcUnsupported && status != rcNoMemory) return {};
    const std::string& reason = document.LoadResult().reason;
    return reason.empty() ? std::string() : " (" + reason + ")";
}

std::string OverLimitText(TFormat format, const TListingSize& size, std::uint64_t limit)
{
    std::string text = std::string(format == TFormat::Json ? "JSON" : "listing") + " of " +
                       cli::CountText(size.lines, "line", "lines") + " (" +
                       cli::CountText(size.bytes, "byte", "bytes") + ")";
    return text + " is over the limit of " + cli::CountText(limit, "byte", "bytes") +
           " (--max-output); nothing written";
}

cli::TOutcome& Failed(cli::TOutcome& outcome, const std::string& subject, std::string text)
{
    outcome.messages.push_back({subject, std::move(text)});
    outcome.ok = false;
    return outcome;
}

// The job's file loaded into the document, from its file or from standard input; false
// with the failure.
bool LoadInput(TRGDFile& document, const cli::TJob& job, cli::TOutcome& outcome)
{
    document.fileName = job.input;
    TStatus loaded = rcOk;
    if (job.standardInput) {
        std::string bytes;
        std::string error;
        if (!cli::ReadStandardInput(bytes, static_cast<std::size_t>(INT32_MAX) - 1, error)) {
            Failed(outcome, job.input, error);
            return false;
        }
        loaded = document.LoadFromBytes(bytes);
    } else {
        loaded = document.Load();
    }
    if (loaded == rcOk) return true;
    Failed(outcome, job.input, cli::LoadFailureText(loaded, job.input) + WhyText(loaded, document));
    return false;
}

// Whether the output is within the run's limit, the run's dictionary attached to the
// document meanwhile; false with the failure. A quick bound settles nearly every file; the
// exact size is worked out only when the bound is over the limit. The first bound holds
// whatever the dictionary names, so it is worked out while the dictionary may still be
// being read.
bool WithinLimit(TRGDFile& document, const cli::TJob& job, const TRunShared& shared, cli::TOutcome& outcome)
{
    const bool json = shared.format == TFormat::Json;
    const std::uint64_t anyNames = json ? rgdjson::JsonSizeForAnyNames(document, TRGDDicEntry::MaxTextLength).bytes
                                        : ListingSizeForAnyNames(document, TRGDDicEntry::MaxTextLength).bytes;
    if (shared.pending != nullptr) document.AttachDictionary(shared.pending->Get());
    if (anyNames <= shared.maxOutput) return true;
    const TSizeWithin fits = SizeWithin(document, json ? TOutputForm::Json : TOutputForm::Listing,
                                        [&shared](const TListingSize& size) { return size.bytes <= shared.maxOutput; });
    if (fits.within) return true;
    Failed(outcome, job.input, OverLimitText(shared.format, fits.size, shared.maxOutput));
    return false;
}

// Where a job's output goes, its target file or standard output, and the sink that fills
// it; the sink's blocks go to the target, or to a second thread that writes them there.
// Stays where it is made: the sink's writer points into it.
struct TOutput {
    std::optional<TAtomicFile> file;
    int stdoutError = 0;
    std::optional<cli::TWriteBehind> behind;
    std::optional<TBufferedSink> sink;

    void MakeSink(TBufferedSink::TWriteBlock writer, bool writeBehind)
    {
        if (!writeBehind) {
            sink.emplace(std::move(writer));
            return;
        }
        behind.emplace(std::move(writer));
        sink.emplace(behind->Writer(), behind->Keeper());
    }
};

// The target opened, its folder made first when the job asks for it, or standard output
// taken; false with the failure.
bool OpenOutput(TOutput& output, const cli::TJob& job, TRunShared& shared, cli::TOutcome& outcome)
{
    if (!job.target) {
        output.MakeSink([&output](std::string_view block) { return cli::WriteStdout(block, output.stdoutError); },
                        shared.writeBehind);
        return true;
    }
    std::string error;
    if (job.makeFolder && !shared.folders.Make(job.target->parent_path(), error)) {
        Failed(outcome, job.targetText, "cannot write: " + error);
        return false;
    }
    TAtomicFile& file = output.file.emplace(*job.target, shared.sync);
    if (!file.Open()) {
        Failed(outcome, job.targetText, "cannot write: " + file.Error());
        return false;
    }
    output.MakeSink([&file](std::string_view block) { return file.Write(block); }, shared.writeBehind);
    return true;
}

// The document written whole into the output's sink, and every block handed on written.
bool WriteOutput(const TRGDFile& document, TFormat format, TOutput& output)
{
    bool written = format == TFormat::Json ? rgdjson::WriteJson(document, *output.sink)
                                           : rgdtextlisting::WriteListing(document, *output.sink);
    written = output.sink->Flush() && written;
    if (output.behind) written = output.behind->Finish() && written;
    return written;
}

// The target put in place once written, and kept for the run's deferred sync, or standard
// output flushed; false with the failure.
bool CommitOutput(TOutput& output, bool written, const cli::TJob& job, TRunShared& shared, cli::TOutcome& outcome)
{
    if (!output.file) {
        if (written && cli::FlushStdout(output.stdoutError)) return true;
        Failed(outcome, cli::kStandardOutputText, cli::CannotWriteText(output.stdoutError));
        return false;
    }
    TAtomicFile& file = *output.file;
    if (!written || !cli::TInterruptWatch::Commit(file)) {
        Failed(outcome, job.targetText, file.Error()); // says "cannot write" or "cannot replace"
        return false;
    }
    if (!file.IsDirect() && shared.sync == TAtomicSync::Deferred) shared.written.Add(file.Destination());
    return true;
}

} // namespace

cli::TOutcome ListJob(TRGDFile& document, const cli::TJob& job, TRunShared& shared)
{
    cli::TOutcome outcome;
    const cli::TMessageCapture capture(outcome, job.input);
    if (job.refusal) {
        outcome.refused = true;
        return Failed(outcome, job.input, *job.refusal);
    }
    try {
        struct TClear {
            TRGDFile& document;
            ~TClear() { document.Clear(); }
        } clearAfter{document};

        if (!LoadInput(document, job, outcome) || !WithinLimit(document, job, shared, outcome)) return outcome;
        TOutput output;
        if (!OpenOutput(output, job, shared, outcome)) return outcome;
        const bool written = WriteOutput(document, shared.format, output);
        if (!CommitOutput(output, written, job, shared, outcome)) return outcome;
        outcome.ok = true;
        outcome.written = true;
        return outcome;
    } catch (const EListError& error) {
        return Failed(outcome, job.input, error.what() + WhyText(rcBadFormat, document));
    } catch (const std::bad_alloc&) {
        return Failed(outcome, job.input, "out of memory");
    } catch (const std::exception& error) {
        return Failed(outcome, job.input, error.what());
    }
}

} // namespace dump
