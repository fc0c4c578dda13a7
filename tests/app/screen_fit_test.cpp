// The frame selection, calibration and measurement screens on the 1366 x 768
// screen of a common laptop (and the calibration and measurement screens on
// 1024 x 768): for videos from 320 x 240 to 1920 x 1080 every control lies on
// the screen and the picture is shown whole, scaled to the room it has.
#include "app/session.h"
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
#include <QScrollArea>
#include <QtTest>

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
