#pragma once

// The main window's commands, written once for every toolkit. A window maps them onto its
// own controls through TWindowToolkit: its file dialogs, its text area, its clipboard and
// the end of its message loop. Message boxes go through the core's message-box hook, which
// each program points at its own boxes. Nothing here knows a toolkit.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class TRGDFile;
class TStrings;

// The window's three file dialogs.
enum class TFileDialogId { OpenRGD, SaveTXT, OpenTXT };

// What a command needs of the window it runs in. Paths are 8-bit file names as the
// system's file functions take them. Every operation may throw; the command then ends
// where it is and the window's message loop shows the error.
class TWindowToolkit {
public:
    virtual ~TWindowToolkit() = default;

    // Runs the dialog: the full path of the chosen file, or none when it was cancelled.
    virtual std::optional<std::string> ExecuteFileDialog(TFileDialogId dialog) = 0;

    // The text area.
    virtual void SetMemoVisible(bool visible) = 0;
    virtual void ClearMemo() = 0;
    // Runs write with a line sink whose lines are appended to the text area's text, one
    // line after another (the text area is empty when the listing is written). bytes is
    // the size of the text write makes, CR LF between lines, when it is known beforehand.
    virtual void WriteMemoLines(std::optional<std::uint64_t> bytes, const std::function<void(TStrings&)>& write) = 0;
    // Creates or replaces the file with the text area's whole text, unchanged.
    virtual void SaveMemoToFile(const std::string& path) = 0;
    // Makes the whole file the text area's text, any CR, LF or CR LF a line break.
    virtual void LoadMemoFromFile(const std::string& path) = 0;
    virtual void SelectAllMemo() = 0;
    virtual void CopyMemoToClipboard() = 0;
    // Replaces the selection with the clipboard's text, if it holds any.
    virtual void PasteMemoFromClipboard() = 0;

    // Ends the message loop once the message being handled is done.
    virtual void Terminate() = 0;

    // Bytes of memory this process can still get, or none when the system does not say.
    virtual std::optional<std::uint64_t> AvailableMemory() const = 0;
    // What the text area costs in memory while it takes and holds a text: bytes per byte
    // of text and per line.
    struct TTextCost {
        double perByte = 1;
        double perLine = 0;
    };
    virtual TTextCost TextCost() const = 0;
    // The most text the text area takes while the window still answers: a listing larger
    // than this is refused, whatever memory is free.
    virtual std::uint64_t MaxListingBytes() const = 0;
};

// The commands of the main window over a toolkit and the window's document slot, which
// holds the current document or none.
class TWindowCommands {
public:
    // The program that writes a listing the window refuses to a file, as the user runs it.
#ifdef _WIN32
    static constexpr const char* kDumpProgram = "velkor-dump.exe";
#else
    static constexpr const char* kDumpProgram = "velkor-dump";
#endif

    TWindowCommands(TWindowToolkit& toolkit, std::unique_ptr<TRGDFile>& document);

    // The buttons.
    void OpenRGD();
    void SaveTXT();
    void OpenTXT();
    void Copy();
    void Paste();
    void Exit();
    // The close box, the system menu and Alt+F4.
    void Close();

    // Open RGD and Open TXT after their dialogs, for a path chosen some other way. Open RGD
    // refuses, with an "Error" box, a valid file whose listing the text area cannot hold.
    // Open TXT refuses, with an EFileError, a file larger than the text area takes (the
    // toolkit's MaxListingBytes), once the area is cleared.
    void OpenRGDFile(const std::string& path);
    void OpenTXTFile(const std::string& path);
    // A file given on the command line or dropped on the window: a name ending in ".txt"
    // (in any case) opens as Open TXT would, any other as Open RGD would. A name that is
    // not a file ends the command with an EFileError that says why, before anything
    // changes.
    void OpenGivenFile(const std::string& path);

    void ReleaseDocument();
    void ShutDown();

    // Whether the text area can take a listing of this size now: at most the toolkit's
    // MaxListingBytes of text, and no more than the memory that is free holds at the text
    // area's cost.
    bool ListingFits(std::uint64_t lines, std::uint64_t bytes) const;
    // The text of the box that refuses a listing too large for the text area.
    static std::string TooLargeMessage(std::uint64_t lines, std::uint64_t bytes);
    // The message of the error that refuses a text file too large for the text area.
    static std::string TooLargeTextMessage(const std::string& path, std::uint64_t bytes, std::uint64_t limit);

private:
    TWindowToolkit& toolkit_;
    std::unique_ptr<TRGDFile>& document_;
};
