#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Status.h"
#include "platform/List.h"

// One entry line of the key dictionary file: "0xHASH=name", with optional leading
// blanks and anything after the name ignored.
class TRGDDicEntry {
public:
    // Longest key or name kept; longer ones are cut to this many characters.
    static constexpr std::size_t MaxTextLength = 511;

    // Releases key and name (both none afterwards) and empties line; hash stays.
    void Clear();

    // Fills the entry from one line (NUL-terminated 8-bit text). rcOk, rcBadArgument (no
    // text), rcBadFormat (not an entry line), rcSyntax (key not followed by '='),
    // rcNoMemory (no storage for key or name).
    TStatus ParseLine(const char* text);

    std::string line;                // from the key's first character to the end of the line
    std::optional<std::string> key;  // the key as written, "0x" included; none before parsing
    std::optional<std::string> name; // the name, possibly empty; none before parsing
    std::uint32_t hash = 0xFFFFFFFF; // the "%08X" value of the key's digits, or 0xFFFFFFFF
};

// The order of the dictionary: absent entries last, then hashes compared as signed
// 32-bit numbers. Returns -1, 0 or 1.
int CompareDicEntries(const TRGDDicEntry* a, const TRGDDicEntry* b);

// The key dictionary, RGD_DIC.TXT: key hashes to names.
//
// The entries are kept as small slots (hash, place of the name) in one list, sorted by
// CompareDicEntries' order, with every name stored once, NUL-terminated, in one block.
class TRGDDic {
public:
    TRGDDic() = default;
    ~TRGDDic() { Clear(); }
    TRGDDic(const TRGDDic&) = delete;
    TRGDDic& operator=(const TRGDDic&) = delete;

    // Clears, then reads and parses the file: rcOk, rcNoSuchFile, rcBadFormat or rcNoMemory.
    TStatus LoadFromFile(const std::string& fileName);
    // The same, and on rcOk bytes holds the file's bytes exactly as they were parsed.
    TStatus LoadFromFile(const std::string& fileName, std::string& bytes);

    void Clear();

    // The name of the first entry (in list order) with this hash, or none. The text is
    // lent, NUL-terminated in the dictionary's storage, until the next Clear, load or
    // destruction; an entry with an empty name answers with an empty text, not none.
    std::optional<std::string_view> NameOf(std::uint32_t hash) const;

    // Bring a later NameOf of the hash into the cache, for a caller that knows the hashes it
    // will look up next (see rgdwalk::detail::LookAhead), in three steps that each need the
    // one before in the cache: the hash's bucket, the bucket's slots, and the name. None
    // changes anything or fails.
    void PrefetchBucket(std::uint32_t hash) const;
    void PrefetchSlots(std::uint32_t hash) const;
    void PrefetchName(std::uint32_t hash) const;

    const std::string& FileName() const { return fileName_; }

    // The length of the longest name of any entry; 0 without entries.
    std::size_t LongestName() const { return longestName_; }

    // Whether the entry list exists: none when empty (constructed, cleared, or a load that
    // stopped before creating it).
    bool HasEntryList() const { return entries_ != nullptr; }

    // Entries in list order; 0 and nothing to index without a list.
    std::int32_t Count() const { return entries_ ? entries_->Count() : 0; }
    std::int32_t Capacity() const { return entries_ ? entries_->Capacity() : 0; }
    std::uint32_t HashAt(std::int32_t index) const;
    std::string_view NameAt(std::int32_t index) const;

private:
    TStatus Load(const std::string& fileName, std::string* bytes);

    // One accepted entry: its hash and where its name starts in names_.
    struct TSlot {
        std::uint32_t hash;
        std::uint32_t offset;
        // A slot is never an empty item: only accepted entries are added.
        friend bool operator==(const TSlot&, std::nullptr_t) { return false; }
    };

    // Up to 2^24 buckets: 64 MB of index for a list of at least 16 million entries.
    static constexpr int MaxBucketBits = 24;

    // Puts the entries in signed hash order, entries of equal hashes in the order read.
    void SortEntries();
    void BuildBuckets();
    std::size_t BucketOf(std::uint32_t hash) const;
    std::optional<std::int32_t> FirstIndexOf(std::uint32_t hash) const;

    std::string fileName_;
    std::unique_ptr<TList<TSlot>> entries_;
    std::unique_ptr<char[]> names_; // every accepted name, each followed by a NUL
    std::size_t longestName_ = 0;

    // Where the entries whose hashes share their top bucketBits_ bits (top bit flipped)
    // start in the sorted list, with the count at the end; empty below two entries.
    std::vector<std::uint32_t> bucketStart_;
    int bucketBits_ = 0;
};
