/*
 * Paints one vector picture afresh at each icon size and gathers the pixmaps in a QIcon, so the
 * small sizes are drawn as shapes rather than shrunk from a large image.
 */
#include "WindowIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// The picture on its 64 x 64 grid, scaled to size x size pixels.
QPixmap Drawn(int size)
{
    QPixmap pixmap(size, size);
    // A new pixmap's content is undefined, and the rounded square leaves the corners uncovered.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // 64.0 keeps the division in floating point: size 16 gives 0.25, where integers would give 0.
    painter.scale(size / 64.0, size / 64.0);
    painter.setPen(Qt::NoPen);

    const QColor ink(0x2d, 0x4f, 0x67);
    painter.setBrush(ink);
    painter.drawRoundedRect(QRectF(2, 2, 60, 60), 10, 10);

    // The data block.
    const QColor block(0xe8, 0xa3, 0x3d);
    painter.setBrush(block);
    for (const double y : {12.0, 24.0, 36.0}) painter.drawRoundedRect(QRectF(8, y, 8, 8), 1.5, 1.5);
    // Opacity stays set on the painter, so it goes back to 1 before the page is drawn.
    painter.setOpacity(0.7);
    for (const double y : {18.0, 30.0}) painter.drawRoundedRect(QRectF(18, y, 6, 6), 1.5, 1.5);
    painter.setOpacity(1);

    // The page with its listing.
    QPainterPath page;
    page.moveTo(28, 8);
    page.lineTo(46, 8);
    page.lineTo(56, 18);
    page.lineTo(56, 56);
    page.lineTo(28, 56);
    page.closeSubpath();
    painter.setBrush(QColor(0xf5, 0xf2, 0xe8));
    painter.drawPath(page);
    QPainterPath corner;
    corner.moveTo(46, 8);
    corner.lineTo(46, 18);
    corner.lineTo(56, 18);
    corner.closeSubpath();
    painter.setBrush(QColor(0xc9, 0xc2, 0xad));
    painter.drawPath(corner);

    // The pen's width scales with the grid: 2.5 becomes 5 pixels at size 128.
    QPen line(ink, 2.5);
    line.setCapStyle(Qt::RoundCap);
    painter.setPen(line);
    const QLineF lines[] = {{32, 24, 50, 24}, {36, 31, 52, 31}, {36, 38, 48, 38}, {32, 45, 51, 45}, {36, 51, 45, 51}};
    painter.drawLines(lines, 5);
    return pixmap;
}

} // namespace

QIcon WindowIcon()
{
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128}) icon.addPixmap(Drawn(size));
    return icon;
}
