// velkor-dump: lists game-data files as text from the command line. The bytes it writes
// are those the window's Save TXT writes after Open RGD, so the two are interchangeable.

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "VelkorVersion.h"
#include "common/AtomicFile.h"
#include "common/Common.h"
#include "gamedata/RgdCommon.h"
#include "gamedata/RgdFile.h"
#include "platform/CodePage.h"
#include "platform/ExePath.h"
#include "platform/List.h"
#include "platform/MessageBox.h"
#include "platform/Strings.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kProgram = "velkor-dump";

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

constexpr const char* kHelp =
    R"HELP(Usage: velkor-dump [--dictionary FILE] FILE.rgd
       velkor-dump [--dictionary FILE] -o OUT.txt FILE.rgd
       velkor-dump [--dictionary FILE] --out-dir DIR FILE.rgd...

Lists a game-data file (.rgd) as text: a header block of sixteen lines, then one line
per value. The bytes written are exactly those the Velkor window saves with Save TXT
after Open RGD: the lines with CR LF between them and nothing after the last one.

  FILE.rgd            alone: the listing goes to standard output
  -o OUT.txt          write the listing of the one FILE.rgd to OUT.txt
  --out-dir DIR       list each FILE.rgd into DIR/NAME.txt, where NAME is the file's
                      name without its .rgd extension (any case; a name without that
                      extension keeps its whole name); goes on past failures; a name
                      that an earlier file of the same run already took is refused
  --dictionary FILE   name the keys with this dictionary instead of RGD_DIC.TXT
                      beside the velkor-dump executable
  -h, --help          show this help and exit
  --version           show the version and exit
  --                  end of options: every later argument is a file
The long options also take their value after "=", as in --out-dir=DIR.

Output files are written to a temporary file in the same folder and renamed over the
target only when complete, so a failure never leaves a half-written or destroyed file.

Warnings and errors go to standard error, one line each, as
  velkor-dump: FILE: text
where FILE is the file concerned (the dictionary for "Could not load RGD dictionary,
sorry."). A dictionary that cannot be loaded is a warning: the keys are then listed
without names, as "(null)". With --out-dir and standard error on a terminal, a progress
line (files done / total) is shown there.

Exit status: 0 when every file was listed, 1 when any was refused or failed, 2 for
wrong usage.
)HELP";

// Messages to standard error, and the progress line of a batch run, which a message
// first wipes so the two never share a line.
class TReporter {
public:
    void EnableProgress(std::size_t total)
    {
        total_ = total;
        progress_ = true;
    }

    void Message(const std::string& subject, std::string_view text)
    {
        WipeProgress();
        std::fprintf(stderr, "%s: %s: %.*s\n", kProgram, subject.c_str(), static_cast<int>(text.size()), text.data());
        std::fflush(stderr);
    }

    void Progress(std::size_t done)
    {
        if (!progress_) return;
        char line[64];
        const int length = std::snprintf(line, sizeof line, "\r%s: %zu/%zu files", kProgram, done, total_);
        std::fputs(line, stderr);
        std::fflush(stderr);
        shown_ = static_cast<std::size_t>(length) - 1;
    }

    void WipeProgress()
    {
        if (shown_ == 0) return;
        std::fprintf(stderr, "\r%*s\r", static_cast<int>(shown_), "");
        std::fflush(stderr);
        shown_ = 0;
    }

private:
    bool progress_ = false;
    std::size_t total_ = 0;
    std::size_t shown_ = 0; // length of the progress line on screen, 0 when none is
};

bool StderrIsTerminal()
{
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(fileno(stderr)) != 0;
#endif
}

struct TOptions {
    std::optional<std::string> dictionary;
    std::optional<std::string> output;
    std::optional<std::string> outDir;
    std::vector<std::string> files;
    bool help = false;
    bool version = false;
};

struct TUsageError {
    std::string text;
};

// Reads the command line; a TUsageError describes what is wrong with it.
std::optional<TOptions> ParseArguments(int argc, char** argv, TUsageError& error)
{
    TOptions options;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (optionsEnded || arg == "-" || !arg.starts_with("-")) {
            options.files.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            continue;
        }
        if (arg == "--version") {
            options.version = true;
            continue;
        }
        // Options with a value: "--name VALUE", "--name=VALUE", "-o VALUE".
        std::optional<std::string>* slot = nullptr;
        std::string_view name = arg;
        std::optional<std::string_view> inlineValue;
        if (const auto equals = arg.find('='); arg.starts_with("--") && equals != std::string_view::npos) {
            name = arg.substr(0, equals);
            inlineValue = arg.substr(equals + 1);
        }
        if (name == "--dictionary")
            slot = &options.dictionary;
        else if (name == "-o")
            slot = &options.output;
        else if (name == "--out-dir")
            slot = &options.outDir;
        if (slot == nullptr) {
            error.text = "unknown option '" + std::string(arg) + "'";
            return std::nullopt;
        }
        if (slot->has_value()) {
            error.text = "option " + std::string(name) + " given twice";
            return std::nullopt;
        }
        if (inlineValue) {
            *slot = std::string(*inlineValue);
        } else if (i + 1 < argc) {
            *slot = std::string(argv[++i]);
        } else {
            error.text = "option " + std::string(name) + " needs a value";
            return std::nullopt;
        }
        if ((*slot)->empty()) {
            error.text = "option " + std::string(name) + " needs a value that is not empty";
            return std::nullopt;
        }
    }
    if (options.help || options.version) return options;
    if (options.output && options.outDir) {
        error.text = "-o and --out-dir cannot be used together";
        return std::nullopt;
    }
    if (options.files.empty()) {
        error.text = "no input file";
        return std::nullopt;
    }
    if (!options.outDir && options.files.size() > 1) {
        error.text = "more than one input file needs --out-dir";
        return std::nullopt;
    }
    return options;
}

// Why a file that Load reported as unreadable could not be read.
std::string ReadFailureText(const std::string& path)
{
    std::error_code ec;
    const fs::path file = PathFromAnsi(path);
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
    using Sink = std::function<bool(std::string_view)>;
    explicit TBlockText(Sink sink) : sink_(std::move(sink)), block_(std::make_unique_for_overwrite<char[]>(kBlockSize))
    {
    }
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
    Sink sink_;
    std::unique_ptr<char[]> block_;
    std::size_t used_ = 0;
    bool first_ = true;
    bool ok_ = true;
};

void SetStdoutBinary()
{
#ifdef _WIN32
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY); // CR LF goes out as it is, not as CR CR LF
#endif
}

// Loads one file into the document and writes its listing to the target file, or to
// standard output when there is none; on failure reports why and returns false. A file
// that is refused writes nothing, and a target file is replaced only by a whole listing.
// The document's dictionary serves every file of a run.
bool ListFile(TRGDFile& document, const std::string& path, const std::optional<std::string>& target,
              TReporter& reporter)
{
    try {
        document.fileName = path;
        const TStatus loaded = document.Load();
        if (loaded != rcOk) {
            reporter.Message(path, StatusText(loaded, path));
            document.Clear();
            return false;
        }
        std::optional<TAtomicFile> file;
        int stdoutError = 0;
        TBlockText::Sink sink = [&stdoutError](std::string_view block) {
            errno = 0;
            if (std::fwrite(block.data(), 1, block.size(), stdout) == block.size()) return true;
            stdoutError = errno;
            return false;
        };
        if (target) {
            file.emplace(PathFromAnsi(*target));
            if (!file->Open()) {
                reporter.Message(*target, "cannot write: " + file->Error());
                document.Clear();
                return false;
            }
            sink = [&file](std::string_view block) { return file->Write(block); };
        }
        TBlockText text(std::move(sink));
        const TStatus listed = document.ToStrings(&text);
        bool written = text.Finish();
        document.Clear();
        if (listed != rcOk) {
            reporter.Message(path, StatusText(listed, path));
            return false;
        }
        if (file) {
            if (written) written = file->Commit();
            if (!written) reporter.Message(*target, "cannot write: " + file->Error());
        } else {
            errno = 0;
            if (written && (std::fflush(stdout) != 0 || std::ferror(stdout))) {
                written = false;
                stdoutError = errno;
            }
            if (!written)
                reporter.Message("standard output", std::string("cannot write: ") + std::strerror(stdoutError));
        }
        return written;
    } catch (const EListError& error) {
        reporter.Message(path, error.what());
    } catch (const std::bad_alloc&) {
        reporter.Message(path, "out of memory");
    }
    document.Clear();
    return false;
}

// DIR/NAME.txt, NAME being the input's file name without an .rgd extension in any case
// (a name with another extension keeps it). Names stay 8-bit text, as given.
std::string OutputNameFor(const std::string& outDir, const std::string& file)
{
#ifdef _WIN32
    constexpr const char* kSeparators = "\\/:";
#else
    constexpr const char* kSeparators = "/";
#endif
    const auto separator = file.find_last_of(kSeparators);
    std::string name = separator == std::string::npos ? file : file.substr(separator + 1);
    if (name.size() > 4) {
        std::string extension = name.substr(name.size() - 4);
        for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (extension == ".rgd") name.resize(name.size() - 4);
    }
    std::string target = outDir;
    if (std::strchr(kSeparators, target.back()) == nullptr) target += '/';
    return target + name + ".txt";
}

// The same output file for two spellings of its path compares equal.
fs::path SameFileKey(const fs::path& path)
{
    std::error_code ec;
    auto key = fs::weakly_canonical(path, ec);
    if (ec) key = path.lexically_normal();
#ifdef _WIN32
    // Windows file names do not differ by case: PLAIN.txt is plain.txt.
    const std::wstring& name = key.native();
    std::wstring upper(name.size(), L'\0');
    const int length = static_cast<int>(name.size());
    if (length > 0 &&
        LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, name.data(), length, upper.data(), length) == length)
        key = fs::path(std::move(upper));
#endif
    return key;
}

std::string DefaultDictionaryPath()
{
    return DirectoryOf(ExecutablePath()) + kDictionaryFileName;
}

int Run(const TOptions& options)
{
    TReporter reporter;
    // The subject of the data classes' warnings: the dictionary while it loads, then the
    // file being listed.
    std::string subject = options.dictionary.value_or(DefaultDictionaryPath());
    ScopedMessageBoxHook hook(
        [&](const std::string& text, const std::string& /*caption*/) { reporter.Message(subject, text); });

    const auto document =
        options.dictionary ? std::make_unique<TRGDFile>(*options.dictionary) : std::make_unique<TRGDFile>();

    if (!options.outDir) {
        const std::string& file = options.files.front();
        subject = file;
        if (!options.output) SetStdoutBinary();
        return ListFile(*document, file, options.output, reporter) ? kExitOk : kExitFailed;
    }

    std::error_code ec;
    if (!fs::is_directory(PathFromAnsi(*options.outDir), ec)) {
        reporter.Message(*options.outDir, "no such folder");
        return kExitFailed;
    }
    if (StderrIsTerminal()) reporter.EnableProgress(options.files.size());
    // Which input each output of this run came from, so two inputs of the same name in
    // different folders do not silently overwrite each other.
    std::set<fs::path> written;
    int exitCode = kExitOk;
    std::size_t done = 0;
    reporter.Progress(done);
    for (const auto& file : options.files) {
        subject = file;
        const std::string target = OutputNameFor(*options.outDir, file);
        const fs::path key = SameFileKey(PathFromAnsi(target));
        if (written.contains(key)) {
            reporter.Message(file, "not listed: " + target + " was already written in this run");
            exitCode = kExitFailed;
        } else if (ListFile(*document, file, target, reporter)) {
            written.insert(key);
        } else {
            exitCode = kExitFailed;
        }
        reporter.Progress(++done);
    }
    reporter.WipeProgress();
    return exitCode;
}

} // namespace

int main(int argc, char** argv)
{
    TUsageError usage;
    const auto options = ParseArguments(argc, argv, usage);
    if (!options) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", kProgram, usage.text.c_str(), kProgram);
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
