#include <gtest/gtest.h>

#include <windows.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "TempDir.h"
#include "common/AtomicFile.h"
#include "common/Common.h"
#include "platform/CodePage.h"
#include "platform/ExePath.h"

namespace {

// The 8-bit spelling of a path in the ANSI code page, as the program's std::string file
// names (and its command line) hold it.
std::string Ansi(const std::wstring& wide)
{
    const int length = static_cast<int>(wide.size());
    const int bytes = WideCharToMultiByte(CP_ACP, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), length, out.data(), bytes, nullptr, nullptr);
    return out;
}

TEST(WinExecutablePath, IsTheFullPathOfThisProgram)
{
    const std::string path = ExecutablePath();
    ASSERT_GE(path.size(), 4u);
    EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' && path[2] == '\\') << path;
    const std::string directory = DirectoryOf(path);
    ASSERT_FALSE(directory.empty());
    EXPECT_EQ(directory.back(), '\\');
    EXPECT_EQ(path.substr(directory.size()), "test_win_platform.exe");
    EXPECT_GT(FileSizeOf(path), 0);

    std::wstring wide(32768, L'\0');
    wide.resize(GetModuleFileNameW(nullptr, wide.data(), static_cast<DWORD>(wide.size())));
    EXPECT_EQ(path, WideToUtf8(wide));
}

// Names written as ANSI text (a narrow command line's), with spaces and with characters
// of the ANSI code page beyond ASCII, still reach the file through every helper that
// takes a std::string name.
TEST(WinFileNames, SpacesAndCodePageCharacters)
{
    if (GetACP() != 1252) GTEST_SKIP() << "ANSI code page is " << GetACP() << ", not 1252";
    TempDir dir;
    const std::wstring folder = L"d\u00E9j\u00E0 vu";
    std::filesystem::create_directory(dir.Path() / folder);
    for (const std::wstring name : {L"with space.rgd", L"caf\u00E9 men\u00FC \u20AC.rgd"}) {
        const std::filesystem::path wide = dir.Path() / folder / name;
        std::ofstream(wide, std::ios::binary) << "12345";
        const std::string ansi = Ansi(wide.wstring());
        SCOPED_TRACE(ansi);

        EXPECT_EQ(FileSizeOf(ansi), 5);
        std::int32_t size = -1;
        const auto bytes = ReadWholeFile(ansi, size);
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(std::string(bytes.get(), static_cast<std::size_t>(size)), "12345");
        EXPECT_EQ(DirectoryOf(ansi), Ansi((dir.Path() / folder).wstring()) + "\\");

        // The same name as a std::filesystem path names the same file: replacing it, as
        // velkor-dump -o does with the name it was given.
        EXPECT_EQ(PathFromAnsi(ansi), wide);
        std::string error;
        EXPECT_TRUE(WriteFileAtomically(PathFromAnsi(ansi), "line\r\n", &error)) << error;
        std::ifstream in(wide, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "line\r\n");
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path() / folder), {}), 2);
}

// Names as UTF-8 text reach the file through every helper that takes a std::string name,
// whatever characters they hold.
TEST(WinFileNames, Utf8NamesBeyondTheCodePage)
{
    TempDir dir;
    const std::filesystem::path folder = dir.Path() / L"\u65E5\u672C \u30C7\u30FC\u30BF";
    std::filesystem::create_directory(folder);
    for (const std::wstring name : {L"\u30C7\u30FC\u30BF.rgd", L"smile \U0001F600.rgd", L"caf\u00E9 \u20AC.rgd"}) {
        const std::filesystem::path wide = folder / name;
        std::ofstream(wide, std::ios::binary) << "12345";
        const std::string utf8 = WideToUtf8(wide.wstring());
        SCOPED_TRACE(utf8);

        EXPECT_EQ(PathFromName(utf8), wide);
        EXPECT_EQ(NameFromPath(wide), utf8);
        EXPECT_EQ(Utf8ToWide(utf8), wide.wstring());
        EXPECT_EQ(FileSizeOf(utf8), 5);
        std::int32_t size = -1;
        const auto bytes = ReadWholeFile(utf8, size);
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(std::string(bytes.get(), static_cast<std::size_t>(size)), "12345");
        EXPECT_EQ(DirectoryOf(utf8), WideToUtf8(folder.wstring()) + "\\");
        std::string error;
        EXPECT_TRUE(WriteFileAtomically(PathFromName(utf8), "line\r\n", &error)) << error;
        EXPECT_EQ(std::string(ReadWholeFile(utf8, size).get()), "line\r\n");
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 3);
}

} // namespace
