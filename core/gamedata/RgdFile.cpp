#include "gamedata/RgdFile.h"

#include <cstring>
#include <new>
#include <utility>

#include "common/Common.h"
#include "dictionary/RgdDic.h"
#include "gamedata/RgdRefTable.h"
#include "platform/ExePath.h"
#include "platform/MessageBox.h"

namespace {

constexpr char kMagic[] = "Relic Chunky";
constexpr std::int32_t kMagicLength = 12;
constexpr std::int32_t kChunkTypeOffset = 24;
constexpr std::int32_t kChunkTypeLength = 8;

} // namespace

TRGDFile::TRGDFile() : TRGDFile(DirectoryOf(ExecutablePath()) + kDictionaryFileName) {}

TRGDFile::TRGDFile(const std::string& dictionaryPath)
{
    std::unique_ptr<TRGDDic> dictionary(new (std::nothrow) TRGDDic);
    if (dictionary && dictionary->LoadFromFile(dictionaryPath) != rcOk) {
        ShowMessageBox(kMsgNoDictionary, kCaptionWarning);
        dictionary.reset();
    }
    dictionary_ = std::move(dictionary);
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
    rootTable_.reset();
    buffer_.reset();
    size_ = 0;
}

TStatus TRGDFile::Load()
{
    Clear();
    if (fileName.empty()) return rcNoFileName;
    buffer_ = ReadWholeFile(fileName, size_);
    if (!buffer_) {
        size_ = 0;
        return rcReadFailed;
    }
    if (!CheckMagic()) return rcBadFormat;
    chunkType_ = ReadChunkType();
    if (chunkType_ != kSupportedChunkType) return rcUnsupported;
    // Both checks passed, but the header or the root table's count is cut off.
    if (size_ < MinimumSize) return rcBadFormat;
    return CreateRootTable(RootTableOffset);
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
    return rootTable_->Build(buffer_.get(), size_, tableStart);
}
