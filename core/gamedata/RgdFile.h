#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/Status.h"
#include "gamedata/RgdCommon.h"

class TRGDDic;
class TRGDRefTable;

// One loaded game-data document: the file's bytes, the key dictionary and the value tree.
class TRGDFile {
public:
    // Loads the dictionary of DefaultDictionaryPath; warns through the message-box hook
    // ("Could not load RGD dictionary, sorry.", "Warning") and goes on without one.
    TRGDFile();
    // The same with the dictionary at the given path.
    explicit TRGDFile(const std::string& dictionaryPath);
    // Shares a dictionary that is already loaded, or none (the keys go unnamed), with no
    // warning of its own. Naming keys only reads the dictionary, so documents on several
    // threads may share one.
    explicit TRGDFile(std::shared_ptr<const TRGDDic> dictionary);
    // The dictionary in the file at path, or none when it cannot be loaded (no warning):
    // the one loader of the window's documents and of the command-line programs. While
    // the file keeps the size, time of change and bytes (told by a hash, not kept) it had
    // when it was last parsed, the same dictionary is given again without parsing anew.
    // Safe to call from several threads.
    static std::shared_ptr<const TRGDDic> LoadDictionary(const std::string& path);
    // The dictionary used when none is named: RGD_DIC.TXT in the user's data folder when
    // one is there (Linux: $XDG_DATA_HOME/velkor, by default ~/.local/share/velkor; see
    // UserDataFile), else RGD_DIC.TXT in the executable's folder.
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
    // The same for a buffer handed over whole (size bytes and one more), kept as the
    // document's bytes without a copy; ReleaseBuffer hands it back.
    TStatus LoadFromBuffer(std::unique_ptr<char[]> buffer, std::int32_t size);
    // Releases the tree and hands back the bytes (none when none are held).
    std::unique_ptr<char[]> ReleaseBuffer();
    // Why the last Load ended as it did, and where; kept until the next Load.
    const TLoadResult& LoadResult() const { return loadResult_; }
    // Releases the bytes and the tree; fileName and the dictionary stay.
    void Clear();
    // Gives a document loaded without a dictionary this one, and names its keys as loading
    // with it would have: a program may build the tree while the dictionary is still being
    // read elsewhere. Only a whole tree (a load that gave rcOk) is named; for any other the
    // dictionary is kept for the next load.
    void AttachDictionary(std::shared_ptr<const TRGDDic> dictionary);

    // Steps of Load, valid while a buffer is held.
    // Whether the file begins with the twelve bytes "Relic Chunky".
    bool CheckMagic() const;
    // Bytes 24 to 31 up to the first NUL among them, as far as the file holds them.
    std::string ReadChunkType() const;
    // Creates the root table "GameData" (its own parent, with this file's dictionary) and
    // builds the tree from the table at tableStart: the status of the building, rcNoMemory
    // when the table cannot be made, rcNotReady without a buffer.
    TStatus CreateRootTable(std::int64_t tableStart);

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

    // The header the listings show: the file's first 52 bytes as thirteen little-endian
    // words. None while no buffer holds them all.
    static constexpr int HeaderWordCount = 13;
    using THeaderWords = std::array<std::uint32_t, HeaderWordCount>;
    std::optional<THeaderWords> HeaderWords() const;

private:
    // "the file is only N bytes long"
    std::string SizeText() const;
    // Checks and decodes the bytes held, the part of Load after reading.
    TStatus Decode();

    std::unique_ptr<char[]> buffer_;
    std::int32_t size_ = 0;
    std::string chunkType_;
    std::unique_ptr<TRGDRefTable> rootTable_;
    bool whole_ = false; // the last load gave rcOk
    std::shared_ptr<const TRGDDic> dictionary_;
    TLoadResult loadResult_;
};
