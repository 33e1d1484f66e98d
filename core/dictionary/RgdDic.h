#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Status.h"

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
// The entries are kept in one vector in CompareDicEntries' order, entries of equal hashes
// in the order of the file, each pointing at its name in the dictionary's name storage.
class TRGDDic {
public:
    TRGDDic() = default;
    TRGDDic(const TRGDDic&) = delete;
    TRGDDic& operator=(const TRGDDic&) = delete;

    // Clears, then reads and parses the file: rcOk, rcNoSuchFile, rcBadFormat or rcNoMemory.
    TStatus LoadFromFile(const std::string& fileName);
    // The same, and on rcOk bytes holds the file's bytes exactly as they were parsed.
    TStatus LoadFromFile(const std::string& fileName, std::string& bytes);
    // The same, and on rcOk hash is HashBytes of the bytes parsed.
    TStatus LoadFromFile(const std::string& fileName, std::uint64_t& hash);

    void Clear();

    // The name of the first entry (in list order) with this hash, or none. The text is
    // lent, NUL-terminated in the dictionary's storage, until the next Clear, load or
    // destruction; an entry with an empty name answers with an empty text, not none.
    std::optional<std::string_view> NameOf(std::uint32_t hash) const;

    // Bring a later NameOf of the hash into the cache, for a caller that knows the hashes it
    // will look up next (see rgdwalk::detail::LookAhead), in three steps that each need the
    // one before in the cache: the hash's bucket, the bucket's entries, and the name. None
    // changes anything or fails.
    void PrefetchBucket(std::uint32_t hash) const;
    void PrefetchSlots(std::uint32_t hash) const;
    void PrefetchName(std::uint32_t hash) const;

    const std::string& FileName() const { return fileName_; }

    // The length of the longest name of any entry; 0 without entries.
    std::size_t LongestName() const { return longestName_; }

    // Whether the entry list exists: none when empty (constructed, cleared, or a load that
    // stopped before creating it).
    bool HasEntryList() const { return entries_.has_value(); }

    // Entries in list order; 0 and nothing to index without a list. The list is made
    // with room for one entry per 30 bytes of the file and trimmed to its count once
    // the file is loaded.
    std::int32_t Count() const { return entries_ ? static_cast<std::int32_t>(entries_->size()) : 0; }
    std::int32_t Capacity() const { return entries_ ? static_cast<std::int32_t>(entries_->capacity()) : 0; }
    std::uint32_t HashAt(std::int32_t index) const;
    std::string_view NameAt(std::int32_t index) const;

private:
    TStatus Load(const std::string& fileName, std::string* bytes, std::uint64_t* hash);

    struct TEntry {
        std::uint32_t hash;
        std::uint32_t size; // of the name, at most MaxTextLength
        const char* name;   // NUL-terminated, in names_
    };

    // Names one after another, each followed by a NUL, in large blocks released together.
    class TNameStore {
    public:
        // A copy of the text, NUL-terminated; throws std::bad_alloc.
        const char* Add(std::string_view text);
        void Clear();

    private:
        static constexpr std::size_t BlockSize = std::size_t{1} << 20;
        std::vector<std::unique_ptr<char[]>> blocks_;
        std::size_t used_ = BlockSize; // in the last block
    };

    const TEntry& EntryAt(std::int32_t index) const;
    // The first entry in list order with the hash, or none.
    const TEntry* Find(std::uint32_t hash) const;
    void BuildBuckets();
    std::size_t BucketOf(std::uint32_t hash) const;

    std::string fileName_;
    std::optional<std::vector<TEntry>> entries_;
    TNameStore names_;
    std::size_t longestName_ = 0;

    // Where the entries whose hashes share their top bucketBits_ bits (top bit flipped)
    // start in the sorted list, with the count at the end; empty below two entries. A
    // lookup searches one bucket of about two entries, where a search of the whole list
    // waits on memory at nearly every step (bench/README.md).
    std::vector<std::uint32_t> bucketStart_;
    int bucketBits_ = 0;
};
