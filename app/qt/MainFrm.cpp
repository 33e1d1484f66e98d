#include "MainFrm.h"

#include "AppErrors.h"
#include "BusyCursor.h"
#include "LabelFit.h"
#include "MainFormLayout.h"
#include "MemoText.h"
#include "SystemMemory.h"
#include "TextFiles.h"
#include "WindowFont.h"
#include "WindowIcon.h"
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

#include <utility>

namespace {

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

QRect Geometry(const layout::TRect& rect)
{
    return {rect.left, rect.top, rect.width, rect.height};
}

// The command a control runs when it is clicked, or none.
void (TMainForm::*CommandOf(layout::TCommand command))()
{
    switch (command) {
    case layout::TCommand::OpenRGD:
        return &TMainForm::BitBtnOpenRGDClick;
    case layout::TCommand::SaveTXT:
        return &TMainForm::BitBtnSaveTXTClick;
    case layout::TCommand::OpenTXT:
        return &TMainForm::BitBtnOpenTXTClick;
    case layout::TCommand::Exit:
        return &TMainForm::BitBtnExitClick;
    case layout::TCommand::Copy:
        return &TMainForm::BitBtnCopyClick;
    case layout::TCommand::Paste:
        return &TMainForm::BitBtnPasteClick;
    case layout::TCommand::None:
        break;
    }
    return nullptr;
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
      OpenDialogRGD(FileDialogSettings(layout::FileDialog(TFileDialogId::OpenRGD))),
      SaveDialogTXT(FileDialogSettings(layout::FileDialog(TFileDialogId::SaveTXT))),
      OpenDialogTXT(FileDialogSettings(layout::FileDialog(TFileDialogId::OpenTXT))), dialogs_(dialogs)
{
    setObjectName(QtText(layout::kFormName));
    setWindowTitle(QtText(layout::kFormCaption));
    setWindowIcon(WindowIcon());
    setFont(WindowFont());
    setFixedSize(layout::kClientWidth, layout::kClientHeight);

    // The controls as the shared form lays them out, in its order, which is their tab order.
    QWidget* previous = nullptr;
    for (const layout::TControl& control : layout::kControls) {
        QWidget* widget = nullptr;
        const QString caption = QtText(control.caption);
        switch (control.kind) {
        case layout::TControlKind::Label: {
            auto* label = new QLabel(this);
            label->setTextFormat(Qt::PlainText);
            label->setText(caption);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            widget = label;
            break;
        }
        case layout::TControlKind::Button: {
            auto* button = new TButton(caption, this);
            button->setAutoDefault(false);
            if (const auto command = CommandOf(control.command)) Connect(button, command);
            widget = button;
            break;
        }
        case layout::TControlKind::Memo: {
            auto* memo = new TMemo(this);
            memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
            memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            memo->setTabChangesFocus(false); // Tab types a tab
            memo->setTabStopDistance(8 * AverageCharWidth(memo->font()));
            widget = memo;
            break;
        }
        }
        widget->setObjectName(QtText(control.name));
        widget->setGeometry(Geometry(control.rect));
        widget->setFocusPolicy(control.tabOrder ? Qt::StrongFocus : Qt::NoFocus);
        if (control.tabOrder) {
            if (previous != nullptr) QWidget::setTabOrder(previous, widget);
            previous = widget;
        }
    }
    LabelInstuction = findChild<QLabel*>(QStringLiteral("LabelInstuction"));
    BitBtnOpenRGD = findChild<QPushButton*>(QStringLiteral("BitBtnOpenRGD"));
    BitBtnSaveTXT = findChild<QPushButton*>(QStringLiteral("BitBtnSaveTXT"));
    BitBtnOpenTXT = findChild<QPushButton*>(QStringLiteral("BitBtnOpenTXT"));
    BitBtnSaveRGD = findChild<QPushButton*>(QStringLiteral("BitBtnSaveRGD"));
    BitBtnExit = findChild<QPushButton*>(QStringLiteral("BitBtnExit"));
    BitBtnCopy = findChild<QPushButton*>(QStringLiteral("BitBtnCopy"));
    BitBtnPaste = findChild<QPushButton*>(QStringLiteral("BitBtnPaste"));
    Memo = findChild<TMemo*>(QStringLiteral("Memo"));

    // Laid out for a face the system may not have: a wider one stands in for it.
    FitLabelToText(*LabelInstuction, layout::kClientWidth - 2 * LabelInstuction->x());
    BitBtnSaveRGD->setToolTip(QtText(layout::kSaveRGDHint));

    BitBtnOpenRGD->setFocus();
    setAcceptDrops(true);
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
        const TWaitCursor busy;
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

void TMainForm::OpenGivenFile(const QString& path)
{
    RunGuarded([this, &path] { commands_.OpenGivenFile(FileNameOf(path)); });
}

void TMainForm::OpenGivenFileWhenShown(const QString& path)
{
    fileWhenShown_ = path;
    waitWhenShown_ = std::make_unique<TWaitCursor>();
}

void TMainForm::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!fileWhenShown_) return;
    // The first painting of the shown window, its controls' included, goes to the screen
    // once this pass ends; the file is read after it, from the event loop.
    QTimer::singleShot(0, this, [this, path = *std::exchange(fileWhenShown_, std::nullopt)] {
        // The command's own wait cursor takes over, and its boxes show the usual one.
        waitWhenShown_.reset();
        OpenGivenFile(path);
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
    QTimer::singleShot(0, this, [this, path = *file] { OpenGivenFile(path); });
}

std::optional<std::string> TMainForm::ExecuteFileDialog(TFileDialogId dialog)
{
    const TFileDialogSettings& settings = dialog == TFileDialogId::OpenRGD   ? OpenDialogRGD
                                          : dialog == TFileDialogId::SaveTXT ? SaveDialogTXT
                                                                             : OpenDialogTXT;
    std::optional<QString> path;
    {
        const TArrowCursor waitingForTheUser;
        path = dialogs_.ExecuteFileDialog(settings, this);
    }
    // Painted at once where the dialog was, before the command goes on with its work.
    repaint();
    if (!path) return std::nullopt;
    return QFile::encodeName(*path).toStdString();
}

void TMainForm::SetMemoVisible(bool visible)
{
    Memo->setVisible(visible);
    // Hidden before a long read: the form is painted without it at once, not only once
    // the read is done and the loop runs again.
    if (!visible && isVisible()) repaint();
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
    Memo->SetText8(TextFromFileBytes(ReadTextFile(QFile::decodeName(QByteArray::fromStdString(path)))));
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

std::uint64_t TMainForm::MaxListingBytes() const
{
    return kMaxListingBytes;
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
