// The picture as the operator looks at it: image twips and widget pixels at
// any zoom, fit and the zoom controls, lines drawn exactly where they stand
// (also in the loupe), the fine steps, and the arrow keys' one-press-one-step
// rule.
#include "platform/canvas.h"
#include "platform/key_state.h"
#include "platform/picture_view.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>
#include <cmath>

using namespace wl;

namespace {

QImage blackPicture(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

// The brightness-weighted centre of a row of a rendered picture, in widget
// x (a pixel's centre at .5).
double lineCentre(const QImage& image, int row, int from, int to) {
    double sum = 0, weighted = 0;
    for (int x = from; x < to; ++x) {
        const double v = qGray(image.pixel(x, row));
        sum += v;
        weighted += v * (x + 0.5);
    }
    return sum > 0 ? weighted / sum : -1;
}

}  // namespace

class PictureViewTest : public QObject {
    Q_OBJECT

private slots:
    // The loupe's corner: kept while nothing it should leave in view lies
    // under it (with a margin around each), otherwise the first clear one, or
    // the one covering least.
    void theLoupeKeepsItsCornerWhileItIsClear() {
        const QSize vp(600, 400);
        const int side = 200;  // the upper right loupe spans x 396..596, y 4..204
        using C = LoupeCorner;
        QCOMPARE(chooseLoupeCorner(vp, side, {}, 24, C::BottomLeft), C::BottomLeft);
        QCOMPARE(chooseLoupeCorner(vp, side, {QRectF(500, 50, 0, 0)}, 24, C::TopRight), C::TopLeft);
        QCOMPARE(chooseLoupeCorner(vp, side, {QRectF(500, 50, 0, 0)}, 24, C::BottomLeft), C::BottomLeft);
        QCOMPARE(chooseLoupeCorner(vp, side, {QRectF(380, 50, 0, 0)}, 24, C::TopRight), C::TopLeft);  // by the margin
        QCOMPARE(chooseLoupeCorner(vp, side, {QRectF(360, 50, 0, 0)}, 24, C::TopRight), C::TopRight);
        // A gate's row across the top half: a lower corner.
        QCOMPARE(chooseLoupeCorner(vp, side, {QRectF(0, 100, 600, 0)}, 24, C::TopRight), C::BottomRight);
        // Nothing clear: the corner that covers least.
        const std::vector<QRectF> everywhere{QRectF(0, 0, 600, 400), QRectF(0, 0, 150, 150)};
        QCOMPARE(chooseLoupeCorner(vp, side, everywhere, 0, C::TopLeft), C::TopRight);
        QCOMPARE(loupeTopLeft(vp, side, C::BottomLeft), QPoint(4, 196));
    }

    void twipsAndWidgetPixelsMeetAtPixelCentres() {
        PictureCanvas canvas;
        canvas.setPicture(blackPicture({100, 80}));
        // At 1:1 the mouse on pixel p is p x 15 twips, as it always was.
        QCOMPARE(canvas.fromWidget({37, 12}), QPointF(555, 180));
        struct Case {
            double zoom;
            QPointF twips;
            QPointF widget;
        };
        const Case cases[] = {
            {1, {0, 0}, {0.5, 0.5}},       {2, {0, 0}, {1, 1}},         {4, {15, 30}, {6, 10}},
            {0.5, {150, 0}, {5.25, 0.25}}, {8, {3.75, 0}, {6, 4}},      {3, {7.5, 15}, {3, 4.5}},
        };
        for (const Case& c : cases) {
            canvas.setZoom(c.zoom);
            QCOMPARE(canvas.toWidget(c.twips), c.widget);
            const QPointF back = canvas.fromWidget(c.widget - QPointF(0.5, 0.5));
            QVERIFY(std::abs(back.x() - c.twips.x()) < 1e-9 && std::abs(back.y() - c.twips.y()) < 1e-9);
            QCOMPARE(canvas.size(), QSize(int(std::ceil(100 * c.zoom)), int(std::ceil(80 * c.zoom))));
        }
        // Beyond the limits the zoom stops at them.
        canvas.setZoom(1000);
        QCOMPARE(canvas.zoom(), PictureCanvas::kMaxZoom);
        canvas.setZoom(std::nan(""));
        QCOMPARE(canvas.zoom(), PictureCanvas::kMaxZoom);
    }

    void fineStepsGrowFinerWithTheZoom() {
        struct Case {
            double zoom;
            bool fine;
            double step;
        };
        const Case cases[] = {{0.5, false, 15},    {1, false, 15},    {1.99, false, 15}, {1, true, 3.75},
                              {0.25, true, 3.75},  {2, false, 3.75},  {3, false, 1.875}, {4, false, 1.875},
                              {6, false, 0.9375},  {8, false, 0.9375}, {16, true, 0.46875}, {32, false, 0.234375}};
        for (const Case& c : cases) QCOMPARE(fineStepTwips(c.zoom, c.fine), c.step);
        QCOMPARE(onStepGrid(1509.2, 3.75), 1507.5);
        QCOMPARE(onStepGrid(-8, 15), -15.0);
    }

    // The line stands where it is measured at every zoom: a 1-pixel line a
    // quarter pixel right of pixel 20 is centred on (20.25 + 0.5) x zoom.
    void aLineIsDrawnAtItsExactPositionAtEveryZoomAndInTheLoupe() {
        PictureCanvas canvas;
        canvas.setPicture(blackPicture({60, 40}));
        CanvasLine* line = canvas.addLine(QStringLiteral("lnMeasure"));
        line->setPoints(20.25 * 15, 0, 20.25 * 15, 40 * 15);
        for (double zoom : {1.0, 2.0, 4.0, 8.0}) {
            canvas.setZoom(zoom);
            const QImage shown = canvas.render();
            const double expected = (20.25 + 0.5) * zoom;
            QVERIFY2(std::abs(lineCentre(shown, shown.height() / 2, 0, shown.width()) - expected) < 0.05,
                     qPrintable(QStringLiteral("zoom %1").arg(zoom)));
        }
        // On a whole pixel at 1:1 the line covers exactly its column.
        canvas.setZoom(1);
        line->setPoints(300, 0, 300, 600);
        QImage shown = canvas.render();
        QCOMPARE(QColor(shown.pixel(20, 10)), QColor(Qt::white));
        QCOMPARE(QColor(shown.pixel(19, 10)), QColor(Qt::black));
        QCOMPARE(QColor(shown.pixel(21, 10)), QColor(Qt::black));

        // The loupe: the focus point at the middle of its box, the line on it.
        line->setPoints(20.25 * 15, 0, 20.25 * 15, 40 * 15);
        QImage loupe(200, 200, QImage::Format_RGB32);
        loupe.fill(Qt::gray);
        QPainter p(&loupe);
        canvas.paintMagnified(p, QRectF(0, 0, 200, 200), QPointF(20.25 * 15, 300), 16, true);
        p.end();
        QVERIFY(std::abs(lineCentre(loupe, 100, 0, 200) - 100) < 0.05);
    }

    void overlaysCanBeHiddenAndLinesStay() {
        PictureCanvas canvas;
        canvas.setPicture(blackPicture({40, 40}));
        canvas.drawCircle(300, 300, 150, Qt::white);
        CanvasLine* line = canvas.addLine(QStringLiteral("l"));
        line->setPoints(30 * 15, 0, 30 * 15, 600);
        auto whitePixels = [&] {
            const QImage shown = canvas.render();
            int n = 0;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < 25; ++x) n += qGray(shown.pixel(x, y)) > 128;
            return n;
        };
        QVERIFY(whitePixels() > 0);
        canvas.setOverlaysVisible(false);
        QCOMPARE(whitePixels(), 0);
        QCOMPARE(qGray(canvas.render().pixel(30, 20)), 255);
    }

    void fitOneToOneAndTheZoomControls() {
        auto* canvas = new PictureCanvas;
        PictureView view(canvas, QStringLiteral("pictureArea"));
        view.resize(700, 500);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        for (QSize picture : {QSize(320, 240), QSize(640, 480), QSize(1280, 720), QSize(1920, 1080)}) {
            canvas->setPicture(blackPicture(picture));
            QVERIFY(view.fitting());
            const QSize room = view.area()->viewport()->size();
            // The whole picture shows, touching two sides of the room.
            QVERIFY(canvas->width() <= room.width() && canvas->height() <= room.height());
            QVERIFY(canvas->width() >= room.width() - 1 || canvas->height() >= room.height() - 1);
            QCOMPARE(view.area()->horizontalScrollBar()->isVisible(), false);
        }
        view.findChild<QToolButton*>(QStringLiteral("btnZoomActual"))->click();
        QCOMPARE(canvas->zoom(), 1.0);
        QVERIFY(!view.fitting());
        QCOMPARE(canvas->size(), QSize(1920, 1080));
        view.findChild<QToolButton*>(QStringLiteral("btnZoomIn"))->click();
        QCOMPARE(canvas->zoom(), 1.5);
        view.findChild<QToolButton*>(QStringLiteral("btnZoomOut"))->click();
        view.findChild<QToolButton*>(QStringLiteral("btnZoomOut"))->click();
        QCOMPARE(canvas->zoom(), 0.75);
        QCOMPARE(view.findChild<QLabel*>(QStringLiteral("lblZoom"))->text(), QStringLiteral("75%"));
        // The wheel zooms around the mouse: the picture point under it stays.
        const QPoint mouse(200, 150);
        const QPointF before = canvas->fromWidget(canvas->mapFrom(view.area()->viewport(), mouse));
        QWheelEvent wheel(mouse, view.area()->viewport()->mapToGlobal(mouse), {}, {0, 120}, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.area()->viewport(), &wheel);
        QCOMPARE(canvas->zoom(), 0.75 * 1.25);
        const QPointF after = canvas->fromWidget(canvas->mapFrom(view.area()->viewport(), mouse));
        QVERIFY(std::abs(after.x() - before.x()) < 2 * 15 && std::abs(after.y() - before.y()) < 2 * 15);
        // Fit again, and it follows the window.
        view.findChild<QToolButton*>(QStringLiteral("btnZoomFit"))->click();
        QVERIFY(view.fitting());
        const double fitted = canvas->zoom();
        view.resize(500, 400);
        QTRY_VERIFY(canvas->zoom() < fitted);
        // The loupe shows only with a focus point.
        view.findChild<QCheckBox*>(QStringLiteral("chkLoupe"))->setChecked(true);
        QWidget* loupe = view.findChild<QWidget*>(QStringLiteral("loupe"));
        QVERIFY(loupe->isHidden());
        view.setFocusPoint(QPointF(15 * 900, 15 * 500));
        QVERIFY(!loupe->isHidden());
        QVERIFY(view.area()->viewport()->rect().contains(loupe->geometry()));
    }

    // A tap counts once however long it lasts; a key held past the repeat
    // delay counts at every poll; Ctrl asks for the fine step.
    void onePressIsOneStepAndHoldingRepeats() {
        qint64 now = 1000;
        ArrowKeyTracker keys(nullptr, [&now] { return now; });
        QWidget target;
        auto press = [&](Qt::KeyboardModifiers m = Qt::NoModifier) {
            QKeyEvent e(QEvent::KeyPress, Qt::Key_Right, m);
            QApplication::sendEvent(&target, &e);
        };
        auto release = [&] {
            QKeyEvent e(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
            QApplication::sendEvent(&target, &e);
        };
        QVERIFY(!keys.poll(ArrowKey::Right));
        press();
        QVERIFY(keys.poll(ArrowKey::Right));
        now += 50;
        QVERIFY(!keys.poll(ArrowKey::Right));  // still down, within the delay
        now += 50;
        QVERIFY(!keys.poll(ArrowKey::Right));
        release();
        QVERIFY(!keys.poll(ArrowKey::Right));
        // A tap shorter than a tick still counts once.
        press();
        release();
        QVERIFY(keys.poll(ArrowKey::Right));
        QVERIFY(!keys.poll(ArrowKey::Right));
        QVERIFY(!keys.fine());
        // Held past the delay: every poll.
        press(Qt::ControlModifier);
        QVERIFY(keys.fine());
        QVERIFY(keys.poll(ArrowKey::Right));
        now += kRepeatDelayMs;
        QVERIFY(keys.poll(ArrowKey::Right));
        now += 50;
        QVERIFY(keys.poll(ArrowKey::Right));
        QVERIFY(!keys.poll(ArrowKey::Left));
        release();
        QVERIFY(!keys.poll(ArrowKey::Right));
        // Another modifier (Alt) leaves the arrows to whatever uses them.
        press(Qt::AltModifier);
        QVERIFY(!keys.poll(ArrowKey::Right));
    }
};

QTEST_MAIN(PictureViewTest)
#include "picture_view_test.moc"
