// velkor.exe's text files under Windows: any name Windows allows, the system's own words
// when a file cannot be read or written, a save that fails leaves the old file, and a
// file the text area cannot hold whole is refused rather than cut short.

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "TempDir.h"
#include "TextFilesWin.h"
#include "WindowErrors.h"
#include "platform/CodePage.h"

namespace {

std::string Utf8(const std::filesystem::path& path)
{
    return WideToUtf8(path.wstring());
}

std::string Contents(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The message of the file error the call ends with, or a note that it ended without one.
template <typename Call> std::string ErrorOf(Call call)
{
    try {
        call();
    } catch (const EFileError& error) {
        return error.what();
    }
    return "no error";
}

// Names beyond every ANSI code page: Japanese, an emoji, and Latin letters.
const wchar_t* const kNames[] = {L"\u65E5\u672C \u30C7\u30FC\u30BF.txt", L"smile \U0001F600.txt",
                                 L"caf\u00E9 \u20AC.txt"};

TEST(WinTextFiles, AnyNameWindowsAllowsIsWrittenReplacedAndRead)
{
    TempDir dir;
    const std::filesystem::path folder = dir.Path() / L"\u30D5\u30A9\u30EB\u30C0";
    std::filesystem::create_directory(folder);
    for (const wchar_t* name : kNames) {
        const std::filesystem::path file = folder / name;
        SCOPED_TRACE(Utf8(file));
        WriteTextFile(Utf8(file), "first\r\n");
        EXPECT_EQ(Contents(file), "first\r\n");
        WriteTextFile(Utf8(file), std::string("a\tb\r\nc\xE9", 8));
        EXPECT_EQ(Contents(file), std::string("a\tb\r\nc\xE9", 8));
        EXPECT_EQ(ReadTextFile(Utf8(file)), std::string("a\tb\r\nc\xE9", 8));
        EXPECT_EQ(ReadTextFileForMemo(Utf8(file)), std::string("a\tb\r\nc\xE9", 8));
    }
    // Nothing else is left in the folder: no temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), std::size(kNames));
}

TEST(WinTextFiles, FailuresGiveTheSystemsOwnWordsAndKeepTheOldFile)
{
    TempDir dir;
    const std::string missingFolder = Utf8(dir.Path() / L"\u65E5\u672C" / L"x.txt");
    const std::string folder = Utf8(dir.Path());
    const struct {
        std::string message;
        std::string expected;
    } cases[] = {
        {ErrorOf([&] { ReadTextFile(missingFolder); }),
         "Cannot open file \"" + missingFolder + "\". The system cannot find the path specified."},
        {ErrorOf([&] { WriteTextFile(missingFolder, "x"); }),
         "Cannot create file \"" + missingFolder + "\". The system cannot find the path specified."},
        {ErrorOf([&] { ReadTextFile(Utf8(dir.Path() / L"none.txt")); }),
         "Cannot open file \"" + Utf8(dir.Path() / L"none.txt") + "\". The system cannot find the file specified."},
    };
    for (const auto& c : cases) EXPECT_EQ(c.message, c.expected);

    // A save over a file that cannot be replaced leaves it as it was, and says why.
    const std::filesystem::path locked = dir.Path() / L"\u65E5\u672C locked.txt";
    std::ofstream(locked, std::ios::binary) << "old";
    HANDLE handle =
        CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    const std::string message = ErrorOf([&] { WriteTextFile(Utf8(locked), "new"); });
    CloseHandle(handle);
    EXPECT_EQ(message.rfind("Cannot create file \"" + Utf8(locked) + "\". ", 0), 0u) << message;
    EXPECT_NE(message, "Cannot create file \"" + Utf8(locked) + "\". ") << message;
    EXPECT_EQ(Contents(locked), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(WinTextFiles, TextForTheTextAreaBreaksLinesAndRefusesNulBytes)
{
    TempDir dir;
    const std::filesystem::path file = dir.Path() / L"\u65E5\u672C.txt";
    const struct {
        std::string bytes;
        std::string text; // empty: refused
        std::size_t nulAt;
    } cases[] = {
        {"a\rb\nc\r\nd", "a\r\nb\r\nc\r\nd", 0},
        {"", "", 0},
        {std::string("before\0after", 12), "", 6},
        {std::string("\0", 1), "", 0},
    };
    for (const auto& c : cases) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
        if (c.bytes.find('\0') == std::string::npos) {
            EXPECT_EQ(ReadTextFileForMemo(Utf8(file)), c.text);
        } else {
            EXPECT_EQ(ErrorOf([&] { ReadTextFileForMemo(Utf8(file)); }),
                      "Cannot open file \"" + Utf8(file) + "\" as text. It holds a NUL byte (at offset " +
                          std::to_string(c.nulAt) + "), which the text area cannot hold.");
        }
    }
}

} // namespace
