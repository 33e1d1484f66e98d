#include "dictionary/RgdDic.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

#include "common/Common.h"
#include "platform/CodePage.h"

namespace {

// The longest line handed to the parser; longer lines go on as a new line.
constexpr std::size_t MaxLineLength = 4095;

constexpr std::string_view HeaderLine = "#RGD_DIC";

// The hash of a key that holds no number.
constexpr std::uint32_t NoHash = 0xFFFFFFFF;

// The most entries the list holds (the limit of the platform's list); the lines after
// that many entries are skipped.
constexpr std::size_t MaxEntries = 134217727;

// Up to 2^24 buckets: 64 MB of index for a list of at least 16 million entries.
constexpr int MaxBucketBits = 24;

bool IsNewlineChar(char c)
{
    return c == '\n' || c == '\r';
}

// White space as the C library's scanf skips it in the "C" locale.
bool IsScanSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Character classes of the entry grammar, and hexadecimal digit values, one table look-up
// per character: the scan of every line tests each of its characters, and one look-up
// is measurably cheaper there than comparing the character with each ender in turn
// (bench/README.md).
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

bool HasClass(char c, std::uint8_t cls)
{
    return (kChars.cls[static_cast<unsigned char>(c)] & cls) != 0;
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
        const std::uint8_t digit = kChars.hex[static_cast<unsigned char>(text[at])];
        if (digit == 0xFF) break;
        value = value * 16 + digit;
        anyDigit = true;
    }
    if (!anyDigit) return std::nullopt;
    return negative ? 0u - value : value;
}

std::string_view CutToMax(std::string_view text)
{
    return text.substr(0, TRGDDicEntry::MaxTextLength);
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
// The usual line, "0x", eight hexadecimal digits, "=" and a name that starts with no blank,
// read at once: the parts the grammar below gives it, without its general scans. A large
// dictionary is nearly all such lines and their reading most of its load (bench/README.md).
// False, reading nothing, for any other line.
bool ParseUsualEntry(std::string_view text, TEntryParts& parts)
{
    if (text.size() < 11 || text[0] != '0' || text[1] != 'x' || text[10] != '=') return false;
    if (text.size() > 11 && HasClass(text[11], kBlank)) return false;
    std::uint32_t hash = 0;
    for (std::size_t at = 2; at < 10; ++at) {
        const std::uint8_t digit = kChars.hex[static_cast<unsigned char>(text[at])];
        if (digit == 0xFF) return false;
        hash = hash * 16 + digit;
    }
    std::size_t nameEnd = 11;
    while (nameEnd < text.size() && !HasClass(text[nameEnd], kEndsName)) ++nameEnd;
    parts.line = text;
    parts.key = text.substr(0, 10);
    parts.name = CutToMax(text.substr(11, nameEnd - 11));
    parts.hash = hash;
    return true;
}

TStatus ParseEntryText(std::string_view text, TEntryParts& parts)
{
    if (ParseUsualEntry(text, parts)) return rcOk;
    std::size_t at = 0;
    while (at < text.size() && HasClass(text[at], kBlank)) ++at;
    const std::string_view rest = text.substr(at);
    if (rest.size() < 2 || rest[0] != '0' || (rest[1] != 'x' && rest[1] != 'X')) return rcBadFormat;

    std::size_t keyEnd = 2;
    while (keyEnd < rest.size() && !HasClass(rest[keyEnd], kEndsKey)) ++keyEnd;
    const bool equals = keyEnd < rest.size() && rest[keyEnd] == '=';
    // A line without '=' anywhere is no entry at all.
    if (!equals && rest.find('=', keyEnd) == std::string_view::npos) return rcBadFormat;
    parts.line = rest;
    parts.key = CutToMax(rest.substr(0, keyEnd));
    if (!equals) return rcSyntax;

    std::size_t nameStart = keyEnd + 1;
    while (nameStart < rest.size() && HasClass(rest[nameStart], kBlank)) ++nameStart;
    std::size_t nameEnd = nameStart;
    while (nameEnd < rest.size() && !HasClass(rest[nameEnd], kEndsName)) ++nameEnd;
    parts.name = CutToMax(rest.substr(nameStart, nameEnd - nameStart));
    parts.hash = ScanHex8(parts.key.substr(2)).value_or(NoHash);
    return rcOk;
}

int CompareSignedHashes(std::uint32_t a, std::uint32_t b)
{
    const auto left = static_cast<std::int32_t>(a);
    const auto right = static_cast<std::int32_t>(b);
    return left < right ? -1 : (left > right ? 1 : 0);
}

// The signed order as an unsigned one.
std::uint32_t SortKey(std::uint32_t hash)
{
    return hash ^ 0x80000000u;
}

// The next place of one byte at or after a position, searched for ahead of the scan
// and kept until the scan passes it; the end of the data when there is none. The
// library's byte search finds line ends and NULs faster than a test of each byte in the
// scan would (bench/README.md).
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

// Puts the entries in signed hash order, entries of equal hashes in the order read.
// A least-significant-digit radix sort on the sort key, three digits of 11 bits, between
// the list and one scratch copy, as the sort is a large part of loading a large
// dictionary and this one beats std::stable_sort there (bench/README.md). Small lists,
// and lists for which no scratch copy can be had, go to std::stable_sort.
template <class TEntry> void SortBySignedHash(std::vector<TEntry>& entries)
{
    const auto stableSort = [&entries] {
        std::stable_sort(entries.begin(), entries.end(),
                         [](const TEntry& a, const TEntry& b) { return CompareSignedHashes(a.hash, b.hash) < 0; });
    };
    const std::size_t count = entries.size();
    if (count < 256) {
        stableSort();
        return;
    }
    constexpr int DigitBits = 11;
    constexpr std::size_t DigitCount = std::size_t{1} << DigitBits;
    constexpr std::uint32_t DigitMask = DigitCount - 1;
    std::vector<TEntry> scratch;
    std::vector<std::uint32_t> counts;
    try {
        scratch.resize(count);
        counts.assign(3 * DigitCount, 0);
    } catch (const std::bad_alloc&) {
        stableSort();
        return;
    }
    for (const TEntry& entry : entries) {
        const std::uint32_t key = SortKey(entry.hash);
        ++counts[key & DigitMask];
        ++counts[DigitCount + (key >> DigitBits & DigitMask)];
        ++counts[2 * DigitCount + (key >> 2 * DigitBits)];
    }
    TEntry* from = entries.data();
    TEntry* to = scratch.data();
    for (int pass = 0; pass < 3; ++pass) {
        std::uint32_t* const start = counts.data() + pass * DigitCount;
        const int shift = pass * DigitBits;
        // A digit all entries share moves nothing.
        if (start[SortKey(from[0].hash) >> shift & DigitMask] == count) continue;
        std::uint32_t sum = 0;
        for (std::size_t d = 0; d < DigitCount; ++d) {
            const std::uint32_t n = start[d];
            start[d] = sum;
            sum += n;
        }
        for (std::size_t i = 0; i < count; ++i) to[start[SortKey(from[i].hash) >> shift & DigitMask]++] = from[i];
        std::swap(from, to);
    }
    if (from != entries.data()) std::copy_n(from, count, entries.data());
}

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

const char* TRGDDic::TNameStore::Add(std::string_view text)
{
    // A name and its NUL fit in one block: names are cut to MaxTextLength.
    if (BlockSize - used_ < text.size() + 1) {
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(BlockSize));
        used_ = 0;
    }
    char* const copy = blocks_.back().get() + used_;
    std::copy(text.begin(), text.end(), copy);
    copy[text.size()] = '\0';
    used_ += text.size() + 1;
    return copy;
}

void TRGDDic::TNameStore::Clear()
{
    blocks_.clear();
    used_ = BlockSize;
}

void TRGDDic::Clear()
{
    entries_.reset();
    names_.Clear();
    longestName_ = 0;
    bucketStart_.clear();
    bucketStart_.shrink_to_fit();
    fileName_.clear();
}

TStatus TRGDDic::LoadFromFile(const std::string& fileName)
{
    return Load(fileName, nullptr, nullptr);
}

TStatus TRGDDic::LoadFromFile(const std::string& fileName, std::string& bytes)
{
    return Load(fileName, &bytes, nullptr);
}

TStatus TRGDDic::LoadFromFile(const std::string& fileName, std::uint64_t& hash)
{
    return Load(fileName, nullptr, &hash);
}

TStatus TRGDDic::Load(const std::string& fileName, std::string* bytes, std::uint64_t* hash)
{
    Clear();
    if (!FileExists(fileName)) return rcNoSuchFile;
    const std::int32_t fileSize = FileSizeOf(fileName);
    if (fileSize < 12) return rcBadFormat;

    try {
        entries_.emplace().reserve(static_cast<std::size_t>(InitialCapacity(fileSize)));
    } catch (const std::bad_alloc&) {
        entries_.reset();
        return rcNoMemory;
    }

    fileName_ = fileName;

    std::int32_t length = 0;
    std::unique_ptr<char[]> buffer = ReadWholeFile(fileName, length);
    if (!buffer) return rcNoMemory;
    const std::string_view data(buffer.get(), static_cast<std::size_t>(std::max(length, 0)));
    if (bytes != nullptr) bytes->assign(data);
    if (hash != nullptr) *hash = HashBytes(data);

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
        if (ParseEntryText(text, parts) == rcOk && entries_->size() < MaxEntries) {
            try {
                const char* const name = names_.Add(parts.name);
                entries_->push_back(TEntry{parts.hash, static_cast<std::uint32_t>(parts.name.size()), name});
                longestName_ = std::max(longestName_, parts.name.size());
            } catch (const std::bad_alloc&) {
                // No room for this entry: the line is skipped.
            }
        }
        if (lastLine) break;
    }
    buffer.reset();

    if (!headerPassed) return rcBadFormat;

    entries_->shrink_to_fit();
    SortBySignedHash(*entries_);
    BuildBuckets();
    return rcOk;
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
    std::uint32_t index = 0;
    for (const TEntry& entry : *entries_) {
        const std::size_t entryBucket = BucketOf(entry.hash);
        while (bucket <= entryBucket) bucketStart_[bucket++] = index;
        ++index;
    }
    while (bucket <= bucketCount) bucketStart_[bucket++] = index;
}

std::size_t TRGDDic::BucketOf(std::uint32_t hash) const
{
    return static_cast<std::size_t>(SortKey(hash) >> (32 - bucketBits_));
}

const TRGDDic::TEntry* TRGDDic::Find(std::uint32_t hash) const
{
    if (!entries_) return nullptr;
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
    const auto first = std::lower_bound(
        from, to, hash, [](const TEntry& entry, std::uint32_t h) { return CompareSignedHashes(entry.hash, h) < 0; });
    if (first == to || first->hash != hash) return nullptr;
    return &*first;
}

std::optional<std::string_view> TRGDDic::NameOf(std::uint32_t hash) const
{
    const TEntry* const entry = Find(hash);
    if (entry == nullptr) return std::nullopt;
    return std::string_view(entry->name, entry->size);
}

void TRGDDic::PrefetchBucket(std::uint32_t hash) const
{
    if (!bucketStart_.empty()) __builtin_prefetch(&bucketStart_[BucketOf(hash)]);
}

void TRGDDic::PrefetchSlots(std::uint32_t hash) const
{
    if (!entries_ || bucketStart_.empty()) return;
    __builtin_prefetch(entries_->data() + bucketStart_[BucketOf(hash)]);
}

void TRGDDic::PrefetchName(std::uint32_t hash) const
{
    if (const TEntry* const entry = Find(hash)) __builtin_prefetch(entry->name);
}

const TRGDDic::TEntry& TRGDDic::EntryAt(std::int32_t index) const
{
    if (!entries_) throw std::out_of_range("TRGDDic: no entry list");
    if (index < 0 || index >= Count()) throw std::out_of_range("TRGDDic: no entry " + std::to_string(index));
    return (*entries_)[static_cast<std::size_t>(index)];
}

std::uint32_t TRGDDic::HashAt(std::int32_t index) const
{
    return EntryAt(index).hash;
}

std::string_view TRGDDic::NameAt(std::int32_t index) const
{
    const TEntry& entry = EntryAt(index);
    return std::string_view(entry.name, entry.size);
}
