#include "gamedata/RgdFile.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>
#include <utility>

#include "common/Common.h"
#include "dictionary/RgdDic.h"
#include "gamedata/RgdRefTable.h"
#include "gamedata/RgdText.h"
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

// The dictionary is read from its file for every document, and with hundreds of thousands
// of names parsing it is most of the time a document takes to open. So the last dictionary
// parsed stays loaded together with the bytes it was parsed from: while the file still holds
// exactly those bytes, the next document shares it, which is what parsing them again would
// give. Reading and comparing the bytes costs a small part of parsing them.
class TDictionaryCache {
public:
    std::shared_ptr<const TRGDDic> Load(const std::string& path)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (dictionary_ && path == path_ && SameBytes(path)) return dictionary_;
        dictionary_.reset();
        bytes_.clear();
        std::shared_ptr<TRGDDic> dictionary(new (std::nothrow) TRGDDic);
        if (!dictionary || dictionary->LoadFromFile(path, bytes_) != rcOk) {
            bytes_.clear();
            return nullptr;
        }
        path_ = path;
        dictionary_ = std::move(dictionary);
        return dictionary_;
    }

private:
    bool SameBytes(const std::string& path) const
    {
        std::int32_t size = 0;
        const std::unique_ptr<char[]> now = ReadWholeFile(path, size);
        return now && static_cast<std::size_t>(size) == bytes_.size() &&
               std::memcmp(now.get(), bytes_.data(), bytes_.size()) == 0;
    }

    std::mutex mutex_;
    std::string path_;
    std::string bytes_;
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

void TRGDFile::SetDictionary(std::shared_ptr<const TRGDDic> dictionary)
{
    Clear(); // the tree points at the dictionary it was built with
    dictionary_ = std::move(dictionary);
}

void TRGDFile::Clear()
{
    chunkType_.clear();
    // The tree's strings lie in the buffer: the tree goes first.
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
