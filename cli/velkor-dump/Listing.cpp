#include "Listing.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>

#include "Json.h"
#include "gamedata/RgdCommon.h"
#include "gamedata/RgdFile.h"
#include "platform/CodePage.h"
#include "platform/List.h"
#include "platform/Strings.h"

namespace dump {

namespace fs = std::filesystem;

namespace {

using TSink = std::function<bool(std::string_view)>;

// Why a file that Load reported as unreadable could not be read.
std::string ReadFailureText(const std::string& path)
{
    std::error_code ec;
    const fs::path file = cli::PathFromText(path);
    const auto status = fs::status(file, ec);
    if (!fs::exists(status)) return "no such file";
    if (fs::is_directory(status)) return "is a folder, not a file";
    if (fs::is_regular_file(status)) {
        const auto size = fs::file_size(file, ec);
        if (!ec && size >= 0x7FFFFFFFu) return "file too large (under 2 GiB only)";
    } else {
        return "not a regular file";
    }
    return "cannot be read";
}

std::string StatusText(TStatus status, const std::string& path)
{
    switch (status) {
    case rcBadFormat:
        return kMsgBadFormat;
    case rcUnsupported:
        return kMsgUnsupported;
    case rcReadFailed:
        return ReadFailureText(path);
    case rcNoFileName:
        return "no file name";
    case rcNoMemory:
        return "out of memory while building the value tree";
    default:
        return "could not be listed (status " + std::to_string(status) + ")";
    }
}

// The listing's lines joined as TJoinedText joins them, CR LF between lines and nothing
// after the last, handed on in blocks as they come instead of being held whole.
class TBlockText : public TStrings {
public:
    explicit TBlockText(const TSink& sink) : sink_(sink), block_(std::make_unique_for_overwrite<char[]>(kBlockSize)) {}
    void Add(std::string_view line) override
    {
        if (!first_) Put("\r\n");
        first_ = false;
        Put(line);
    }
    // Hands on what is left; false when the sink refused any block.
    bool Finish()
    {
        Flush();
        return ok_;
    }

private:
    static constexpr std::size_t kBlockSize = std::size_t{1} << 20;
    void Put(std::string_view bytes)
    {
        if (bytes.size() > kBlockSize - used_) {
            Flush();
            if (bytes.size() > kBlockSize) { // longer than a block: handed on as it is
                Send(bytes);
                return;
            }
        }
        std::memcpy(block_.get() + used_, bytes.data(), bytes.size());
        used_ += bytes.size();
    }
    void Flush()
    {
        Send({block_.get(), used_});
        used_ = 0;
    }
    void Send(std::string_view bytes)
    {
        if (ok_ && !bytes.empty()) ok_ = sink_(bytes);
    }
    const TSink& sink_;
    std::unique_ptr<char[]> block_;
    std::size_t used_ = 0;
    bool first_ = true;
    bool ok_ = true;
};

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
        const TStatus loaded = document.Load();
        if (loaded != rcOk) return fail(job.input, StatusText(loaded, job.input));

        // The text listing's quick bound settles nearly every file; the exact size is
        // worked out only when the bound is over the limit.
        const bool json = shared.format == TFormat::Json;
        if (json || document.ListingSizeAtMost().bytes > shared.maxOutput) {
            const TListingSize size = json ? JsonSize(document) : document.ListingSize();
            if (size.bytes > shared.maxOutput)
                return fail(job.input, OverLimitText(shared.format, size, shared.maxOutput));
        }

        std::optional<TAtomicFile> file;
        int stdoutError = 0;
        TSink sink = [&stdoutError](std::string_view block) {
            errno = 0;
            if (std::fwrite(block.data(), 1, block.size(), stdout) == block.size()) return true;
            stdoutError = errno;
            return false;
        };
        if (job.target) {
            std::string error;
            if (job.makeFolder && !shared.folders.Make(job.target->parent_path(), error))
                return fail(job.targetText, "cannot write: " + error);
            file.emplace(*job.target, shared.sync);
            if (!file->Open()) return fail(job.targetText, "cannot write: " + file->Error());
            sink = [&file](std::string_view block) { return file->Write(block); };
        }
        bool written = false;
        if (json) {
            written = WriteJson(document, sink);
        } else {
            TBlockText text(sink);
            const TStatus listed = document.ToStrings(&text);
            written = text.Finish();
            if (listed != rcOk) return fail(job.input, StatusText(listed, job.input));
        }
        if (file) {
            if (written) written = file->Commit();
            // The file's own error already says "cannot write" or "cannot replace".
            if (!written) return fail(job.targetText, file->Error());
            if (!file->IsDirect() && shared.sync == TAtomicSync::Deferred) shared.written.Add(file->Destination());
        } else {
            errno = 0;
            if (written && (std::fflush(stdout) != 0 || std::ferror(stdout))) {
                written = false;
                stdoutError = errno;
            }
            if (!written)
                return fail("standard output",
                            "cannot write: " + std::generic_category().message(stdoutError != 0 ? stdoutError : EIO));
        }
        outcome.ok = true;
        return outcome;
    } catch (const EListError& error) {
        return fail(job.input, error.what());
    } catch (const std::bad_alloc&) {
        return fail(job.input, "out of memory");
    } catch (const std::exception& error) {
        return fail(job.input, error.what());
    }
}

} // namespace dump
