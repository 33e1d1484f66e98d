#include "gamedata/RgdFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "common/ByteReader.h"
#include "common/Common.h"
#include "dictionary/RgdDic.h"
#include "gamedata/RgdRefTable.h"
#include "gamedata/RgdText.h"
#include "gamedata/RgdTreeBuilder.h"
#include "platform/CodePage.h"
#include "platform/DataPath.h"
#include "platform/ExePath.h"
#include "platform/MessageBox.h"

namespace {

constexpr char kMagic[] = "Relic Chunky";
constexpr std::int32_t kMagicLength = 12;
constexpr std::int32_t kChunkTypeOffset = 24;
constexpr std::int32_t kChunkTypeLength = 8;

// Text from the file, with every byte outside printable ASCII written \xHH.
void AppendPrintable(std::string& out, std::string_view text)
{
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            out.push_back(c);
            continue;
        }
        out += "\\x";
        out.push_back(rgdtext::kHexDigits[byte >> 4]);
        out.push_back(rgdtext::kHexDigits[byte & 0xF]);
    }
}

// What a dictionary's file holds, told apart without keeping its bytes: its size, its time
// of last change, and a hash of its bytes read in pieces. The hash catches a change that
// keeps the size within the clock's step.
struct TFileMark {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type changed;
    std::uint64_t hash = 0;
    bool operator==(const TFileMark&) const = default;
};

// The file's size and time of last change, without reading it.
std::optional<TFileMark> StatOf(const std::filesystem::path& name)
{
    std::error_code ec;
    TFileMark mark;
    mark.changed = std::filesystem::last_write_time(name, ec);
    if (ec) return std::nullopt;
    mark.size = std::filesystem::file_size(name, ec);
    if (ec) return std::nullopt;
    return mark;
}

// The whole mark: the file read through in pieces and hashed as a load hashes it.
std::optional<TFileMark> MarkOf(const std::string& path)
{
    struct TCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::optional<TFileMark> mark = StatOf(PathFromName(path));
    if (!mark) return std::nullopt;
    const std::unique_ptr<std::FILE, TCloser> file(OpenFile(path, "rb"));
    if (!file) return std::nullopt;
    constexpr std::size_t kPiece = std::size_t{1} << 16;
    const auto piece = std::make_unique_for_overwrite<char[]>(kPiece);
    std::uint64_t hash = kHashSeed;
    std::uintmax_t read = 0;
    for (;;) {
        const std::size_t got = std::fread(piece.get(), 1, kPiece, file.get());
        hash = HashBytes(std::string_view(piece.get(), got), hash);
        read += got;
        if (got < kPiece) break;
    }
    if (std::ferror(file.get()) || read != mark->size) return std::nullopt;
    mark->hash = hash;
    return mark;
}

// Parsing a dictionary of hundreds of thousands of names is most of the time a small
// document takes to open, and the window opens a new document at every Open RGD. So the
// last dictionary parsed stays loaded with the mark of the file it came from: while the
// file has the same mark, the next caller shares it. The mark is taken before parsing, and
// a file whose size or time changed while it was parsed is not kept.
class TDictionaryCache {
public:
    std::shared_ptr<const TRGDDic> Load(const std::string& path)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        std::optional<TFileMark> mark = StatOf(PathFromName(path));
        // The same size and time: the bytes tell (read once more, not parsed).
        if (dictionary_ && mark && path == path_ && mark->size == mark_.size && mark->changed == mark_.changed) {
            if (const auto whole = MarkOf(path); whole && *whole == mark_) return dictionary_;
        }
        dictionary_.reset();
        std::shared_ptr<TRGDDic> dictionary(new (std::nothrow) TRGDDic);
        // Hashed as it is parsed: a file is read once to be loaded.
        std::uint64_t hash = 0;
        if (!dictionary || dictionary->LoadFromFile(path, hash) != rcOk) return nullptr;
        const std::optional<TFileMark> after = StatOf(PathFromName(path));
        if (mark && after && after->size == mark->size && after->changed == mark->changed) {
            mark->hash = hash;
            path_ = path;
            mark_ = *mark;
            dictionary_ = dictionary;
        }
        return dictionary;
    }

private:
    std::mutex mutex_;
    std::string path_;
    TFileMark mark_;
    std::shared_ptr<const TRGDDic> dictionary_;
};

} // namespace

std::shared_ptr<const TRGDDic> TRGDFile::LoadDictionary(const std::string& path)
{
    static TDictionaryCache cache;
    try {
        return cache.Load(path);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::string TRGDFile::DefaultDictionaryPath()
{
    // The user's own dictionary, which the user may change, before the installed one.
    if (auto own = UserDataFile(kDictionaryFileName)) return std::move(*own);
    return DirectoryOf(ExecutablePath()) + kDictionaryFileName;
}

TRGDFile::TRGDFile() : TRGDFile(DefaultDictionaryPath()) {}

TRGDFile::TRGDFile(const std::string& dictionaryPath) : dictionary_(LoadDictionary(dictionaryPath))
{
    if (!dictionary_) ShowMessageBox(kMsgNoDictionary, kCaptionWarning);
}

TRGDFile::TRGDFile(std::shared_ptr<const TRGDDic> dictionary) : dictionary_(std::move(dictionary)) {}

TRGDFile::~TRGDFile()
{
    // The dictionary goes before the tree; releasing the tree never uses it.
    dictionary_.reset();
    Clear();
}

void TRGDFile::Clear()
{
    chunkType_.clear();
    // The tree's strings lie in the buffer: the tree goes first.
    whole_ = false;
    rootTable_.reset();
    buffer_.reset();
    size_ = 0;
}

TStatus TRGDFile::Load()
{
    Clear();
    loadResult_ = {};
    auto fail = [this](TStatus status, TLoadFault fault, std::int64_t offset, std::string reason) {
        loadResult_ = {fault, offset, std::move(reason)};
        return status;
    };
    if (fileName.empty()) return fail(rcNoFileName, TLoadFault::NoFileName, -1, "no file name");
    buffer_ = ReadWholeFile(fileName, size_);
    if (!buffer_) {
        size_ = 0;
        return fail(rcReadFailed, TLoadFault::ReadFailed, -1, "the file cannot be read");
    }
    return Decode();
}

TStatus TRGDFile::LoadFromBytes(std::string_view bytes)
{
    Clear();
    loadResult_ = {};
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
        loadResult_ = {TLoadFault::ReadFailed, -1, "too large to load"};
        return rcReadFailed;
    }
    buffer_.reset(new (std::nothrow) char[bytes.size() + 1]);
    if (!buffer_) {
        loadResult_ = {TLoadFault::NoMemory, -1, "no memory for the file's bytes"};
        return rcNoMemory;
    }
    std::memcpy(buffer_.get(), bytes.data(), bytes.size());
    size_ = static_cast<std::int32_t>(bytes.size());
    return Decode();
}

TStatus TRGDFile::LoadFromBuffer(std::unique_ptr<char[]> buffer, std::int32_t size)
{
    Clear();
    loadResult_ = {};
    buffer_ = std::move(buffer);
    size_ = buffer_ ? std::max<std::int32_t>(size, 0) : 0;
    return Decode();
}

std::unique_ptr<char[]> TRGDFile::ReleaseBuffer()
{
    chunkType_.clear();
    whole_ = false;
    rootTable_.reset();
    size_ = 0;
    return std::move(buffer_);
}

TStatus TRGDFile::Decode()
{
    auto fail = [this](TStatus status, TLoadFault fault, std::int64_t offset, std::string reason) {
        loadResult_ = {fault, offset, std::move(reason)};
        return status;
    };
    if (!CheckMagic()) {
        if (size_ == 0) return fail(rcBadFormat, TLoadFault::NotChunky, 0, SizeText());
        if (size_ < kMagicLength)
            return fail(rcBadFormat, TLoadFault::NotChunky, size_, SizeText() + ", too short for the header");
        return fail(rcBadFormat, TLoadFault::NotChunky, 0, "the file does not begin with \"Relic Chunky\"");
    }
    chunkType_ = ReadChunkType();
    if (chunkType_ != kSupportedChunkType) {
        std::string reason = "the chunk type is \"";
        AppendPrintable(reason, chunkType_);
        reason += "\", not \"";
        reason += kSupportedChunkType;
        reason += '"';
        return fail(rcUnsupported, TLoadFault::UnsupportedChunk, kChunkTypeOffset, std::move(reason));
    }
    // Both checks passed, but the header or the root table's count is cut off.
    if (size_ < MinimumSize)
        return fail(rcBadFormat, TLoadFault::TooShort, size_,
                    SizeText() + ", too short for the header and the root table's entry count");
    const TStatus status = CreateRootTable(RootTableOffset);
    whole_ = status == rcOk;
    if (status == rcNoMemory && loadResult_.fault == TLoadFault::None)
        return fail(status, TLoadFault::NoMemory, RootTableOffset, "no memory for the root table");
    return status;
}

std::string TRGDFile::SizeText() const
{
    if (size_ == 0) return "the file is empty";
    std::string text = "the file is only ";
    rgdtext::AppendGrouped(text, size_);
    text += size_ == 1 ? " byte long" : " bytes long";
    return text;
}

std::optional<TRGDFile::THeaderWords> TRGDFile::HeaderWords() const
{
    static_assert(4 * HeaderWordCount == RootTableOffset);
    TByteReader reader(buffer_.get(), size_);
    THeaderWords words{};
    for (std::uint32_t& word : words)
        if (!reader.ReadU32(word)) return std::nullopt;
    return words;
}

bool TRGDFile::CheckMagic() const
{
    return buffer_ && size_ >= kMagicLength && std::memcmp(buffer_.get(), kMagic, kMagicLength) == 0;
}

std::string TRGDFile::ReadChunkType() const
{
    std::string type;
    if (!buffer_) return type;
    for (std::int32_t i = kChunkTypeOffset; i < kChunkTypeOffset + kChunkTypeLength && i < size_; ++i) {
        if (buffer_[i] == '\0') break;
        type.push_back(buffer_[i]);
    }
    return type;
}

void TRGDFile::AttachDictionary(std::shared_ptr<const TRGDDic> dictionary)
{
    dictionary_ = std::move(dictionary);
    if (rootTable_ && whole_) TRGDTreeBuilder::Name(*rootTable_, dictionary_.get());
}

TStatus TRGDFile::CreateRootTable(std::int64_t tableStart)
{
    if (!buffer_) return rcNotReady;
    rootTable_.reset(new (std::nothrow) TRGDRefTable);
    if (!rootTable_) return rcNoMemory;
    rootTable_->SetDictionary(dictionary_.get());
    rootTable_->SetParent(rootTable_.get());
    rootTable_->SetName(std::string(kRootTableName));
    return rootTable_->Build(buffer_.get(), size_, tableStart, &loadResult_);
}
