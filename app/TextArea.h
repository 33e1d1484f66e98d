#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QStringView>

#include <string>
#include <string_view>

// The text area holds 8-bit text and shows it through Windows-1252, in which every byte
// has a character of its own, so text that comes in as bytes goes out as the same bytes.
// Nothing here ever decodes bytes as UTF-8.

// The characters the bytes stand for; CR, LF and CR LF become line breaks once the text
// is in a text area.
QString TextFromBytes(std::string_view bytes);

// The bytes for a text: each line break (a paragraph or line separator, as a text area
// holds it, or LF) becomes lineBreak; a character the code page lacks becomes one '?'.
std::string BytesFromText(QStringView text, std::string_view lineBreak);

// The window's text area: a plain-text editor over 8-bit text.
class TMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TMemo(QWidget* parent = nullptr);

    // The whole text as bytes, lineBreak between its lines and nothing after the last.
    std::string Text8(std::string_view lineBreak) const;
    // Replaces the whole text in one step; not recorded for undo.
    void SetText8(std::string_view bytes);

protected:
    // The clipboard gets the selected text as it stands, as plain text only: no
    // character is replaced on the way (a no-break space stays one).
    QMimeData* createMimeDataFromSelection() const override;
};
