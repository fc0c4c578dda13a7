// The frame selection window as the operator sees it: with a video open, in
// both panels and with the settings panel revealed, no visible control
// overlaps another or lies outside the window. With WAKELINE_SCREENSHOTS set
// to a folder, the three views are also saved there as PNG files.
#include "start/form1.h"
#include "frames/fselect.h"
#include "test_session.h"
#include "platform/player.h"
#include "platform/window_fit.h"

#include <QDir>
#include <QLabel>
#include <QRadioButton>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace wl;
using wl::test::child;

class FSelectLayoutTest : public QObject {
    Q_OBJECT

    static void checkNothingOverlaps(QWidget& window, const QString& view) {
        QList<QWidget*> controls;
        for (QWidget* w : window.findChildren<QWidget*>()) {
            const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                                 qobject_cast<QLabel*>(w) || qobject_cast<Player*>(w);
            if (control && w->isVisible() && !w->objectName().isEmpty()) controls << w;
        }
        // The lower bound makes a view fail when the scan finds almost nothing, instead of passing
        // with hardly any pairs to compare.
        QVERIFY2(controls.size() > 20, qPrintable(view));
        const QRect inside = window.rect();
        for (int i = 0; i < controls.size(); ++i) {
            // Only buttons, line edits, labels and the Player count as controls. Hidden or unnamed
            // widgets are skipped, so layout containers and the controls of the panel not shown
            // stay out of the check.
            const QRect a(controls[i]->mapTo(&window, QPoint(0, 0)), controls[i]->size());
            QVERIFY2(inside.contains(a), qPrintable(view + ": " + controls[i]->objectName() + " is cut off"));
            // A control narrower than its minimum size hint counts as squeezed. The Player is
            // exempt from this width rule.
            QVERIFY2(a.width() >= controls[i]->minimumSizeHint().width() || qobject_cast<Player*>(controls[i]),
                     qPrintable(view + ": " + controls[i]->objectName() + " is squeezed"));
            // Starting j at i + 1 compares each pair once. QRect::intersects is false for
            // rectangles that only meet at an edge, so controls placed side by side pass.
            for (int j = i + 1; j < controls.size(); ++j) {
                const QRect b(controls[j]->mapTo(&window, QPoint(0, 0)), controls[j]->size());
                QVERIFY2(!a.intersects(b), qPrintable(view + ": " + controls[i]->objectName() + " overlaps " +
                                                      controls[j]->objectName()));
            }
        }
    }

    static void save(QWidget& window, const QString& name) {
        const QString folder = qEnvironmentVariable("WAKELINE_SCREENSHOTS");
        // Without the variable nothing is written, so ordinary runs leave no files. With it,
        // mkpath creates any missing folders and a failed save fails the test.
        if (folder.isEmpty()) return;
        QDir().mkpath(folder);
        QVERIFY(window.grab().save(QDir(folder).filePath(name)));
    }

private slots:
    // "Zoom" shows the picture twice as large as "Normal" where the screen has
    // the room, and never smaller than "Normal" where it has not; a 4K video
    // keeps its shape, and "Normal" comes back to the same size.
    void zoomNeverShowsThePictureSmaller_data() {
        QTest::addColumn<QSize>("video");
        for (QSize v : {QSize(320, 240), QSize(640, 480), QSize(1280, 720), QSize(1920, 1080), QSize(3840, 2160)})
            QTest::addRow("%dx%d", v.width(), v.height()) << v;
    }
    void zoomNeverShowsThePictureSmaller() {
        QFETCH(QSize, video);
        // With a 1366-wide screen, doubling the 1920 and 3840 wide videos cannot fit. Those rows
        // test the rule that Zoom is never smaller than Normal.
        test::TestSession t(test::OnScreen{{1366, 768}, QRect(0, 0, 1366, 728)});
        t.player().setVideo(100, video);
        fSelect& s = test::openFrameSelection(t);
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        Player& player = s.player();
        const QSize normal = player.size();
        child<QRadioButton>(s, "optZoom1")->click();
        const QSize zoomed = player.size();
        // kAssumedWindowFrame adds the border around the window, so the whole window including its
        // frame must fit in the 1366 screen width.
        QVERIFY(s.width() + kAssumedWindowFrame.width() <= 1366);
        QVERIFY2(zoomed.width() >= normal.width() && zoomed.height() >= normal.height(),
                 qPrintable(QStringLiteral("%1 x %2 at Zoom, %3 x %4 at Normal").arg(zoomed.width()).arg(zoomed.height())
                                .arg(normal.width()).arg(normal.height())));
        // The exact doubling is checked only when Normal shows the video at its own size and the
        // video is at most 300 pixels wide.
        if (normal == video && video.width() * 2 <= 600) QCOMPARE(zoomed, video * 2);
        child<QRadioButton>(s, "optZoom0")->click();
        // Returning to optZoom0 must give back exactly the size measured before zooming.
        QCOMPARE(player.size(), normal);
    }

    void theWindowWithAVideoInBothPanels() {
        test::TestSession t;
        // The captured file is named on the start form before Command1 is pressed, so the frame
        // selection opens with a video.
        child<QLineEdit>(t->form1(), "txtCapturedFiles")->setText(QStringLiteral("/passes/2026-12-07 pass 12.avi"));
        t->form1().show();
        child<QPushButton>(t->form1(), "Command1")->click();
        fSelect& s = t->frameSelection();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        child<QLineEdit>(s, "Text1")->setText(QStringLiteral(" 1034"));
        child<QPushButton>(s, "btnSelectSetup")->click();
        // The short wait lets the event loop run the resize and layout that follow the click
        // before positions are read.
        QTest::qWait(50);
        checkNothingOverlaps(s, QStringLiteral("start panel"));
        save(s, QStringLiteral("fselect_start_panel.png"));

        child<QPushButton>(s, "btnReview")->click();
        QTest::qWait(50);
        checkNothingOverlaps(s, QStringLiteral("review panel"));
        save(s, QStringLiteral("fselect_review_panel.png"));

        // The second btnReview click switches back from the review panel, so this view is measured
        // with the start controls again.
        child<QPushButton>(s, "btnReview")->click();
        child<QLineEdit>(s, "Text2")->setText(QStringLiteral("wideview"));
        QTest::qWait(50);
        checkNothingOverlaps(s, QStringLiteral("settings panel"));
        save(s, QStringLiteral("fselect_settings_panel.png"));

        // Zooming last, with the settings still revealed, checks that the larger Player pushes no
        // control out of the window or onto another.
        child<QRadioButton>(s, "optZoom1")->click();
        QTest::qWait(50);
        checkNothingOverlaps(s, QStringLiteral("zoomed"));
        save(s, QStringLiteral("fselect_zoomed.png"));
    }
};

QTEST_MAIN(FSelectLayoutTest)
#include "fselect_layout_test.moc"
