// velkor-dump.exe run as a Windows program: started with CreateProcessW the way a shell
// starts it, its standard output and error captured in files, its arguments and file
// names spelled as a Windows user types them.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TempDir.h"
#include "platform/CodePage.h"
#include "platform/ExePath.h"

namespace {

namespace fs = std::filesystem;

// Absolute with its drive: the program runs in another folder, maybe on another drive.
const fs::path kSource = fs::absolute(fs::path(VELKOR_SOURCE_DIR));
const fs::path kExamples = kSource / "examples";
const fs::path kGolden = kSource / "tests" / "e2e" / "golden";

// The programs are built into bin/, the test programs into testbin/ beside it.
fs::path DumpExe()
{
    return PathFromAnsi(ExecutablePath()).parent_path().parent_path() / "bin" / "velkor-dump.exe";
}

fs::path PatchExe()
{
    return DumpExe().parent_path() / "velkor-patch.exe";
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The 8-bit spelling of a path in the ANSI code page, as velkor-dump sees its arguments.
std::string Ansi(const fs::path& path)
{
    const std::wstring& wide = path.native();
    const int length = static_cast<int>(wide.size());
    const int bytes = WideCharToMultiByte(CP_ACP, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), length, out.data(), bytes, nullptr, nullptr);
    return out;
}

// A path as velkor-dump names it in its messages: UTF-8.
std::string Utf8(const fs::path& path)
{
    return WideToUtf8(path.native());
}

// One argument quoted for the command line, so that the program's argv gets it back
// whole: backslashes are literal except before a quote.
std::wstring Quote(const std::wstring& arg)
{
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

struct TRun {
    DWORD exitCode = 0xFFFFFFFF;
    std::string out;
    std::string err;
};

HANDLE InheritableFile(const fs::path& path, DWORD access, DWORD disposition)
{
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Runs the program once with the arguments in the folder and waits for it to end;
// standard input is the file input, or nothing. When the program cannot be started,
// startError is the system's error and the run has no exit code.
TRun RunOnce(const fs::path& program, const std::wstring& commandLine, const fs::path& folder, const fs::path& input,
             DWORD& startError)
{
    const fs::path outFile = folder / ".stdout";
    const fs::path errFile = folder / ".stderr";
    HANDLE in = InheritableFile(input, GENERIC_READ, OPEN_EXISTING);
    HANDLE out = InheritableFile(outFile, GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE err = InheritableFile(errFile, GENERIC_WRITE, CREATE_ALWAYS);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    TRun run;
    std::wstring line = commandLine;
    startError = 0;
    if (CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(), &startup,
                       &process)) {
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &run.exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    } else {
        startError = GetLastError();
    }
    for (HANDLE h : {in, out, err}) CloseHandle(h);
    run.out = ReadFile(outFile);
    run.err = ReadFile(errFile);
    fs::remove(outFile);
    fs::remove(errFile);
    return run;
}

// Runs the program with the arguments in the folder and waits for it to end; standard
// input is the file input, or nothing. Wine fails in two known ways, about once in a few
// thousand starts, that are not the program's: the new process ends before it starts
// (ERROR_INTERNAL_ERROR), or the C library's exit check fails in wine's teardown of a
// program that ran ("Inconsistency detected by ld.so" on its standard error). Either is
// said on this test's standard error and the program is run once more.
TRun RunProgram(const fs::path& program, const std::vector<std::wstring>& args, const fs::path& folder,
                const fs::path& input = L"NUL")
{
    std::wstring commandLine = Quote(program.native());
    for (const auto& arg : args) commandLine += L" " + Quote(arg);

    DWORD startError = 0;
    TRun run = RunOnce(program, commandLine, folder, input, startError);
    const bool notStarted = startError == ERROR_INTERNAL_ERROR;
    const bool teardownFailed = run.err.find("Inconsistency detected by ld.so") != std::string::npos;
    if (notStarted || teardownFailed) {
        std::fprintf(stderr, "%s: %s; running it again\n", Ansi(program).c_str(),
                     notStarted ? "wine did not start it (error 1359)" : "wine's teardown of it failed");
        run = RunOnce(program, commandLine, folder, input, startError);
    }
    if (startError != 0) ADD_FAILURE() << "cannot start " << Ansi(program) << " (error " << startError << ")";
    return run;
}

TRun Dump(const std::vector<std::wstring>& args, const fs::path& folder)
{
    return RunProgram(DumpExe(), args, folder);
}

// Folder and file names with a space and with characters of the ANSI code page beyond
// ASCII, the euro sign among them (0x80, where Latin-1 has a control character).
const std::wstring kOddFolder = L"d\u00E9j\u00E0 vu \u20AC";
const std::wstring kOddName = L"caf\u00E9 cr\u00E8me \u20AC";

class WinDump : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fs::is_regular_file(DumpExe())) << Ansi(DumpExe());
        ASSERT_TRUE(fs::is_directory(kExamples)) << Ansi(kExamples);
        ASSERT_EQ(GetACP(), 1252u) << "the names below need the ANSI code page 1252";
    }

    TempDir dir;
    const std::wstring dictionary = kExamples / "RGD_DIC.TXT";
};

// Each example listed to standard output and with -o is its golden listing, byte for
// byte: CR LF between the lines, not CR CR LF, and nothing after the last one.
TEST_F(WinDump, ExamplesGiveTheirGoldenListings)
{
    int examples = 0;
    for (const auto& entry : fs::directory_iterator(kExamples)) {
        if (entry.path().extension() != ".rgd") continue;
        ++examples;
        const std::string name = Ansi(entry.path().stem());
        SCOPED_TRACE(name);
        const std::string golden = ReadFile(kGolden / (entry.path().stem().native() + L".txt"));
        ASSERT_FALSE(golden.empty());

        const TRun toStdout = Dump({L"--dictionary", dictionary, entry.path()}, dir.Path());
        EXPECT_EQ(toStdout.exitCode, 0u) << toStdout.err;
        EXPECT_EQ(toStdout.out, golden);
        EXPECT_EQ(toStdout.out.find("\r\r"), std::string::npos);
        if (name == "unknown")
            EXPECT_NE(toStdout.err.find("Encountered an unknown ID while reading tree!"), std::string::npos);
        else
            EXPECT_EQ(toStdout.err, "");

        const fs::path listing = dir.Path() / (entry.path().stem().native() + L".txt");
        const TRun toFile = Dump({L"--dictionary", dictionary, L"-o", listing, entry.path()}, dir.Path());
        EXPECT_EQ(toFile.exitCode, 0u) << toFile.err;
        EXPECT_EQ(toFile.out, "");
        EXPECT_EQ(ReadFile(listing), golden);
    }
    EXPECT_GE(examples, 1) << "no examples in " << Ansi(kExamples);
}

// Without --dictionary, RGD_DIC.TXT is read from the executable's folder, found through
// the program's own path, also when that folder's name is not plain ASCII or lies beyond
// the ANSI code page. The program's own path is UTF-8 text, and so is the dictionary's
// name in the warning.
TEST_F(WinDump, DictionaryBesideTheProgram)
{
    for (const std::wstring& name : {kOddFolder, std::wstring(L"\u65E5\u672C \u30C7\u30FC\u30BF")}) {
        const fs::path folder = dir.Path() / name;
        SCOPED_TRACE(WideToUtf8(folder.wstring()));
        fs::create_directory(folder);
        const fs::path exe = folder / L"velkor-dump.exe";
        fs::copy_file(DumpExe(), exe);
        const std::wstring nested = kExamples / "nested.rgd";

        const TRun alone = RunProgram(exe, {nested}, dir.Path());
        EXPECT_EQ(alone.exitCode, 0u) << alone.err;
        EXPECT_EQ(alone.out, ReadFile(kGolden / "nested-without-dictionary.txt"));
        EXPECT_NE(alone.err.find("velkor-dump: " + WideToUtf8((folder / "RGD_DIC.TXT").wstring()) +
                                 ": Could not load RGD dictionary, sorry."),
                  std::string::npos)
            << alone.err;

        fs::copy_file(kExamples / "RGD_DIC.TXT", folder / "RGD_DIC.TXT");
        const TRun beside = RunProgram(exe, {nested}, dir.Path());
        EXPECT_EQ(beside.exitCode, 0u) << beside.err;
        EXPECT_EQ(beside.out, ReadFile(kGolden / "nested.txt"));
        EXPECT_EQ(beside.err, "");
    }
}

// Input and output names with spaces and code-page characters, given whole or relative
// to the working folder, in every way of writing the listing.
TEST_F(WinDump, FileNamesWithSpacesAndCodePageCharacters)
{
    const fs::path folder = dir.Path() / kOddFolder;
    fs::create_directory(folder);
    const fs::path input = folder / (kOddName + L".rgd");
    fs::copy_file(kExamples / "plain.rgd", input);
    const std::string golden = ReadFile(kGolden / "plain.txt");

    const TRun whole = Dump({L"--dictionary", dictionary, input}, dir.Path());
    EXPECT_EQ(whole.exitCode, 0u) << whole.err;
    EXPECT_EQ(whole.out, golden);

    const std::wstring relative = kOddFolder + L"\\" + kOddName + L".rgd";
    const std::wstring output = kOddFolder + L"\\" + kOddName + L" listing.txt";
    const TRun toFile = Dump({L"--dictionary", dictionary, L"-o", output, relative}, dir.Path());
    EXPECT_EQ(toFile.exitCode, 0u) << toFile.err;
    EXPECT_EQ(ReadFile(dir.Path() / output), golden);

    const fs::path outDir = dir.Path() / (kOddFolder + L" out");
    fs::create_directory(outDir);
    const TRun batch = Dump({L"--dictionary", dictionary, L"--out-dir", outDir, relative}, dir.Path());
    EXPECT_EQ(batch.exitCode, 0u) << batch.err;
    EXPECT_EQ(ReadFile(outDir / (kOddName + L".txt")), golden);
    EXPECT_EQ(std::distance(fs::directory_iterator(outDir), {}), 1);

    // A missing file of such a name is named back as it was given.
    const std::wstring missing = kOddFolder + L"\\missing " + kOddName + L".rgd";
    const TRun refused = Dump({L"--dictionary", dictionary, missing}, dir.Path());
    EXPECT_EQ(refused.exitCode, 1u);
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find("velkor-dump: " + Utf8(missing) + ": no such file"), std::string::npos) << refused.err;
}

// Names outside the ANSI code page come through whole: read from the wide command line,
// walked as wide paths, written under their own names and named back in UTF-8.
TEST_F(WinDump, NamesOutsideTheCodePage)
{
    const std::wstring kName = L"\u65E5\u672C \u30C7\u30FC\u30BF"; // "日本 データ"
    const fs::path game = dir.Path() / (kName + L" game");
    fs::create_directories(game / kName);
    fs::copy_file(kExamples / "plain.rgd", game / kName / (kName + L".rgd"));
    const fs::path input = game / kName / (kName + L".rgd");
    const std::string golden = ReadFile(kGolden / "plain.txt");

    const TRun toStdout = Dump({L"--dictionary", dictionary, input}, dir.Path());
    EXPECT_EQ(toStdout.exitCode, 0u) << toStdout.err;
    EXPECT_EQ(toStdout.out, golden);

    const fs::path listing = dir.Path() / (kName + L".txt");
    const TRun toFile = Dump({L"--dictionary", dictionary, L"-o", listing, input}, dir.Path());
    EXPECT_EQ(toFile.exitCode, 0u) << toFile.err;
    EXPECT_EQ(ReadFile(listing), golden);

    const fs::path out = dir.Path() / (kName + L" out");
    fs::create_directory(out);
    const TRun folder = Dump({L"--dictionary", dictionary, L"-j", L"2", L"--out-dir", out, game}, dir.Path());
    EXPECT_EQ(folder.exitCode, 0u) << folder.err;
    EXPECT_EQ(folder.err, "");
    EXPECT_EQ(ReadFile(out / kName / (kName + L".txt")), golden);

    const fs::path missing = game / (L"missing " + kName + L".rgd");
    const TRun refused = Dump({L"--dictionary", dictionary, missing}, dir.Path());
    EXPECT_EQ(refused.exitCode, 1u);
    EXPECT_EQ(refused.err, "velkor-dump: " + Utf8(missing) + ": no such file\r\n"); // stderr is text
}

// File names differ only in case name the same file on Windows: a batch whose inputs
// would write the same listing under two spellings lists the first and refuses the next.
TEST_F(WinDump, BatchRefusesAnOutputNameTakenInAnotherCase)
{
    fs::create_directory(dir.Path() / "a");
    fs::create_directory(dir.Path() / "b");
    fs::create_directory(dir.Path() / "out");
    fs::copy_file(kExamples / "plain.rgd", dir.Path() / "a" / "plain.rgd");
    fs::copy_file(kExamples / "nested.rgd", dir.Path() / "b" / "PLAIN.RGD");

    const TRun batch =
        Dump({L"--dictionary", dictionary, L"--out-dir", L"out", L"a\\plain.rgd", L"b\\PLAIN.RGD"}, dir.Path());
    EXPECT_EQ(batch.exitCode, 1u);
    EXPECT_NE(batch.err.find("velkor-dump: b\\PLAIN.RGD: not listed:"), std::string::npos) << batch.err;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path() / "out"), {}), 1);
    EXPECT_EQ(ReadFile(dir.Path() / "out" / "plain.txt"), ReadFile(kGolden / "plain.txt"));
}

// An output that is one of the inputs, spelt in another case, is never written over:
// one line before anything is written, and the other inputs are listed.
TEST_F(WinDump, NeverWritesOverAnInput)
{
    fs::create_directory(dir.Path() / "out");
    fs::copy_file(kExamples / "plain.rgd", dir.Path() / "a.rgd");
    fs::copy_file(kExamples / "values.rgd", dir.Path() / "b.rgd");
    const std::string kept = "an input, not a listing";
    {
        std::ofstream(dir.Path() / "out" / "a.txt", std::ios::binary) << kept;
    }
    const TRun run =
        Dump({L"--dictionary", dictionary, L"--out-dir", L"out", L"a.rgd", L"OUT\\A.TXT", L"b.rgd"}, dir.Path());
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_EQ(run.err.rfind("velkor-dump: a.rgd: not listed: its output out/a.txt is an input of this run\r\n", 0), 0u)
        << run.err;
    EXPECT_EQ(ReadFile(dir.Path() / "out" / "a.txt"), kept);
    EXPECT_EQ(ReadFile(dir.Path() / "out" / "b.txt"), ReadFile(kGolden / "values.txt"));
}

// A folder as input: walked below its name, code-page names and all, into a mirrored
// output tree, on two threads, as text and as JSON.
TEST_F(WinDump, FolderIsMirroredIntoTheOutputFolder)
{
    const fs::path game = dir.Path() / "game";
    fs::create_directories(game / kOddFolder);
    fs::create_directories(game / "units");
    fs::copy_file(kExamples / "plain.rgd", game / kOddFolder / (kOddName + L".rgd"));
    fs::copy_file(kExamples / "nested.rgd", game / "units" / "default.RGD");
    fs::copy_file(kExamples / "plain.rgd", game / "units" / "readme.txt");
    fs::create_directory(dir.Path() / "out");

    const TRun text = Dump({L"--dictionary", dictionary, L"-j", L"2", L"--out-dir", L"out", L"game"}, dir.Path());
    EXPECT_EQ(text.exitCode, 0u) << text.err;
    EXPECT_EQ(text.err, "");
    const fs::path out = dir.Path() / "out";
    EXPECT_EQ(ReadFile(out / kOddFolder / (kOddName + L".txt")), ReadFile(kGolden / "plain.txt"));
    EXPECT_EQ(ReadFile(out / "units" / "default.txt"), ReadFile(kGolden / "nested.txt"));
    EXPECT_EQ(std::distance(fs::directory_iterator(out / "units"), {}), 1);

    const TRun json =
        Dump({L"--dictionary", dictionary, L"--format", L"json", L"--out-dir", L"out", game.native()}, dir.Path());
    EXPECT_EQ(json.exitCode, 0u) << json.err;
    const std::string document = ReadFile(out / "units" / "default.json");
    EXPECT_EQ(document.rfind("{\"header\":[\"0x696C6552\",", 0), 0u) << document.substr(0, 100);
    EXPECT_EQ(document.find('\r'), std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(out / kOddFolder / (kOddName + L".json")));
}

// velkor-patch.exe writes an edited listing back into a game file named beyond the ANSI
// code page: only the edited value changes, the original stays as it was, and an edit
// that changes a name is refused with nothing written.
TEST_F(WinDump, PatchWritesAnEditedListingBack)
{
    ASSERT_TRUE(fs::is_regular_file(PatchExe())) << Ansi(PatchExe());
    const std::wstring kName = L"\u65E5\u672C \u30C7\u30FC\u30BF"; // "日本 データ"
    const fs::path original = dir.Path() / (kName + L".rgd");
    fs::copy_file(kExamples / "plain.rgd", original);
    const std::string before = ReadFile(original);
    const std::string listing = ReadFile(kGolden / "plain.txt");
    const std::string line = "GameData[\"health\"] = 450.000000";
    ASSERT_NE(listing.find(line), std::string::npos);

    std::string edited = listing;
    edited.replace(edited.find(line), line.size(), "GameData[\"health\"] = 500.000000");
    const fs::path edit = dir.Path() / (kName + L".txt");
    std::ofstream(edit, std::ios::binary) << edited;
    const fs::path patched = dir.Path() / (kName + L" mod.rgd");
    const TRun run = RunProgram(PatchExe(), {L"--dictionary", dictionary, original, edit, L"-o", patched}, dir.Path());
    EXPECT_EQ(run.exitCode, 0u) << run.err;
    EXPECT_NE(run.err.find("1 value changed"), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(original), before);
    const TRun listed = Dump({L"--dictionary", dictionary, patched}, dir.Path());
    EXPECT_EQ(listed.out, edited);
    const std::string bytes = ReadFile(patched);
    ASSERT_EQ(bytes.size(), before.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) differing += bytes[i] != before[i] ? 1 : 0;
    EXPECT_GE(differing, 1u);
    EXPECT_LE(differing, 4u); // one float's word

    std::string renamed = listing;
    renamed.replace(renamed.find(line), line.size(), "GameData[\"wealth\"] = 450.000000");
    std::ofstream(edit, std::ios::binary | std::ios::trunc) << renamed;
    const fs::path refusedOut = dir.Path() / L"refused.rgd";
    const TRun refused =
        RunProgram(PatchExe(), {L"--dictionary", dictionary, original, edit, L"-o", refusedOut}, dir.Path());
    EXPECT_EQ(refused.exitCode, 1u) << refused.err;
    EXPECT_NE(refused.err.find("nothing written"), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(refusedOut));
    EXPECT_EQ(ReadFile(original), before);
}

// The README's round trip with its commands as written there (the programs from the
// build, the dictionary beside them, paths with "/"), in a fresh folder: the game folder
// listed into edits/, one value edited as its sed does, the changes patched into mod/,
// both folders made as needed; then one file with -o, and through standard input and
// output, whose bytes must come through untranslated.
TEST_F(WinDump, ReadmeRoundTripAsTyped)
{
    ASSERT_TRUE(fs::is_regular_file(PatchExe())) << Ansi(PatchExe());
    ASSERT_TRUE(fs::is_regular_file(DumpExe().parent_path() / "RGD_DIC.TXT"));
    const fs::path root = dir.Path();
    fs::create_directories(root / "game" / "data" / "units");
    fs::create_directories(root / "game" / "data" / "ui");
    fs::copy_file(kExamples / "nested.rgd", root / "game" / "data" / "units" / "walker.rgd");
    fs::copy_file(kExamples / "plain.rgd", root / "game" / "data" / "ui" / "PLAIN.RGD");
    fs::copy_file(kExamples / "nested.rgd", root / "walker.rgd");
    // sed -i 's/^\(GameData\["health"\] = \)[^\r]*/\11500/'
    auto edit = [](const fs::path& listing) {
        const std::string health = "GameData[\"health\"] = 1200.000000\r";
        std::string text = ReadFile(listing);
        const auto at = text.find(health);
        if (at == std::string::npos) return false;
        text.replace(at, health.size(), "GameData[\"health\"] = 1500\r");
        std::ofstream(listing, std::ios::binary | std::ios::trunc) << text;
        return true;
    };
    // Standard error is text: each line ends in CR LF there.
    auto lines = [](std::string text) {
        std::erase(text, '\r');
        return text;
    };

    const TRun listed = RunProgram(DumpExe(), {L"--out-dir", L"edits", L"game/data"}, root);
    EXPECT_EQ(listed.exitCode, 0u) << listed.err;
    EXPECT_TRUE(fs::is_regular_file(root / "edits" / "ui" / "PLAIN.txt"));
    ASSERT_TRUE(edit(root / "edits" / "units" / "walker.txt"));
    const TRun shipped = RunProgram(PatchExe(), {L"--edits", L"edits", L"--out-dir", L"mod", L"game/data"}, root);
    EXPECT_EQ(shipped.exitCode, 0u) << shipped.err;
    EXPECT_EQ(lines(shipped.err), "velkor-patch: mod\\units\\walker.rgd: 1 value changed\n"
                                  "velkor-patch: 1 file written to mod, 1 unchanged, 0 refused\n");
    std::vector<std::string> mod;
    for (const auto& entry : fs::recursive_directory_iterator(root / "mod"))
        if (entry.is_regular_file()) mod.push_back(entry.path().lexically_relative(root / "mod").generic_string());
    EXPECT_EQ(mod, std::vector<std::string>{"units/walker.rgd"});
    EXPECT_NE(Dump({L"mod/units/walker.rgd"}, root).out.find("GameData[\"health\"] = 1500.000000\r"),
              std::string::npos);

    const TRun one = RunProgram(DumpExe(), {L"-o", L"walker.txt", L"walker.rgd"}, root);
    EXPECT_EQ(one.exitCode, 0u) << one.err;
    ASSERT_TRUE(edit(root / "walker.txt"));
    const TRun verbose =
        RunProgram(PatchExe(), {L"--verbose", L"walker.rgd", L"walker.txt", L"-o", L"patched.rgd"}, root);
    EXPECT_EQ(verbose.exitCode, 0u) << verbose.err;
    EXPECT_EQ(lines(verbose.err), "velkor-patch: patched.rgd: GameData[\"health\"]: 1200.000000 -> 1500.000000\n"
                                  "velkor-patch: patched.rgd: 1 value changed\n");

    const TRun piped = RunProgram(PatchExe(), {L"walker.rgd", L"-", L"-o", L"-"}, root, root / "walker.txt");
    EXPECT_EQ(piped.exitCode, 0u) << piped.err;
    EXPECT_EQ(lines(piped.err), "velkor-patch: standard output: 1 value changed\n");
    EXPECT_EQ(piped.out, ReadFile(root / "patched.rgd"));
    const TRun fromStdin = RunProgram(DumpExe(), {L"-"}, root, root / "patched.rgd");
    EXPECT_EQ(fromStdin.exitCode, 0u) << fromStdin.err;
    EXPECT_EQ(fromStdin.out, Dump({L"patched.rgd"}, root).out);
}

} // namespace
