// The measurement screen on its own: captions and starting state, the 50 ms
// tick (steps, limits, the deviation text, the edge markers), the line
// options, the marks drawn at every repaint, and the arrow keys that never
// reach an option button or a text box.
#include "app/session.h"
#include "calibration/grid_setup.h"
#include "core/transform.h"
#include "frames/fselect.h"
#include "measure/measure.h"
#include "model/line_measurement.h"
#include "ways_to_change.h"
#include "platform/canvas.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/key_state.h"
#include "recording_player.h"
#include "scripted_dialogs.h"
#include "exact_calibration.h"
#include "test_session.h"

#include <QToolButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QListWidget>
#include <QTabWidget>
#include <QtTest>

using namespace wl;
using wl::test::child;
using test::kCentreX;

namespace {

// The caution text that turning Boat Edge Markers on must raise, compared whole, so any change to
// the wording or its two double spaces fails edgeMarkersComeWithACautionAndGoWithout.
const QString kCaution = QStringLiteral(
    "Please use caution when using the edge lines.  If the boat is turned or angled, using the edge markers alone "
    "may lead to inaccurate results.  Be sure the center line is as close as possible to the pylon position.");

// The screen with its tick stopped: each test runs the tick by hand.
Measure& screenOf(test::TestSession& t) {
    // Stopping Timer1 keeps the running 50 ms tick from moving lines between a key tap and the
    // check; every test that uses screenOf then ticks by hand through tick or Timer1_Timer.
    Measure& m = t->measure();
    child<QTimer>(m, "Timer1")->stop();
    // At this zoom the tests expect a plain step of 15 twips, so one right tap adds 15 to X1 and a
    // Ctrl step adds 3.75.
    child<QToolButton>(m, "btnZoomActual")->click();  // 1:1: one step is one pixel of the frame
    return m;
}

// Taps every key first and then runs a single tick, so keys in one list are seen together (Left
// with Right cancel); an empty list still runs a tick, which refreshes the deviation, the edge
// markers and the step label.
void tick(test::TestSession& t, Measure& m, std::initializer_list<ArrowKey> keys) {
    for (ArrowKey k : keys) t.keys.tap(k);
    m.Timer1_Timer();
}

// Maps an image point in twips to the course through the session's transform coefficients; qFatal
// ends the run when no course point results, so callers can use the value directly.
PlanePoint courseOf(const PassState& s, double imageX, double imageY) {
    const auto c = imageToCourse(s.TransformCoefficients, {imageX, imageY});
    if (!c) qFatal("no course point");
    return *c;
}

// The focus checks need an active window; if activation does not happen in time this only warns,
// and the focus comparisons that follow are the ones that fail.
void showAndActivate(QWidget& w) {
    w.show();
    w.activateWindow();
    if (!QTest::qWaitForWindowActive(&w)) qWarning("window not active");
}

}  // namespace

// QtTest runs each private slot as a test, and each slot builds its own TestSession, so no state
// carries from one test to the next.
class MeasureScreenTest : public QObject {
    Q_OBJECT

private slots:
    // Uses t->measure() directly rather than screenOf, so the screen is checked as loaded, with
    // Timer1 still running and no zoom clicked.
    void captionsFieldsAndStartingState() {
        test::TestSession t;
        Measure& m = t->measure();
        QCOMPARE(m.windowTitle(), QStringLiteral("Measure Boat Path Deviation"));
        QCOMPARE(child<QLabel>(m, "lblInstructions")->text(),
                 QStringLiteral("Use Right and Left Arrow keys to position the line at the center of the boat and "
                                "then Record Deviation.  Use Up and Down arrows to position top of measurement line."));
        // The six captions are gathered in their fixed order so one comparison shows every
        // difference at once.
        QStringList labels;
        for (const char* name : {"lblSample", "lblFrame", "lblDistance", "lblDeviation", "lblBoatWidth", "lblSeconds"})
            labels << test::child<QLabel>(m, QString::fromLatin1(name))->text();
        QCOMPARE(labels, (QStringList{"Sample Number:", "Frame Number:", "Distance from start:",
                                      "Deviation from Center:", "Boat Width in meters", "Seconds"}));
        QCOMPARE(child<QPushButton>(m, "Command1")->text(), QStringLiteral("Record Deviation"));
        QCOMPARE(child<QPushButton>(m, "cmdResample")->text(), QStringLiteral("Resample Frame"));
        QCOMPARE(child<QPushButton>(m, "btnAbort")->text(), QStringLiteral("Abort Measurement"));
        QCOMPARE(child<QPushButton>(m, "btnPause")->text(), QStringLiteral("Pause"));
        QCOMPARE(child<QPushButton>(m, "cmdRemeasure")->text(), QStringLiteral("Re-measure Point"));
        QVERIFY(!child<QPushButton>(m, "cmdRemeasure")->isEnabled());
        // The controls without a caption of words are named as their tooltips say.
        for (const char* name : {"btnZoomOut", "btnZoomIn", "btnZoomFit", "btnZoomActual"}) {
            const auto* b = child<QToolButton>(m, QString::fromLatin1(name));
            QVERIFY2(!b->toolTip().isEmpty() && b->accessibleName() == b->toolTip(), name);
        }
        // Buttons with a caption of words must expose that same caption as their accessible name.
        for (const char* name : {"Command1", "cmdUndo", "cmdRemeasure"}) {
            const auto* b = child<QPushButton>(m, QString::fromLatin1(name));
            QCOMPARE(b->accessibleName(), b->text());
        }
        QCOMPARE(child<QListWidget>(m, "lstPoints")->accessibleName(), QStringLiteral("Recorded Points"));
        // The recorded points, the boat edges and the line's looks share one place, the points first.
        const auto* tabs = child<QTabWidget>(m, "tabOptions");
        // The tab order is part of the rule: Recorded Points must be tab 0 and must be the tab
        // open at the start.
        QCOMPARE((QStringList{tabs->tabText(0), tabs->tabText(1), tabs->tabText(2)}),
                 (QStringList{"Recorded Points", "Boat Edges", "Line"}));
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(child<QCheckBox>(m, "chkEdgeOn")->text(), QStringLiteral("Boat Edge Markers On"));
        QCOMPARE(child<QCheckBox>(m, "chkThinLine")->text(), QStringLiteral("Check for Thin Line"));
        QCOMPARE(child<QCheckBox>(m, "chkAuto")->text(), QStringLiteral("Auto-Advance"));
        QVERIFY(!child<QCheckBox>(m, "chkEdgeOn")->isChecked() && !child<QCheckBox>(m, "chkThinLine")->isChecked() && !child<QCheckBox>(m, "chkAuto")->isChecked());
        QCOMPARE(child<QLineEdit>(m, "txtBoatWidth")->text(), QStringLiteral("2.2"));
        QCOMPARE(child<QLineEdit>(m, "txtAutoTime")->text(), QStringLiteral("0.5"));
        // The leading space holds the place of a minus sign, the same form deviationText gives a
        // non-negative value (see " .11" and " 0" in its data rows).
        QCOMPARE(child<QLineEdit>(m, "Text1")->text(), QStringLiteral(" 0"));
        QVERIFY(child<QRadioButton>(m, "optWhite")->isChecked() && child<QRadioButton>(m, "optSolid")->isChecked());
        QCOMPARE((QStringList{child<QRadioButton>(m, "optWhite")->text(), child<QRadioButton>(m, "optBlack")->text(), child<QRadioButton>(m, "optYellow")->text(), child<QRadioButton>(m, "optSolid")->text(),
                              child<QRadioButton>(m, "optDash")->text(), child<QRadioButton>(m, "optDot")->text()}),
                 (QStringList{"White", "Black", "Yellow", "Solid", "Dash", "Dot"}));

        // One line's expected start state: both end points in twips, pen width, and whether it is
        // shown.
        struct Expected {
            CanvasLine* line;
            double x1, y1, x2, y2;
            int width;
            bool visible;
        };
        // The twin lnMeasure1 stands 15 twips, one pixel at 1:1, right of lnMeasure; both edge
        // markers begin hidden until Boat Edge Markers is turned on.
        const Expected lines[] = {{child<CanvasLine>(m, "lnMeasure"), 3720, 720, 3720, 6360, 1, true},
                                  {child<CanvasLine>(m, "lnMeasure1"), 3735, 720, 3735, 6360, 1, true},
                                  {child<CanvasLine>(m, "lnHorizPos"), 4440, 3120, 6120, 3120, 2, true},
                                  {child<CanvasLine>(m, "left_edge"), 4920, 1080, 4920, 3720, 2, false},
                                  {child<CanvasLine>(m, "right_edge"), 5880, 1080, 5880, 3720, 2, false}};
        // All five lines must start with a solid pen as well as at these coordinates.
        for (const Expected& e : lines) {
            QCOMPARE(e.line->X1(), e.x1);
            QCOMPARE(e.line->Y1(), e.y1);
            QCOMPARE(e.line->X2(), e.x2);
            QCOMPARE(e.line->Y2(), e.y2);
            QCOMPARE(e.line->width(), e.width);
            QCOMPARE(e.line->isVisible(), e.visible);
            QCOMPARE(e.line->style(), Qt::SolidLine);
        }
        // Before any colour option is clicked: the highlight-text colour for
        // the measuring pair and the reference line, the window colour for the edges.
        QCOMPARE(child<CanvasLine>(m, "lnMeasure")->color(), m.palette().color(QPalette::HighlightedText));
        // Compared against the screen's own palette, so the check holds under any system theme.
        QCOMPARE(child<CanvasLine>(m, "lnHorizPos")->color(), m.palette().color(QPalette::HighlightedText));
        QCOMPARE(child<CanvasLine>(m, "left_edge")->color(), m.palette().color(QPalette::Window));

        // Timer1 is the 50 ms key tick; Timer2's 500 ms is txtAutoTime's 0.5 seconds times 1000,
        // the same rule that gives 1250 for 1.25 in
        // activationTakesTheCapturedFrameAndStartsAutoAdvance.
        QCOMPARE(child<QTimer>(m, "Timer1")->interval(), 50);
        QVERIFY(child<QTimer>(m, "Timer1")->isActive());
        QCOMPARE(child<QTimer>(m, "Timer2")->interval(), 500);
        QVERIFY(child<QTimer>(m, "Timer2")->isActive());
        // Timer2's first tick only stops it while Auto-Advance is off.
        m.Timer2_Timer();
        QVERIFY(!child<QTimer>(m, "Timer2")->isActive());
        // No answer has been given, so MeasureResult is still 0.
        QCOMPARE(t->state.MeasureResult, std::int16_t{0});
    }

    // An up or down tap moves the top by 45 twips. Up from 765 lands on 720 and stops there; from
    // 810 it goes 765 then 720. Down is tested against the top before the step, so 5985 moves to
    // 6030 and then stays, and 6000 does not move at all.
    void theTopOfTheLineStaysBetween720And6000_data() {
        QTest::addColumn<double>("top");
        QTest::addColumn<int>("key");
        QTest::addColumn<double>("afterOne");
        QTest::addColumn<double>("afterTwo");
        QTest::newRow("765 up") << 765.0 << int(ArrowKey::Up) << 720.0 << 720.0;
        QTest::newRow("810 up") << 810.0 << int(ArrowKey::Up) << 765.0 << 720.0;
        QTest::newRow("5985 down") << 5985.0 << int(ArrowKey::Down) << 6030.0 << 6030.0;
        QTest::newRow("6000 down") << 6000.0 << int(ArrowKey::Down) << 6000.0 << 6000.0;
    }
    // Both measuring lines are given the same top so the pair starts level; each tick must keep
    // them level and leave the bottom (6360) and the X position alone.
    void theTopOfTheLineStaysBetween720And6000() {
        QFETCH(double, top);
        QFETCH(int, key);
        QFETCH(double, afterOne);
        QFETCH(double, afterTwo);
        test::TestSession t;
        Measure& m = screenOf(t);
        child<CanvasLine>(m, "lnMeasure")->setY1(top);
        child<CanvasLine>(m, "lnMeasure1")->setY1(top);
        tick(t, m, {ArrowKey(key)});
        QCOMPARE(child<CanvasLine>(m, "lnMeasure")->Y1(), afterOne);
        QCOMPARE(child<CanvasLine>(m, "lnMeasure1")->Y1(), afterOne);
        tick(t, m, {ArrowKey(key)});
        QCOMPARE(child<CanvasLine>(m, "lnMeasure")->Y1(), afterTwo);
        QCOMPARE(child<CanvasLine>(m, "lnMeasure1")->Y1(), afterTwo);
        QCOMPARE(child<CanvasLine>(m, "lnMeasure")->Y2(), 6360.0);
        QCOMPARE(child<CanvasLine>(m, "lnMeasure")->X1(), 3720.0);
    }

    // Zoomed in, or with Ctrl, a step is a fraction of a pixel; the deviation
    // follows the exact position. A click or a drag puts the line on the
    // step grid of the zoom shown.
    void zoomedStepsAreFractionsOfAPixelAndTheMouseMovesTheLine() {
        // Calibrated before screenOf so the deviation and step texts have a transform to use.
        test::TestSession t;
        test::calibrateExactly(t->state);
        Measure& m = screenOf(t);
        CanvasLine* line = child<CanvasLine>(m, "lnMeasure");
        t.keys.setFine(true);
        tick(t, m, {ArrowKey::Right});
        // At 1:1 with Ctrl held a step is 15 / 4 = 3.75 twips, and the twin moves by the same
        // amount so the 15-twip gap stays.
        QCOMPARE(line->X1(), 3720.0 + 3.75);  // Ctrl at 1:1: a quarter pixel
        QCOMPARE(child<CanvasLine>(m, "lnMeasure1")->X1(), 3735.0 + 3.75);
        t.keys.setFine(false);
        tick(t, m, {ArrowKey::Right});
        QCOMPARE(line->X1(), 3720.0 + 3.75 + 15);
        // Each click goes to the next zoom in the sequence 1, 1.5, 2, 3, 4.
        for (int i = 0; i < 4; ++i) child<QToolButton>(m, "btnZoomIn")->click();  // 1.5, 2, 3, 4
        QCOMPARE(child<PictureCanvas>(m, "picture")->zoom(), 4.0);
        tick(t, m, {ArrowKey::Left});
        // At zoom 4 a plain step is an eighth of a pixel, 15 / 8 = 1.875 twips: 3720 + 3.75 + 15 =
        // 3738.75, minus 1.875 gives 3736.875.
        QCOMPARE(line->X1(), 3720.0 + 3.75 + 15 - 1.875);
        // The deviation text must come from the exact fractional X where the measuring line meets
        // the reference line's height, not from a position rounded to whole pixels.
        const auto measured = measureLine(t->state.TransformCoefficients, {line->X1(), child<CanvasLine>(m, "lnHorizPos")->Y1()});
        QVERIFY(measured);
        QCOMPARE(child<QLineEdit>(m, "txtDeviation")->text(), measured->deviationText);

        PictureCanvas* picture = child<PictureCanvas>(m, "picture");
        m.show();
        // Clicks where 3000 twips falls in widget pixels; converting that pixel back gives a twip
        // value that need not be exactly 3000, so the expected X is worked from fromWidget.
        const QPoint at = picture->toWidget({3000, 3120}).toPoint();
        QTest::mouseClick(picture, Qt::LeftButton, Qt::NoModifier, at);
        const double clicked = picture->fromWidget(at).x();
        // The click snaps the line to the nearest multiple of the current step, 1.875 twips at
        // zoom 4.
        QCOMPARE(line->X1(), std::round(clicked / 1.875) * 1.875);
        // Snapping may move the line by less than one frame pixel of 15 twips from the clicked
        // point, never more.
        QVERIFY(std::abs(line->X1() - 3000) < 15);
        QTest::mouseMove(picture, at + QPoint(8, 0));
        // A hand-built move event lists LeftButton among the held buttons, which is what makes
        // this move a drag of the line.
        QMouseEvent drag(QEvent::MouseMove, QPointF(at + QPoint(8, 0)), picture->mapToGlobal(QPointF(at + QPoint(8, 0))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(picture, &drag);
        // After the drag the line sits on the same 1.875-twip grid at the point under the cursor,
        // 8 widget pixels further right.
        QCOMPARE(line->X1(), std::round(picture->fromWidget(at + QPoint(8, 0)).x() / 1.875) * 1.875);
        m.hide();
    }

    // The step of a press shows beside the deviation, in pixels and in
    // centimetres across the course where the line stands (this calibration:
    // 1024 twips a metre, so a pixel is 1.46 cm).
    void theStepOfAPressIsShownBesideTheDeviation() {
        // With this calibration a pixel of 15 twips is 15 / 1024 m, about 1.46 cm, shown rounded
        // as 1.5 cm.
        test::TestSession t;
        test::calibrateExactly(t->state);
        Measure& m = screenOf(t);
        auto* step = child<QLabel>(m, "lblStep");
        // An empty tick is enough to fill the label for the starting position.
        tick(t, m, {});
        // At 1:1 the label also gives the Ctrl step: a quarter pixel, 3.75 / 1024 m, about 0.37
        // cm, shown as 0.4 cm.
        QCOMPARE(step->text(), QStringLiteral("step 1 px = 1.5 cm (Ctrl: \u00bc px = 0.4 cm)"));
        child<QToolButton>(m, "btnZoomIn")->click();  // 1.5
        child<QToolButton>(m, "btnZoomIn")->click();  // 2: a quarter pixel, also with Ctrl
        // From zoom 2 on, only one step is shown: a quarter pixel is the plain step here, and per
        // the comment above Ctrl gives the same.
        QCOMPARE(step->text(), QStringLiteral("step \u00bc px = 0.4 cm"));
        for (int i = 0; i < 2; ++i) child<QToolButton>(m, "btnZoomIn")->click();  // 4
        // At zoom 4 an eighth pixel is 1.875 / 1024 m, about 0.18 cm, shown as 0.2 cm.
        QCOMPARE(step->text(), QStringLiteral("step \u215b px = 0.2 cm"));
        for (int i = 0; i < 3; ++i) child<QToolButton>(m, "btnZoomIn")->click();  // 12
        // At zoom 12 a thirty-second of a pixel is 0.46875 / 1024 m, about 0.046 cm, shown with
        // two decimals as 0.05 cm.
        QCOMPARE(step->text(), QStringLiteral("step 1/32 px = 0.05 cm"));
    }

    // Magnified, the measuring line is one line at the measured position (its
    // twin a pixel to the right helps the eye only at the picture's size), and
    // the loupe leaves the boat around the line in view; dragged, it stays
    // where it was put until it is double-clicked.
    void theLoupeShowsOneLineAndLeavesTheBoatInView() {
        test::TestSession t;
        test::calibrateExactly(t->state);
        Measure& m = screenOf(t);
        // A black frame gives the loupe a plain background against which the yellow line can be
        // found by colour.
        QImage frame(640, 480, QImage::Format_RGB32);
        frame.fill(Qt::black);
        t->frames().capture(frame);
        m.resize(1000, 640);
        m.show();
        m.Form_Activate();
        // Clicked again after activation so the pixel and twip geometry below is worked out at
        // 1:1.
        child<QToolButton>(m, "btnZoomActual")->click();
        child<QRadioButton>(m, "optYellow")->click();
        auto* area = child<QScrollArea>(m, "pictureArea");
        QWidget* viewport = area->viewport();
        auto* loupe = child<QWidget>(m, "loupe");
        child<QCheckBox>(m, "chkLoupe")->setChecked(true);
        // The loupe appears once the line has been placed with it switched on.
        m.moveLineTo(3000);
        QVERIFY(loupe->isVisible());
        const int side = loupe->width();  // as the window shows it

        // The line a little left of where the loupe would stand in the upper right corner,
        // near the top: the boat's right half reaches under that corner.
        PictureCanvas* picture = child<PictureCanvas>(m, "picture");
        const QPoint origin = picture->mapTo(viewport, QPoint(0, 0));
        const double lineX = PictureCanvas::toTwips(viewport->width() - side - 4 - 60 - origin.x());
        const double lineY = PictureCanvas::toTwips(60 - origin.y());
        child<CanvasLine>(m, "lnHorizPos")->setPoints(lineX - 200, lineY, lineX + 200, lineY);
        m.moveLineTo(lineX);
        tick(t, m, {});
        QVERIFY(loupe->isVisible());
        const QPoint focus = picture->mapTo(viewport, picture->toWidget({child<CanvasLine>(m, "lnMeasure")->X1(), lineY}).toPoint());
        // At 1024 twips a metre, 2.2 m is 2252.8 twips, about 150 pixels, so 70 pixels right of
        // the line is just inside the boat's right side.
        const QPoint boatRight = focus + QPoint(70, 0);  // the boat is 2.2 m, 150 pixels, wide
        QVERIFY2(!loupe->geometry().contains(boatRight), "the loupe covers the boat's right half");
        QVERIFY(!loupe->geometry().contains(focus));

        // One yellow line in the loupe, wherever its pixels are.
        const QImage shown = loupe->grab().toImage();
        // Scans one row of the loupe's image, skipping 4 pixels at each side; every change from
        // non-yellow to yellow starts a new run.
        const int row = shown.height() * 3 / 4;  // under the reference line, across the measuring line
        int runs = 0;
        bool inRun = false;
        for (int x = 4; x < shown.width() - 4; ++x) {
            const QColor c = shown.pixelColor(x, row);
            // Loose thresholds accept yellow that the magnification has blended with the black
            // background.
            const bool yellow = c.red() > 120 && c.green() > 120 && c.blue() < 80;
            if (yellow && !inRun) ++runs;
            inRun = yellow;
        }
        // A single run shows the twin line one pixel over is not drawn inside the loupe.
        QCOMPARE(runs, 1);

        // Dragged, it stays where it is put as the line moves; double-clicked, it finds its own place.
        const QPoint from = loupe->geometry().center(), before = loupe->pos();
        // Drags 40 pixels toward the middle of the viewport on both axes so the dragged loupe
        // stays within it.
        const QPoint by(from.x() < viewport->width() / 2 ? 40 : -40, from.y() < viewport->height() / 2 ? 40 : -40);
        QTest::mousePress(loupe, Qt::LeftButton, Qt::NoModifier, loupe->mapFromParent(from));
        // As in the line drag above, the hand-built move carries LeftButton as held so the loupe
        // takes it as a drag.
        QMouseEvent drag(QEvent::MouseMove, QPointF(loupe->mapFromParent(from + by)),
                         loupe->mapToGlobal(QPointF(loupe->mapFromParent(from + by))), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(loupe, &drag);
        QTest::mouseRelease(loupe, Qt::LeftButton, Qt::NoModifier, loupe->mapFromParent(from + by));
        const QPoint put = loupe->pos();
        // A dragged loupe moves by exactly the drag offset.
        QCOMPARE(put, before + by);
        tick(t, m, {ArrowKey::Left});
        // Once placed by hand, the loupe does not move when the line does.
        QCOMPARE(loupe->pos(), put);
        QTest::mouseDClick(loupe, Qt::LeftButton);
        // A double-click hands placement back to the screen, which moves the loupe away from where
        // it was put.
        QVERIFY(loupe->pos() != put);
        m.hide();
    }

    void hideOverlaysHidesTheMarksAndTheReferenceLine() {
        test::TestSession t;
        test::calibrateExactly(t->state);
        Measure& m = screenOf(t);
        PictureCanvas* picture = child<PictureCanvas>(m, "picture");
        // Overlays start shown.
        QVERIFY(picture->overlaysVisible());
        child<QCheckBox>(m, "chkHideOverlays")->setChecked(true);
        // Hiding overlays hides the reference line but keeps the measuring line, which the user
        // still has to see to measure.
        QVERIFY(!picture->overlaysVisible());
        QVERIFY(!child<CanvasLine>(m, "lnHorizPos")->isVisible());
        QVERIFY(child<CanvasLine>(m, "lnMeasure")->isVisible());
        // The measurement does not depend on what is shown.
        tick(t, m, {ArrowKey::Right});
        QVERIFY(!child<QLineEdit>(m, "txtDeviation")->text().isEmpty());
        child<QCheckBox>(m, "chkHideOverlays")->setChecked(false);
        QVERIFY(picture->overlaysVisible());
        QVERIFY(child<CanvasLine>(m, "lnHorizPos")->isVisible());
    }

    // A held key counts on every tick: three ticks at 15 twips give 45, and the tick after release
    // adds nothing.
    void aHeldKeyMovesOnePixelPerTickAndLeftWithRightCancels() {
        test::TestSession t;
        Measure& m = screenOf(t);
        t.keys.hold(ArrowKey::Right);
        for (int i = 0; i < 3; ++i) m.Timer1_Timer();
        t.keys.release(ArrowKey::Right);
        m.Timer1_Timer();
        // Both end points of both measuring lines move, so the lines stay vertical and 15 twips
        // apart.
        QCOMPARE(child<CanvasLine>(m, "lnMeasure")->X1(), 3720.0 + 45);
        QCOMPARE(child<CanvasLine>(m, "lnMeasure")->X2(), 3720.0 + 45);
        QCOMPARE(child<CanvasLine>(m, "lnMeasure1")->X1(), 3735.0 + 45);
        QCOMPARE(child<CanvasLine>(m, "lnMeasure1")->X2(), 3735.0 + 45);
        // Left and Right tapped before the same tick cancel, leaving both lines at +45.
        tick(t, m, {ArrowKey::Left, ArrowKey::Right});
        QCOMPARE(child<CanvasLine>(m, "lnMeasure")->X1(), 3720.0 + 45);
        QCOMPARE(child<CanvasLine>(m, "lnMeasure1")->X1(), 3735.0 + 45);
        tick(t, m, {ArrowKey::Left});
        // Left alone takes one 15-twip step back, from +45 to +30.
        QCOMPARE(child<CanvasLine>(m, "lnMeasure")->X1(), 3720.0 + 30);
    }

    void afterAMoveTheFocusReturnsToRecordWhileTheFlagIsSet() {
        test::TestSession t;
        Measure& m = screenOf(t);
        showAndActivate(m);
        // With the flag cleared, a move leaves the focus where the user put it.
        t->state.FocusAfterMove = 0;
        child<QLineEdit>(m, "txtBoatWidth")->setFocus();
        tick(t, m, {ArrowKey::Left});
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(m, "txtBoatWidth"));
        // Activation sets the flag when the setup is valid.
        t->state.SetupValid = 1;
        // Activation reads SetupValid and, when it is 1, sets FocusAfterMove to 1.
        m.Form_Activate();
        QCOMPARE(t->state.FocusAfterMove, std::int16_t{1});
        child<QLineEdit>(m, "txtBoatWidth")->setFocus();
        // The top starts at 720, so Up does not move the line, yet the focus still goes back to
        // Record Deviation.
        tick(t, m, {ArrowKey::Up});  // also when the top is already at its highest
        QCOMPARE(QApplication::focusWidget(), child<QPushButton>(m, "Command1"));
        child<QLineEdit>(m, "txtBoatWidth")->setFocus();
        // A tick with no key does not take the focus.
        tick(t, m, {});
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(m, "txtBoatWidth"));
    }

    // The course centre is at 1.25, so each shown value is courseX minus 1.25 rounded to two
    // decimals: 1.3649 gives .1149 and shows " .11", 1.2449 gives -.0051 and shows "-.01". A
    // non-negative value starts with a space, a negative one with a minus, and there is no zero
    // before the point.
    void theDeviationIsRoundedToTwoDecimals_data() {
        QTest::addColumn<double>("courseX");
        QTest::addColumn<QString>("shown");
        QTest::newRow("1.3649") << 1.3649 << " .11";
        QTest::newRow("1.37") << 1.37 << " .12";
        QTest::newRow("1.2") << 1.2 << "-.05";
        QTest::newRow("1.25") << 1.25 << " 0";
        QTest::newRow("1.2449") << 1.2449 << "-.01";
        QTest::newRow("-0.0051 from the centre") << 1.25 - 0.0051 << "-.01";
        // A difference of exactly -0.005 shows " 0" with no minus, while -0.0051 in the row above
        // shows "-.01".
        QTest::newRow("-0.005 from the centre") << 1.25 - 0.005 << " 0";
        // Whole metres keep their digit: a difference of 1.25 shows " 1.25".
        QTest::newRow("a metre to the right") << 2.5 << " 1.25";
    }
    void theDeviationIsRoundedToTwoDecimals() {
        QFETCH(double, courseX);
        QFETCH(QString, shown);
        QCOMPARE(deviationText(courseX), shown);
    }

    void theTickShowsTheDeviationWhereTheLinesMeet() {
        test::TestSession t;
        Measure& m = screenOf(t);
        test::calibrateExactly(t->state);
        t->state.SetupValid = 0;  // the deviation is shown with any calibration
        // 105 twips from kCentreX at 1024 twips a metre is .1025 m, which rounds to .10 and is
        // shown without the trailing zero as " .1".
        child<CanvasLine>(m, "lnMeasure")->setX1(kCentreX - 105);
        child<CanvasLine>(m, "lnMeasure")->setX2(kCentreX - 105);
        child<CanvasLine>(m, "lnHorizPos")->setY1(1920);
        child<CanvasLine>(m, "lnHorizPos")->setY2(1920);
        tick(t, m, {});
        QVERIFY(m.hasMeasuredPoint());
        QCOMPARE(child<QLineEdit>(m, "txtDeviation")->text(), QStringLiteral(" .1"));  // 105 / 1024 = .1025
        // With this calibration the reference line's Y of 1920 twips is -20 on the course.
        QCOMPARE(m.measuredCourseY(), -20.0);
        // Without a valid setup the edge markers are left alone.
        QCOMPARE(child<CanvasLine>(m, "left_edge")->X1(), 4920.0);
        QCOMPARE(child<CanvasLine>(m, "right_edge")->Y2(), 3720.0);
    }

    // The boat width of 2.2 puts each marker 1.1 m from the centre: 1.25 - 1.1 = 0.15 and 1.25 +
    // 1.1 = 2.35. The small tolerance allows for floating-point error in the transform.
    void edgeMarkersStandHalfABoatWidthToEachSide() {
        test::TestSession t;
        Measure& m = screenOf(t);
        test::calibrateExactly(t->state);
        child<CanvasLine>(m, "lnMeasure")->setX1(kCentreX);
        child<CanvasLine>(m, "lnHorizPos")->setY1(1920);
        tick(t, m, {});
        // Each marker is mapped back to the course from its X and its bottom end, which the tick
        // sets to the height where the lines meet.
        const PlanePoint left = courseOf(t->state, child<CanvasLine>(m, "left_edge")->X1(), child<CanvasLine>(m, "left_edge")->Y2());
        const PlanePoint right = courseOf(t->state, child<CanvasLine>(m, "right_edge")->X1(), child<CanvasLine>(m, "right_edge")->Y2());
        QVERIFY2(qAbs(left.x - 0.15) < 1e-12, qPrintable(QString::number(left.x, 'g', 17)));
        QVERIFY2(qAbs(right.x - 2.35) < 1e-12, qPrintable(QString::number(right.x, 'g', 17)));
        QCOMPARE(left.y, -20.0);
        QCOMPARE(right.y, -20.0);
        QCOMPARE(child<CanvasLine>(m, "left_edge")->X2(), child<CanvasLine>(m, "left_edge")->X1());
        QCOMPARE(child<CanvasLine>(m, "right_edge")->X2(), child<CanvasLine>(m, "right_edge")->X1());
        QCOMPARE(child<CanvasLine>(m, "left_edge")->Y2(), 1920.0);
        QCOMPARE(child<CanvasLine>(m, "left_edge")->Y1(), 1080.0);  // the tops stay where they are
        QCOMPARE(child<CanvasLine>(m, "right_edge")->Y1(), 1080.0);
        QVERIFY(!child<CanvasLine>(m, "left_edge")->isVisible());  // computed whether shown or not

        // A width that is not a number reads 0: both markers on the line.
        child<QLineEdit>(m, "txtBoatWidth")->setText(QStringLiteral("wide"));
        tick(t, m, {});
        QCOMPARE(child<CanvasLine>(m, "left_edge")->X1(), kCentreX);
        QCOMPARE(child<CanvasLine>(m, "right_edge")->X1(), kCentreX);
    }

    // Each check box and option runs its rule whichever way it changes: a
    // click, the space key or assistive software.
    void edgeMarkersComeWithACautionAndGoWithout_data() { test::addWays(); }
    // test::addWays supplies one row for each way of changing a control, and test::change must
    // report that it toggled the box that way.
    void edgeMarkersComeWithACautionAndGoWithout() {
        QFETCH(int, way);
        test::TestSession t;
        Measure& m = screenOf(t);
        QVERIFY(test::change(child<QCheckBox>(m, "chkEdgeOn"), way));
        // Turning the markers on shows the caution once, with only an OK button, and then shows
        // both markers.
        QCOMPARE(t.dialogs.messageTexts(), QStringList{kCaution});
        QCOMPARE(t.dialogs.lastMessageRequest()->buttons, MessageButtons::Ok);
        QVERIFY(child<CanvasLine>(m, "left_edge")->isVisible() && child<CanvasLine>(m, "right_edge")->isVisible());
        QVERIFY(test::change(child<QCheckBox>(m, "chkEdgeOn"), way));
        // Turning them off raises no second message; the list still holds only the first.
        QCOMPARE(t.dialogs.messageTexts().size(), 1);
        QVERIFY(!child<CanvasLine>(m, "left_edge")->isVisible() && !child<CanvasLine>(m, "right_edge")->isVisible());
    }

    void thinLineHidesTheTwinAndThinsTheEdges_data() { test::addWays(); }
    // Thin line hides the twin and narrows the edge markers from 2 to 1, while the reference line
    // keeps width 2; turning it off restores both.
    void thinLineHidesTheTwinAndThinsTheEdges() {
        QFETCH(int, way);
        test::TestSession t;
        Measure& m = screenOf(t);
        QVERIFY(test::change(child<QCheckBox>(m, "chkThinLine"), way));
        QVERIFY(!child<CanvasLine>(m, "lnMeasure1")->isVisible());
        QCOMPARE(child<CanvasLine>(m, "left_edge")->width(), 1);
        QCOMPARE(child<CanvasLine>(m, "right_edge")->width(), 1);
        QCOMPARE(child<CanvasLine>(m, "lnHorizPos")->width(), 2);
        QVERIFY(test::change(child<QCheckBox>(m, "chkThinLine"), way));
        QVERIFY(child<CanvasLine>(m, "lnMeasure1")->isVisible());
        QCOMPARE(child<CanvasLine>(m, "left_edge")->width(), 2);
        QCOMPARE(child<CanvasLine>(m, "right_edge")->width(), 2);
    }

    void colourOptionsColourEveryLineAndStyleOptionsOnlyTheMeasuringPair_data() { test::addWays(); }
    void colourOptionsColourEveryLineAndStyleOptionsOnlyTheMeasuringPair() {
        QFETCH(int, way);
        test::TestSession t;
        Measure& m = screenOf(t);
        showAndActivate(m);
        // Each colour option must colour all five lines, the edge markers and reference line
        // included.
        const std::pair<QRadioButton*, QColor> colours[] = {
            {child<QRadioButton>(m, "optBlack"), QColor(0, 0, 0)}, {child<QRadioButton>(m, "optYellow"), QColor(255, 255, 0)}, {child<QRadioButton>(m, "optWhite"), QColor(255, 255, 255)}};
        for (const auto& [option, colour] : colours) {
            // Focus is put on the option first so the check below shows the change itself sends
            // the focus to Record Deviation.
            option->setFocus();
            QVERIFY(test::change(option, way));
            for (CanvasLine* line : {child<CanvasLine>(m, "left_edge"), child<CanvasLine>(m, "right_edge"), child<CanvasLine>(m, "lnHorizPos"), child<CanvasLine>(m, "lnMeasure"), child<CanvasLine>(m, "lnMeasure1")})
                QCOMPARE(line->color(), colour);
            QCOMPARE(QApplication::focusWidget(), child<QPushButton>(m, "Command1"));
        }
        // Style options affect only the measuring pair; the edge markers and reference line stay
        // solid.
        const std::pair<QRadioButton*, Qt::PenStyle> styles[] = {
            {child<QRadioButton>(m, "optDash"), Qt::DashLine}, {child<QRadioButton>(m, "optDot"), Qt::DotLine}, {child<QRadioButton>(m, "optSolid"), Qt::SolidLine}};
        for (const auto& [option, style] : styles) {
            option->setFocus();
            QVERIFY(test::change(option, way));
            QCOMPARE(child<CanvasLine>(m, "lnMeasure")->style(), style);
            QCOMPARE(child<CanvasLine>(m, "lnMeasure1")->style(), style);
            for (CanvasLine* line : {child<CanvasLine>(m, "left_edge"), child<CanvasLine>(m, "right_edge"), child<CanvasLine>(m, "lnHorizPos")}) QCOMPARE(line->style(), Qt::SolidLine);
            QCOMPARE(QApplication::focusWidget(), child<QPushButton>(m, "Command1"));
        }
        // A click on the option already selected applies it again (the lines
        // start in the system's colours whatever option shows as selected).
        for (CanvasLine* line : {child<CanvasLine>(m, "left_edge"), child<CanvasLine>(m, "right_edge"), child<CanvasLine>(m, "lnHorizPos"), child<CanvasLine>(m, "lnMeasure"), child<CanvasLine>(m, "lnMeasure1")})
            line->setColor(QColor(1, 2, 3));
        // optWhite is already selected from the colour loop; clicking it must still apply white
        // over the colour set just before.
        child<QRadioButton>(m, "optWhite")->click();
        for (CanvasLine* line : {child<CanvasLine>(m, "left_edge"), child<CanvasLine>(m, "right_edge"), child<CanvasLine>(m, "lnHorizPos"), child<CanvasLine>(m, "lnMeasure"), child<CanvasLine>(m, "lnMeasure1")})
            QCOMPARE(line->color(), QColor(255, 255, 255));
    }

    // Marks from a calibrated session: 4 buoy circles, 5 points for each buoy (its centre and four
    // at 5 twips from it), and two lines for each of 19 crosses, 38 in all.
    void everyRepaintDrawsFourBuoyCirclesAndNineteenCrosses() {
        test::TestSession t;
        Measure& m = screenOf(t);
        test::calibrateExactly(t->state);
        const std::vector<CanvasOp> ops = child<PictureCanvas>(m, "picture")->overlayOps();
        // Calibration gives a cross size of 90, and the circle radius is twice that.
        QCOMPARE(t->state.CrossRadius, 180.0);  // twice the cross size of 90

        std::vector<CanvasOp> circles, points, lines;
        for (const CanvasOp& op : ops) {
            QCOMPARE(op.color, QColor(255, 255, 255));
            (op.kind == CanvasOp::Kind::Circle ? circles : op.kind == CanvasOp::Kind::Point ? points : lines).push_back(op);
        }
        // All marks are drawn in white.
        QCOMPARE(circles.size(), std::size_t{4});
        QCOMPARE(points.size(), std::size_t{20});
        QCOMPARE(lines.size(), std::size_t{38});
        // Circles and plus signs in the order upper left, upper right, lower left, lower right.
        const QPointF marks[] = {{1536, 1600}, {4096, 1600}, {1536, 5744}, {4096, 5744}};
        // Buoy i owns points 5i to 5i + 4, in the same order as the plus offsets.
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(circles[std::size_t(i)].a, marks[i]);
            QCOMPARE(circles[std::size_t(i)].radius, 180.0);
            const QPointF plus[] = {{0, 0}, {0, 5}, {0, -5}, {5, 0}, {-5, 0}};
            for (int k = 0; k < 5; ++k) QCOMPARE(points[std::size_t(5 * i + k)].a, marks[i] + plus[k]);
        }
        // Each cross: a horizontal and a vertical line of 2 x 90 around its point.
        std::vector<PlanePoint> expected;
        // Crosses are expected in this order: the column at course x 0.1 from y -27 down to -232
        // in steps of 41, then the column at 2.4, then the start of the centre line at (1.25, 0),
        // then the centre column, 6 + 6 + 1 + 6 = 19.
        for (double x : {0.1, 2.4})
            for (double y : {-27, -68, -109, -150, -191, -232}) expected.push_back(test::exactImageOf(x, y));
        expected.push_back(test::exactImageOf(1.25, 0));
        for (double y : {-27, -68, -109, -150, -191, -232}) expected.push_back(test::exactImageOf(1.25, y));
        // Lines come in pairs for each cross, the horizontal one first, each reaching 90 twips to
        // either side of the cross centre.
        for (std::size_t c = 0; c < 19; ++c) {
            const CanvasOp& h = lines[2 * c];
            const CanvasOp& v = lines[2 * c + 1];
            const QPointF centre(expected[c].x, expected[c].y);
            QVERIFY2(qAbs(h.a.x() - (centre.x() - 90)) < 1e-9 && qAbs(h.a.y() - centre.y()) < 1e-9,
                     qPrintable(QStringLiteral("cross %1").arg(c)));
            QVERIFY(qAbs(h.b.x() - (centre.x() + 90)) < 1e-9 && qAbs(h.b.y() - centre.y()) < 1e-9);
            QVERIFY(qAbs(v.a.x() - centre.x()) < 1e-9 && qAbs(v.a.y() - (centre.y() - 90)) < 1e-9);
            QVERIFY(qAbs(v.b.x() - centre.x()) < 1e-9 && qAbs(v.b.y() - (centre.y() + 90)) < 1e-9);
        }
    }

    void theCrossSizeIsTheCalibrationScreensOnceItExists() {
        test::TestSession t;
        Measure& m = screenOf(t);
        test::calibrateExactly(t->state);
        child<QScrollBar>(t->gridSetup(), "Setup_Cross_size")->setValue(30);
        test::calibrateExactly(t->state);  // the calibration screen's load invalidated the setup
        const std::vector<CanvasOp> ops = child<PictureCanvas>(m, "picture")->overlayOps();
        QCOMPARE(t->state.CrossRadius, 60.0);
        // The first mark is the first buoy circle, so its radius shows the new size.
        QCOMPARE(ops.front().radius, 60.0);
        const auto firstLine = std::find_if(ops.begin(), ops.end(),
                                            [](const CanvasOp& op) { return op.kind == CanvasOp::Kind::Line; });
        QVERIFY(firstLine != ops.end());
        QVERIFY(qAbs(firstLine->b.x() - firstLine->a.x() - 60) < 1e-9);
    }

    void withoutACalibrationOnlyTheBuoyMarksAreDrawnAndThePaintShowsThem() {
        test::TestSession t;
        Measure& m = screenOf(t);
        const std::vector<CanvasOp> ops = child<PictureCanvas>(m, "picture")->overlayOps();
        // With no calibration only the 4 circles and 20 points remain: 24 marks and no crosses.
        QCOMPARE(ops.size(), std::size_t{24});  // no course point can be placed

        // The marks are painted over the picture at a repaint.
        test::calibrateExactly(t->state);
        QImage black(640, 480, QImage::Format_RGB32);
        black.fill(Qt::black);
        t->frames().capture(black);
        m.Form_Activate();
        // The canvas lines are hidden so any white in the rendered image can come only from the
        // marks.
        for (CanvasLine* line : child<PictureCanvas>(m, "picture")->lines()) line->setVisible(false);
        const QImage shown = child<PictureCanvas>(m, "picture")->render();
        QCOMPARE(shown.size(), QSize(640, 480));
        // The vertical stroke of the cross at the start of the centre line, (2816, 1600) twips.
        int white = 0;
        // At 1:1, (2816, 1600) twips is about pixel (187.7, 106.7), and a 90-twip arm is 6 pixels,
        // so the vertical stroke runs over about rows 101 to 113; at least 10 of these 56 pixels
        // must be white.
        for (int y = 100; y < 114; ++y)
            for (int x = 186; x <= 189; ++x) white += shown.pixel(x, y) == qRgb(255, 255, 255);
        QVERIFY2(white >= 10, qPrintable(QString::number(white)));
    }

    void activationTakesTheCapturedFrameAndStartsAutoAdvance() {
        test::TestSession t;
        Measure& m = screenOf(t);
        QImage frame(400, 300, QImage::Format_RGB32);
        frame.fill(qRgb(10, 20, 30));
        t->frames().capture(frame);
        child<QCheckBox>(m, "chkAuto")->setChecked(true);
        child<QLineEdit>(m, "txtAutoTime")->setText(QStringLiteral("1.25"));
        m.Form_Activate();
        // Activation shows the captured frame, and at 1:1 the canvas takes the frame's own size.
        QCOMPARE(child<PictureCanvas>(m, "picture")->picture(), frame);
        QCOMPARE(child<PictureCanvas>(m, "picture")->size(), QSize(400, 300));
        // Auto-Advance on: 1.25 seconds becomes a 1250 ms Timer2, started at activation.
        QCOMPARE(child<QTimer>(m, "Timer2")->interval(), 1250);
        QVERIFY(child<QTimer>(m, "Timer2")->isActive());
        // SetupValid was never set, so activation leaves FocusAfterMove at 0.
        QCOMPARE(t->state.FocusAfterMove, std::int16_t{0});  // no valid setup
        // Pause stops Timer2 and the button reads Resume; a second click restarts it and restores
        // the Pause caption.
        child<QPushButton>(m, "btnPause")->click();
        QCOMPARE(child<QPushButton>(m, "btnPause")->text(), QStringLiteral("Resume"));
        QVERIFY(!child<QTimer>(m, "Timer2")->isActive());
        child<QPushButton>(m, "btnPause")->click();
        QCOMPARE(child<QPushButton>(m, "btnPause")->text(), QStringLiteral("Pause"));
        QVERIFY(child<QTimer>(m, "Timer2")->isActive());
    }

    void aFrameLargerThanTheScreenScrollsToTheMeasuredPoint() {
        test::TestSession t;
        Measure& m = screenOf(t);
        QImage frame(3000, 2000, QImage::Format_RGB32);
        frame.fill(Qt::darkBlue);
        t->frames().capture(frame);
        m.show();
        m.Form_Activate();
        QVERIFY(m.width() < 3000);
        // 15 twips to a pixel at 1:1, so the point placed is at frame pixel (2900, 1900), beyond
        // the visible part.
        child<CanvasLine>(m, "lnMeasure")->setX1(2900 * 15.0);
        child<CanvasLine>(m, "lnHorizPos")->setY1(1900 * 15.0);
        m.pointShown();
        auto* area = test::child<QScrollArea>(m, "pictureArea");
        // The visible part in frame pixels runs from the scroll bar values for the viewport's
        // width and height.
        const QRect view(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value(),
                         area->viewport()->width(), area->viewport()->height());
        QVERIFY2(view.contains(2900, 1900), qPrintable(QStringLiteral("%1 %2 %3 %4").arg(view.x()).arg(view.y())
                                                         .arg(view.width()).arg(view.height())));
        // A held key keeps the line in view as it moves.
        child<CanvasLine>(m, "lnMeasure")->setX1(15.0 * 10);
        // Moving the line back near the left edge with one tick must scroll the view back with it.
        tick(t, m, {ArrowKey::Right});
        QVERIFY(area->horizontalScrollBar()->value() < 100);
    }

    void anAnswerOutsideAMeasurementGoesBackToFrameSelection() {
        test::TestSession t;
        Measure& m = screenOf(t);
        m.show();
        // The flag is set beforehand so the test shows the answer clears it.
        t->state.FocusAfterMove = 1;
        // Outside a measurement, Record Deviation sets MeasureResult to 1, clears FocusAfterMove,
        // hides this screen and shows the frame selection window.
        child<QPushButton>(m, "Command1")->click();
        QCOMPARE(t->state.MeasureResult, std::int16_t{1});
        QCOMPARE(t->state.FocusAfterMove, std::int16_t{0});
        QVERIFY(!m.isVisible());
        QVERIFY(t->frameSelection().isVisible());
    }

    // Outside a measurement the title bar's close button leaves as the
    // answers do: back to the frame selection window, the program going on.
    void closingTheScreenGoesBackToFrameSelection() {
        test::TestSession t;
        Measure& m = screenOf(t);
        m.show();
        // close() returning false shows the close was refused, yet the screen is hidden and
        // programEnded stays 0.
        QVERIFY(!m.close());
        QCOMPARE(t.programEnded, 0);
        QVERIFY(!m.isVisible());
        QVERIFY(t->frameSelection().isVisible());
    }

    void arrowKeysNeverChangeAnOptionOrATextBox() {
        // The program's own key tracker, as main() sets it up.
        test::TestSession t(test::RecordingPlayerAndProgramKeys{});
        Session& session = *t;
        Measure& m = session.measure();
        child<QTimer>(m, "Timer1")->stop();
        showAndActivate(m);
        child<QRadioButton>(m, "optWhite")->setFocus();
        // Down and Right on a focused option button neither select another option nor move the
        // focus.
        QTest::keyClick(child<QRadioButton>(m, "optWhite"), Qt::Key_Down);
        QTest::keyClick(child<QRadioButton>(m, "optWhite"), Qt::Key_Right);
        QVERIFY(child<QRadioButton>(m, "optWhite")->isChecked());
        QVERIFY(!child<QRadioButton>(m, "optBlack")->isChecked());
        QCOMPARE(QApplication::focusWidget(), child<QRadioButton>(m, "optWhite"));
        // The keys still move the line, at the next tick.
        m.Timer1_Timer();
        // The two keys still count at the next tick: Down moves the top by 45 twips and Right
        // moves X by 15.
        QCOMPARE(child<CanvasLine>(m, "lnMeasure")->Y1(), 720.0 + 45);
        QCOMPARE(child<CanvasLine>(m, "lnMeasure")->X1(), 3720.0 + 15);

        child<QLineEdit>(m, "txtBoatWidth")->setFocus();
        child<QLineEdit>(m, "txtBoatWidth")->setCursorPosition(1);
        // Left and Up leave the cursor at position 1, and the text is unchanged.
        QTest::keyClick(child<QLineEdit>(m, "txtBoatWidth"), Qt::Key_Left);
        QTest::keyClick(child<QLineEdit>(m, "txtBoatWidth"), Qt::Key_Up);
        QCOMPARE(child<QLineEdit>(m, "txtBoatWidth")->cursorPosition(), 1);
        QCOMPARE(child<QLineEdit>(m, "txtBoatWidth")->text(), QStringLiteral("2.2"));
        QTest::keyClick(child<QLineEdit>(m, "txtBoatWidth"), Qt::Key_5);  // other keys type as usual
        // Typing 5 at position 1 of "2.2" gives "25.2".
        QCOMPARE(child<QLineEdit>(m, "txtBoatWidth")->text(), QStringLiteral("25.2"));

        // Elsewhere in the program the arrow keys work as usual.
        m.hide();
        // The frame selection window's text box still takes the arrow keys: Left moves its cursor
        // from 2 to 1.
        fSelect& frames = session.frameSelection();
        showAndActivate(frames);
        child<QLineEdit>(frames, "Text1")->setText(QStringLiteral("1234"));
        child<QLineEdit>(frames, "Text1")->setFocus();
        child<QLineEdit>(frames, "Text1")->setCursorPosition(2);
        QTest::keyClick(child<QLineEdit>(frames, "Text1"), Qt::Key_Left);
        QCOMPARE(child<QLineEdit>(frames, "Text1")->cursorPosition(), 1);
    }

    // With the default test session's key state as well, the option keeps Dash and its dashed
    // line, and Right does not move the text cursor from 0.
    void theScreensControlsIgnoreArrowKeysWithAnyKeyState() {
        test::TestSession t;
        Measure& m = screenOf(t);
        showAndActivate(m);
        child<QRadioButton>(m, "optDash")->click();
        child<QRadioButton>(m, "optDash")->setFocus();
        QTest::keyClick(child<QRadioButton>(m, "optDash"), Qt::Key_Down);
        QTest::keyClick(child<QRadioButton>(m, "optDash"), Qt::Key_Up);
        QVERIFY(child<QRadioButton>(m, "optDash")->isChecked());
        QCOMPARE(child<CanvasLine>(m, "lnMeasure")->style(), Qt::DashLine);
        child<QLineEdit>(m, "txtAutoTime")->setFocus();
        child<QLineEdit>(m, "txtAutoTime")->setCursorPosition(0);
        QTest::keyClick(child<QLineEdit>(m, "txtAutoTime"), Qt::Key_Right);
        QCOMPARE(child<QLineEdit>(m, "txtAutoTime")->cursorPosition(), 0);
    }
};

// QTEST_MAIN creates the application and runs every slot, and the moc include is needed because
// the Q_OBJECT class is declared in this file.
QTEST_MAIN(MeasureScreenTest)
#include "measure_screen_test.moc"
