#include "dictionary/RgdDic.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <system_error>

#include "common/Common.h"
#include "platform/CodePage.h"

namespace {

// The longest line handed to the parser; longer lines go on as a new line.
constexpr std::size_t MaxLineLength = 4095;

constexpr std::string_view HeaderLine = "#RGD_DIC";

// The hash of a key that holds no number.
constexpr std::uint32_t NoHash = 0xFFFFFFFF;

bool IsNewlineChar(char c)
{
    return c == '\n' || c == '\r';
}

// White space as the C library's scanf skips it in the "C" locale.
bool IsScanSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::optional<std::uint32_t> HexDigitValue(char c)
{
    if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<std::uint32_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<std::uint32_t>(c - 'A' + 10);
    return std::nullopt;
}

// What scanf's "%08X" reads from the text: leading white space skipped, then at most
// eight characters made of an optional sign, an optional 0x or 0X (which needs the 0
// alone to count as a number) and hexadecimal digits. A minus sign negates modulo 2^32.
// None when no digit is read.
std::optional<std::uint32_t> ScanHex8(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && IsScanSpace(text[at])) ++at;
    int width = 8;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
        --width;
    }
    bool anyDigit = false;
    std::uint32_t value = 0;
    if (width > 0 && at < text.size() && text[at] == '0') {
        anyDigit = true;
        ++at;
        --width;
        if (width > 0 && at < text.size() && (text[at] == 'x' || text[at] == 'X')) {
            ++at;
            --width;
        }
    }
    for (; width > 0 && at < text.size(); ++at, --width) {
        const auto digit = HexDigitValue(text[at]);
        if (!digit) break;
        value = value * 16 + *digit;
        anyDigit = true;
    }
    if (!anyDigit) return std::nullopt;
    return negative ? 0u - value : value;
}

std::string_view CutToMax(std::string_view text)
{
    return text.substr(0, TRGDDicEntry::MaxTextLength);
}

// Character classes of the entry grammar, one table look-up per character.
enum : std::uint8_t {
    kEndsKey = 1,  // '=', '#', a blank, a newline or NUL
    kEndsName = 2, // '#', a blank, a newline or NUL
    kBlank = 4,    // ' ' or '\t'
};

struct TCharTables {
    std::uint8_t cls[256] = {};
    std::uint8_t hex[256] = {}; // a hexadecimal digit's value, or 0xFF
};

constexpr TCharTables MakeCharTables()
{
    TCharTables t;
    for (int c = 0; c < 256; ++c) t.hex[c] = 0xFF;
    for (int c = '0'; c <= '9'; ++c) t.hex[c] = static_cast<std::uint8_t>(c - '0');
    for (int c = 'a'; c <= 'f'; ++c) t.hex[c] = static_cast<std::uint8_t>(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c) t.hex[c] = static_cast<std::uint8_t>(c - 'A' + 10);
    t.cls[static_cast<unsigned char>('=')] = kEndsKey;
    for (const char c : {'#', '\n', '\r', '\0'}) t.cls[static_cast<unsigned char>(c)] = kEndsKey | kEndsName;
    for (const char c : {' ', '\t'}) t.cls[static_cast<unsigned char>(c)] = kEndsKey | kEndsName | kBlank;
    return t;
}

constexpr TCharTables kChars = MakeCharTables();

std::uint8_t ClassOf(char c)
{
    return kChars.cls[static_cast<unsigned char>(c)];
}

// The parts of one entry line, as views into the text given.
struct TEntryParts {
    std::string_view line; // from the 0 of the key to the end of the text
    std::string_view key;  // cut to the longest kept
    std::string_view name; // cut to the longest kept
    std::uint32_t hash = NoHash;
};

// The grammar of an entry line, on a text that ends at its first NUL (the view's end).
// rcBadFormat leaves parts untouched; rcSyntax fills line and key; rcOk fills all.
TStatus ParseEntryText(std::string_view text, TEntryParts& parts)
{
    const char* at = text.data();
    const char* const end = at + text.size();
    while (at < end && (ClassOf(*at) & kBlank) != 0) ++at;
    if (end - at < 2 || at[0] != '0' || (at[1] != 'x' && at[1] != 'X')) return rcBadFormat;
    const std::string_view rest(at, static_cast<std::size_t>(end - at));

    // The usual key, hexadecimal digits first, is read as it is scanned: with no blank,
    // sign or "0x" among its first eight digits, scanf reads exactly those.
    const char* const digits = at + 2;
    const char* keyEnd = digits;
    std::uint32_t value = 0;
    for (const char* const last = std::min(end, digits + 8); keyEnd < last; ++keyEnd) {
        const std::uint8_t digit = kChars.hex[static_cast<unsigned char>(*keyEnd)];
        if (digit == 0xFF) break;
        value = value << 4 | digit;
    }
    const auto hexCount = static_cast<std::size_t>(keyEnd - digits);
    // Neither a hexadecimal digit, '0' nor 'x' ends a key.
    while (keyEnd < end && (ClassOf(*keyEnd) & kEndsKey) == 0) ++keyEnd;
    const bool equals = keyEnd < end && *keyEnd == '=';
    // A line without '=' anywhere is no entry at all.
    if (!equals && std::memchr(keyEnd, '=', static_cast<std::size_t>(end - keyEnd)) == nullptr) return rcBadFormat;
    parts.line = rest;
    parts.key = CutToMax(std::string_view(at, static_cast<std::size_t>(keyEnd - at)));
    if (!equals) return rcSyntax;

    const char* nameStart = keyEnd + 1;
    while (nameStart < end && (ClassOf(*nameStart) & kBlank) != 0) ++nameStart;
    const char* nameEnd = nameStart;
    // Eight characters at a time while none of them ends the name, then one by one.
    while (end - nameEnd >= 8) {
        const std::uint8_t classes = ClassOf(nameEnd[0]) | ClassOf(nameEnd[1]) | ClassOf(nameEnd[2]) |
                                     ClassOf(nameEnd[3]) | ClassOf(nameEnd[4]) | ClassOf(nameEnd[5]) |
                                     ClassOf(nameEnd[6]) | ClassOf(nameEnd[7]);
        if ((classes & kEndsName) != 0) break;
        nameEnd += 8;
    }
    while (nameEnd < end && (ClassOf(*nameEnd) & kEndsName) == 0) ++nameEnd;
    parts.name = CutToMax(std::string_view(nameStart, static_cast<std::size_t>(nameEnd - nameStart)));

    const std::string_view keyDigits = parts.key.substr(2);
    if (hexCount > 0 && hexCount == std::min<std::size_t>(keyDigits.size(), 8))
        parts.hash = value;
    else
        parts.hash = ScanHex8(keyDigits).value_or(NoHash);
    return rcOk;
}

int CompareSignedHashes(std::uint32_t a, std::uint32_t b)
{
    const auto left = static_cast<std::int32_t>(a);
    const auto right = static_cast<std::int32_t>(b);
    return left < right ? -1 : (left > right ? 1 : 0);
}

// The next place of one byte at or after a position, searched for ahead of the scan
// and kept until the scan passes it; the end of the data when there is none.
class TNextByte {
public:
    TNextByte(std::string_view data, char byte) : data_(data), byte_(byte), next_(Find(0)) {}

    std::size_t From(std::size_t at)
    {
        if (next_ < at) next_ = Find(at);
        return next_;
    }

private:
    std::size_t Find(std::size_t at) const { return std::min(data_.find(byte_, at), data_.size()); }

    std::string_view data_;
    char byte_;
    std::size_t next_;
};

// The capacity the entry list starts with: one slot for every 30 bytes plus 10, the
// first 1176 bytes of a larger file not counted.
std::int64_t InitialCapacity(std::int32_t size)
{
    return (size <= 1176 ? size : size - 1176) / 30 + 10;
}

// The platform's file-existence test: something of that name that is not a directory.
bool FileExists(const std::string& name)
{
    std::error_code ec;
    const std::filesystem::path path = PathFromAnsi(name);
    const auto status = std::filesystem::status(path, ec);
    return !ec && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

} // namespace

void TRGDDicEntry::Clear()
{
    key.reset();
    name.reset();
    line.clear();
}

TStatus TRGDDicEntry::ParseLine(const char* text)
{
    Clear();
    if (text == nullptr) return rcBadArgument;
    TEntryParts parts;
    const TStatus status = ParseEntryText(std::string_view(text), parts);
    if (status == rcBadFormat) return status;
    try {
        line.assign(parts.line);
        key.emplace(parts.key);
        name.emplace(parts.name);
    } catch (const std::bad_alloc&) {
        Clear();
        return rcNoMemory;
    }
    // A syntax error stops before the name is copied: its storage stays empty.
    if (status != rcOk) {
        name->clear();
        return status;
    }
    hash = parts.hash;
    return rcOk;
}

int CompareDicEntries(const TRGDDicEntry* a, const TRGDDicEntry* b)
{
    if (a == nullptr) return 1;
    if (b == nullptr) return -1;
    return CompareSignedHashes(a->hash, b->hash);
}

void TRGDDic::Clear()
{
    names_.reset();
    longestName_ = 0;
    bucketStart_.clear();
    bucketStart_.shrink_to_fit();
    entries_.reset();
    fileName_.clear();
}

TStatus TRGDDic::LoadFromFile(const std::string& fileName)
{
    return Load(fileName, nullptr);
}

TStatus TRGDDic::LoadFromFile(const std::string& fileName, std::string& bytes)
{
    return Load(fileName, &bytes);
}

TStatus TRGDDic::Load(const std::string& fileName, std::string* bytes)
{
    Clear();
    if (!FileExists(fileName)) return rcNoSuchFile;
    const std::int32_t fileSize = FileSizeOf(fileName);
    if (fileSize < 12) return rcBadFormat;

    try {
        auto entries = std::make_unique<TList<TSlot>>();
        entries->SetCapacity(InitialCapacity(fileSize));
        entries_ = std::move(entries);
    } catch (const std::bad_alloc&) {
        return rcNoMemory;
    }

    fileName_ = fileName;

    std::int32_t length = 0;
    std::unique_ptr<char[]> buffer = ReadWholeFile(fileName, length);
    if (!buffer) return rcNoMemory;
    const std::string_view data(buffer.get(), static_cast<std::size_t>(std::max(length, 0)));
    if (bytes != nullptr) bytes->assign(data); // before the scan gathers names over them

    // The names are gathered at the front of the buffer as the scan goes: each name and
    // its NUL are shorter than the line they come from, so they are always written over
    // bytes that have been scanned already.
    std::size_t namesEnd = 0;

    TNextByte nextCr(data, '\r');
    TNextByte nextLf(data, '\n');
    TNextByte nextNul(data, '\0');
    bool firstLine = true;
    bool headerPassed = false;
    std::size_t at = 0;
    while (at < data.size()) {
        while (at < data.size() && IsNewlineChar(data[at])) ++at;
        if (at >= data.size()) break;

        const std::size_t start = at;
        at = std::min({data.size(), start + MaxLineLength, nextCr.From(start), nextLf.From(start)});
        // A NUL inside a line ends the text that is looked at, not the line.
        const std::string_view text = data.substr(start, std::min(at, nextNul.From(start)) - start);

        bool lastLine = false;
        if (firstLine) {
            firstLine = false;
            headerPassed = start == 0 && text == HeaderLine;
            lastLine = !headerPassed;
        }

        TEntryParts parts;
        if (ParseEntryText(text, parts) == rcOk) {
            try {
                entries_->Add(TSlot{parts.hash, static_cast<std::uint32_t>(namesEnd)});
                const auto nameStart = static_cast<std::size_t>(parts.name.data() - data.data());
                std::memmove(buffer.get() + namesEnd, buffer.get() + nameStart, parts.name.size());
                namesEnd += parts.name.size();
                buffer[namesEnd++] = '\0';
                longestName_ = std::max(longestName_, parts.name.size());
            } catch (const std::bad_alloc&) {
                // No room for this entry: the line is skipped.
            } catch (const EListError&) {
                // Nor when the list cannot grow past its limit (only a file of hundreds
                // of megabytes of the shortest lines gets there).
            }
        }
        if (lastLine) break;
    }

    // The buffer becomes the names' storage when they fill most of it; otherwise they
    // move to storage of their own size and the buffer is released.
    if (namesEnd > data.size() / 2) {
        names_ = std::move(buffer);
    } else if (namesEnd > 0) {
        names_ = std::make_unique_for_overwrite<char[]>(namesEnd);
        std::copy_n(buffer.get(), namesEnd, names_.get());
    }
    buffer.reset();

    if (!headerPassed) return rcBadFormat;

    entries_->Pack();
    entries_->SetCapacity(entries_->Count());
    SortEntries();
    BuildBuckets();
    return rcOk;
}

void TRGDDic::SortEntries()
{
    TList<TSlot>& list = *entries_;
    const auto signedLess = [](const TSlot& a, const TSlot& b) { return CompareSignedHashes(a.hash, b.hash) < 0; };
    if (std::is_sorted(list.begin(), list.end(), signedLess)) return;
    const auto count = static_cast<std::size_t>(list.Count());
    if (count < 256) {
        list.Sort([](const TSlot& a, const TSlot& b) { return CompareSignedHashes(a.hash, b.hash); });
        return;
    }

    // A least-significant-digit radix sort on the hash with its top bit flipped (the signed
    // order as an unsigned one), three digits of 11 bits, between the list and one scratch
    // copy. Stable, so equal hashes keep the order of the file.
    constexpr int DigitBits = 11;
    constexpr std::size_t DigitCount = std::size_t{1} << DigitBits;
    constexpr std::uint32_t DigitMask = DigitCount - 1;
    std::vector<TSlot> scratch;
    std::vector<std::uint32_t> counts;
    try {
        scratch.resize(count);
        counts.assign(3 * DigitCount, 0);
    } catch (const std::bad_alloc&) {
        list.Sort([](const TSlot& a, const TSlot& b) { return CompareSignedHashes(a.hash, b.hash); });
        return;
    }
    TSlot* const slots = &*list.begin();
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t key = slots[i].hash ^ 0x80000000u;
        ++counts[key & DigitMask];
        ++counts[DigitCount + (key >> DigitBits & DigitMask)];
        ++counts[2 * DigitCount + (key >> 2 * DigitBits)];
    }
    TSlot* from = slots;
    TSlot* to = scratch.data();
    for (int pass = 0; pass < 3; ++pass) {
        std::uint32_t* const start = counts.data() + pass * DigitCount;
        const int shift = pass * DigitBits;
        // A digit all entries share moves nothing.
        if (start[(from[0].hash ^ 0x80000000u) >> shift & DigitMask] == count) continue;
        std::uint32_t sum = 0;
        for (std::size_t d = 0; d < DigitCount; ++d) {
            const std::uint32_t n = start[d];
            start[d] = sum;
            sum += n;
        }
        for (std::size_t i = 0; i < count; ++i) {
            const TSlot slot = from[i];
            to[start[(slot.hash ^ 0x80000000u) >> shift & DigitMask]++] = slot;
        }
        std::swap(from, to);
    }
    if (from != slots) std::copy_n(from, count, slots);
}

void TRGDDic::BuildBuckets()
{
    bucketStart_.clear();
    const std::int32_t count = Count();
    if (count < 2) return;
    bucketBits_ = std::min(static_cast<int>(std::bit_width(static_cast<std::uint32_t>(count))) - 1, MaxBucketBits);
    const std::size_t bucketCount = std::size_t{1} << bucketBits_;
    bucketStart_.resize(bucketCount + 1);
    std::size_t bucket = 0;
    std::int32_t index = 0;
    for (const TSlot& slot : *entries_) {
        const std::size_t slotBucket = BucketOf(slot.hash);
        while (bucket <= slotBucket) bucketStart_[bucket++] = static_cast<std::uint32_t>(index);
        ++index;
    }
    while (bucket <= bucketCount) bucketStart_[bucket++] = static_cast<std::uint32_t>(count);
}

std::size_t TRGDDic::BucketOf(std::uint32_t hash) const
{
    // Flipping the top bit turns the signed order into the unsigned one.
    return static_cast<std::size_t>((hash ^ 0x80000000u) >> (32 - bucketBits_));
}

std::optional<std::int32_t> TRGDDic::FirstIndexOf(std::uint32_t hash) const
{
    if (!entries_) return std::nullopt;
    // The list is in signed hash order after a load (a list left by a failed header test
    // holds at most the one entry of its first line); the buckets narrow the search to
    // the entries that share the hash's top bits.
    auto from = entries_->begin();
    auto to = entries_->end();
    if (!bucketStart_.empty()) {
        const std::size_t bucket = BucketOf(hash);
        to = from + bucketStart_[bucket + 1];
        from += bucketStart_[bucket];
    }
    // A bucket holds about two entries: a short one is walked, a long one searched.
    auto first = from;
    const auto key = static_cast<std::int32_t>(hash);
    if (to - from <= 8) {
        while (first != to && static_cast<std::int32_t>(first->hash) < key) ++first;
    } else {
        first = std::lower_bound(
            from, to, hash, [](const TSlot& slot, std::uint32_t h) { return CompareSignedHashes(slot.hash, h) < 0; });
    }
    if (first == to || first->hash != hash) return std::nullopt;
    return static_cast<std::int32_t>(first - entries_->begin());
}

std::optional<std::string_view> TRGDDic::NameOf(std::uint32_t hash) const
{
    const auto index = FirstIndexOf(hash);
    if (!index) return std::nullopt;
    // The index comes from the list itself: no bounds to check again.
    return std::string_view(names_.get() + entries_->begin()[*index].offset);
}

void TRGDDic::PrefetchBucket(std::uint32_t hash) const
{
    if (!bucketStart_.empty()) __builtin_prefetch(&bucketStart_[BucketOf(hash)]);
}

void TRGDDic::PrefetchSlots(std::uint32_t hash) const
{
    if (!entries_ || bucketStart_.empty()) return;
    __builtin_prefetch(&entries_->begin()[bucketStart_[BucketOf(hash)]]);
}

void TRGDDic::PrefetchName(std::uint32_t hash) const
{
    const auto index = FirstIndexOf(hash);
    if (index) __builtin_prefetch(names_.get() + entries_->begin()[*index].offset);
}

std::uint32_t TRGDDic::HashAt(std::int32_t index) const
{
    if (!entries_) throw std::out_of_range("TRGDDic::HashAt: no entry list");
    return entries_->Item(index).hash;
}

std::string_view TRGDDic::NameAt(std::int32_t index) const
{
    if (!entries_) throw std::out_of_range("TRGDDic::NameAt: no entry list");
    const std::uint32_t offset = entries_->Item(index).offset;
    return std::string_view(names_.get() + offset);
}
