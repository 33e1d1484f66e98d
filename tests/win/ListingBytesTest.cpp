// velkor-dump.exe lists a 16-bit string as the same bytes whatever the system's ANSI code
// page: CTest runs this program once per code page (wine takes it from the Unix locale),
// and VELKOR_ANSI_CODE_PAGE names the one each run expects.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "RgdWriter.h"
#include "TempDir.h"
#include "WriterHeader.h"
#include "platform/CodePage.h"
#include "platform/ExePath.h"

namespace {

namespace fs = std::filesystem;

fs::path ListerExe()
{
    return PathFromName(ExecutablePath()).parent_path().parent_path() / "bin" / "velkor-dump.exe";
}

std::string FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Starts velkor-dump.exe with the arguments in the folder and waits for it; its exit code,
// or ~0 when it could not be started. Wine fails to start a program about once in a few
// thousand starts (ERROR_INTERNAL_ERROR), which is not the program's fault: once more then.
DWORD RunLister(const std::wstring& args, const fs::path& folder)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::wstring line = L"\"" + ListerExe().native() + L"\" " + args;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(ListerExe().c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                            &startup, &process)) {
            if (GetLastError() == ERROR_INTERNAL_ERROR) continue;
            break;
        }
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = ~DWORD{0};
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return code;
    }
    return ~DWORD{0};
}

// The system's own conversion into its ANSI code page, the one listings no longer use.
std::string SystemConversion(const std::u16string& text)
{
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int length = static_cast<int>(text.size());
    const int bytes = WideCharToMultiByte(CP_ACP, 0, wide, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide, length, out.data(), bytes, nullptr, nullptr);
    return out;
}

const std::u16string kCity = u"\u041C\u043E\u0441\u043A\u0432\u0430 \u0100 \u221E 1"; // Moscow, A macron, infinity
const std::u16string kFace = u"[\U0001F600]";                                         // a surrogate pair

// The listing of the file below as Linux writes it: one '?' for each UTF-16 unit that
// Windows-1252 lacks, CR LF between the lines and nothing after the last.
const std::string kListing = testtext::kWriterHeader + "\r\n"
                                                       "GameData[\"city\"] = ?????? ? ? 1\r\n"
                                                       "GameData[\"face\"] = [??]";

TEST(WinListingBytes, SixteenBitStringsAreTheSameOnEveryCodePage)
{
    const char* expected = std::getenv("VELKOR_ANSI_CODE_PAGE");
    ASSERT_NE(expected, nullptr) << "VELKOR_ANSI_CODE_PAGE names the code page this run is for";
    // A locale wine does not find leaves it at 1252: the run would prove nothing.
    ASSERT_EQ(GetACP(), static_cast<UINT>(std::stoul(expected)))
        << "wine did not take the code page from the locale (is the locale generated? scripts/setup.sh windows)";
    // Here the system's own conversion gives other bytes, which the old listing had.
    EXPECT_NE(SystemConversion(kCity), "?????? ? ? 1");
    ASSERT_TRUE(fs::is_regular_file(ListerExe())) << ListerExe().string();

    TempDir dir;
    WriteBytes(dir.Path() / "cities.rgd",
               rgdwriter::File(rgdwriter::Table().WString(0x55, kCity).WString(0x56, kFace)));
    WriteBytes(dir.Path() / "RGD_DIC.TXT", "#RGD_DIC\r\n0x00000055=city\r\n0x00000056=face\r\n");

    ASSERT_EQ(RunLister(L"--dictionary RGD_DIC.TXT -o cities.txt cities.rgd", dir.Path()), 0u);
    EXPECT_EQ(FileBytes(dir.Path() / "cities.txt"), kListing);

    // The JSON form carries every character exactly, as UTF-8.
    ASSERT_EQ(RunLister(L"--format json --dictionary RGD_DIC.TXT -o cities.json cities.rgd", dir.Path()), 0u);
    const std::string json = FileBytes(dir.Path() / "cities.json");
    const auto* city = reinterpret_cast<const wchar_t*>(kCity.data());
    const auto* face = reinterpret_cast<const wchar_t*>(kFace.data());
    for (const std::string& entry :
         {"{\"key\":\"0x00000055\",\"name\":\"city\",\"type\":\"wstring\",\"value\":\"" + WideToUtf8(city) + "\"}",
          "{\"key\":\"0x00000056\",\"name\":\"face\",\"type\":\"wstring\",\"value\":\"" + WideToUtf8(face) + "\"}"})
        EXPECT_NE(json.find(entry), std::string::npos) << json;
}

} // namespace
