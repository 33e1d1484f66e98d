#pragma once

// What every command-line program of Velkor shares about its command line: options
// declared once with CLI11, from which --help is made; -h/--help and --version; wrong
// usage as one line and exit status 2; the arguments read whole on Windows.

#include <cstddef>
#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Heap.h"

class TAtomicFile;

// CLI11 is large: only the files that declare options include it (CLI/CLI.hpp).
namespace CLI {
class App;
class Validator;
} // namespace CLI

namespace cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// What --help says of both programs alike: the standard streams, messages, temporary
// files. A paragraph of each program's footer.
inline constexpr const char* kSharedHelp =
    R"HELP("-" stands for standard input as an input file (velkor-dump's FILE.rgd,
velkor-patch's EDITED) and "-o -" for standard output; messages name them "standard
input" and "standard output". A file named "-" is "./-".

Every message is one line: control characters in names and values (CR, LF, tab and
the like) are shown escaped, as \r, \n, \t and \xNN.

SIGINT, SIGTERM or SIGHUP while an output file is written (under a temporary name
beside its target) removes the temporary file before the program ends. With --out-dir
the run then begins no other file and says in one line how many files it wrote, all of
them whole; a second signal ends it at once.)HELP";

// The flags every program has besides its own options.
struct TCommonFlags {
    bool help = false;
    bool version = false;
};

// Sets the app up as every program's is: -h/--help and --version read like any other
// flag (so that the program decides what they do), nothing read as a Windows-style "/x"
// option, and a help text that begins with intro (the usage lines and what the program
// does) and ends with footer, the options between them in the order declared.
void SetUpApp(CLI::App& app, TCommonFlags& flags, std::string intro, std::string footer);

// The options both programs have, declared with one text each so that their --help and
// manual pages read the same.
inline constexpr unsigned kMaxJobs = 1024;
// -j,--jobs N: 1 to kMaxJobs.
void AddJobsOption(CLI::App& app, std::optional<unsigned>& jobs);
// -q,--quiet.
void AddQuietOption(CLI::App& app, bool& quiet);
// --dictionary FILE.
void AddDictionaryOption(CLI::App& app, std::optional<std::string>& dictionary);

// A -j value: 1 to kMaxJobs in decimal digits; none for anything else.
std::optional<unsigned> ParseJobs(std::string_view text);

// Reads the arguments (the program's own name left out) by the app's declarations; false
// with error set to one line on wrong usage.
bool ParseArgs(CLI::App& app, const std::vector<std::string>& args, std::string& error);

// Refuses an empty value: "needs a value that is not empty".
const CLI::Validator& NotEmpty();

// The program's arguments, its own name left out. On Windows they are read from the wide
// command line and handed on as PathText writes paths.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// "-" names standard input or standard output on the command line (a file of that name is
// "./-"); messages name them so.
inline constexpr std::string_view kStandardStream = "-";
inline constexpr const char* kStandardInputText = "standard input";
inline constexpr const char* kStandardOutputText = "standard output";

// Sets standard input or output to bytes as they are: on Windows no CR LF translation
// (and no end at a Ctrl-Z); elsewhere nothing to do.
void SetStdinBinary();
void SetStdoutBinary();

// Writes bytes to standard output: false with errno's number in error when that fails.
bool WriteStdout(std::string_view bytes, int& error);
// Flushes standard output: false, with error set when it was not yet, when that or any
// earlier write to it failed.
bool FlushStdout(int& error);
// "cannot write: REASON" for a write that failed with the error number (EIO when none).
std::string CannotWriteText(int error);

// Reads standard input to its end, up to limit bytes; false with error set (one line,
// without a name) when it cannot be read or holds more.
bool ReadStandardInput(std::string& bytes, std::size_t limit, std::string& error);

// "PROGRAM: ERROR" and "Try 'PROGRAM --help' for more information." on standard error;
// returns kExitUsage.
int UsageError(std::string_view program, std::string_view error);

// Writes "PROGRAM VERSION" and a line end to standard output.
void PrintVersion(std::string_view program);

// "PROGRAM: TEXT" and a line end on standard error, as every message of a program.
void PrintError(std::string_view program, std::string_view text);

// On SIGINT, SIGTERM or SIGHUP the temporary files being written are removed
// (RemoveTemporaryFiles) and the signal then ends the program as it would have. A signal
// the program was started with ignored (nohup, "&" in a script) stays ignored. Nothing
// on Windows.
void RemoveTemporaryFilesOnSignals();

// While an object lives (the jobs of a folder run), SIGINT, SIGTERM and SIGHUP are noted
// rather than acted on, so that the run can say on its main thread what it leaves behind
// and then Stop; a second signal meanwhile acts at once, as outside. One at a time; on
// Windows nothing is noted.
class TInterruptWatch {
public:
    TInterruptWatch();
    ~TInterruptWatch();
    TInterruptWatch(const TInterruptWatch&) = delete;
    TInterruptWatch& operator=(const TInterruptWatch&) = delete;

    // Whether a signal has been noted.
    static bool Interrupted();
    // Commits a file of the run (TAtomicFile::Commit) and counts it; once Halt is called
    // it waits for the program to end instead.
    static bool Commit(TAtomicFile& file);
    // Holds back every later Commit, waits for those under way, and removes the temporary
    // files being written: what the run has written stays as it is from now on. The number
    // of files committed since the object was made.
    static std::size_t Halt();
    // Removes the temporary files being written (RemoveTemporaryFiles) and ends the program
    // by the signal noted, as the signal would have ended it.
    [[noreturn]] static void Stop();
};

// The whole of a program's main. parse(args, error) reads the arguments into options that
// have help and version flags, or gives none with error set; --help prints help(), --version
// the version, and otherwise run(options) gives the exit status. An exception that escapes
// run is one line and exit status 1. The heap is set up first (SetUpHeap).
template <class Parse, class Help, class Run>
int Main(std::string_view program, int argc, char** argv, Parse parse, Help help, Run run)
{
    SetUpHeap();
    RemoveTemporaryFilesOnSignals();
    std::string usage;
    const auto options = parse(ProgramArguments(argc, argv), usage);
    if (!options) return UsageError(program, usage);
    if (options->help) {
        std::fputs(help().c_str(), stdout);
        return kExitOk;
    }
    if (options->version) {
        PrintVersion(program);
        return kExitOk;
    }
    try {
        return run(*options);
    } catch (const std::bad_alloc&) {
        PrintError(program, "out of memory");
    } catch (const std::exception& error) {
        PrintError(program, error.what());
    }
    return kExitFailed;
}

} // namespace cli
