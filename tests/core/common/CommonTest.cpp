/*
 * Checks the shared helpers for characters, paths, files and hashing, mostly at their edges: null
 * pointers, empty names, length limits and embedded zero bytes. The file tests write real files
 * into a temporary folder of their own and pass the resulting paths on. Failures are told apart by
 * return value, and for whole-file reads also by what happens to the size argument.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "TempDir.h"
#include "common/Common.h"

namespace {

TEST(CharacterTests, AnswerForEveryByteAndNull)
{
    // The counter is an int so that it can reach 256; the cast then yields negative values for
    // bytes above 127 where char is signed.
    for (int c = 0; c < 256; ++c) {
        const char ch = static_cast<char>(c);
        const bool lineEnd = c == 0 || c == '\n' || c == '\r';
        EXPECT_EQ(IsLineChar(&ch), !lineEnd) << c;
        EXPECT_EQ(IsLineEnd(&ch), lineEnd) << c;
        EXPECT_EQ(IsNewline(&ch), c == '\n' || c == '\r') << c;
        EXPECT_EQ(IsBlank(&ch), c == ' ' || c == '\t') << c;
    }
    // Null counts as a line end, a newline and a blank at once, though no single byte is all
    // three.
    EXPECT_FALSE(IsLineChar(nullptr));
    EXPECT_TRUE(IsLineEnd(nullptr));
    EXPECT_TRUE(IsNewline(nullptr));
    EXPECT_TRUE(IsBlank(nullptr));
}

TEST(SkipBlanks, StopsAtFirstNonBlankOrTerminator)
{
    const char* blanks = " \t \t";
    EXPECT_EQ(SkipBlanks(blanks), blanks + 4);
    EXPECT_EQ(*SkipBlanks(blanks), '\0');
    const char* word = "x  ";
    EXPECT_EQ(SkipBlanks(word), word);
    const char* mixed = "\t x";
    EXPECT_EQ(SkipBlanks(mixed), mixed + 2);
    const char* newline = " \n";
    EXPECT_EQ(SkipBlanks(newline), newline + 1);
    EXPECT_EQ(SkipBlanks(static_cast<const char*>(nullptr)), nullptr);
}

TEST(DirectoryOf, DrivePartAndDirectoryPart)
{
    struct Case {
        const char* path;
        const char* expected;
    };
    // Both slash styles separate, the last one ends the directory and is kept, and a drive prefix
    // survives even without a separator.
    const Case cases[] = {
        {"C:\\Games\\Tool\\velkor.exe", "C:\\Games\\Tool\\"},
        {"/usr/local/bin/velkor", "/usr/local/bin/"},
        {"C:/mixed\\sep/file", "C:/mixed\\sep/"},
        {"\\\\server\\share\\file.rgd", "\\\\server\\share\\"},
        {"file.rgd", ""},
        {"C:file.rgd", "C:"},
        {"C:\\", "C:\\"},
        {"/", "/"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(DirectoryOf(c.path), c.expected) << c.path;
}

TEST(DirectoryOf, LooksAtFirst260CharactersAndCutsTo255)
{
    const std::string longDir = "/" + std::string(300, 'a') + "/file";
    EXPECT_EQ(DirectoryOf(longDir), "/"); // the second separator lies past 260 characters
    // The x is character 260, so all 257 separators are seen; the cut to 255 applies to the part
    // after the drive, giving 257 characters in all.
    const std::string deep = "C:" + std::string(257, '\\') + "x";
    EXPECT_EQ(DirectoryOf(deep), "C:" + std::string(255, '\\'));
}

TEST(FileSizeOf, SizesAndSentinels)
{
    TempDir dir;
    EXPECT_EQ(FileSizeOf(dir.Write("empty", "")), 0);
    EXPECT_EQ(FileSizeOf(dir.Write("five", "12345")), 5);
    EXPECT_EQ(FileSizeOf(dir.File("missing")), -1);
    EXPECT_EQ(FileSizeOf(dir.Path().string()), -1); // a directory cannot be opened as a file
    EXPECT_EQ(FileSizeOf(""), -2);
}

TEST(ReadWholeFile, ContentFollowedByNul)
{
    TempDir dir;
    // The explicit length keeps the zero byte and what follows it, so a reader that stopped at the
    // first NUL would fail here.
    const std::string bytes("a\0b\r\n\xff", 6);
    std::int32_t size = 99;
    auto buffer = ReadWholeFile(dir.Write("data", bytes), size);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(size, 6);
    EXPECT_EQ(std::string(buffer.get(), 6), bytes);
    // The terminator lies one past the content and is not counted in size.
    EXPECT_EQ(buffer[6], '\0');

    auto empty = ReadWholeFile(dir.Write("empty", ""), size);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(empty[0], '\0');
}

TEST(ReadWholeFile, FailuresGiveNullAndTheirSize)
{
    TempDir dir;
    std::int32_t size = 7;
    EXPECT_EQ(ReadWholeFile("", size), nullptr);
    EXPECT_EQ(size, 7); // untouched for an empty name
    EXPECT_EQ(ReadWholeFile(dir.File("missing"), size), nullptr);
    EXPECT_EQ(size, 0);
    // Set back to a nonzero value, so that the zero below must come from the failed directory read
    // and not from the call before.
    size = 7;
    EXPECT_EQ(ReadWholeFile(dir.Path().string(), size), nullptr);
    EXPECT_EQ(size, 0);
}

// A file's hash is the same whether its bytes come whole or in pieces of whole words, and
// any one changed byte changes it.
TEST(HashBytes, PiecesAndChanges)
{
    std::string bytes;
    // The cast keeps the low eight bits; as 37 is odd, the 100 bytes are all different.
    for (int i = 0; i < 100; ++i) bytes.push_back(static_cast<char>(i * 37));
    const std::uint64_t whole = HashBytes(bytes);
    EXPECT_EQ(HashBytes(bytes.substr(16), HashBytes(bytes.substr(0, 16))), whole);
    // The innermost call runs first and each result seeds the next piece: 8, 56, then 36 bytes.
    // The cuts fall on multiples of eight, and only the last piece has an odd remainder, of four
    // bytes.
    EXPECT_EQ(HashBytes(bytes.substr(64), HashBytes(bytes.substr(8, 56), HashBytes(bytes.substr(0, 8)))), whole);
    // Both ends of the first eight bytes, one in the middle, and the last byte, which lies in the
    // four-byte remainder.
    for (const std::size_t at : {std::size_t{0}, std::size_t{7}, std::size_t{50}, std::size_t{99}}) {
        std::string changed = bytes;
        changed[at] = static_cast<char>(changed[at] ^ 1);
        EXPECT_NE(HashBytes(changed), whole) << at;
    }
    EXPECT_NE(HashBytes(bytes.substr(0, 99)), whole);
}

} // namespace
