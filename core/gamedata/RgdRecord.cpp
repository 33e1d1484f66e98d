#include "gamedata/RgdRecord.h"

#include <cstring>
#include <utility>
#include <vector>

#include "common/ByteReader.h"
#include "dictionary/RgdDic.h"
#include "gamedata/RgdRefTable.h"
#include "gamedata/RgdText.h"
#include "platform/MessageBox.h"

namespace {

TRGDRecord::ClearObserver clearObserver = nullptr;

} // namespace

TRGDRecord::~TRGDRecord()
{
    Clear();
}

TRGDRecord::ClearObserver TRGDRecord::SetClearObserver(ClearObserver observer)
{
    return std::exchange(clearObserver, observer);
}

bool TRGDRecord::HasClearObserver()
{
    return clearObserver != nullptr;
}

void TRGDRecord::Clear()
{
    // A nested table belongs to the tree's root table; the record only lets go of it.
    value_.child = nullptr;
    flags_ &= static_cast<std::uint8_t>(~(kValue | kRefText));
    if (parent_ != nullptr && clearObserver != nullptr) clearObserver(*this);
    keyHash_ = 0xFFFFFFFF;
    typeCode_ = -1;
    dataOffset_ = 0xFFFFFFFF;
    flags_ = 0;
    parent_ = nullptr;
}

const char* TRGDRecord::Bytes() const
{
    return parent_ != nullptr ? parent_->Buffer() : nullptr;
}

const TRGDDic* TRGDRecord::Dictionary() const
{
    return parent_ != nullptr ? parent_->Dictionary() : nullptr;
}

std::int64_t TRGDRecord::ValueOffset() const
{
    if (parent_ == nullptr || parent_->DataStart() < 0) return -1;
    return parent_->DataStart() + dataOffset_;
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

std::optional<std::string_view> TRGDRecord::KeyName() const
{
    const TRGDDic* dictionary = Dictionary();
    return dictionary != nullptr ? dictionary->NameOf(keyHash_) : std::nullopt;
}

void TRGDRecord::AppendNamePart(std::string& out) const
{
    AppendNamePart(out, KeyName());
}

void TRGDRecord::AppendNamePart(std::string& out, std::optional<std::string_view> name) const
{
    rgdtext::AppendWritten(out, NamePartSize(name), [&](char* at) { return WriteNamePart(at, name); });
}

char* TRGDRecord::WriteNamePart(char* at, std::optional<std::string_view> name) const
{
    *at++ = '[';
    *at++ = '"';
    if (name) {
        std::memcpy(at, name->data(), name->size());
        at += name->size();
    } else {
        *at++ = '0';
        *at++ = 'x';
        rgdtext::WriteHex8(at, keyHash_);
        at += 8;
    }
    *at++ = '"';
    *at++ = ']';
    return at;
}

std::optional<float> TRGDRecord::FloatValue() const
{
    if ((flags_ & kValue) == 0 || typeCode_ != rdtFloat) return std::nullopt;
    float value;
    std::memcpy(&value, &value_.word, sizeof value);
    return value;
}

std::optional<bool> TRGDRecord::BoolValue() const
{
    if ((flags_ & kValue) == 0 || typeCode_ != rdtBool) return std::nullopt;
    return value_.word != 0;
}

std::optional<std::string_view> TRGDRecord::StringValue() const
{
    if ((flags_ & kValue) == 0 || typeCode_ != rdtString) return std::nullopt;
    return std::string_view(Bytes() + value_.span.position, value_.span.length);
}

std::optional<std::string_view> TRGDRecord::WStringBytes() const
{
    if ((flags_ & kValue) == 0 || typeCode_ != rdtWString) return std::nullopt;
    return std::string_view(Bytes() + value_.span.position, 2 * std::size_t{value_.span.length});
}

std::optional<std::u16string> TRGDRecord::WStringValue() const
{
    const auto bytes = WStringBytes();
    if (!bytes) return std::nullopt;
    std::u16string text;
    rgdtext::DecodeUnits(*bytes, text);
    return text;
}

std::optional<std::string_view> TRGDRecord::RefText() const
{
    if ((flags_ & kRefText) == 0) return std::nullopt;
    return StringValue();
}

// A record is named when its table has a name and a dictionary; its own part is looked up
// when the name is put together.
bool TRGDRecord::NamedIn(const TRGDRefTable& table)
{
    return table.Dictionary() != nullptr && table.HasName();
}

// Takes the value at position in the file's bytes: the word of a float or bool, where a
// string lies (its characters stay in the file's bytes), or a warning for an unknown type
// code. rcBadFormat when the value lies outside the bytes; the reader keeps where.
TStatus TRGDRecord::CopyValue(TByteReader& bytes, std::int64_t position)
{
    const char* buffer = bytes.Data();
    const std::int64_t size = bytes.Size();
    switch (typeCode_) {
    case rdtFloat:
    case rdtBool:
        if (!bytes.U32At(position, value_.word)) return rcBadFormat;
        flags_ |= kValue;
        return rcOk;
    case rdtString: {
        // Up to the NUL, or to the end of the file when it holds none. A string that begins
        // right at the end of the file is empty: the NUL after the file's last byte ends it.
        if (!bytes.Seek(position)) return rcBadFormat;
        const char* start = buffer + position;
        const auto available = static_cast<std::size_t>(size - position);
        const void* nul = std::memchr(start, '\0', available);
        const std::size_t length =
            nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - start) : available;
        value_.span = {static_cast<std::uint32_t>(position), static_cast<std::uint32_t>(length)};
        flags_ |= kValue;
        if (keyHash_ == RefKeyHash && parent_ != nullptr) flags_ |= kRefText;
        return rcOk;
    }
    case rdtWString: {
        // Up to the zero unit, or to the last whole unit inside the file when it holds none;
        // like an 8-bit string, one that begins right at the end of the file is empty.
        if (!bytes.Seek(position)) return rcBadFormat;
        const auto* start = reinterpret_cast<const unsigned char*>(buffer + position);
        const auto available = static_cast<std::size_t>(size - position) / 2;
        std::size_t units = 0;
        while (units < available && (start[2 * units] | start[2 * units + 1]) != 0) ++units;
        value_.span = {static_cast<std::uint32_t>(position), static_cast<std::uint32_t>(units)};
        flags_ |= kValue;
        return rcOk;
    }
    default:
        ShowMessageBox(kMsgUnknownId, kCaptionWarning);
        return rcOk;
    }
}

// Four 32-bit fields, the parent link and the value (a pointer or an 8-byte span): 32 bytes
// on a 64-bit platform, 28 on a 32-bit one.
static_assert(sizeof(TRGDRecord) <= 16 + sizeof(void*) + 8);
