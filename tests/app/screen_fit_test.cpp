// The frame selection, calibration and measurement screens on the 1366 x 768
// screen of a common laptop (and the calibration and measurement screens on
// 1024 x 768): for videos from 320 x 240 to 1920 x 1080 every control lies on
// the screen and the picture is shown whole, scaled to the room it has.
#include "app/session.h"
#include "exact_calibration.h"
#include "model/measurement_loop.h"
#include "platform/picture_view.h"
#include "calibration/grid_setup.h"
#include "frames/fselect.h"
#include "measure/measure.h"
#include "platform/canvas.h"
#include "platform/player.h"
#include "platform/window_fit.h"
#include "recording_player.h"
#include "test_session.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>
#include <cmath>

using namespace wl;
using wl::test::child;

namespace {

constexpr int kTitleBar = 30;

QImage frameOf(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(20, 60, 90));
    return image;
}

// Every shown control of the window lies inside it, and the window on the screen.
QString offScreen(QWidget& window, QSize screen) {
    if (window.width() > screen.width() || window.height() + kTitleBar > screen.height())
        return QStringLiteral("the window is %1 x %2").arg(window.width()).arg(window.height());
    const QRect inside = window.rect();
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window) || w->objectName().isEmpty()) continue;
        if (!(qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w))) continue;
        const QRect r(w->mapTo(&window, QPoint(0, 0)), w->size());
        if (!inside.contains(r)) return QStringLiteral("%1 lies at %2,%3 %4 x %5").arg(w->objectName()).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    return {};
}

// What the picture of a screen shows and can be brought to show: "Fit"
// shows the whole frame in the window, and at every zoom step the scroll bars
// reach its last pixel. Empty when all is well, else what is wrong.
QString pictureProblem(QWidget& window, QSize frame) {
    auto* area = child<QScrollArea>(window, "pictureArea");
    auto* canvas = child<PictureCanvas>(window, "picture");
    auto* view = qobject_cast<PictureView*>(area->parentWidget());
    if (!view) return QStringLiteral("no picture view");
    if (canvas->picture().size() != frame)
        return QStringLiteral("the picture is %1 x %2, the frame %3 x %4")
            .arg(canvas->picture().width()).arg(canvas->picture().height()).arg(frame.width()).arg(frame.height());
    child<QToolButton>(window, "btnZoomFit")->click();
    QCoreApplication::processEvents();
    const QRect viewport = area->viewport()->rect();
    // The picture's corners, shown in the window.
    const auto shown = [&](QPoint pixel) {
        const QPointF at = canvas->toWidget(QPointF(pixel) * kTwipsPerPixel);
        return QRectF(viewport).contains(canvas->mapTo(area->viewport(), at));
    };
    const QPoint last(frame.width() - 1, frame.height() - 1);
    if (!shown({0, 0}) || !shown(last))
        return QStringLiteral("Fit (%1 %) does not show the whole frame: the picture at %2,%3 %4 x %5 in a %6 x %7 window")
            .arg(std::lround(canvas->zoom() * 100))
            .arg(canvas->x()).arg(canvas->y()).arg(canvas->width()).arg(canvas->height())
            .arg(viewport.width()).arg(viewport.height());
    for (int step = 0; step < 40 && canvas->zoom() < PictureCanvas::kMaxZoom; ++step) {
        child<QToolButton>(window, "btnZoomIn")->click();
        QCoreApplication::processEvents();
        area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        if (!shown(last))
            return QStringLiteral("at %1 % the last pixel cannot be scrolled to").arg(std::lround(canvas->zoom() * 100));
        area->horizontalScrollBar()->setValue(0);
        area->verticalScrollBar()->setValue(0);
        QCoreApplication::processEvents();
        if (!shown({0, 0}))
            return QStringLiteral("at %1 % the first pixel cannot be scrolled to").arg(std::lround(canvas->zoom() * 100));
    }
    child<QToolButton>(window, "btnZoomFit")->click();
    return {};
}

}  // namespace

class ScreenFitTest : public QObject {
    Q_OBJECT

private slots:
    void everyControlShowsAndThePictureFits_data() {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QSize>("video");
        for (QSize screen : {QSize(1366, 768), QSize(1024, 768)})
            for (QSize s : {QSize(320, 240), QSize(640, 480), QSize(1280, 720), QSize(1920, 1080)})
                QTest::newRow(qPrintable(QStringLiteral("%1x%2 on %3x%4").arg(s.width()).arg(s.height()).arg(screen.width()).arg(screen.height())))
                    << screen << s;
    }
    void everyControlShowsAndThePictureFits() {
        QFETCH(QSize, screen);
        QFETCH(QSize, video);
        test::TestSession t(test::OnScreen{screen});
        t.player().setVideo(100, video);
        fSelect& frames = test::openFrameSelection(t);
        QVERIFY(QTest::qWaitForWindowExposed(&frames));
        QString why = offScreen(frames, screen);
        // The frame selection window needs more than 1024 pixels whatever the video.
        if (screen.width() >= 1366) QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("frame selection: ") + why));
        // The player is shown smaller when it must be; its frame keeps the video's size.
        Player& player = frames.player();
        QCOMPARE(QSize(int(player.playerWidth()), int(player.playerHeight())), video);
        QCOMPARE(player.displayedFrame().size(), video);
        if (video.width() > 640) QVERIFY(player.width() < video.width());

        t->frames().capture(frameOf(video));
        Grid_Setup& grid = t->gridSetup();
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        why = offScreen(grid, screen);
        QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("calibration: ") + why));
        auto wholePicture = [](QWidget& window) {
            auto* area = child<QScrollArea>(window, "pictureArea");
            auto* canvas = child<PictureCanvas>(window, "picture");
            return canvas->width() <= area->viewport()->width() && canvas->height() <= area->viewport()->height();
        };
        QVERIFY(wholePicture(grid));
        grid.hide();

        Measure& m = t->measure();
        m.Form_Activate();
        m.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        QCOMPARE(child<PictureCanvas>(m, "picture")->picture().size(), video);
        why = offScreen(m, screen);
        QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("measurement: ") + why));
        QTRY_VERIFY(wholePicture(m));
        m.hide();
    }

    // The frames the screens take from the player ("Proceed to Setup", each
    // measuring point) are the whole frame at every size up to 4K, on a
    // 1366 x 768 screen: "Fit" shows all of it, and zoom and scroll reach
    // every pixel.
    void theWholeFrameIsTakenShownAndReached_data() {
        QTest::addColumn<QSize>("video");
        for (QSize s : {QSize(640, 480), QSize(1280, 720), QSize(1920, 1080), QSize(3840, 2160)})
            QTest::newRow(qPrintable(QStringLiteral("%1x%2").arg(s.width()).arg(s.height()))) << s;
    }
    void theWholeFrameIsTakenShownAndReached() {
        QFETCH(QSize, video);
        const QSize screen(1366, 768);
        test::TestSession t(test::OnScreen{screen});
        t.player().setVideo(500, video);
        fSelect& frames = test::openFrameSelection(t);
        auto* selected = child<QLineEdit>(frames, "Text1");
        for (const auto& [frame, button] : {std::pair{"1", "btnSelectSetup"}, std::pair{" 100", "btnSelectStart"},
                                            std::pair{" 400", "btnSelectLast"}}) {
            selected->setText(QString::fromLatin1(frame));
            child<QPushButton>(frames, button)->click();
        }
        child<QPushButton>(frames, "btnGoToSetup")->click();
        Grid_Setup& grid = t->gridSetup();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QString why = pictureProblem(grid, video);
        QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("calibration: ") + why));
        grid.hide();

        test::calibrateExactly(t->state);
        child<QPushButton>(frames, "btnGoToMeasure")->click();
        Measure& m = t->measure();
        QVERIFY(QTest::qWaitFor([&] { return m.loop().state() == MeasurementLoop::State::Waiting; }, 5000));
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        why = pictureProblem(m, video);
        QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("measurement: ") + why));
        QVERIFY2(offScreen(m, screen).isEmpty(), qPrintable(offScreen(m, screen)));
        m.loop().answer(MeasurementLoop::Answer::Abort);
    }

    // Under a desktop panel 40 pixels high, every window with its title bar
    // lies in the part of the screen the panel leaves free, wherever the
    // window manager first put it.
    void everyWindowKeepsClearOfTheDesktopsPanel_data() {
        QTest::addColumn<QSize>("video");
        for (QSize s : {QSize(640, 480), QSize(1920, 1080), QSize(3840, 2160)})
            QTest::addRow("%dx%d", s.width(), s.height()) << s;
    }
    void everyWindowKeepsClearOfTheDesktopsPanel() {
        QFETCH(QSize, video);
        const QRect available(0, 0, 1366, 728);
        test::TestSession t(test::OnScreen{{1366, 768}, available});
        t.player().setVideo(100, video);
        const auto inside = [&](QWidget& w) {
            QTest::qWait(150);  // the second look, once a window manager would have framed it
            // The frame as the window system has it, or as the program takes it until it has one.
            const QRect outer = w.frameGeometry() != w.geometry() ? w.frameGeometry()
                                                                  : QRect(w.pos(), w.size() + kAssumedWindowFrame);
            return available.contains(outer) ? QString()
                                             : QStringLiteral("%1 lies at %2,%3 %4 x %5 with its frame")
                                                   .arg(w.objectName())
                                                   .arg(outer.x()).arg(outer.y()).arg(outer.width()).arg(outer.height());
        };
        fSelect& frames = test::openFrameSelection(t);
        frames.move(200, 300);
        frames.hide();
        frames.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frames));
        QString why = inside(frames);
        QVERIFY2(why.isEmpty(), qPrintable(why));

        t->frames().capture(frameOf(video));
        Grid_Setup& grid = t->gridSetup();
        grid.move(0, 120);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        why = inside(grid);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        grid.hide();

        Measure& m = t->measure();
        m.move(0, 60);
        m.Form_Activate();
        m.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        why = inside(m);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        m.hide();
    }
};

QTEST_MAIN(ScreenFitTest)
#include "screen_fit_test.moc"
