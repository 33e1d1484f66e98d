#pragma once

#include "BusyCursor.h"
#include "DialogProvider.h"
#include "TextArea.h"
#include "WindowCommands.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class TRGDFile;

// The main window: seven buttons, an instruction line and the text area, with at most
// one open game-data document whose listing the text area shows.
// The commands' steps are the shared TWindowCommands; the window maps them onto Qt.
class TMainForm : public QWidget, private TWindowToolkit {
    Q_OBJECT
public:
    explicit TMainForm(TDialogProvider& dialogs, QWidget* parent = nullptr);
    ~TMainForm() override;

    // Components, named as the window's parts are named throughout.
    QLabel* LabelInstuction = nullptr;
    QPushButton* BitBtnOpenRGD = nullptr;
    QPushButton* BitBtnSaveTXT = nullptr;
    QPushButton* BitBtnOpenTXT = nullptr;
    QPushButton* BitBtnSaveRGD = nullptr;
    QPushButton* BitBtnExit = nullptr;
    QPushButton* BitBtnCopy = nullptr;
    QPushButton* BitBtnPaste = nullptr;
    TMemo* Memo = nullptr;

    const TFileDialogSettings OpenDialogRGD;
    const TFileDialogSettings SaveDialogTXT;
    const TFileDialogSettings OpenDialogTXT;

    // The current document, or none.
    std::unique_ptr<TRGDFile> RGDFile;

    // The most text the text area takes, whatever memory is free.
    static constexpr std::uint64_t kMaxListingBytes = std::uint64_t{1} << 30;

    // The commands. The buttons and the close box run them inside the window's error
    // guard; called directly, they let their exceptions out.
    void BitBtnOpenRGDClick();
    void BitBtnSaveTXTClick();
    void BitBtnOpenTXTClick();
    void BitBtnCopyClick();
    void BitBtnPasteClick();
    void BitBtnExitClick();
    void FormClose();
    void ReleaseDocument();
    void ShutDown();
    // Open RGD and Open TXT on a path chosen without their dialogs.
    void OpenRGDFile(const std::string& path);
    void OpenTXTFile(const std::string& path);

    // A file named on the command line or dropped onto the window: a .txt file as Open TXT
    // opens it, any other as Open RGD does; a name that is no file is refused with the
    // error box, which says why. Runs inside the window's error guard, as the buttons do.
    void OpenGivenFile(const QString& path);
    // The same for the file named on the command line, once the window has been shown and
    // painted: the user sees the form, under the wait cursor, while the file is read,
    // rather than an empty frame. Called before the window is shown.
    void OpenGivenFileWhenShown(const QString& path);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // A local file dragged onto the window (the text area included) is taken.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Runs a command; an exception that ends it is shown in the error box and goes no
    // further, and the window stays as the command left it.
    template <typename Command> void RunGuarded(Command command) noexcept;
    void Connect(QPushButton* button, void (TMainForm::*command)());

    // TWindowToolkit
    std::optional<std::string> ExecuteFileDialog(TFileDialogId dialog) override;
    void SetMemoVisible(bool visible) override;
    void ClearMemo() override;
    void WriteMemoLines(std::optional<std::uint64_t> bytes, const std::function<void(TStrings&)>& write) override;
    void SaveMemoToFile(const std::string& path) override;
    void LoadMemoFromFile(const std::string& path) override;
    void SelectAllMemo() override;
    void CopyMemoToClipboard() override;
    void PasteMemoFromClipboard() override;
    void Terminate() override;
    std::optional<std::uint64_t> AvailableMemory() const override;
    TTextCost TextCost() const override;
    std::uint64_t MaxListingBytes() const override;

    TDialogProvider& dialogs_;
    TWindowCommands commands_{*this, RGDFile};
    bool placed_ = false;
    // The file named on the command line, until the window's first painting queues it,
    // and the wait cursor shown from then until it is opened.
    std::optional<QString> fileWhenShown_;
    std::unique_ptr<TWaitCursor> waitWhenShown_;
};
