/*
 * Carries out the window's commands as fixed sequences of toolkit calls, leaving widgets and
 * dialogs to the toolkit. The open commands ask for a path, then hand it to a step that can also
 * be called with a path directly. The document lives in the caller's pointer, held here by
 * reference, so replacing or releasing it changes what the caller sees.
 */
#include "WindowCommands.h"

#include "gamedata/RgdFile.h"
#include "platform/MessageBox.h"
#include "platform/Strings.h"

TWindowCommands::TWindowCommands(TWindowToolkit& toolkit, std::unique_ptr<TRGDFile>& document)
    : toolkit_(toolkit), document_(document)
{
}

void TWindowCommands::OpenRGD()
{
    const auto path = toolkit_.ExecuteFileDialog(TFileDialogId::OpenRGD);
    // Cancelling returns before anything is cleared, so the current document and its listing stay.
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
    // On any other status the memo stays hidden and empty, while document_ keeps the object that
    // did not load.
    if (status == rcOk) {
        const TRGDFile& document = *document_;
        toolkit_.WriteMemoLines([&document](TStrings& lines) { document.ToStrings(&lines); });
        toolkit_.SetMemoVisible(true);
    } else if (status == rcUnsupported) {
        ShowMessageBox("This type of file is not supported, sorry.", "Error");
    } else if (status == rcBadFormat) {
        ShowMessageBox("Does not seem to be an RGD file, sorry.", "Error");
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
    toolkit_.LoadMemoFromFile(path);
}

void TWindowCommands::Copy()
{
    toolkit_.SelectAllMemo();
    toolkit_.CopyMemoToClipboard();
}

void TWindowCommands::Paste()
{
    // Emptied first, so the pasted text replaces the old text instead of joining it.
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
    // Safe to repeat: resetting an already empty pointer does nothing.
    ReleaseDocument();
    toolkit_.Terminate();
}

bool TWindowCommands::ListingFits(std::uint64_t lines, std::uint64_t bytes) const
{
    if (bytes > kMaxListingBytes) return false;
    const auto available = toolkit_.AvailableMemory();
    // When free memory is unknown, only the fixed cap above applies.
    if (!available) return true;
    const auto cost = toolkit_.TextCost();
    // In floating point: counts near 2^64 must not wrap.
    const double needed = static_cast<double>(bytes) * cost.perByte + static_cast<double>(lines) * cost.perLine;
    // At 4 per byte and 8 per line, 1000 bytes in 10 lines need 4080; exactly 4080 available still
    // fits.
    return needed <= static_cast<double>(*available);
}
