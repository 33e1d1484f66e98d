// velkor-dump: lists game-data files as text from the command line. The bytes it writes
// are those the window's Save TXT writes after Open RGD, so the two are interchangeable.
// For scripts it writes the same files as JSON instead.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "Listing.h"
#include "Options.h"
#include "Progress.h"
#include "VelkorVersion.h"
#include "Walk.h"
#include "common/Common.h"
#include "dictionary/RgdDic.h"
#include "gamedata/RgdCommon.h"
#include "gamedata/RgdFile.h"
#include "platform/CodePage.h"
#include "platform/ExePath.h"
#include "platform/MessageBox.h"

namespace {

using namespace dump;
namespace fs = std::filesystem;

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

constexpr const char* kHelp =
    R"HELP(Usage: velkor-dump [OPTIONS] FILE.rgd
       velkor-dump [OPTIONS] -o OUT.txt FILE.rgd
       velkor-dump [OPTIONS] --out-dir DIR FILE.rgd|FOLDER...

Lists a game-data file (.rgd) as text: a header block of sixteen lines, then one line
per value. The bytes written are exactly those the Velkor window saves with Save TXT
after Open RGD: the lines with CR LF between them and nothing after the last one.

  FILE.rgd            alone: the listing goes to standard output
  -o OUT.txt          write the listing of the one FILE.rgd to OUT.txt
  --out-dir DIR       list each input into DIR and go on past failures:
                        a file into DIR/NAME.txt, where NAME is the file's name without
                        its .rgd extension (any case; another name keeps its whole name);
                        a folder is walked, following links to folders, and each file in
                        it whose name ends in .rgd (any case) goes to DIR/PATH/NAME.txt,
                        PATH being its folder below the one named; other files are
                        skipped. An output that an earlier input of the run already
                        took is refused.
  --format FORMAT     text (the default) or json: one JSON document per file (NAME.json
                      with --out-dir) holding the header words and every entry's key,
                      name, type and value; see the README
  -j N, --jobs N      list N files at a time, 1 to 1024 (default: one per core); the
                      output files and the messages are the same whatever N is
  --max-output SIZE   the largest listing written for one file, in bytes, with an
                      optional K, M, G or T for KiB, MiB, GiB, TiB (default 64G). A
                      larger one (text or JSON) is refused before anything is
                      written for it: a message names its size in lines and bytes,
                      and the file counts as failed
  -q, --quiet         no progress bar
  --dictionary FILE   name the keys with this dictionary instead of RGD_DIC.TXT
                      beside the velkor-dump executable
  -h, --help          show this help and exit
  --version           show the version and exit
  --                  end of options: every later argument is an input
The long options also take their value after "=", as in --out-dir=DIR.

Output files are written to a temporary file in the same folder and renamed over the
target only when complete, so a failure never leaves a half-written or destroyed file.
Everything written is synced to disk once, at the end, before the run reports success.

Warnings and errors go to standard error, one line each, as
  velkor-dump: FILE: text
where FILE is the file or folder concerned (the dictionary for "Could not load RGD
dictionary, sorry."). A dictionary that cannot be loaded is a warning: the keys are
then listed without names, as "(null)". A folder that cannot be read, a link loop or
a file that vanished is named in one line and the run goes on. With --out-dir and
standard error on a terminal, a progress bar (files, megabytes, rate, time left) is
shown there until the run ends.

Exit status: 0 when every file was listed, 1 when any was refused or failed or a
folder could not be read, 2 for wrong usage.
)HELP";

void SetStdoutBinary()
{
#ifdef _WIN32
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY); // CR LF goes out as it is, not as CR CR LF
#endif
}

std::string DefaultDictionaryPath()
{
    return DirectoryOf(ExecutablePath()) + kDictionaryFileName;
}

// The one dictionary of the run, shared read-only by every file; none when it cannot
// be loaded, after the warning.
std::shared_ptr<const TRGDDic> LoadDictionary(const std::string& path, TReporter& reporter)
{
    auto dictionary = std::make_shared<TRGDDic>();
    if (dictionary->LoadFromFile(path) == rcOk) return dictionary;
    reporter.Message(path, kMsgNoDictionary);
    return nullptr;
}

void Emit(TReporter& reporter, const TOutcome& outcome)
{
    for (const auto& message : outcome.messages) reporter.Message(message.subject, message.text);
}

bool SyncWritten(TRunShared& shared, TReporter& reporter)
{
    std::string error;
    if (shared.written.SyncAll(error)) return true;
    reporter.Message("output", error);
    return false;
}

// Lists the jobs on the given number of threads. Each file's messages are printed whole
// once it and every file before it are done (looked at a few times a second), so they come
// in input order whatever the number of threads; the progress bar is redrawn meanwhile.
bool RunJobs(const std::vector<TJob>& jobs, unsigned threads, const std::shared_ptr<const TRGDDic>& dictionary,
             TRunShared& shared, TReporter& reporter)
{
    const std::size_t count = jobs.size();
    std::vector<TOutcome> outcomes(count);
    std::vector<char> finished(count, 0);
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t doneFiles = 0;
    std::uint64_t doneBytes = 0;
    std::atomic<std::size_t> next{0};

    auto work = [&] {
        TRGDFile document(dictionary);
        for (std::size_t i = next++; i < count; i = next++) {
            TOutcome outcome;
            try {
                outcome = ListJob(document, jobs[i], shared);
            } catch (...) { // nothing may leave a thread; ListJob catches what it expects
                outcome = TOutcome{false, {{jobs[i].input, "could not be listed"}}};
            }
            const std::lock_guard lock(mutex);
            outcomes[i] = std::move(outcome);
            finished[i] = 1;
            ++doneFiles;
            doneBytes += jobs[i].inputBytes;
            if (doneFiles == count) changed.notify_one();
        }
    };
    std::vector<std::jthread> workers;
    for (unsigned t = 0; t < threads; ++t) workers.emplace_back(work);

    bool ok = true;
    std::size_t emitted = 0;
    std::unique_lock lock(mutex);
    while (emitted < count) {
        // Woken a few times a second, not for every file: a wake-up per file costs a
        // core's worth of switching on a run of thousands of small files.
        changed.wait_for(lock, std::chrono::milliseconds(200), [&] { return doneFiles == count; });
        while (emitted < count && finished[emitted] != 0) {
            const TOutcome outcome = std::move(outcomes[emitted]);
            ++emitted;
            lock.unlock();
            ok = ok && outcome.ok;
            Emit(reporter, outcome);
            lock.lock();
        }
        const std::size_t files = doneFiles;
        const std::uint64_t bytes = doneBytes;
        lock.unlock();
        reporter.Progress(files, bytes, emitted == count); // the end is always shown
        lock.lock();
    }
    lock.unlock();
    workers.clear(); // joins
    return ok;
}

int Run(const TOptions& options)
{
    TReporter reporter;
    // Warnings of the data classes belong to the file being listed on the thread that
    // raises them; any other goes out at once.
    ScopedMessageBoxHook hook([&reporter](const std::string& text, const std::string& /*caption*/) {
        if (!TMessageCapture::Capture(text)) reporter.Message({}, text);
    });
    const auto dictionary = LoadDictionary(options.dictionary.value_or(DefaultDictionaryPath()), reporter);
    TRunShared shared(options.format, options.maxOutput, options.outDir ? TAtomicSync::Deferred : TAtomicSync::PerFile);
    const std::string_view extension = options.format == TFormat::Json ? ".json" : ".txt";

    if (!options.outDir) {
        TJob job;
        job.input = options.inputs.front();
        if (options.output) {
            job.targetText = *options.output;
            job.target = PathFromAnsi(*options.output);
        } else {
            SetStdoutBinary();
        }
        TRGDFile document(dictionary);
        const TOutcome outcome = ListJob(document, job, shared);
        Emit(reporter, outcome);
        if (!outcome.ok) return kExitFailed;
        return SyncWritten(shared, reporter) ? kExitOk : kExitFailed;
    }

    std::error_code ec;
    if (!fs::is_directory(PathFromAnsi(*options.outDir), ec)) {
        reporter.Message(*options.outDir, "no such folder");
        return kExitFailed;
    }
    const bool progress = !options.quiet && StderrIsTerminal();
    const TPlan plan = PlanBatch(options.inputs, *options.outDir, extension, progress);
    for (const auto& notice : plan.notices) reporter.Message(notice.subject, notice.text);
    if (progress) {
        std::uint64_t bytes = 0;
        for (const auto& job : plan.jobs) bytes += job.inputBytes;
        reporter.EnableProgress(plan.jobs.size(), bytes);
        reporter.Progress(0, 0, true);
    }
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const auto threads = static_cast<unsigned>(
        std::min<std::size_t>(options.jobs.value_or(cores), std::max<std::size_t>(plan.jobs.size(), 1)));
    bool ok = RunJobs(plan.jobs, threads, dictionary, shared, reporter);
    ok = SyncWritten(shared, reporter) && ok && !plan.failed;
    reporter.WipeProgress();
    return ok ? kExitOk : kExitFailed;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string_view> args(argv + std::min(argc, 1), argv + argc);
    std::string usage;
    const auto options = ParseArguments(args, usage);
    if (!options) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", kProgram, usage.c_str(), kProgram);
        return kExitUsage;
    }
    if (options->help) {
        std::fputs(kHelp, stdout);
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
