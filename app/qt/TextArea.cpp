/*
 * Holds 8-bit text in a Qt plain-text editor and turns it into bytes again on the way out.
 * Incoming bytes pass through TMemoLines, which converts them with ByteTable, picks a separator
 * for each line break and inserts the result in pieces; typed, pasted and composed text is first
 * reduced to what the code page has. Changes of the document reach NoteChange, which chooses the
 * wrapping and, through DrawMarks, starts the drawing of CR and LF marks. While a TMemoLines
 * lives, bulk_ keeps NoteChange from searching for marks, and the destructor of the line list asks
 * for the drawing instead.
 */
#include "TextArea.h"

#include "platform/CodePage.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Built on the first call and shared from then on, so the conversion loops index an array instead
// of calling Cp1252ToUnicode for each byte.
const std::array<char16_t, 256>& ByteTable()
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (std::size_t b = 0; b < t.size(); ++b) t[b] = Cp1252ToUnicode(static_cast<unsigned char>(b));
        return t;
    }();
    return table;
}

// CR is not among them: a bare CR unit that reaches AppendBytes goes out as the byte 0D, not as
// lineBreak.
bool IsLineBreak(char16_t unit)
{
    return unit == u'\n' || unit == QChar::ParagraphSeparator || unit == QChar::LineSeparator;
}

// Appends to what bytes already holds, so Text8 can call it once per paragraph. With lineBreak CR
// LF, the units 'A', kCarriageReturnMark, 'B', U+2028, 'C' become 41 0D 42 0D 0A 43: the mark
// gives its single byte, the separator the whole line break.
void AppendBytes(std::string& bytes, QStringView text, std::string_view lineBreak)
{
    const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
    const auto count = static_cast<std::size_t>(text.size());
    for (std::size_t i = 0; i < count; ++i) {
        const char16_t unit = units[i];
        // LF is below 0x80 but must fall through to the next test, or it would go out as a bare 0A
        // whatever lineBreak is.
        if (unit < 0x80 && unit != u'\n') {
            bytes.push_back(static_cast<char>(unit));
        } else if (IsLineBreak(unit)) {
            bytes.append(lineBreak);
        } else if (unit == kCarriageReturnMark) {
            bytes.push_back('\r');
        } else if (unit == kLineFeedMark) {
            bytes.push_back('\n');
        } else if (QChar::isHighSurrogate(unit) && i + 1 < count && QChar::isLowSurrogate(units[i + 1])) {
            bytes.push_back('?'); // one character, two units
            ++i;
        } else {
            // A negative result means that the code page has no byte for the unit. The cast to
            // char comes after that test, since a valid byte of 0x80 or more may itself be
            // negative as a char.
            const int byte = UnicodeToCp1252(unit);
            bytes.push_back(byte < 0 ? '?' : static_cast<char>(byte));
        }
    }
}

// Whether the text area keeps this unit as it comes in.
bool KeptAsItComes(char16_t unit)
{
    // The marks are tested by themselves because they stand for bytes without being characters of
    // the code page; left to the lookup alone, they could be replaced by '?'.
    return unit < 0x80 || IsLineBreak(unit) || unit == kCarriageReturnMark || unit == kLineFeedMark ||
           UnicodeToCp1252(unit) >= 0;
}

// The unit's form in the text area: itself, or '?' for a character the code page lacks.
// Returns how many units of text, from i on, the character takes.
qsizetype CodePageUnit(QStringView text, qsizetype i, char16_t& out)
{
    const char16_t unit = text[i].unicode();
    if (KeptAsItComes(unit)) {
        out = unit;
        return 1;
    }
    out = u'?';
    // A surrogate without its partner counts as one unit, so the caller's index moves on by at
    // least one and never passes the end of the text.
    const bool pair = QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate();
    return pair ? 2 : 1;
}

} // namespace

QString CodePageText(QStringView text)
{
    // The input's length is enough, as each character yields one unit and takes one or two. 'a', a
    // surrogate pair and 'b' are four units and give "a?b", so the result is cut to three.
    QString result(text.size(), Qt::Uninitialized);
    auto* const begin = reinterpret_cast<char16_t*>(result.data());
    auto* out = begin;
    for (qsizetype i = 0; i < text.size();) i += CodePageUnit(text, i, *out++);
    result.truncate(out - begin);
    return result;
}

QString TextFromBytes(std::string_view bytes)
{
    const auto& table = ByteTable();
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(text.data());
    // Without the cast, a byte from 0x80 up would be a negative index wherever char is signed.
    for (const char byte : bytes) *out++ = table[static_cast<unsigned char>(byte)];
    return text;
}

namespace {

// Pieces of text handed to the editor at once: large enough to make the steps few, small
// enough to stay in memory that is already at hand.
constexpr qsizetype kPiece = 1 << 17;

} // namespace

// Sets bulk_ before any edit and opens one edit block that lasts until the destructor. Turning
// undo off also clears the undo history the document had.
TMemoLines::TMemoLines(TMemo& memo) : memo_(memo), cursor_(memo.document())
{
    memo_.bulk_ = true;
    QTextDocument* document = memo.document();
    undo_ = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    cursor_.movePosition(QTextCursor::End);
    // characterCount includes the final paragraph separator, which an empty document has too:
    // empty gives 0, "abc" gives 3. Thus hasLine_ starts false only for an empty text area, and
    // the first line added there gets no break before it.
    written_ = document->characterCount() - 1;
    hasLine_ = written_ > 0;
    buffer_.reserve(kPiece + 4096);
    cursor_.beginEditBlock();
}

// Finish has to come first, because it hands over the last buffered piece. Ending the edit block
// makes the document report the change to NoteChange, so bulk_ is cleared only afterwards; marks
// are drawn last, over the complete text.
TMemoLines::~TMemoLines()
{
    cursor_.endEditBlock();
    memo_.document()->setUndoRedoEnabled(undo_);
    memo_.bulk_ = false;
    if (marks_) memo_.DrawMarks();
}

// The break goes before the line rather than after it, so the text never ends in a break that no
// line follows. In an empty text area, Add("a") and Add("b") give 'a', U+2028, 'b' and leave
// written_ at 3. hasLine_ is kept apart from written_ because a first line may be empty: a second
// one must still get its break.
void TMemoLines::Add(std::string_view line)
{
    if (hasLine_) {
        buffer_.append(QChar(breaks_.At(written_)));
        ++written_;
    }
    hasLine_ = true;
    Append(line, false);
}

void TMemoLines::Write(std::string_view bytes)
{
    Append(bytes, true);
}

// With breakLines false, CR and LF bytes become marks; with it true, they become line breaks. An
// empty input leaves hasLine_ as it was, so writing nothing does not count as a line.
void TMemoLines::Append(std::string_view bytes, bool breakLines)
{
    const auto& table = ByteTable();
    const std::size_t count = bytes.size();
    if (count > 0) hasLine_ = true;
    std::size_t i = 0;
    while (i < count) {
        // Converted straight into the buffer, a piece at a time.
        const qsizetype size = buffer_.size();
        // Each input byte yields at most one unit, so this room is enough for the piece; the
        // buffer is cut back below when CR LF pairs made it shorter.
        const qsizetype room = std::min<qsizetype>(static_cast<qsizetype>(count - i), kPiece);
        buffer_.resize(size + room);
        auto* const begin = reinterpret_cast<char16_t*>(buffer_.data()) + size;
        auto* out = begin;
        for (const std::size_t end = i + static_cast<std::size_t>(room); i < end; ++i) {
            const auto byte = static_cast<unsigned char>(bytes[i]);
            if (byte == '\n' || byte == '\r') {
                if (!breakLines) {
                    *out++ = byte == '\r' ? kCarriageReturnMark : kLineFeedMark;
                    marks_ = true;
                    continue;
                }
                // Looks ahead as far as count, not just to the end of the piece, so a pair lying
                // across two pieces is still one break; i then ends one past the piece and the
                // next starts after the LF. A pair split between two Write calls would count as
                // two breaks.
                if (byte == '\r' && i + 1 < count && bytes[i + 1] == '\n') ++i;
                *out = breaks_.At(written_ + (out - begin));
                ++out;
            } else {
                *out++ = table[byte];
            }
        }
        // Brought up to date once per piece, which is why the position given to breaks_ above adds
        // the units already made in this piece.
        written_ += out - begin;
        buffer_.resize(size + (out - begin));
        if (buffer_.size() >= kPiece) Flush();
    }
}

// The cursor stands after the inserted text afterwards, so the next piece continues there.
void TMemoLines::Flush()
{
    if (buffer_.isEmpty()) return;
    cursor_.insertText(buffer_);
    // Keeps the reserved memory for the next piece, which clear() would give up.
    buffer_.resize(0);
}

// The flush comes first because inserting text marks the document as modified, and loaded text
// should not count as changed.
void TMemoLines::Finish()
{
    Flush();
    memo_.document()->setModified(false);
    memo_.moveCursor(QTextCursor::Start);
}

QString TextAreaFromText(QStringView text)
{
    QString result(text.size(), Qt::Uninitialized);
    auto* const begin = reinterpret_cast<char16_t*>(result.data());
    auto* out = begin;
    // Counts from the start of this text, not from the paragraph it will be inserted into. The
    // first 63 breaks of short lines become line separators and the 64th a paragraph separator.
    TLineBreaks breaks;
    const qsizetype count = text.size();
    for (qsizetype i = 0; i < count;) {
        const char16_t unit = text[i].unicode();
        if (unit == u'\n' || unit == u'\r' || unit == QChar::ParagraphSeparator || unit == QChar::LineSeparator) {
            // CR LF is taken as one break: "a\r\nb" has four units and gives three. The result
            // therefore never outgrows the space reserved for it.
            i += unit == u'\r' && i + 1 < count && text[i + 1] == u'\n' ? 2 : 1;
            *out = breaks.At(out - begin);
            ++out;
        } else {
            i += CodePageUnit(text, i, *out++);
        }
    }
    result.truncate(out - begin);
    return result;
}

// Replaces unit for unit, so the length stays the same. A kLineFeedMark and a line break both end
// up as LF here, and the difference survives only in the kTextAreaMimeType form.
QString ClipboardFromText(QStringView text)
{
    QString result = text.toString();
    for (QChar& c : result) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = u'\n';
        else if (c == kCarriageReturnMark)
            c = u'\r';
        else if (c == kLineFeedMark)
            c = u'\n';
    }
    return result;
}

std::string BytesFromText(QStringView text, std::string_view lineBreak)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    AppendBytes(bytes, text, lineBreak);
    return bytes;
}

// The limit itself still passes: 8192 characters without a space give false, 8193 give true.
// NoteChange gives it one paragraph at a time, in which line breaks are line separators.
bool HasLongRun(QStringView text)
{
    if (text.size() <= kLongRun) return false;
    qsizetype run = 0;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit == u' ' || unit == u'\t' || unit == QChar::LineSeparator) {
            run = 0;
        } else if (++run > kLongRun) {
            return true;
        }
    }
    return false;
}

namespace {

// A paragraph's user state: whether it holds a long run (-1, the state of a paragraph
// never looked at, counts as none).
constexpr int kLongRunState = 1;
constexpr int kNoLongRunState = 0;

} // namespace

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    // Told of a change before the editor lays the changed paragraphs out again.
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int added) { NoteChange(position, added); });
}

// Reads only the paragraphs from position to position + added and stores the finding in each one's
// user state, so that later calls can judge the whole text without reading it again.
void TMemo::NoteChange(int position, int added)
{
    QTextDocument* text = document();
    if (text->characterCount() <= 1 && marks_ != nullptr) {
        // Emptied: no marks to draw until the text gets one again.
        marks_->deleteLater();
        // Detaches the highlighter at once, while its deletion waits for the event loop, since
        // this runs inside a signal of the document.
        marks_->setDocument(nullptr);
        marks_ = nullptr;
    }
    // A line list tells of its marks itself; any other change is read for them, while
    // they are not drawn yet.
    const bool readForMarks = marks_ == nullptr && !bulk_;
    bool longRun = false, marks = false;
    // If the end lies beyond the last paragraph, this block is invalid, equals none in the loop,
    // and the loop runs to the end of the text.
    const QTextBlock last = text->findBlock(position + added);
    for (QTextBlock block = text->findBlock(position); block.isValid(); block = block.next()) {
        // Only a paragraph longer than a long run is read for one.
        const bool longBlock = block.length() > kLongRun;
        if (longBlock || readForMarks) {
            const QString blockText = block.text();
            const bool found = longBlock && HasLongRun(blockText);
            block.setUserState(found ? kLongRunState : kNoLongRunState);
            longRun = longRun || found;
            marks = marks || (readForMarks && (blockText.contains(QChar(kCarriageReturnMark)) ||
                                               blockText.contains(QChar(kLineFeedMark))));
        } else {
            block.setUserState(kNoLongRunState);
        }
        if (block == last) break;
    }
    if (marks) DrawMarks();
    // Needed only when the long run may just have gone; if lines wrap at words already, no other
    // paragraph holds one.
    if (!longRun && WrapsAnywhere()) {
        // Another paragraph may still hold one.
        for (QTextBlock block = text->firstBlock(); block.isValid() && !longRun; block = block.next())
            longRun = block.userState() == kLongRunState;
    }
    // Set only on a real change, because a new wrap mode makes the editor lay out the whole text
    // again.
    if (longRun != WrapsAnywhere())
        setWordWrapMode(longRun ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
}

namespace {

// Gives each mark the room its drawing takes and hides the character itself, whose
// glyph is at best an empty box; TMemo::paintEvent draws the mark there.
class TMarkRoom : public QSyntaxHighlighter {
public:
    // The letter spacing adds what the glyph lacks: if the label is 14 pixels wide and the glyph
    // 8, the spacing is 14 + 4 - 8 = 10. A glyph already wide enough gets 0, never a negative
    // spacing.
    TMarkRoom(QTextDocument* text, const QFont& font, const QFont& markFont) : QSyntaxHighlighter(text)
    {
        const QFontMetricsF metrics(font), markMetrics(markFont);
        for (const char16_t mark : {kCarriageReturnMark, kLineFeedMark}) {
            QTextCharFormat& format = mark == kCarriageReturnMark ? carriageReturn_ : lineFeed_;
            format.setForeground(Qt::transparent);
            const qreal drawn = markMetrics.horizontalAdvance(TMemo::MarkText(mark)) + 4;
            format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
            format.setFontLetterSpacing(std::max<qreal>(0, drawn - metrics.horizontalAdvance(QChar(mark))));
        }
    }

protected:
    // Must not set a block state: a highlighter keeps it in the paragraph's user state, where
    // NoteChange stores its long-run finding.
    void highlightBlock(const QString& text) override
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == kCarriageReturnMark)
                setFormat(static_cast<int>(i), 1, carriageReturn_);
            else if (text[i] == kLineFeedMark)
                setFormat(static_cast<int>(i), 1, lineFeed_);
        }
    }

private:
    QTextCharFormat carriageReturn_, lineFeed_;
};

} // namespace

QFont TMemo::MarkFont() const
{
    // Small capitals of a face drawn cleanly at small sizes, whatever the text's face.
    QFont small;
    small.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    small.setStyleHint(QFont::SansSerif);
    // QFontInfo gives a pixel size even for a font set in points. A 16-pixel font gives 12; a
    // 7-pixel one would give 5 and is raised to 6.
    small.setPixelSize(std::max(6, QFontInfo(font()).pixelSize() * 3 / 4));
    return small;
}

// Later calls return at once, so both NoteChange and the TMemoLines destructor may ask for it.
void TMemo::DrawMarks()
{
    if (marks_ != nullptr) return;
    marks_ = new TMarkRoom(document(), font(), MarkFont());
    marks_->rehighlight(); // now, not once the events are next handled
    viewport()->update();
}

// The editor paints first, so the chips lie over the text and the selection's background.
void TMemo::paintEvent(QPaintEvent* event)
{
    QPlainTextEdit::paintEvent(event);
    if (marks_ == nullptr) return;
    QPainter painter(viewport());
    painter.setFont(MarkFont());
    const QRect area = event->rect();
    const QPointF offset = contentOffset();
    const QTextCursor cursor = textCursor();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF bounds = blockBoundingGeometry(block).translated(offset);
        // Paragraphs follow one another downwards, so none after this one can touch the area.
        if (bounds.top() > area.bottom()) break;
        if (!block.isVisible()) continue;
        const QString text = block.text();
        const QTextLayout* layout = block.layout();
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t unit = text[i].unicode();
            if (unit != kCarriageReturnMark && unit != kLineFeedMark) continue;
            const int at = static_cast<int>(i);
            const QTextLine line = layout->lineForTextPosition(at);
            if (!line.isValid()) continue;
            // In right-to-left text the trailing edge lies left of the leading one, hence the
            // smaller value as the left side and the absolute difference as the width.
            const qreal left = line.cursorToX(at, QTextLine::Leading);
            const qreal right = line.cursorToX(at, QTextLine::Trailing);
            const QRectF cell(bounds.left() + std::min(left, right), bounds.top() + line.y(), std::abs(right - left),
                              line.height());
            if (!cell.intersects(area)) continue;
            const int position = block.position() + at;
            // The end is exclusive: a selection from 3 to 5 covers positions 3 and 4.
            const bool selected = position >= cursor.selectionStart() && position < cursor.selectionEnd();
            // A chip in the text's colour with the letters in the paper's, as a key cap.
            const QPalette::ColorRole ink = selected ? QPalette::HighlightedText : QPalette::Text;
            const QPalette::ColorRole paper = selected ? QPalette::Highlight : QPalette::Base;
            const QRectF chip = cell.adjusted(0.5, 1, -0.5, -1);
            painter.setPen(Qt::NoPen);
            painter.setBrush(palette().color(ink));
            painter.drawRoundedRect(chip, 2, 2);
            painter.setPen(palette().color(paper));
            painter.drawText(chip, Qt::AlignCenter, MarkText(unit));
        }
    }
}

std::string TMemo::Text8(std::string_view lineBreak) const
{
    // Paragraph by paragraph, each as it stands (the document's plain-text view would
    // turn a no-break space into a space), without a second copy of the whole text.
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(document()->characterCount()));
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next()) {
        // Only paragraph ends are written here; line separators inside a paragraph are turned into
        // lineBreak by AppendBytes. Paragraphs 'a', U+2028, 'b' and 'c' thus give three lines with
        // two breaks.
        if (block != document()->firstBlock()) bytes.append(lineBreak);
        AppendBytes(bytes, block.text(), lineBreak);
    }
    return bytes;
}

void TMemo::SetText8(std::string_view bytes)
{
    // Comes before the line list is made, whose constructor reads the length of the text to decide
    // whether a break is due.
    clear();
    TMemoLines lines(*this);
    lines.Write(bytes);
    lines.Finish();
}

QMimeData* TMemo::createMimeDataFromSelection() const
{
    QString text = textCursor().selectedText();
    auto* data = new QMimeData;
    data->setText(ClipboardFromText(text));
    // Runs after setText, which needs the marks and separators still in place. Only separators
    // change here; the marks stay, so TextAreaFromText can tell them from breaks on pasting.
    for (QChar& c : text)
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = u'\n';
    data->setData(kTextAreaMimeType, text.toUtf8());
    return data;
}

// When the text area's own format is present but empty, nothing is inserted, and the plain text is
// not tried instead.
void TMemo::insertFromMimeData(const QMimeData* source)
{
    if (source == nullptr) return;
    QString text;
    if (source->hasFormat(kTextAreaMimeType))
        text = QString::fromUtf8(source->data(kTextAreaMimeType));
    else if (source->hasText())
        text = source->text();
    if (!text.isEmpty()) insertPlainText(TextAreaFromText(text));
}

// One local file among the URLs is enough to refuse; other URLs are left to the editor's own test.
bool TMemo::canInsertFromMimeData(const QMimeData* source) const
{
    if (source != nullptr && source->hasUrls())
        for (const QUrl& url : source->urls())
            if (url.isLocalFile()) return false;
    return QPlainTextEdit::canInsertFromMimeData(source);
}

// Control characters are below 0x80 and pass unchanged, so such keys reach the editor as the
// original event. Otherwise a copy with the same key and modifiers carries the replaced text.
void TMemo::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    const QString kept = CodePageText(text);
    if (kept == text) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    QKeyEvent replaced(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                       event->nativeVirtualKey(), event->nativeModifiers(), kept, event->isAutoRepeat(),
                       static_cast<quint16>(event->count()), event->device());
    QPlainTextEdit::keyPressEvent(&replaced);
    // Qt looks at the original event to decide whether a parent widget gets it, so the editor's
    // answer is copied back.
    event->setAccepted(replaced.isAccepted());
}

void TMemo::inputMethodEvent(QInputMethodEvent* event)
{
    // What is being composed is shown as it is; only what is committed enters the text.
    const QString commit = event->commitString();
    const QString kept = CodePageText(commit);
    if (kept == commit) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent replaced(event->preeditString(), event->attributes());
    // The replacement range refers to text already in the editor, so it stays valid although kept
    // may be shorter than the original commit.
    replaced.setCommitString(kept, event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&replaced);
    event->setAccepted(replaced.isAccepted());
}
