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
    : keyHash_(other.keyHash_), typeCode_(other.typeCode_), dataOffset_(other.dataOffset_), flags_(other.flags_),
      parent_(std::exchange(other.parent_, nullptr)), value_(std::exchange(other.value_, Value{.text = nullptr}))
{
    other.flags_ = 0;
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
    if (typeCode_ == rdtTable && value_.child != nullptr) {
        value_.child->Clear();
        ReleaseValue();
    }
    if (parent_ != nullptr && clearObserver != nullptr) clearObserver(*this);
    ReleaseValue();
    keyHash_ = 0xFFFFFFFF;
    typeCode_ = -1;
    dataOffset_ = 0xFFFFFFFF;
    flags_ = 0;
    parent_ = nullptr;
}

void TRGDRecord::ReleaseValue()
{
    switch (typeCode_) {
    case rdtString:
        delete[] value_.text;
        break;
    case rdtWString:
        delete[] value_.units;
        break;
    case rdtTable:
        delete value_.child;
        break;
    default:
        break;
    }
    value_.text = nullptr;
    flags_ &= static_cast<std::uint8_t>(~(kWord | kRefText));
}

const TRGDRefTable* TRGDRecord::Child() const
{
    return typeCode_ == rdtTable ? value_.child : nullptr;
}

TRGDRefTable* TRGDRecord::MutableChild()
{
    return typeCode_ == rdtTable ? value_.child : nullptr;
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
    // The part is put together here and appended at once; a name longer than the
    // dictionary keeps goes piece by piece.
    char part[TRGDDicEntry::MaxTextLength + 4];
    std::size_t length = 2;
    std::memcpy(part, "[\"", 2);
    const TRGDDic* dictionary = Dictionary();
    if (const auto name = dictionary != nullptr ? dictionary->NameOf(keyHash_) : std::nullopt) {
        if (name->size() > TRGDDicEntry::MaxTextLength) {
            out.append(part, 2);
            out += *name;
            out += "\"]";
            return;
        }
        std::memcpy(part + length, name->data(), name->size());
        length += name->size();
    } else {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        part[length++] = '0';
        part[length++] = 'x';
        for (int shift = 28; shift >= 0; shift -= 4) part[length++] = kDigits[(keyHash_ >> shift) & 0xF];
    }
    part[length++] = '"';
    part[length++] = ']';
    out.append(part, length);
}

bool TRGDRecord::HasValue() const
{
    switch (typeCode_) {
    case rdtFloat:
    case rdtBool:
        return (flags_ & kWord) != 0;
    case rdtString:
    case rdtWString:
        return value_.text != nullptr;
    default:
        return false;
    }
}

std::optional<std::uint32_t> TRGDRecord::WordValue() const
{
    if ((flags_ & kWord) == 0) return std::nullopt;
    return value_.word;
}

std::optional<float> TRGDRecord::FloatValue() const
{
    if ((flags_ & kWord) == 0 || typeCode_ != rdtFloat) return std::nullopt;
    float value;
    std::memcpy(&value, &value_.word, sizeof value);
    return value;
}

std::optional<bool> TRGDRecord::BoolValue() const
{
    if ((flags_ & kWord) == 0 || typeCode_ != rdtBool) return std::nullopt;
    return value_.word != 0;
}

std::optional<std::string_view> TRGDRecord::StringValue() const
{
    if (typeCode_ != rdtString || value_.text == nullptr) return std::nullopt;
    return std::string_view(value_.text);
}

std::optional<std::u16string_view> TRGDRecord::WStringValue() const
{
    if (typeCode_ != rdtWString || value_.units == nullptr) return std::nullopt;
    return std::u16string_view(value_.units);
}

std::optional<std::string_view> TRGDRecord::RefText() const
{
    if ((flags_ & kRefText) == 0) return std::nullopt;
    return StringValue();
}

// A record is named when its table has a name and a dictionary; its own part is looked up
// when the name is put together.
TStatus TRGDRecord::MakeName()
{
    if (parent_ == nullptr || parent_->dictionary_ == nullptr || !parent_->HasName()) return rcNotReady;
    flags_ |= kNamed;
    return rcOk;
}

TStatus TRGDRecord::CopyValue(const char* buffer, std::int64_t size, std::int64_t position)
{
    switch (typeCode_) {
    case rdtFloat:
    case rdtBool:
        if (position < 0 || position > size - 4) return rcBadFormat;
        value_.word = rgdtext::ReadU32(buffer + position);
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
        value_.text = text.release();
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
        value_.units = text.release();
        return rcOk;
    }
    default:
        ShowMessageBox(kMsgUnknownId, kCaptionWarning);
        return rcOk;
    }
}

// Four 32-bit fields, the parent link and the value: 32 bytes on a 64-bit platform.
static_assert(sizeof(TRGDRecord) <= 16 + 2 * sizeof(void*));
