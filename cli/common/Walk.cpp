#include "Walk.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <unordered_map>

#ifdef _WIN32
#include "platform/Windows.h"
#else
#include <sys/stat.h>
#endif

#include "platform/CodePage.h"

namespace cli {

namespace fs = std::filesystem;

namespace {

using TName = fs::path::string_type;
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// Whether a file name, in 8-bit text or as the system holds it, ends in ".rgd", any case.
template <typename Char> bool HasRgdExtension(std::basic_string_view<Char> name)
{
    static constexpr char kExtension[] = ".rgd";
    if (name.size() < 4) return false;
    for (std::size_t i = 0; i < 4; ++i) {
        using TUnit = std::make_unsigned_t<Char>;
        const auto c = static_cast<std::uint32_t>(static_cast<TUnit>(name[name.size() - 4 + i]));
        if (c >= 0x80 || std::tolower(static_cast<int>(c)) != kExtension[i]) return false;
    }
    return true;
}

bool HasRgdExtension(const TName& name)
{
    return HasRgdExtension(std::basic_string_view<TName::value_type>(name));
}

// A path as the file system compares names: Windows file names do not differ by case
// (PLAIN.txt is plain.txt); elsewhere the path itself.
fs::path CaseKey(fs::path path)
{
#ifdef _WIN32
    const std::wstring& name = path.native();
    std::wstring upper(name.size(), L'\0');
    const int length = static_cast<int>(name.size());
    if (length > 0 &&
        LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, name.data(), length, upper.data(), length) == length)
        path = fs::path(std::move(upper));
#endif
    return path;
}

// The same output file for two spellings of its path compares equal: the output folder
// with its links resolved (once per run), then the path below it.
fs::path SameFileKey(const fs::path& outDir, const fs::path& below)
{
    return CaseKey((outDir / below).lexically_normal());
}

// The path with its links, "." and ".." resolved as far as it exists, made absolute.
fs::path Resolved(const fs::path& path)
{
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    if (ec) return path.lexically_normal();
    auto resolved = fs::weakly_canonical(absolute, ec);
    return ec ? absolute.lexically_normal() : resolved;
}

std::string ErrorText(const std::error_code& ec)
{
    return std::generic_category().message(ec.value());
}

class TWalker {
public:
    TWalker(const fs::path& outDir, std::string_view extension, bool sizes, const std::function<void(TJob&&)>& take,
            std::vector<TNotice>& notices, bool& failed, const std::function<bool()>& stopped)
        : outDir_(outDir), resolvedOutDir_(Resolved(outDir)), top_(SameFileKey(resolvedOutDir_, {}).native().size()),
          extension_(extension), sizes_(sizes), take_(take), notices_(notices), failed_(failed), stopped_(stopped)
    {
    }

    // A file named on the command line, known as an input before any folder is walked.
    void AddInput(const fs::path& input) { inputs_.Add(input); }

    // Every .rgd file below the folder (see WalkFolder).
    void Walk(const fs::path& top)
    {
        WalkFolder(
            top, [](const TName& name) { return HasRgdExtension(name); },
            [this](const fs::directory_entry& entry, const fs::path& relative, bool broken) {
                std::error_code ec;
                const auto size = sizes_ && !broken ? entry.file_size(ec) : 0;
                Add(entry.path(), relative, ec ? 0 : size); // a broken one: listing it says what is wrong
            },
            notices_, failed_, stopped_);
    }

    // One file named on the command line.
    void AddNamed(const std::string& file, const std::string& outDir)
    {
        TJob job;
        job.input = file;
        job.targetText = OutputNameFor(outDir, file, extension_);
        job.target = PathFromText(job.targetText);
        job.relative = PathFromText(file).filename();
        std::error_code ec;
        const auto size = sizes_ ? fs::file_size(PathFromText(file), ec) : 0;
        job.inputBytes = ec ? 0 : size;
        fs::path below = job.target->filename(); // taken before the job moves
        Push(std::move(job), PathFromText(file), std::move(below));
    }

    // The jobs held for the whole walk settled, and the notices about outputs that are
    // inputs put after the walk's own.
    void Finish()
    {
        for (TCandidate& candidate : held_) Settle(candidate, inputs_.Holds(*candidate.job.target));
        held_.clear();
        notices_.insert(notices_.end(), inputNotices_.begin(), inputNotices_.end());
        inputNotices_.clear();
    }

private:
    void Add(const fs::path& file, const fs::path& relative, std::uint64_t size)
    {
        TName name = relative.filename().native();
        if (!extension_.empty()) {
            if (name.size() > 4) name.resize(name.size() - 4); // the .rgd extension
            name += fs::path(std::string(extension_)).native();
        }
        TJob job;
        job.input = PathText(file);
        job.target = outDir_ / relative.parent_path() / name;
        job.relative = relative;
        job.targetText = PathText(*job.target);
        job.inputBytes = size;
        job.makeFolder = true;
        Push(std::move(job), file, relative.parent_path() / name);
    }

    // A job with its input as a path and its output below the output folder.
    struct TCandidate {
        TJob job;
        fs::path below;
    };

    // Settled at once when the inputs so far tell whether its output is one of them; held
    // for the end of the walk otherwise, and so is every job after it, which keeps the
    // order in which outputs are claimed.
    void Push(TJob job, const fs::path& input, fs::path below)
    {
        inputs_.Add(input);
        TCandidate candidate{std::move(job), std::move(below)};
        if (held_.empty()) {
            if (const auto holds = inputs_.HoldsSoFar(*candidate.job.target)) {
                Settle(candidate, *holds);
                return;
            }
        }
        held_.push_back(std::move(candidate));
    }

    // Settles what the job writes before it is written: a job whose output is one of the
    // inputs is dropped with a notice; of jobs whose outputs clash (the same file, or a
    // file where another needs a folder) the first in input order keeps its output and
    // the later ones are refused, naming it. So the plan is the same for any number of
    // jobs, and no run writes over its own input.
    void Settle(TCandidate& candidate, bool isInput)
    {
        TJob& job = candidate.job;
        const std::string its = "not listed: its output " + job.targetText;
        if (isInput) {
            inputNotices_.push_back({job.input, its + " is an input of this run"});
            failed_ = true;
            return;
        }
        auto claimOf = [this](std::size_t at) { return owners_[at].target + ", the output of " + owners_[at].input; };
        const fs::path key = SameFileKey(resolvedOutDir_, candidate.below);
        // The folders the output lies in below the output folder, innermost first.
        std::vector<TName> above;
        for (fs::path folder = key.parent_path(); folder.native().size() > top_; folder = folder.parent_path())
            above.push_back(folder.native());
        if (const auto file = files_.find(key.native()); file != files_.end()) {
            job.refusal = its + " is already the output of " + owners_[file->second].input;
        } else if (const auto folder = folders_.find(key.native()); folder != folders_.end()) {
            job.refusal = its + " is the folder of " + claimOf(folder->second);
        } else {
            for (const auto& folderKey : above) {
                if (const auto file = files_.find(folderKey); file != files_.end()) {
                    job.refusal = its + " would lie in " + claimOf(file->second);
                    break;
                }
            }
        }
        if (!job.refusal) {
            const std::size_t at = owners_.size();
            owners_.push_back({job.input, job.targetText});
            files_.emplace(key.native(), at);
            for (const auto& folderKey : above) folders_.emplace(folderKey, at);
        }
        take_(std::move(job));
    }

    // A job that keeps its output, as later jobs name it.
    struct TOwner {
        std::string input;
        std::string target;
    };

    fs::path outDir_;
    fs::path resolvedOutDir_;
    std::size_t top_; // the length of the output folder's key
    std::string_view extension_;
    bool sizes_;
    const std::function<void(TJob&&)>& take_;
    std::vector<TNotice>& notices_;
    bool& failed_;
    const std::function<bool()>& stopped_;
    TInputSet inputs_;
    std::vector<TCandidate> held_;
    std::vector<TNotice> inputNotices_;
    std::vector<TOwner> owners_;
    // Keyed by the path's text: paths compare part by part, which costs more than a run of
    // thousands of files should spend here.
    std::unordered_map<TName, std::size_t> files_;   // an output: its owner
    std::unordered_map<TName, std::size_t> folders_; // an output folder: the first owner below it
};

} // namespace

void WalkFolder(
    const fs::path& top, const std::function<bool(const fs::path::string_type& name)>& wanted,
    const std::function<void(const fs::directory_entry& entry, const fs::path& relative, bool broken)>& found,
    std::vector<TNotice>& notices, bool& failed, const std::function<bool()>& stopped)
{
    struct Frame {
        fs::path folder;    // as reached, for reading and for messages
        fs::path relative;  // below the folder named on the command line
        fs::path canonical; // with every link resolved, to see loops
        std::size_t parent; // the enclosing frame, or kNone
        std::vector<fs::directory_entry> entries;
        std::size_t next = 0;
    };
    std::vector<Frame> stack;
    auto enter = [&](const fs::path& folder, fs::path relative, std::size_t parent) {
        std::error_code ec;
        fs::path canonical = fs::canonical(folder, ec);
        if (ec) canonical = folder;
        // A folder that is its own ancestor through a link would be walked forever.
        for (std::size_t at = parent; at != kNone; at = stack[at].parent) {
            if (stack[at].canonical == canonical) {
                notices.push_back({PathText(folder), "symbolic link loop, not followed"});
                return;
            }
        }
        std::vector<fs::directory_entry> entries;
        fs::directory_iterator it(folder, ec);
        for (; !ec && it != fs::directory_iterator(); it.increment(ec)) entries.push_back(*it);
        if (ec) {
            notices.push_back({PathText(folder), "cannot read the folder: " + ErrorText(ec)});
            failed = true;
            if (entries.empty()) return;
        }
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
            return a.path().filename().native() < b.path().filename().native();
        });
        stack.push_back({folder, std::move(relative), std::move(canonical), parent, std::move(entries)});
    };
    enter(top, fs::path(), kNone);
    while (!stack.empty()) {
        if (stopped && stopped()) return;
        const std::size_t current = stack.size() - 1;
        Frame& frame = stack.back();
        if (frame.next >= frame.entries.size()) {
            stack.pop_back();
            continue;
        }
        const fs::directory_entry& entry = frame.entries[frame.next++];
        const fs::path name = entry.path().filename();
        std::error_code ec;
        // The entry's own type comes with the folder's listing; only a link costs a
        // look at what it leads to.
        fs::file_status status(entry.is_symlink(ec)        ? fs::file_type::symlink
                               : entry.is_directory(ec)    ? fs::file_type::directory
                               : entry.is_regular_file(ec) ? fs::file_type::regular
                                                           : fs::file_type::unknown);
        if (!ec && fs::is_symlink(status)) status = entry.status(ec); // links followed
        if (ec) {
            if (ec == std::errc::too_many_symbolic_link_levels)
                notices.push_back({PathText(entry.path()), "symbolic link loop, not followed"});
            else if (wanted(name.native()))
                found(entry, frame.relative / name, true);
            continue;
        }
        if (fs::is_directory(status)) {
            fs::path relative = frame.relative / name;
            enter(entry.path(), std::move(relative), current); // frame is no longer valid
            continue;
        }
        if (fs::is_regular_file(status) && wanted(name.native())) found(entry, frame.relative / name, false);
    }
}

std::string PathText(const fs::path& path)
{
    return NameFromPath(path);
}

std::filesystem::path PathFromText(const std::string& text)
{
    return PathFromName(text);
}

std::string OutputNameFor(const std::string& outDir, const std::string& file, std::string_view extension)
{
#ifdef _WIN32
    constexpr const char* kSeparators = "\\/:";
#else
    constexpr const char* kSeparators = "/";
#endif
    const auto separator = file.find_last_of(kSeparators);
    std::string name = separator == std::string::npos ? file : file.substr(separator + 1);
    if (!extension.empty() && name.size() > 4 && HasRgdExtension(std::string_view(name))) name.resize(name.size() - 4);
    std::string target = outDir;
    if (std::strchr(kSeparators, target.back()) == nullptr) target += '/';
    return target + name + std::string(extension);
}

namespace {

#ifndef _WIN32
// The file a path leads to, by device and number; none when there is none.
std::optional<std::pair<std::uint64_t, std::uint64_t>> FileId(const fs::path& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return std::nullopt;
    return std::pair<std::uint64_t, std::uint64_t>(info.st_dev, info.st_ino);
}
#endif

} // namespace

TInputSet::TInputSet(const std::vector<fs::path>& inputs)
{
    for (const auto& input : inputs) Add(input);
}

void TInputSet::Add(const fs::path& input)
{
#ifdef _WIN32
    inputs_.push_back(input); // for another name of the same file
#else
    // One look at each file: its identity covers every spelling and every name of it.
    if (const auto id = FileId(input)) {
        ids_.insert(*id);
        return;
    }
#endif
    keys_.insert(CaseKey(Resolved(input)));
}

std::optional<bool> TInputSet::HoldsSoFar(const fs::path& target) const
{
#ifndef _WIN32
    if (const auto id = FileId(target)) return ids_.contains(*id) ? std::optional<bool>(true) : std::nullopt;
    return !keys_.empty() && keys_.contains(Resolved(target));
#else
    if (Holds(target)) return true;
    std::error_code ec;
    if (fs::exists(target, ec) || ec) return std::nullopt;
    return false;
#endif
}

bool TInputSet::Holds(const fs::path& target) const
{
#ifndef _WIN32
    if (const auto id = FileId(target)) return ids_.contains(*id);
    return !keys_.empty() && keys_.contains(Resolved(target));
#else
    if (keys_.contains(CaseKey(Resolved(target)))) return true;
    // Another name of the same file: only a file of several names can have one.
    std::error_code ec;
    const auto names = fs::hard_link_count(target, ec);
    if (ec || names < 2) return false;
    for (const auto& input : inputs_)
        if (fs::equivalent(target, input, ec)) return true;
    return false;
#endif
}

bool TFolderMaker::Make(const fs::path& folder, std::string& error)
{
    if (folder.empty()) return true;
    const std::lock_guard lock(mutex_);
    if (made_.contains(folder)) return true;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec)) {
        error = "cannot create the folder " + PathText(folder) + ": " +
                (ec ? ErrorText(ec) : std::string("a file is in the way"));
        return false;
    }
    made_.insert(folder);
    return true;
}

bool IsSameOrInside(const fs::path& inner, const fs::path& outer)
{
    const fs::path in = CaseKey(Resolved(inner));
    const fs::path out = CaseKey(Resolved(outer));
    auto a = in.begin();
    for (auto b = out.begin(); b != out.end(); ++a, ++b) {
        if (b->empty() && std::next(b) == out.end()) break; // a trailing separator
        if (a == in.end() || *a != *b) return false;
    }
    return true;
}

void StreamBatch(const std::vector<std::string>& inputs, const std::string& outDir, std::string_view extension,
                 bool sizes, const std::function<void(TJob&& job)>& take, std::vector<TNotice>& notices, bool& failed,
                 const std::function<bool()>& stopped)
{
    TWalker walker(PathFromText(outDir), extension, sizes, take, notices, failed, stopped);
    std::vector<char> folders(inputs.size(), 0);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        std::error_code ec;
        const fs::path path = PathFromText(inputs[i]);
        folders[i] = fs::is_directory(path, ec) ? 1 : 0;
        if (folders[i] == 0) walker.AddInput(path);
    }
    for (std::size_t i = 0; i < inputs.size() && !(stopped && stopped()); ++i) {
        if (folders[i] != 0)
            walker.Walk(PathFromText(inputs[i]));
        else
            walker.AddNamed(inputs[i], outDir);
    }
    walker.Finish();
}

TPlan PlanBatch(const std::vector<std::string>& inputs, const std::string& outDir, std::string_view extension,
                bool sizes)
{
    TPlan plan;
    StreamBatch(
        inputs, outDir, extension, sizes, [&plan](TJob&& job) { plan.jobs.push_back(std::move(job)); }, plan.notices,
        plan.failed);
    return plan;
}

} // namespace cli
