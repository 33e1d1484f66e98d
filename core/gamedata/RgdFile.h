#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/Status.h"
#include "gamedata/RgdCommon.h"

class TRGDDic;
class TRGDRefTable;
class TStrings;

// The size of a document's listing, known before any of it is written: the number of lines
// ToStrings appends, and the bytes of the listing as a text file holds it (every line's
// bytes plus CR LF between lines, nothing after the last). Both counts stop at UINT64_MAX.
struct TListingSize {
    std::uint64_t lines = 0;
    std::uint64_t bytes = 0;
};

// Why the last load of a document ended as it did, and where in the file.
enum class TLoadFault : std::uint8_t {
    None,             // loaded
    NoFileName,       // no file name was given
    ReadFailed,       // the file could not be read
    NotChunky,        // it does not begin with "Relic Chunky"
    UnsupportedChunk, // its chunk type is not the one read here
    TooShort,         // too short for the header and the root table's entry count
    BadCount,         // a table's entry count lies outside 0 to 134,217,727
    EntriesPastEnd,   // a table's entry array runs past the end of the file
    EntriesOverlap,   // tables hold more entries than the file has room for: their arrays overlap
    ValuePastEnd,     // an entry's value or nested table lies past the end of the file
    NoMemory,         // a table could not be made
};

struct TLoadResult {
    TLoadFault fault = TLoadFault::None;
    // Where the fault lies: a byte offset from the start of the file (the entry, table or
    // field at fault), or -1 where no place applies.
    std::int64_t offset = -1;
    // A short English reason without a full stop, e.g. "entry 3 of the table at offset
    // 1,234 points past the end of the file"; entries are counted from 0, as laid out.
    std::string reason;
};

// One loaded game-data document: the file's bytes, the key dictionary and the value tree.
class TRGDFile {
public:
    // Loads RGD_DIC.TXT from the executable's folder; warns through the message-box hook
    // ("Could not load RGD dictionary, sorry.", "Warning") and goes on without one.
    TRGDFile();
    // The same with the dictionary at the given path.
    explicit TRGDFile(const std::string& dictionaryPath);
    // Shares a dictionary that is already loaded, or none (the keys go unnamed), with no
    // warning of its own. Naming keys only reads the dictionary, so documents on several
    // threads may share one.
    explicit TRGDFile(std::shared_ptr<const TRGDDic> dictionary);
    // The dictionary in the file at path, or none when it cannot be loaded (no warning).
    // While the file holds the same bytes as at the last call, the same dictionary is
    // given again without parsing them anew.
    static std::shared_ptr<const TRGDDic> LoadDictionary(const std::string& path);
    // RGD_DIC.TXT in the executable's folder, the dictionary used when none is named.
    static std::string DefaultDictionaryPath();
    ~TRGDFile();
    TRGDFile(const TRGDFile&) = delete;
    TRGDFile& operator=(const TRGDFile&) = delete;

    // Reads, checks and decodes fileName: rcNoFileName, rcReadFailed, rcBadFormat,
    // rcUnsupported, rcNoMemory or rcOk. May throw EListError for an entry count outside
    // the list's range, and std::bad_alloc; the part built so far stays until Clear.
    // rcBadFormat also stands for a file that is too short for its header and root count,
    // or whose tables, values or nesting break the layout (see TRGDRefTable::Build).
    TStatus Load();
    // The same for bytes already in memory (a file about to be written, decoded first to
    // check it), copied as the document's bytes; fileName stays as it is.
    TStatus LoadFromBytes(std::string_view bytes);
    // Why the last Load ended as it did, and where; kept until the next Load.
    const TLoadResult& LoadResult() const { return loadResult_; }
    // Releases the bytes and the tree; fileName and the dictionary stay.
    void Clear();
    // Clears, and names the keys of the next Load with this dictionary, or leaves them
    // unnamed with none.
    void SetDictionary(std::shared_ptr<const TRGDDic> dictionary);

    // Steps of Load, valid while a buffer is held.
    // Whether the file begins with the twelve bytes "Relic Chunky".
    bool CheckMagic() const;
    // Bytes 24 to 31 up to the first NUL among them, as far as the file holds them.
    std::string ReadChunkType() const;
    // Creates the root table "GameData" (its own parent, with this file's dictionary) and
    // builds the tree from the table at tableStart: the status of the building, rcNoMemory
    // when the table cannot be made, rcNotReady without a buffer.
    TStatus CreateRootTable(std::int64_t tableStart);

    // The listing: sixteen header lines, then the tree (appended with Add).
    TStatus ListHeader(TStrings* lines) const;
    TStatus ToStrings(TStrings* lines) const;
    // The size of what ToStrings would append, worked out from the tree without listing it;
    // {0, 0} without a root table.
    TListingSize ListingSize() const;
    // A size no smaller than ListingSize's, worked out without naming a key or writing a
    // value: every name part counted as the longest the dictionary gives, every value as
    // the longest its type and length allow. It costs a fraction of ListingSize, which does
    // nearly all the work of the listing itself, and for all but freak files it is far
    // below any limit; so a caller that only needs to know that a listing fits asks this
    // first and works out the exact size only when this one does not fit.
    TListingSize ListingSizeAtMost() const;

    std::string fileName; // set by the caller before Load

    const char* Buffer() const { return buffer_.get(); }
    std::int32_t Size() const { return size_; }
    const std::string& ChunkType() const { return chunkType_; }
    const TRGDRefTable* RootTable() const { return rootTable_.get(); }
    const TRGDDic* Dictionary() const { return dictionary_.get(); }

    // Where the root data table begins, and the bytes a file needs for the header and the
    // root table's entry count.
    static constexpr std::int64_t RootTableOffset = 52;
    static constexpr std::int32_t MinimumSize = 56;

private:
    // "the file is only N bytes long"
    std::string SizeText() const;
    // Checks and decodes the bytes held, the part of Load after reading.
    TStatus Decode();

    std::unique_ptr<char[]> buffer_;
    std::int32_t size_ = 0;
    std::string chunkType_;
    std::unique_ptr<TRGDRefTable> rootTable_;
    std::shared_ptr<const TRGDDic> dictionary_;
    TLoadResult loadResult_;
};
