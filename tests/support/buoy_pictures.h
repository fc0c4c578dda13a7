#pragma once
// Pictures with gate buoys for the camera movement tests: red discs where
// buoys stand, on water or over another picture, moved by a shift in pixels
// as a camera that turned or stands elsewhere shows them.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <initializer_list>

namespace wl::test {

// The four gate buoys of the test calibration (exact_calibration.h), in twips.
inline constexpr QPointF kExactGateBuoys[4] = {{4096, 1600}, {4096, 5744}, {1536, 1600}, {1536, 5744}};

// Red discs of `radius` pixels centred on `twips` + `shift` pixels, painted over `picture`.
inline QImage withBuoys(QImage picture, std::initializer_list<QPointF> twips, QPointF shift = {}, double radius = 5) {
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(220, 30, 30));
    for (const QPointF at : twips) painter.drawEllipse(at / 15 + shift, radius, radius);
    return picture;
}

// Water with the buoys.
inline QImage buoysOnWater(QSize size, std::initializer_list<QPointF> twips, QPointF shift = {}, double radius = 5) {
    QImage water(size, QImage::Format_RGB32);
    water.fill(qRgb(40, 90, 140));
    return withBuoys(water, twips, shift, radius);
}

}  // namespace wl::test
