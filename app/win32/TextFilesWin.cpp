#include "TextFilesWin.h"

#include "MemoText.h"
#include "WindowErrors.h"
#include "common/AtomicFile.h"
#include "platform/CodePage.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <utility>

namespace {

// The system's text for an error code, without the line break it ends with; empty when
// the system has none.
std::string SystemErrorText(DWORD code)
{
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = length > 0 && text ? WideToUtf8(std::wstring_view(text, length)) : std::string();
    if (text) LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    return message;
}

[[noreturn]] void Fail(const char* what, const std::string& path, const std::string& reason)
{
    throw EFileError(std::string(what) + " \"" + path + "\". " + reason);
}

// The reason for the last failed system call: the system's own text for its code.
std::string LastErrorReason()
{
    const DWORD code = GetLastError();
    std::string text = SystemErrorText(code);
    return text.empty() ? "Error " + std::to_string(code) + "." : text;
}

struct THandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using THandle = std::unique_ptr<void, THandleCloser>;

// ReadFile takes at most 4 GiB less one byte at a time.
constexpr std::size_t kStep = 1 << 30;

} // namespace

std::string ReadTextFile(const std::string& path)
{
    HANDLE handle = CreateFileW(PathFromName(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) Fail("Cannot open file", path, LastErrorReason());
    const THandle file(handle);
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) Fail("Cannot read file", path, LastErrorReason());
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD got = 0;
        const auto want = static_cast<DWORD>(std::min(bytes.size() - done, kStep));
        if (!ReadFile(file.get(), bytes.data() + done, want, &got, nullptr))
            Fail("Cannot read file", path, LastErrorReason());
        if (got == 0) break; // the file shrank meanwhile
        done += got;
    }
    bytes.resize(done);
    return bytes;
}

void WriteTextFile(const std::string& path, std::string_view bytes)
{
    TAtomicFile file(PathFromName(path));
    // The system's last error is read right after the step that failed, so that the box
    // gives the system's own words; the writer's own line stands in when it has none.
    const auto reason = [&file] {
        const DWORD code = GetLastError();
        std::string text = code != ERROR_SUCCESS ? SystemErrorText(code) : std::string();
        if (!text.empty()) return text;
        std::string own = file.Error();
        if (!own.empty()) own[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(own[0])));
        return own + ".";
    };
    SetLastError(ERROR_SUCCESS);
    if (!file.Open()) Fail("Cannot create file", path, reason());
    SetLastError(ERROR_SUCCESS);
    if (!file.Write(bytes)) Fail("Cannot write file", path, reason());
    SetLastError(ERROR_SUCCESS);
    if (!file.Commit())
        Fail(file.Error().rfind("cannot write", 0) == 0 ? "Cannot write file" : "Cannot create file", path, reason());
}

std::string ReadTextFileForMemo(const std::string& path)
{
    std::string bytes = ReadTextFile(path);
    if (const auto nul = bytes.find('\0'); nul != std::string::npos)
        throw EFileError("Cannot open file \"" + path + "\" as text. It holds a NUL byte (at offset " +
                         std::to_string(nul) + "), which the text area cannot hold.");
    return WithCrLfBreaks(TextFromFileBytes(std::move(bytes)));
}
