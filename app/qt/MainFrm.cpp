#include "MainFrm.h"

#include "AppErrors.h"
#include "SystemMemory.h"
#include "TextFiles.h"
#include "VelkorVersion.h"
#include "WindowFont.h"
#include "gamedata/RgdFile.h"
#include "platform/MessageBox.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

namespace {

const QStringList kRgdFilters = {QStringLiteral("Relic Game Data (*.rgd)"), QStringLiteral("All files (*.*)")};
const QStringList kTxtFilters = {QStringLiteral("TXT files (*.txt)"), QStringLiteral("All files (*.*)")};

TFileDialogSettings FileDialog(TFileDialogSettings::TKind kind, const QString& name, const QStringList& filters,
                               const QString& defaultSuffix)
{
    TFileDialogSettings dialog;
    dialog.name = name;
    dialog.kind = kind;
    dialog.nameFilters = filters;
    dialog.defaultSuffix = defaultSuffix;
    dialog.pathMustExist = true;
    return dialog;
}

TFileDialogSettings OpenDialog(const QString& name, const QStringList& filters, const QString& defaultSuffix)
{
    TFileDialogSettings dialog = FileDialog(TFileDialogSettings::TKind::Open, name, filters, defaultSuffix);
    dialog.fileMustExist = true;
    return dialog;
}

TFileDialogSettings SaveDialog(const QString& name, const QStringList& filters, const QString& defaultSuffix)
{
    TFileDialogSettings dialog = FileDialog(TFileDialogSettings::TKind::Save, name, filters, defaultSuffix);
    dialog.overwritePrompt = true;
    dialog.noReadOnlyReturn = true;
    return dialog;
}

// The mean advance of the letters, as dialog layouts measure it; a font's own figure
// may be far off for a face made from bitmaps.
int AverageCharWidth(const QFont& font)
{
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return (QFontMetrics(font).horizontalAdvance(letters) / 26 + 1) / 2;
}

// A button that Enter presses as well as Space, as users of the window's buttons expect.
class TButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat() &&
            (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            event->accept();
            click();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, int top)
{
    auto* button = new TButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(4, top, 75, 23);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

// The local file a drag carries, or none: the first of its files.
std::optional<QString> DraggedFile(const QMimeData* data)
{
    if (data == nullptr || !data->hasUrls()) return std::nullopt;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) return url.toLocalFile();
    return std::nullopt;
}

std::string FileNameOf(const QString& path)
{
    return QFile::encodeName(QFileInfo(path).absoluteFilePath()).toStdString();
}

} // namespace

TMainForm::TMainForm(TDialogProvider& dialogs, QWidget* parent)
    // A normal top-level window of fixed size with a close box only.
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      OpenDialogRGD(OpenDialog(QStringLiteral("OpenDialogRGD"), kRgdFilters, QStringLiteral("rgd"))),
      SaveDialogTXT(SaveDialog(QStringLiteral("SaveDialogTXT"), kTxtFilters, QStringLiteral("txt"))),
      OpenDialogTXT(OpenDialog(QStringLiteral("OpenDialogTXT"), kTxtFilters, QString())), dialogs_(dialogs)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Velkor " VELKOR_VERSION_CAPTION));
    setFont(WindowFont());
    setFixedSize(792, 573);

    LabelInstuction = new QLabel(this);
    LabelInstuction->setObjectName(QStringLiteral("LabelInstuction"));
    LabelInstuction->setTextFormat(Qt::PlainText);
    LabelInstuction->setText(QStringLiteral(
        "How to use: simpy open an RGD file, save it as a text file, edit it, and then open the text file and save it "
        "as a new RGD file. No guarantees that it will work though!"));
    LabelInstuction->setGeometry(4, 4, 758, 13);
    LabelInstuction->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    BitBtnOpenRGD = MakeButton(this, "BitBtnOpenRGD", "Open RGD...", 24);
    BitBtnSaveTXT = MakeButton(this, "BitBtnSaveTXT", "Save TXT...", 48);
    BitBtnOpenTXT = MakeButton(this, "BitBtnOpenTXT", "Open TXT...", 72);
    BitBtnSaveRGD = MakeButton(this, "BitBtnSaveRGD", "Save RGD...", 96);
    BitBtnExit = MakeButton(this, "BitBtnExit", "Exit", 120);
    BitBtnCopy = MakeButton(this, "BitBtnCopy", "Copy", 144);
    BitBtnPaste = MakeButton(this, "BitBtnPaste", "Paste", 168);

    Memo = new TMemo(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setGeometry(84, 24, 705, 545);
    Memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setTabChangesFocus(false); // Tab types a tab
    Memo->setTabStopDistance(8 * AverageCharWidth(Memo->font()));
    Memo->setFocusPolicy(Qt::StrongFocus);

    QWidget::setTabOrder(BitBtnOpenRGD, BitBtnSaveTXT);
    QWidget::setTabOrder(BitBtnSaveTXT, BitBtnOpenTXT);
    QWidget::setTabOrder(BitBtnOpenTXT, BitBtnSaveRGD);
    QWidget::setTabOrder(BitBtnSaveRGD, BitBtnExit);
    QWidget::setTabOrder(BitBtnExit, BitBtnCopy);
    QWidget::setTabOrder(BitBtnCopy, BitBtnPaste);
    QWidget::setTabOrder(BitBtnPaste, Memo);
    BitBtnOpenRGD->setFocus();
    setAcceptDrops(true);

    Connect(BitBtnOpenRGD, &TMainForm::BitBtnOpenRGDClick);
    Connect(BitBtnSaveTXT, &TMainForm::BitBtnSaveTXTClick);
    Connect(BitBtnOpenTXT, &TMainForm::BitBtnOpenTXTClick);
    Connect(BitBtnExit, &TMainForm::BitBtnExitClick);
    Connect(BitBtnCopy, &TMainForm::BitBtnCopyClick);
    Connect(BitBtnPaste, &TMainForm::BitBtnPasteClick);
    // BitBtnSaveRGD has no command.
}

TMainForm::~TMainForm() = default;

void TMainForm::Connect(QPushButton* button, void (TMainForm::*command)())
{
    connect(button, &QPushButton::clicked, this,
            [this, command] { RunGuarded([this, command] { (this->*command)(); }); });
}

template <typename Command> void TMainForm::RunGuarded(Command command) noexcept
{
    try {
        command();
    } catch (...) {
        const QString message = CurrentExceptionMessage();
        try {
            dialogs_.ShowException(message, this);
        } catch (...) {
            // Not even the box could be shown; the window goes on all the same.
        }
    }
}

void TMainForm::BitBtnOpenRGDClick()
{
    commands_.OpenRGD();
}

void TMainForm::BitBtnSaveTXTClick()
{
    commands_.SaveTXT();
}

void TMainForm::BitBtnOpenTXTClick()
{
    commands_.OpenTXT();
}

void TMainForm::BitBtnCopyClick()
{
    commands_.Copy();
}

void TMainForm::BitBtnPasteClick()
{
    commands_.Paste();
}

void TMainForm::BitBtnExitClick()
{
    commands_.Exit();
}

void TMainForm::FormClose()
{
    commands_.Close();
}

void TMainForm::ReleaseDocument()
{
    commands_.ReleaseDocument();
}

void TMainForm::ShutDown()
{
    commands_.ShutDown();
}

void TMainForm::OpenRGDFile(const std::string& path)
{
    commands_.OpenRGDFile(path);
}

void TMainForm::OpenTXTFile(const std::string& path)
{
    commands_.OpenTXTFile(path);
}

void TMainForm::OpenStartFile(const QString& path)
{
    RunGuarded([this, &path] { OpenRGDFile(FileNameOf(path)); });
}

void TMainForm::OpenDroppedFile(const QString& path)
{
    RunGuarded([this, &path] {
        if (QFileInfo(path).suffix().compare(QStringLiteral("txt"), Qt::CaseInsensitive) == 0)
            OpenTXTFile(FileNameOf(path));
        else
            OpenRGDFile(FileNameOf(path));
    });
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event)
{
    if (DraggedFile(event->mimeData())) event->acceptProposedAction();
}

void TMainForm::dragMoveEvent(QDragMoveEvent* event)
{
    if (DraggedFile(event->mimeData())) event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event)
{
    const auto file = DraggedFile(event->mimeData());
    if (!file) return;
    event->acceptProposedAction();
    // Opened once the drop is over: the source of the drag waits for it to end, and a
    // box the command raises must not hold it.
    QTimer::singleShot(0, this, [this, path = *file] { OpenDroppedFile(path); });
}

std::optional<std::string> TMainForm::ExecuteFileDialog(TFileDialogId dialog)
{
    const TFileDialogSettings& settings = dialog == TFileDialogId::OpenRGD   ? OpenDialogRGD
                                          : dialog == TFileDialogId::SaveTXT ? SaveDialogTXT
                                                                             : OpenDialogTXT;
    const auto path = dialogs_.ExecuteFileDialog(settings, this);
    if (!path) return std::nullopt;
    return QFile::encodeName(*path).toStdString();
}

void TMainForm::SetMemoVisible(bool visible)
{
    Memo->setVisible(visible);
}

void TMainForm::ClearMemo()
{
    Memo->clear();
}

void TMainForm::WriteMemoLines(std::optional<std::uint64_t>, const std::function<void(TStrings&)>& write)
{
    // The listing goes straight into the emptied text area, in large pieces.
    TMemoLines lines(*Memo);
    write(lines);
    lines.Finish();
}

void TMainForm::SaveMemoToFile(const std::string& path)
{
    WriteTextFile(QFile::decodeName(QByteArray::fromStdString(path)), Memo->Text8("\r\n"));
}

void TMainForm::LoadMemoFromFile(const std::string& path)
{
    Memo->SetText8(ReadTextFile(QFile::decodeName(QByteArray::fromStdString(path))));
}

void TMainForm::SelectAllMemo()
{
    Memo->selectAll();
}

void TMainForm::CopyMemoToClipboard()
{
    Memo->copy();
}

void TMainForm::PasteMemoFromClipboard()
{
    Memo->paste();
}

void TMainForm::Terminate()
{
    QCoreApplication::quit();
}

std::optional<std::uint64_t> TMainForm::AvailableMemory() const
{
    return AvailableSystemMemory();
}

TWindowToolkit::TTextCost TMainForm::TextCost() const
{
    // The editor keeps the text as 16-bit characters with a record for each paragraph of
    // up to 64 lines: measured, two bytes a byte and eight a line once the listing is shown
    // (430 MB for 213 MB of text in a million lines). Save TXT makes an 8-bit copy besides.
    return {4.0, 8.0};
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    RunGuarded([this] { FormClose(); });
    event->accept();
}

void TMainForm::showEvent(QShowEvent* event)
{
    if (!placed_ && !event->spontaneous()) {
        // Centred on the screen the first time it is shown.
        placed_ = true;
        if (const QScreen* where = screen()) {
            // The whole window, frame included as far as it is known yet.
            const QRect area = where->geometry();
            const QSize outer = frameGeometry().size();
            move(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
        }
    }
    QWidget::showEvent(event);
}
