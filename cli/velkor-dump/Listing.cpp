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
#include "WriteBehind.h"
#include "dictionary/RgdDic.h"
#include "gamedata/RgdCommon.h"
#include "gamedata/RgdFile.h"
#include "output/ByteSink.h"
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
    std::string text = std::string(format == TFormat::Json ? "JSON" : "listing") + " of " + std::to_string(size.lines) +
                       " lines (" + std::to_string(size.bytes) + " bytes)";
    return text + " is over the limit of " + std::to_string(limit) + " bytes (--max-output); nothing written";
}

} // namespace

cli::TOutcome ListJob(TRGDFile& document, const cli::TJob& job, TRunShared& shared)
{
    cli::TOutcome outcome;
    const cli::TMessageCapture capture(outcome, job.input);
    auto fail = [&outcome](const std::string& subject, std::string text) {
        outcome.messages.push_back({subject, std::move(text)});
        outcome.ok = false;
        return outcome;
    };
    if (job.refusal) return fail(job.input, *job.refusal);
    try {
        struct TClear {
            TRGDFile& document;
            ~TClear() { document.Clear(); }
        } clearAfter{document};

        document.fileName = job.input;
        TStatus loaded = rcOk;
        if (job.standardInput) {
            std::string bytes;
            std::string error;
            if (!cli::ReadStandardInput(bytes, static_cast<std::size_t>(INT32_MAX) - 1, error))
                return fail(job.input, error);
            loaded = document.LoadFromBytes(bytes);
        } else {
            loaded = document.Load();
        }
        if (loaded != rcOk) return fail(job.input, cli::LoadFailureText(loaded, job.input) + WhyText(loaded, document));

        // A quick bound settles nearly every file; the exact size is worked out only when
        // the bound is over the limit. The first bound holds whatever the dictionary names,
        // so it is worked out while the dictionary may still be being read.
        const bool json = shared.format == TFormat::Json;
        const std::uint64_t anyNames = json ? rgdjson::JsonSizeForAnyNames(document, TRGDDicEntry::MaxTextLength).bytes
                                            : ListingSizeForAnyNames(document, TRGDDicEntry::MaxTextLength).bytes;
        if (shared.pending != nullptr) document.AttachDictionary(shared.pending->Get());
        auto size = [&document, json](bool atMost) {
            return json ? rgdjson::JsonSize(document, atMost)
                        : (atMost ? ListingSizeAtMost(document) : ListingSize(document));
        };
        if (anyNames > shared.maxOutput && size(true).bytes > shared.maxOutput) {
            const TListingSize exact = size(false);
            if (exact.bytes > shared.maxOutput)
                return fail(job.input, OverLimitText(shared.format, exact, shared.maxOutput));
        }

        std::optional<TAtomicFile> file;
        int stdoutError = 0;
        std::optional<cli::TWriteBehind> behind;
        std::optional<TBufferedSink> sink;
        // The sink's blocks go to the writer, or to a second thread that writes them.
        auto makeSink = [&behind, &sink, &shared](TBufferedSink::TWriteBlock writer) {
            if (!shared.writeBehind) {
                sink.emplace(std::move(writer));
                return;
            }
            behind.emplace(std::move(writer));
            sink.emplace(behind->Writer(), behind->Keeper());
        };
        if (job.target) {
            std::string error;
            if (job.makeFolder && !shared.folders.Make(job.target->parent_path(), error))
                return fail(job.targetText, "cannot write: " + error);
            file.emplace(*job.target, shared.sync);
            if (!file->Open()) return fail(job.targetText, "cannot write: " + file->Error());
            makeSink([&file](std::string_view block) { return file->Write(block); });
        } else {
            makeSink([&stdoutError](std::string_view block) { return cli::WriteStdout(block, stdoutError); });
        }
        bool written = json ? rgdjson::WriteJson(document, *sink) : rgdtextlisting::WriteListing(document, *sink);
        written = sink->Flush() && written;
        if (behind) written = behind->Finish() && written;
        if (file) {
            if (written) written = file->Commit();
            // The file's own error already says "cannot write" or "cannot replace".
            if (!written) return fail(job.targetText, file->Error());
            if (!file->IsDirect() && shared.sync == TAtomicSync::Deferred) shared.written.Add(file->Destination());
        } else {
            if (!written || !cli::FlushStdout(stdoutError))
                return fail(cli::kStandardOutputText, cli::CannotWriteText(stdoutError));
        }
        outcome.ok = true;
        return outcome;
    } catch (const EListError& error) {
        return fail(job.input, error.what() + WhyText(rcBadFormat, document));
    } catch (const std::bad_alloc&) {
        return fail(job.input, "out of memory");
    } catch (const std::exception& error) {
        return fail(job.input, error.what());
    }
}

} // namespace dump
