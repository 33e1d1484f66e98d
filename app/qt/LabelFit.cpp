#include "LabelFit.h"

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>

namespace {

int TextWidth(const QFont& font, const QString& text)
{
    return QFontMetrics(font).horizontalAdvance(text);
}

} // namespace

void FitLabelToText(QLabel& label, int room)
{
    const QString text = label.text();
    QFont font = label.font();
    const int needed = TextWidth(font, text);
    if (needed > label.width()) label.resize(std::min(needed, room), label.height());
    if (needed <= room) return;
    // Narrowed first, which keeps the letters' height; the stretch a face takes is applied
    // to its outlines where it has no narrower cut of its own.
    for (int stretch = std::max(50, 100 * room / needed); stretch >= 50; --stretch) {
        font.setStretch(stretch);
        if (TextWidth(font, text) <= room) {
            label.setFont(font);
            return;
        }
    }
    font.setStretch(QFont::Unstretched);
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontMetrics(font).height();
    for (int size = pixels - 1; size >= 1; --size) {
        font.setPixelSize(size);
        if (TextWidth(font, text) <= room) break;
    }
    label.setFont(font);
}
