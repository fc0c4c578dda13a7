#pragma once
// Helpers of the calibration screen tests: a setup frame, the screen opened
// with it, and the four marks placed by clicks on the picture.
#include "calibration/grid_setup.h"
#include "platform/canvas.h"
#include "test_session.h"

#include <QImage>
#include <QPoint>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <array>

namespace wl::test {

// The four marks in pixels by corner (upper left, upper right, lower left,
// lower right): a far gate 80 pixels wide above a near gate 400 pixels wide.
using MarkPixels = std::array<QPoint, 4>;
inline constexpr MarkPixels kMarkPixels{{{400, 200}, {480, 200}, {200, 633}, {600, 633}}};

inline QImage setupFrame(QSize size = {800, 700}) {
    QImage frame(size, QImage::Format_RGB32);
    frame.fill(QColor(40, 90, 120));
    return frame;
}

// The screen as "Proceed to Setup" opens it, with a captured frame.
inline Grid_Setup& openGridSetup(TestSession& t, const QImage& frame = setupFrame()) {
    t->frames().capture(frame);
    Grid_Setup& g = t->gridSetup();
    g.show();
    return g;
}

inline void placeMark(Grid_Setup& g, Corner c, QPoint pixel, Qt::MouseButton button = Qt::LeftButton) {
    g.selector(c)->click();
    QTest::mouseClick(g.canvas, button, Qt::NoModifier, pixel);
}

inline void placeMarks(Grid_Setup& g, const MarkPixels& marks = kMarkPixels) {
    for (Corner c : kCornerOrder) placeMark(g, c, marks[static_cast<std::size_t>(c)]);
}

// Marks placed and "Complete" pressed: a valid setup with the default survey.
inline void calibrate(Grid_Setup& g, const MarkPixels& marks = kMarkPixels) {
    placeMarks(g, marks);
    g.Load->click();
}

inline int countLines(const QByteArray& text) { return static_cast<int>(text.count("\r\n")); }

}  // namespace wl::test
