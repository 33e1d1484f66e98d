#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QStringView>
#include <QTextCursor>

#include <string>
#include <string_view>

#include "platform/Strings.h"

// The text area holds 8-bit text and shows it through Windows-1252, in which every byte
// has a character of its own, so text that comes in as bytes goes out as the same bytes.
// Nothing here ever decodes bytes as UTF-8.
//
// A CR or LF byte inside a line of a listing (a string value may hold one) is no line
// break: the text area holds it as the control picture of that byte, gives it back as
// that byte and shows it as a small framed "CR" or "LF" of its own drawing (few fonts
// have the control pictures, and none that a desktop has by default). Only the breaks
// between lines are line breaks.
inline constexpr char16_t kCarriageReturnMark = u'\u240D';
inline constexpr char16_t kLineFeedMark = u'\u240A';

// The characters the bytes stand for, one for one (CR and LF included).
QString TextFromBytes(std::string_view bytes);

// The bytes for a text: each line break (a paragraph or line separator, as a text area
// holds it, or LF) becomes lineBreak; a mark becomes the CR or LF byte it stands for; a
// character the code page lacks becomes one '?'.
std::string BytesFromText(QStringView text, std::string_view lineBreak);

// A text coming into the text area (typed, pasted, dropped, from an input method) as it
// will be saved: each character the code page lacks becomes one '?' as it enters, so
// what is seen is what is saved. Line breaks and the marks are kept.
QString CodePageText(QStringView text);

// Line breaks as the text area keeps them. The editor keeps a record for every paragraph,
// and filling it costs microseconds per paragraph: a listing of a million lines would take
// seconds. So lines are gathered into paragraphs of up to 64 lines (fewer when they are
// long), separated inside a paragraph by line separators (U+2028), which the editor shows,
// moves over and wraps exactly as paragraph ends. Lines typed or pasted later may stand in
// paragraphs of their own; both kinds are line breaks alike on the way out.
class TLineBreaks {
public:
    static constexpr int kLinesPerParagraph = 64;
    static constexpr qsizetype kCharsPerParagraph = 4096;

    // The character for the line break at this position of the text being made.
    char16_t At(qsizetype position)
    {
        if (++lines_ < kLinesPerParagraph && position - paragraphStart_ < kCharsPerParagraph)
            return QChar::LineSeparator;
        lines_ = 0;
        paragraphStart_ = position + 1;
        return QChar::ParagraphSeparator;
    }

private:
    int lines_ = 0;
    qsizetype paragraphStart_ = 0;
};

// The text area's form of a text from elsewhere (the clipboard): CR, LF, CR LF and
// paragraph and line separators as line breaks (see TLineBreaks), the marks kept as the
// bytes they stand for, and the rest as CodePageText makes it.
QString TextAreaFromText(QStringView text);

// The clipboard's text for a text of the text area: each line break an LF, each mark the
// CR or LF character it stands for, the rest as it stands (a no-break space stays one).
QString ClipboardFromText(QStringView text);

// The clipboard format in which a copy also carries the text area's own form (the marks
// kept apart from line breaks), so that pasting it back gives the same text.
inline const QString kTextAreaMimeType = QStringLiteral("application/x-velkor-text-area");

class QSyntaxHighlighter;
class TMemo;

// The text area's line list: text written to it is appended to the text area's text, in
// large pieces, as one edit that is not recorded for undo. A listing of a million lines
// reaches the text area in a few hundred steps and is never held whole a second time.
// Finish shows the text from its start; until then, or when an error ends the writing,
// the text area holds what was written so far.
class TMemoLines : public TStrings {
public:
    explicit TMemoLines(TMemo& memo);
    ~TMemoLines() override;
    TMemoLines(const TMemoLines&) = delete;
    TMemoLines& operator=(const TMemoLines&) = delete;

    // One more line, after a line break unless the text area is empty. A CR or LF byte in
    // it is shown as its mark.
    void Add(std::string_view line) override;
    // Bytes as they are: CR, LF and CR LF in them are line breaks.
    void Write(std::string_view bytes);
    void Finish();

private:
    void Append(std::string_view bytes, bool breakLines);
    void Flush();

    TMemo& memo_;
    QTextCursor cursor_;
    QString buffer_;
    TLineBreaks breaks_;
    qsizetype written_ = 0; // characters in the text area and the buffer
    bool hasLine_ = false;  // the next line comes after a line break
    bool undo_ = false;
    bool marks_ = false; // a CR or LF mark was written
};

// Whether the text holds a run of more than kLongRun characters in which a line cannot be
// broken at a word's end (no space, tab or line break in it). Twice the characters of a
// gathered paragraph (TLineBreaks), so that only a paragraph that holds one long line is
// ever long enough to be read for it: reading them all cost a tenth of filling the text
// area with a listing of a million lines. A run of this length costs milliseconds to wrap.
inline constexpr qsizetype kLongRun = 2 * TLineBreaks::kCharsPerParagraph;
bool HasLongRun(QStringView text);

// The window's text area: a plain-text editor over 8-bit text.
//
// Lines wrap at the right edge, at a word's end where they can. A word longer than a line
// is broken anywhere, but the editor finds that out anew for each line it makes of it, by
// measuring the word to its end: a line of one word of 300,000 characters took seconds to
// lay out, at each key typed in it. So while the text holds such a run of characters (see
// HasLongRun), lines wrap anywhere, at the edge, which costs the same for every line.
class TMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TMemo(QWidget* parent = nullptr);

    // Whether lines now wrap anywhere rather than at a word's end.
    bool WrapsAnywhere() const { return wordWrapMode() == QTextOption::WrapAnywhere; }
    // Whether the marks of CR and LF are being drawn: from the moment the text gets one
    // until it is emptied. A text without them costs nothing for them.
    bool DrawsMarks() const { return marks_ != nullptr; }
    // The text a mark is drawn with.
    static QString MarkText(char16_t mark)
    {
        return mark == kCarriageReturnMark ? QStringLiteral("CR") : QStringLiteral("LF");
    }

    // The whole text as bytes, lineBreak between its lines and nothing after the last.
    std::string Text8(std::string_view lineBreak) const;
    // Replaces the whole text; not recorded for undo.
    void SetText8(std::string_view bytes);

protected:
    // The clipboard gets the selected text as ClipboardFromText makes it, and the text
    // area's own form beside it.
    QMimeData* createMimeDataFromSelection() const override;
    // Text from the clipboard (or dropped) comes in with its line breaks gathered as the
    // text area keeps them and characters the code page lacks made '?'. The text area's
    // own form, where the clipboard has it, is taken first.
    void insertFromMimeData(const QMimeData* source) override;
    // Files dragged here are the window's to open, not text to insert.
    bool canInsertFromMimeData(const QMimeData* source) const override;
    // Typed text and text from an input method enter as CodePageText makes them.
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    // The marks are drawn over the places the text keeps for them.
    void paintEvent(QPaintEvent* event) override;

private:
    friend class TMemoLines;
    // Makes room for the marks in the text's lines and draws them from now on.
    void DrawMarks();
    QFont MarkFont() const;

    // Notes, in each paragraph the change touched, whether it holds a long run (in the
    // paragraph's user state), and chooses the wrapping for the whole text.
    void NoteChange(int position, int added);

    QSyntaxHighlighter* marks_ = nullptr;
    bool bulk_ = false; // a line list is writing: it tells of the marks it writes itself
};
