#include "TextFilesWin.h"

#include <windows.h>

#include <algorithm>
#include <memory>

namespace {

// The system's text for its last error, without the line break it ends with.
std::string LastErrorText()
{
    const DWORD code = GetLastError();
    char* text = nullptr;
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length > 0 && text ? std::string(text, length) : "Error " + std::to_string(code) + ".";
    if (text) LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    return message;
}

[[noreturn]] void Fail(const char* what, const std::string& path)
{
    throw EFileError(std::string(what) + " \"" + path + "\". " + LastErrorText());
}

struct THandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using THandle = std::unique_ptr<void, THandleCloser>;

THandle Open(const std::string& path, DWORD access, DWORD disposition)
{
    HANDLE handle =
        CreateFileA(path.c_str(), access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    return THandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

// WriteFile and ReadFile take at most 4 GiB less one byte at a time.
constexpr std::size_t kStep = 1 << 30;

} // namespace

std::string ReadTextFile(const std::string& path)
{
    const THandle file = Open(path, GENERIC_READ, OPEN_EXISTING);
    if (!file) Fail("Cannot open file", path);
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) Fail("Cannot read file", path);
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD got = 0;
        const auto want = static_cast<DWORD>(std::min(bytes.size() - done, kStep));
        if (!ReadFile(file.get(), bytes.data() + done, want, &got, nullptr)) Fail("Cannot read file", path);
        if (got == 0) break; // the file shrank meanwhile
        done += got;
    }
    bytes.resize(done);
    return bytes;
}

void WriteTextFile(const std::string& path, std::string_view bytes)
{
    // The new file beside the old one, so that the rename stays on one volume.
    std::string temp = path + ".velkor-tmp";
    for (int n = 1; GetFileAttributesA(temp.c_str()) != INVALID_FILE_ATTRIBUTES; ++n)
        temp = path + ".velkor-tmp" + std::to_string(n);
    {
        THandle file = Open(temp, GENERIC_WRITE, CREATE_NEW);
        if (!file) Fail("Cannot create file", path);
        std::size_t done = 0;
        while (done < bytes.size()) {
            DWORD put = 0;
            const auto want = static_cast<DWORD>(std::min(bytes.size() - done, kStep));
            if (!WriteFile(file.get(), bytes.data() + done, want, &put, nullptr) || put == 0) {
                const DWORD error = GetLastError();
                file.reset();
                DeleteFileA(temp.c_str());
                SetLastError(error);
                Fail("Cannot write file", path);
            }
            done += put;
        }
        // On disk before it replaces the old file; a volume that cannot flush keeps it all the same.
        FlushFileBuffers(file.get());
    }
    if (!MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        DeleteFileA(temp.c_str());
        SetLastError(error);
        Fail("Cannot create file", path);
    }
}
