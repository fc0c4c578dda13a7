/*
 * Draws the micro-adjust arrows in code. One up-pointing outline in a unit square is rotated about
 * the pixmap's centre to the wanted direction and scaled to the pixel size, and arrowIcon pairs a
 * blue pixmap for the normal state with a grey one for the disabled state.
 */
#include "calibration_edit/arrow_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace wl {

namespace {

// An arrow pointing up in a unit square; the others are rotations of it.
QPainterPath upArrow() {
    QPainterPath path;
    path.moveTo(0.50, 0.08);
    path.lineTo(0.92, 0.52);
    path.lineTo(0.66, 0.52);
    path.lineTo(0.66, 0.92);
    path.lineTo(0.34, 0.92);
    path.lineTo(0.34, 0.52);
    path.lineTo(0.08, 0.52);
    path.closeSubpath();
    return path;
}

QPixmap arrowPixmap(ArrowDirection direction, int size, QColor fill) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Translating to the centre, rotating and translating back turns the arrow about the middle of
    // the square, so every direction fills the same square.
    p.translate(size / 2.0, size / 2.0);
    switch (direction) {
        case ArrowDirection::Up: break;
        case ArrowDirection::Right: p.rotate(90); break;
        case ArrowDirection::Down: p.rotate(180); break;
        case ArrowDirection::Left: p.rotate(270); break;
    }
    p.translate(-size / 2.0, -size / 2.0);
    p.scale(size, size);
    // The painter is already scaled by size, so the pen width is divided by size to get a
    // 1.2-pixel outline: at the default 22 that is about 0.055 units.
    QPen outline(fill.darker(160), 1.2 / size);
    outline.setJoinStyle(Qt::RoundJoin);
    p.setPen(outline);
    p.setBrush(fill);
    p.drawPath(upArrow());
    return pixmap;
}

}  // namespace

QIcon arrowIcon(ArrowDirection direction, int size) {
    QIcon icon;
    icon.addPixmap(arrowPixmap(direction, size, QColor(0x2f, 0x6f, 0xb7)), QIcon::Normal);
    icon.addPixmap(arrowPixmap(direction, size, QColor(0x9a, 0xa4, 0xae)), QIcon::Disabled);
    return icon;
}

}  // namespace wl
