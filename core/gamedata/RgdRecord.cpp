#include "gamedata/RgdRecord.h"

#include <cstring>
#include <utility>
#include <vector>

#include "dictionary/RgdDic.h"
#include "gamedata/RgdRefTable.h"
#include "gamedata/RgdText.h"
#include "platform/MessageBox.h"

namespace {

TRGDRecord::ClearObserver clearObserver = nullptr;

} // namespace

TRGDRecord::TRGDRecord(TRGDRecord&& other) noexcept
    : keyHash_(other.keyHash_), typeCode_(other.typeCode_), dataOffset_(other.dataOffset_), word_(other.word_),
      nameLength_(other.nameLength_), flags_(other.flags_), parent_(std::exchange(other.parent_, nullptr)),
      namePart_(other.namePart_), owned_(std::move(other.owned_))
{
}

TRGDRecord::~TRGDRecord()
{
    Clear();
}

TRGDRecord::ClearObserver TRGDRecord::SetClearObserver(ClearObserver observer)
{
    return std::exchange(clearObserver, observer);
}

void TRGDRecord::Clear()
{
    // The nested table with its whole tree goes first.
    if (auto* child = std::get_if<std::unique_ptr<TRGDRefTable>>(&owned_); child != nullptr && *child) {
        (*child)->Clear();
        child->reset();
    }
    if (parent_ != nullptr && clearObserver != nullptr) clearObserver(*this);
    // The name part lives in the parent's name storage, which the parent releases.
    owned_ = std::monostate{};
    keyHash_ = 0xFFFFFFFF;
    typeCode_ = -1;
    dataOffset_ = 0xFFFFFFFF;
    word_ = 0;
    nameLength_ = 0;
    flags_ = 0;
    parent_ = nullptr;
    namePart_ = nullptr;
}

const TRGDRefTable* TRGDRecord::Child() const
{
    const auto* child = std::get_if<std::unique_ptr<TRGDRefTable>>(&owned_);
    return child != nullptr ? child->get() : nullptr;
}

TRGDRefTable* TRGDRecord::MutableChild()
{
    auto* child = std::get_if<std::unique_ptr<TRGDRefTable>>(&owned_);
    return child != nullptr ? child->get() : nullptr;
}

const TRGDDic* TRGDRecord::Dictionary() const
{
    return parent_ != nullptr ? parent_->Dictionary() : nullptr;
}

std::optional<std::string> TRGDRecord::Name() const
{
    std::string name;
    if (!AppendName(name)) return std::nullopt;
    return name;
}

bool TRGDRecord::AppendName(std::string& out) const
{
    if (!HasName() || parent_ == nullptr) return false;
    if (!parent_->AppendName(out)) return false;
    AppendNamePart(out);
    return true;
}

void TRGDRecord::AppendNamePart(std::string& out) const
{
    out += "[\"";
    if ((flags_ & kDictionaryName) != 0) {
        out.append(namePart_, nameLength_);
    } else {
        out += "0x";
        rgdtext::AppendHex8(out, keyHash_);
    }
    out += "\"]";
}

bool TRGDRecord::HasValue() const
{
    return (flags_ & kWord) != 0 || std::holds_alternative<std::unique_ptr<char[]>>(owned_) ||
           std::holds_alternative<std::unique_ptr<char16_t[]>>(owned_);
}

std::optional<std::uint32_t> TRGDRecord::WordValue() const
{
    if ((flags_ & kWord) == 0) return std::nullopt;
    return word_;
}

std::optional<float> TRGDRecord::FloatValue() const
{
    if ((flags_ & kWord) == 0 || typeCode_ != rdtFloat) return std::nullopt;
    float value;
    std::memcpy(&value, &word_, sizeof value);
    return value;
}

std::optional<bool> TRGDRecord::BoolValue() const
{
    if ((flags_ & kWord) == 0 || typeCode_ != rdtBool) return std::nullopt;
    return word_ != 0;
}

std::optional<std::string_view> TRGDRecord::StringValue() const
{
    const auto* text = std::get_if<std::unique_ptr<char[]>>(&owned_);
    if (text == nullptr || !*text) return std::nullopt;
    return std::string_view(text->get());
}

std::optional<std::u16string_view> TRGDRecord::WStringValue() const
{
    const auto* text = std::get_if<std::unique_ptr<char16_t[]>>(&owned_);
    if (text == nullptr || !*text) return std::nullopt;
    return std::u16string_view(text->get());
}

std::optional<std::string_view> TRGDRecord::RefText() const
{
    if ((flags_ & kRefText) == 0) return std::nullopt;
    return StringValue();
}

TStatus TRGDRecord::MakeName()
{
    if (parent_ == nullptr || parent_->dictionary_ == nullptr || !parent_->HasName()) return rcNotReady;
    // The dictionary's NameOf answer, without making a string of it.
    if (const auto name = parent_->dictionary_->NameViewOf(keyHash_)) {
        namePart_ = parent_->names_.Add(*name);
        nameLength_ = static_cast<std::uint32_t>(name->size());
        flags_ |= kDictionaryName;
    } else {
        namePart_ = nullptr;
        nameLength_ = 0;
        flags_ &= static_cast<std::uint8_t>(~kDictionaryName);
    }
    flags_ |= kNamed;
    return rcOk;
}

TStatus TRGDRecord::CopyValue(const char* buffer, std::int64_t size, std::int64_t position)
{
    switch (typeCode_) {
    case rdtFloat:
    case rdtBool:
        if (position < 0 || position > size - 4) return rcBadFormat;
        word_ = rgdtext::ReadU32(buffer + position);
        flags_ |= kWord;
        return rcOk;
    case rdtString: {
        // Up to the NUL, or to the end of the file when it holds none.
        if (position < 0 || position >= size) return rcBadFormat;
        const char* start = buffer + position;
        const auto available = static_cast<std::size_t>(size - position);
        const void* nul = std::memchr(start, '\0', available);
        const std::size_t length =
            nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - start) : available;
        auto text = std::make_unique_for_overwrite<char[]>(length + 1);
        std::memcpy(text.get(), start, length);
        text[length] = '\0';
        owned_ = std::move(text);
        if (keyHash_ == RefKeyHash && parent_ != nullptr) flags_ |= kRefText;
        return rcOk;
    }
    case rdtWString: {
        // Up to the zero unit, or to the last whole unit inside the file when it holds none.
        if (position < 0 || position >= size) return rcBadFormat;
        const auto* start = reinterpret_cast<const unsigned char*>(buffer + position);
        const auto available = static_cast<std::size_t>(size - position) / 2;
        std::size_t units = 0;
        while (units < available && (start[2 * units] | start[2 * units + 1]) != 0) ++units;
        auto text = std::make_unique_for_overwrite<char16_t[]>(units + 1);
        for (std::size_t i = 0; i < units; ++i) text[i] = static_cast<char16_t>(start[2 * i] | start[2 * i + 1] << 8);
        text[units] = u'\0';
        owned_ = std::move(text);
        return rcOk;
    }
    default:
        ShowMessageBox(kMsgUnknownId, kCaptionWarning);
        return rcOk;
    }
}
