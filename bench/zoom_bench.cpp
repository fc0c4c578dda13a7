// zoom_bench [--size WxH] [--repeats N]
//
// The time from an arrow key to the repainted picture on the measurement
// screen, and from a zoom change to the repainted picture, with the screen
// shown at 1366 x 768 (offscreen or on a display), at zooms from fit to 16x,
// with and without the loupe. A repaint draws the cached frame (never a
// decode), the marks, the lines and the loupe. Prints the median and the
// slowest time of each; the goal is at most 16 ms.
#include "app/session.h"
#include "core/transform.h"
#include "exact_calibration.h"
#include "measure/measure.h"
#include "platform/canvas.h"
#include "platform/picture_view.h"
#include "test_session.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace wl;
using wl::test::child;

namespace {

struct Figures {
    double median = 0, slowest = 0;
};

Figures figures(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

QImage testFrame(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) row[x] = qRgb((x * 7) & 255, (y * 3) & 255, ((x ^ y) * 5) & 255);
    }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    QSize size(1280, 720);
    int repeats = 60;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--size")) {
            int w = 0, h = 0;
            if (std::sscanf(argv[i + 1], "%dx%d", &w, &h) == 2) size = QSize(w, h);
        } else if (!std::strcmp(argv[i], "--repeats")) {
            repeats = std::max(3, std::atoi(argv[i + 1]));
        }
    }
    QApplication app(argc, argv);
    test::TestSession t(test::OnScreen{QSize(1366, 768)});
    test::calibrateExactly(t->state);
    t->frames().capture(testFrame(size));
    Measure& m = t->measure();
    child<QTimer>(m, "Timer1")->stop();
    m.Form_Activate();
    m.show();
    QApplication::processEvents();
    auto* picture = child<PictureCanvas>(m, "picture");
    auto* view = m.findChild<PictureView*>(QStringLiteral("pictureAreaView"));
    if (!view) return 1;

    std::printf("zoom_bench: %dx%d frame, measurement screen %dx%d, %d repeats\n", size.width(), size.height(),
                m.width(), m.height(), repeats);
    std::printf("%-8s %-6s %22s %22s\n", "zoom", "loupe", "arrow->repaint ms", "zoom->repaint ms");
    const std::vector<double> zooms{0, 1, 2, 4, 8, 16};  // 0: fit
    for (bool loupe : {false, true}) {
        child<QCheckBox>(m, "chkLoupe")->setChecked(loupe);
        for (double zoom : zooms) {
            std::vector<double> arrow, zooming;
            for (int r = 0; r < repeats; ++r) {
                QElapsedTimer clock;
                // A zoom change: from the other side of the zoom, to this one, repainted.
                if (zoom == 0) view->zoomTo(1);
                else view->fit();
                picture->repaint();
                clock.start();
                if (zoom == 0) view->fit();
                else view->zoomTo(zoom);
                picture->repaint();
                if (loupe) m.findChild<QWidget*>(QStringLiteral("loupe"))->repaint();
                zooming.push_back(clock.nsecsElapsed() / 1e6);
                // An arrow key: the tick moves the line, the picture repaints.
                t.keys.tap(r % 2 ? ArrowKey::Left : ArrowKey::Right);
                clock.restart();
                m.Timer1_Timer();
                picture->repaint();
                if (loupe) m.findChild<QWidget*>(QStringLiteral("loupe"))->repaint();
                arrow.push_back(clock.nsecsElapsed() / 1e6);
            }
            const Figures a = figures(arrow), z = figures(zooming);
            std::printf("%-8s %-6s %10.2f (max %6.2f) %10.2f (max %6.2f)\n",
                        zoom == 0 ? qPrintable(QStringLiteral("fit %1").arg(picture->zoom(), 0, 'f', 2))
                                  : qPrintable(QString::number(zoom)),
                        loupe ? "on" : "off", a.median, a.slowest, z.median, z.slowest);
        }
    }
    return 0;
}
