// The file object: construction with and without a dictionary, Load's statuses and the
// states they leave, and its steps (CheckMagic, ReadChunkType, CreateRootTable).

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "GameDataFixture.h"
#include "RgdShapes.h"
#include "dictionary/RgdDic.h"
#include "platform/List.h"

namespace {

using namespace gdtest;
using rgdwriter::File;
using rgdwriter::Header;
using rgdwriter::Table;

std::string ValidFile()
{
    return File(Table().Float(0x11, 1.0f));
}

// The state a document is in: what it holds after Load.
void ExpectEmpty(const TRGDFile& file)
{
    EXPECT_EQ(file.Buffer(), nullptr);
    EXPECT_EQ(file.Size(), 0);
    EXPECT_EQ(file.ChunkType(), "");
    EXPECT_EQ(file.RootTable(), nullptr);
}

TEST(RgdFileConstruction, DefaultLooksBesideTheExecutableAndWarnsWhenNothingIsThere)
{
    // Test programs run where no RGD_DIC.TXT lies.
    BoxRecorder recorder;
    TRGDFile file;
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_EQ(recorder.boxes[0], kNoDictionaryBox);
    EXPECT_EQ(file.Dictionary(), nullptr);
    EXPECT_EQ(file.fileName, "");
    ExpectEmpty(file);

    // Without a dictionary a valid file still loads.
    TempDir dir;
    file.fileName = dir.Write("a.rgd", ValidFile());
    EXPECT_EQ(file.Load(), rcOk);
    EXPECT_EQ(recorder.boxes.size(), 1u);
}

TEST(RgdFileConstruction, DictionaryPathLoadsOrWarnsOnce)
{
    TempDir dir;
    {
        BoxRecorder recorder;
        TRGDFile file(dir.Write("RGD_DIC.TXT", DictionaryText(kExampleNames)));
        EXPECT_TRUE(recorder.boxes.empty());
        ASSERT_NE(file.Dictionary(), nullptr);
        ASSERT_NE(file.Dictionary()->NameOf(0x22), std::nullopt);
        EXPECT_EQ(*file.Dictionary()->NameOf(0x22), "weapon");
    }
    const std::string refused[] = {
        dir.File("missing.txt"),                       // no such file
        dir.Write("bad.txt", "#rgd_dic\r\n0x1=a\r\n"), // wrong header
        dir.Path().string(),                           // a folder
    };
    for (const auto& path : refused) {
        BoxRecorder recorder;
        TRGDFile file(path);
        EXPECT_EQ(recorder.boxes, std::vector<Box>{kNoDictionaryBox}) << path;
        EXPECT_EQ(file.Dictionary(), nullptr) << path;
        ExpectEmpty(file);
    }
}

// Every document reads the dictionary's file; while the file holds the same bytes, the
// dictionary parsed from them before is shared, and any change of the bytes (even one that
// keeps the size), a file gone or another path parses anew.
TEST(RgdFileConstruction, DictionaryIsParsedAgainOnlyWhenItsBytesChange)
{
    TempDir dir;
    const std::string path = dir.Write("RGD_DIC.TXT", DictionaryText({{0x22, "weapon"}}));
    BoxRecorder recorder;
    TRGDFile first(path);
    TRGDFile second(path);
    ASSERT_NE(first.Dictionary(), nullptr);
    EXPECT_EQ(first.Dictionary(), second.Dictionary());

    dir.Write("RGD_DIC.TXT", DictionaryText({{0x22, "wimple"}})); // the same size
    TRGDFile changed(path);
    ASSERT_NE(changed.Dictionary(), nullptr);
    EXPECT_NE(changed.Dictionary(), first.Dictionary());
    EXPECT_EQ(changed.Dictionary()->NameOf(0x22), std::optional<std::string_view>("wimple"));
    EXPECT_EQ(first.Dictionary()->NameOf(0x22), std::optional<std::string_view>("weapon")); // still whole

    const std::string other = dir.Write("OTHER.TXT", DictionaryText({{0x22, "wimple"}}));
    TRGDFile elsewhere(other);
    ASSERT_NE(elsewhere.Dictionary(), nullptr);
    EXPECT_NE(elsewhere.Dictionary(), changed.Dictionary());
    EXPECT_TRUE(recorder.boxes.empty());

    std::filesystem::remove(path);
    TRGDFile gone(path);
    EXPECT_EQ(gone.Dictionary(), nullptr);
    EXPECT_EQ(recorder.boxes, std::vector<Box>{kNoDictionaryBox});
}

// A document built without a dictionary and given one afterwards lists and writes JSON
// exactly as one loaded with it: named and unnamed keys, tables shared by many entries,
// reference texts. A load that failed keeps the dictionary for the next.
TEST(RgdFileConstruction, DictionaryAttachedAfterLoadingNamesAsLoadingWithIt)
{
    const Names names{{0x1, "one"}, {0x3, "three"}, {0x11, "health"}, {0x22, "weapon"}};
    Table weapon;
    weapon.Float(0x11, 2.5f).String(0x49D60FAE, "ref").Float(0x99, 1.0f);
    const std::vector<std::pair<const char*, std::string>> files{
        {"nested", File(Table().Float(0x11, 1.0f).Nested(0x22, weapon).Bool(0x77, 1))},
        {"shared table", rgdshapes::SharedTable()},
        {"shared strings", rgdshapes::SharedStrings()},
    };
    for (const auto& [what, bytes] : files) {
        SCOPED_TRACE(what);
        Loaded with(bytes, names);
        Loaded later(bytes);
        ASSERT_EQ(later.status, rcOk);
        ASSERT_EQ(later.File().Dictionary(), nullptr);
        TempDir dir;
        auto dictionary = TRGDFile::LoadDictionary(dir.Write("RGD_DIC.TXT", DictionaryText(names)));
        ASSERT_NE(dictionary, nullptr);
        later.File().AttachDictionary(dictionary);
        EXPECT_EQ(later.File().Dictionary(), dictionary.get());
        EXPECT_EQ(later.Listing(), with.Listing());
        EXPECT_EQ(JsonText(later.File()), JsonText(with.File()));
    }

    Loaded failed(File(Table().Float(0x11, 1.0f)).substr(0, 60));
    ASSERT_NE(failed.status, rcOk);
    TempDir dir;
    auto dictionary = TRGDFile::LoadDictionary(dir.Write("RGD_DIC.TXT", DictionaryText(names)));
    failed.File().AttachDictionary(dictionary);
    EXPECT_EQ(failed.File().Dictionary(), dictionary.get());
    failed.File().fileName = dir.Write("whole.rgd", File(Table().Float(0x11, 1.0f)));
    ASSERT_EQ(failed.File().Load(), rcOk);
    EXPECT_EQ(failed.Body(), std::vector<std::string>{"GameData[\"health\"] = 1.000000"});
}

// Every status of Load with the state it leaves; a file is the header and root table of
// rgdwriter unless a case says otherwise.
TEST(RgdFileLoad, StatusesAndTheStatesTheyLeave)
{
    struct Case {
        const char* what;
        std::optional<std::string> bytes; // none: the file does not exist
        TStatus status;
        const char* chunkType;
        bool root;
    };
    std::string magicAt12 = ValidFile();
    magicAt12[12] = 'X'; // nothing is required after the magic
    std::string lowerMagic = ValidFile();
    lowerMagic.replace(0, 12, "relic chunky");
    const std::string header = Header();
    const Case cases[] = {
        {"missing file", std::nullopt, rcReadFailed, "", false},
        {"empty file", std::string(), rcBadFormat, "", false},
        {"eleven bytes of the magic", std::string("Relic Chunk"), rcBadFormat, "", false},
        {"magic in lower case", lowerMagic, rcBadFormat, "", false},
        {"magic only: no chunk type", std::string("Relic Chunky"), rcUnsupported, "", false},
        {"ends inside the chunk type", header.substr(0, 28), rcUnsupported, "DATA", false},
        {"chunk type of four letters", File(Table(), std::string("DATA\0\0\0\0", 8)), rcUnsupported, "DATA", false},
        {"last letter differs", File(Table(), "DATAAEGX"), rcUnsupported, "DATAAEGX", false},
        {"lower-case chunk type", File(Table(), "dataaegd"), rcUnsupported, "dataaegd", false},
        {"both checks pass, ends at 32", header.substr(0, 32), rcBadFormat, "DATAAEGD", false},
        {"both checks pass, ends at 55", (header + rgdwriter::U32(0)).substr(0, 55), rcBadFormat, "DATAAEGD", false},
        {"header and a count of 0: 56 bytes", header + rgdwriter::U32(0), rcOk, "DATAAEGD", true},
        {"any byte at offset 12", magicAt12, rcOk, "DATAAEGD", true},
        {"valid", ValidFile(), rcOk, "DATAAEGD", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        BoxRecorder recorder;
        TRGDFile file(dir.File("no-dictionary.txt"));
        file.fileName = c.bytes ? dir.Write("f.rgd", *c.bytes) : dir.File("missing.rgd");
        EXPECT_EQ(file.Load(), c.status);
        EXPECT_EQ(file.ChunkType(), c.chunkType);
        EXPECT_EQ(file.RootTable() != nullptr, c.root);
        if (c.bytes) {
            ASSERT_NE(file.Buffer(), nullptr); // refused files keep their bytes until Clear
            EXPECT_EQ(file.Size(), static_cast<std::int32_t>(c.bytes->size()));
            EXPECT_EQ(std::string(file.Buffer(), c.bytes->size()), *c.bytes);
            EXPECT_EQ(file.Buffer()[c.bytes->size()], '\0');
        } else {
            ExpectEmpty(file);
        }
        EXPECT_EQ(file.fileName.empty(), false); // Load never changes fileName
        EXPECT_EQ(recorder.boxes.size(), 1u);    // the construction's warning only
    }
}

TEST(RgdFileLoad, LoadedThenEmptyNameThenAnotherFileThenClear)
{
    TempDir dir;
    BoxRecorder recorder;
    TRGDFile file(dir.Write("RGD_DIC.TXT", DictionaryText(kExampleNames)));
    const TRGDDic* dictionary = file.Dictionary();
    EXPECT_EQ(file.Load(), rcNoFileName); // nothing set yet
    ExpectEmpty(file);

    const std::string first = dir.Write("first.rgd", File(Table().Float(0x11, 1.0f).Float(0x22, 2.0f)));
    const std::string second = dir.Write("second.rgd", File(Table().Bool(0x66, 1)));
    file.fileName = first;
    ASSERT_EQ(file.Load(), rcOk);
    const TRGDRefTable* root = file.RootTable();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->EntryCount(), 2);
    EXPECT_EQ(root->Name(), "GameData");
    EXPECT_EQ(root->Parent(), root);
    EXPECT_EQ(root->Dictionary(), dictionary);
    EXPECT_EQ(file.ChunkType(), "DATAAEGD");

    // A second Load releases the first file before reading the next.
    file.fileName = second;
    ASSERT_EQ(file.Load(), rcOk);
    ASSERT_NE(file.RootTable(), nullptr);
    EXPECT_EQ(file.RootTable()->EntryCount(), 1);
    EXPECT_EQ(file.RootTable()->Record(0).KeyHash(), 0x66u);
    EXPECT_EQ(file.Size(), static_cast<std::int32_t>(TempDir::Read(second).size()));

    // An empty name releases what was loaded.
    file.fileName.clear();
    EXPECT_EQ(file.Load(), rcNoFileName);
    ExpectEmpty(file);

    // Clear keeps the name and the dictionary.
    file.fileName = first;
    ASSERT_EQ(file.Load(), rcOk);
    file.Clear();
    ExpectEmpty(file);
    EXPECT_EQ(file.fileName, first);
    EXPECT_EQ(file.Dictionary(), dictionary);
    EXPECT_TRUE(recorder.boxes.empty());

    // A path that cannot be read after a loaded file: empty again.
    ASSERT_EQ(file.Load(), rcOk);
    file.fileName = dir.File("gone.rgd");
    EXPECT_EQ(file.Load(), rcReadFailed);
    ExpectEmpty(file);
}

TEST(RgdFileSteps, MagicChunkTypeAndRootTable)
{
    TempDir dir;
    BoxRecorder recorder;
    TRGDFile file(dir.File("no-dictionary.txt"));
    // Without a buffer.
    EXPECT_FALSE(file.CheckMagic());
    EXPECT_EQ(file.ReadChunkType(), "");
    EXPECT_EQ(file.CreateRootTable(52), rcNotReady);
    EXPECT_EQ(file.RootTable(), nullptr);
    EXPECT_EQ(file.HeaderWords(), std::nullopt);

    file.fileName = dir.Write("a.rgd", File(Table().Float(0x11, 1.0f), "DATAAEGX"));
    EXPECT_EQ(file.Load(), rcUnsupported);
    EXPECT_TRUE(file.CheckMagic());
    EXPECT_EQ(file.ReadChunkType(), "DATAAEGX");
    EXPECT_EQ(file.RootTable(), nullptr);

    // The root table can be made from any position; it is "GameData", its own parent.
    EXPECT_EQ(file.CreateRootTable(52), rcOk);
    const TRGDRefTable* root = file.RootTable();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Name(), "GameData");
    EXPECT_EQ(root->Parent(), root);
    EXPECT_EQ(root->Dictionary(), nullptr);
    EXPECT_EQ(root->EntryCount(), 1);
    EXPECT_EQ(file.CreateRootTable(file.Size()), rcBadFormat); // no count there
    ASSERT_NE(file.RootTable(), nullptr);
    EXPECT_EQ(file.RootTable()->EntryCount(), 0);

    // The header words are the first 52 bytes, little-endian, whatever else was refused.
    const auto words = file.HeaderWords();
    ASSERT_TRUE(words.has_value());
    EXPECT_EQ((*words)[0], 0x696C6552u); // "Reli"
    EXPECT_EQ((*words)[6], 0x41544144u); // "DATA"
    EXPECT_EQ((*words)[7], 0x58474541u); // "AEGX"
    // A file that ends inside the header has none.
    file.fileName = dir.Write("short.rgd", File(Table()).substr(0, 51));
    file.Load();
    EXPECT_NE(file.Buffer(), nullptr);
    EXPECT_EQ(file.HeaderWords(), std::nullopt);
}

// An entry count outside the list's range raises the list's error out of Load; the tree
// made before it stays, the refusing table has no records.
TEST(RgdFileLoad, ListCapacityErrorLeavesThePartlyBuiltTree)
{
    struct Case {
        std::int32_t count;
        const char* message;
    };
    const Case cases[] = {
        {-1, "List capacity out of bounds (-1)"},
        {134217728, "List capacity out of bounds (134217728)"},
        {static_cast<std::int32_t>(0x80000000u), "List capacity out of bounds (-2147483648)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        // The root's count itself.
        {
            TempDir dir;
            BoxRecorder recorder;
            TRGDFile file(dir.File("none"));
            file.fileName = dir.Write("a.rgd", Header() + rgdwriter::U32(static_cast<std::uint32_t>(c.count)));
            try {
                file.Load();
                ADD_FAILURE() << "no error";
            } catch (const EListError& e) {
                EXPECT_STREQ(e.what(), c.message);
            }
            ASSERT_NE(file.RootTable(), nullptr);
            EXPECT_EQ(file.RootTable()->EntryCount(), 0);
            EXPECT_EQ(file.RootTable()->Records().size(), 0u);
            EXPECT_EQ(file.ChunkType(), "DATAAEGD");
            EXPECT_NE(file.Buffer(), nullptr);
        }
        // A nested table's count, between two floats.
        {
            TempDir dir;
            BoxRecorder recorder;
            TRGDFile file(dir.File("none"));
            const Table root = Table()
                                   .Float(0x11, 1.0f)
                                   .Value(0x22, rdtTable, rgdwriter::U32(static_cast<std::uint32_t>(c.count)))
                                   .Float(0x33, 3.0f);
            file.fileName = dir.Write("a.rgd", File(root));
            EXPECT_THROW(file.Load(), EListError);
            const TRGDRefTable* tree = file.RootTable();
            ASSERT_NE(tree, nullptr);
            ASSERT_EQ(tree->EntryCount(), 3);
            EXPECT_EQ(tree->Record(0).FloatValue(), 1.0f);
            ASSERT_NE(tree->Record(1).Child(), nullptr);
            EXPECT_EQ(tree->Record(1).Child()->EntryCount(), 0);
            EXPECT_FALSE(tree->Record(2).HasValue()); // never reached
            // It stays until the next Clear.
            file.Clear();
            EXPECT_EQ(file.RootTable(), nullptr);
        }
    }
}

} // namespace
