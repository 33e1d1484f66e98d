#include "CommandLine.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include "platform/Windows.h"
// after windows.h, which it needs
#include <shellapi.h>
#else
#include <pthread.h>
#include <signal.h>
#endif

#include "Progress.h"
#include "VelkorVersion.h"
#include "Walk.h"
#include "common/AtomicFile.h"

namespace cli {

namespace {

// CLI11's layout with the program's own text where its usage line would be.
class TFormatter : public CLI::Formatter {
public:
    explicit TFormatter(std::string intro) : intro_(std::move(intro)) {}
    std::string make_usage(const CLI::App* /*app*/, std::string /*name*/) const override { return intro_ + "\n"; }

private:
    std::string intro_;
};

} // namespace

void SetUpApp(CLI::App& app, TCommonFlags& flags, std::string intro, std::string footer)
{
    app.set_help_flag();
    app.allow_windows_style_options(false);
    app.formatter(std::make_shared<TFormatter>(std::move(intro)));
    app.get_formatter()->column_width(22);
    app.footer(std::move(footer));
    app.add_flag("-h,--help", flags.help, "show this help and exit");
    app.add_flag("--version", flags.version, "show the version and exit");
}

std::optional<unsigned> ParseJobs(std::string_view text)
{
    unsigned value = 0;
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < 1 || value > kMaxJobs) return std::nullopt;
    return value;
}

void AddJobsOption(CLI::App& app, std::optional<unsigned>& jobs)
{
    app.add_option("-j,--jobs", jobs,
                   "with --out-dir: work on N files at a time, 1 to 1024\n"
                   "(default: one per core); the files written, the messages\n"
                   "and the exit status are the same whatever N is")
        ->type_name("N")
        ->check(CLI::Validator(
            [](const std::string& value) {
                return ParseJobs(value)
                           ? std::string()
                           : "needs a number of jobs from 1 to " + std::to_string(kMaxJobs) + ", not '" + value + "'";
            },
            "", ""));
}

void AddQuietOption(CLI::App& app, bool& quiet)
{
    app.add_flag("-q,--quiet", quiet,
                 "with --out-dir: no progress bar; velkor-patch says only\n"
                 "what was refused or failed");
}

void AddDictionaryOption(CLI::App& app, std::optional<std::string>& dictionary)
{
    app.add_option("--dictionary", dictionary,
                   "name the keys with this dictionary instead of RGD_DIC.TXT\n"
                   "in $XDG_DATA_HOME/velkor (~/.local/share/velkor) on Linux\n"
                   "when there, else beside the program; an edit goes back\n"
                   "with the dictionary it was listed with")
        ->type_name("FILE")
        ->check(NotEmpty());
}

bool ParseArgs(CLI::App& app, const std::vector<std::string>& args, std::string& error)
{
    std::vector<std::string> reversed(args.rbegin(), args.rend()); // CLI11 takes them last first
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& failure) {
        error = failure.what();
        return false;
    }
    return true;
}

const CLI::Validator& NotEmpty()
{
    static const CLI::Validator validator(
        [](const std::string& value) { return value.empty() ? std::string("needs a value that is not empty") : ""; },
        "", "not empty");
    return validator;
}

std::vector<std::string> ProgramArguments(int argc, char** argv)
{
#ifdef _WIN32
    // argv holds the arguments in the ANSI code page, where a name outside it has lost
    // its characters; the wide command line has them all, handed on as paths are.
    (void)argc;
    (void)argv;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; wide != nullptr && i < count; ++i) args.push_back(PathText(std::filesystem::path(wide[i])));
    if (wide != nullptr) LocalFree(wide);
    return args;
#else
    return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
#endif
}

void SetStdinBinary()
{
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
#endif
}

void SetStdoutBinary()
{
#ifdef _WIN32
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY); // CR LF goes out as it is, not as CR CR LF
#endif
}

bool WriteStdout(std::string_view bytes, int& error)
{
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size()) return true;
    error = errno;
    return false;
}

bool FlushStdout(int& error)
{
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    if (error == 0) error = errno;
    return false;
}

std::string CannotWriteText(int error)
{
    return "cannot write: " + std::generic_category().message(error != 0 ? error : EIO);
}

bool ReadStandardInput(std::string& bytes, std::size_t limit, std::string& error)
{
    SetStdinBinary();
    bytes.clear();
    char block[1 << 16];
    for (;;) {
        errno = 0;
        const std::size_t got = std::fread(block, 1, sizeof block, stdin);
        if (got > limit - bytes.size()) {
            error = "more than " + CountText(limit, "byte", "bytes");
            return false;
        }
        bytes.append(block, got);
        if (got < sizeof block) break;
    }
    if (std::ferror(stdin)) {
        error = "cannot be read: " + std::generic_category().message(errno != 0 ? errno : EIO);
        return false;
    }
    return true;
}

#ifndef _WIN32
namespace {

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);
std::atomic<bool> gWatching{false}; // a TInterruptWatch lives
std::atomic<int> gNoted{0};         // the signal it noted, or 0

// Puts the default action back and raises the signal: once the handler returns (or at
// once, outside one), it ends the program with the status a shell reports for it.
void EndBySignal(int signal)
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    raise(signal);
}

extern "C" void RemoveTemporaryFilesAndStop(int signal)
{
    const int saved = errno;
    // Only a flag here: the main thread says what the run leaves behind, and stops.
    int none = 0;
    if (gWatching.load() && gNoted.compare_exchange_strong(none, signal)) {
        errno = saved;
        return;
    }
    RemoveTemporaryFiles();
    EndBySignal(signal);
    errno = saved;
}

} // namespace
#endif

void RemoveTemporaryFilesOnSignals()
{
#ifndef _WIN32
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction previous {};
        if (sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = RemoveTemporaryFilesAndStop;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
#endif
}

namespace {

std::shared_mutex gCommitGate;          // held whole by Halt, for good
std::atomic<std::size_t> gCommitted{0}; // files committed through TInterruptWatch::Commit

} // namespace

bool TInterruptWatch::Commit(TAtomicFile& file)
{
    const std::shared_lock gate(gCommitGate);
    if (!file.Commit()) return false;
    ++gCommitted;
    return true;
}

std::size_t TInterruptWatch::Halt()
{
    gCommitGate.lock(); // never unlocked: the program ends by Stop
    RemoveTemporaryFiles();
    return gCommitted.load();
}

TInterruptWatch::TInterruptWatch()
{
    gCommitted.store(0);
#ifndef _WIN32
    gNoted.store(0);
    gWatching.store(true);
#endif
}

TInterruptWatch::~TInterruptWatch()
{
#ifndef _WIN32
    gWatching.store(false);
    // A signal noted after the run's last look: it acts now, as it would have outside.
    if (gNoted.load() != 0) Stop();
#endif
}

bool TInterruptWatch::Interrupted()
{
#ifndef _WIN32
    return gNoted.load() != 0;
#else
    return false;
#endif
}

void TInterruptWatch::Stop()
{
#ifndef _WIN32
    RemoveTemporaryFiles();
    const int signal = gNoted.load();
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    EndBySignal(signal);
    std::_Exit(128 + signal); // not reached: the signal has ended the program
#else
    std::_Exit(kExitFailed);
#endif
}

int UsageError(std::string_view program, std::string_view error)
{
    const std::string name(program);
    WriteStderr(name + ": " + OneLine(error) + "\nTry '" + name + " --help' for more information.\n");
    return kExitUsage;
}

void PrintVersion(std::string_view program)
{
    std::printf("%.*s %s\n", static_cast<int>(program.size()), program.data(), VELKOR_VERSION);
}

void PrintError(std::string_view program, std::string_view text)
{
    std::string line(program);
    line += ": ";
    line += OneLine(text);
    line += '\n';
    WriteStderr(line);
}

} // namespace cli
