#include "WindowCommands.h"

#include "WindowErrors.h"

#include "gamedata/RgdCommon.h"
#include "gamedata/RgdFile.h"
#include "output/OutputSize.h"
#include "output/RgdListing.h"
#include "platform/CodePage.h"
#include "platform/MessageBox.h"
#include "platform/Strings.h"

#include <cctype>
#include <filesystem>
#include <limits>
#include <system_error>

namespace {

// A count in digits with a comma between each group of three, whatever the user's
// locale: "1,409,121,318".
std::string GroupedDigits(std::uint64_t count)
{
    const std::string digits = std::to_string(count);
    std::string grouped;
    grouped.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped.push_back(',');
        grouped.push_back(digits[i]);
    }
    return grouped;
}

// A count in grouped digits, or "more than" the largest count for one that reached it.
std::string CountText(std::uint64_t count)
{
    constexpr auto kAll = std::numeric_limits<std::uint64_t>::max();
    return count == kAll ? "more than " + GroupedDigits(kAll - 1) : GroupedDigits(count);
}

} // namespace

std::string TWindowCommands::TooLargeMessage(std::uint64_t lines, std::uint64_t bytes)
{
    return "This file is valid, but its listing of " + CountText(lines) + " lines (" + CountText(bytes) +
           " bytes) is too large to show here. " + kDumpProgram + " can write it to a file.";
}

std::string TWindowCommands::TooLargeTextMessage(const std::string& path, std::uint64_t bytes, std::uint64_t limit)
{
    return "Cannot open file \"" + path + "\" as text. It is " + CountText(bytes) + " bytes long, more than the " +
           CountText(limit) + " the text area takes.";
}

TWindowCommands::TWindowCommands(TWindowToolkit& toolkit, std::unique_ptr<TRGDFile>& document)
    : toolkit_(toolkit), document_(document)
{
}

void TWindowCommands::OpenRGD()
{
    const auto path = toolkit_.ExecuteFileDialog(TFileDialogId::OpenRGD);
    if (!path) return;
    OpenRGDFile(*path);
}

void TWindowCommands::OpenRGDFile(const std::string& path)
{
    toolkit_.SetMemoVisible(false);
    toolkit_.ClearMemo();
    ReleaseDocument();
    // The new document loads the dictionary, and may warn about it, only once the old one is gone.
    document_ = std::make_unique<TRGDFile>();
    document_->fileName = path;
    const TStatus status = document_->Load();
    if (status == rcOk) {
        // Measured before anything is made for the text: a listing the text area cannot
        // hold is refused here, and the area stays hidden and empty. The quick bound
        // settles nearly every file; the exact size is worked out only when it does not.
        const TSizeWithin fits = SizeWithin(*document_, TOutputForm::Listing, [this](const TListingSize& size) {
            return ListingFits(size.lines, size.bytes);
        });
        if (!fits.within) {
            ShowMessageBox(TooLargeMessage(fits.size.lines, fits.size.bytes), kCaptionError);
            return;
        }
        std::optional<std::uint64_t> exactBytes;
        if (fits.exact) exactBytes = fits.size.bytes;
        const TRGDFile& document = *document_;
        toolkit_.WriteMemoLines(exactBytes, [&document](TStrings& lines) { ListToStrings(document, &lines); });
        toolkit_.SetMemoVisible(true);
    } else if (status == rcUnsupported) {
        ShowMessageBox(kMsgUnsupported, kCaptionError);
    } else if (status == rcBadFormat) {
        ShowMessageBox(kMsgBadFormat, kCaptionError);
    }
}

void TWindowCommands::SaveTXT()
{
    const auto path = toolkit_.ExecuteFileDialog(TFileDialogId::SaveTXT);
    if (!path) return;
    toolkit_.SaveMemoToFile(*path);
}

void TWindowCommands::OpenTXT()
{
    const auto path = toolkit_.ExecuteFileDialog(TFileDialogId::OpenTXT);
    if (!path) return;
    OpenTXTFile(*path);
}

void TWindowCommands::OpenTXTFile(const std::string& path)
{
    toolkit_.ClearMemo();
    // A text the area would take as long to lay out as a refused listing is refused too.
    std::error_code ec;
    const std::uintmax_t bytes = std::filesystem::file_size(PathFromName(path), ec);
    if (!ec && bytes > toolkit_.MaxListingBytes())
        throw EFileError(TooLargeTextMessage(path, bytes, toolkit_.MaxListingBytes()));
    toolkit_.LoadMemoFromFile(path);
}

void TWindowCommands::OpenGivenFile(const std::string& path)
{
    const std::filesystem::path file = PathFromName(path);
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (std::filesystem::is_directory(status))
        throw EFileError("Cannot open file \"" + path + "\". It is a folder, not a file.");
    if (!std::filesystem::exists(status)) throw EFileError("Cannot open file \"" + path + "\". There is no such file.");
    std::string extension = file.extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".txt")
        OpenTXTFile(path);
    else
        OpenRGDFile(path);
}

void TWindowCommands::Copy()
{
    toolkit_.SelectAllMemo();
    toolkit_.CopyMemoToClipboard();
}

void TWindowCommands::Paste()
{
    toolkit_.ClearMemo();
    toolkit_.PasteMemoFromClipboard();
}

void TWindowCommands::Exit()
{
    ShutDown();
}

void TWindowCommands::Close()
{
    ShutDown();
}

void TWindowCommands::ReleaseDocument()
{
    document_.reset();
}

void TWindowCommands::ShutDown()
{
    ReleaseDocument();
    toolkit_.Terminate();
}

bool TWindowCommands::ListingFits(std::uint64_t lines, std::uint64_t bytes) const
{
    if (bytes > toolkit_.MaxListingBytes()) return false;
    const auto available = toolkit_.AvailableMemory();
    if (!available) return true;
    const auto cost = toolkit_.TextCost();
    // In floating point: counts near 2^64 must not wrap.
    const double needed = static_cast<double>(bytes) * cost.perByte + static_cast<double>(lines) * cost.perLine;
    return needed <= static_cast<double>(*available);
}
