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

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

using namespace wl;
using test::kCentreX;

namespace {

const QString kCaution = QStringLiteral(
    "Please use caution when using the edge lines.  If the boat is turned or angled, using the edge markers alone "
    "may lead to inaccurate results.  Be sure the center line is as close as possible to the pylon position.");

// The screen with its tick stopped: each test runs the tick by hand.
Measure& screenOf(test::TestSession& t) {
    Measure& m = t->measure();
    m.Timer1->stop();
    return m;
}

void tick(test::TestSession& t, Measure& m, std::initializer_list<ArrowKey> keys) {
    for (ArrowKey k : keys) t.keys.tap(k);
    m.Timer1_Timer();
}

PlanePoint courseOf(const PassState& s, double imageX, double imageY) {
    const auto c = imageToCourse(s.TransformCoefficients, {imageX, imageY});
    if (!c) qFatal("no course point");
    return *c;
}

void showAndActivate(QWidget& w) {
    w.show();
    w.activateWindow();
    if (!QTest::qWaitForWindowActive(&w)) qWarning("window not active");
}

}  // namespace

class MeasureScreenTest : public QObject {
    Q_OBJECT

private slots:
    void captionsFieldsAndStartingState() {
        test::TestSession t;
        Measure& m = t->measure();
        QCOMPARE(m.windowTitle(), QStringLiteral("Measure Boat Path Deviation"));
        QCOMPARE(m.lblInstructions->text(),
                 QStringLiteral("Use Right and Left Arrow keys to position the line at the center of the boat and "
                                "then Record Deviation.  Use Up and Down arrows to position top of measurement line."));
        QStringList labels;
        for (const char* name : {"lblSample", "lblFrame", "lblDistance", "lblDeviation", "lblBoatWidth", "lblSeconds"})
            labels << test::child<QLabel>(m, QString::fromLatin1(name))->text();
        QCOMPARE(labels, (QStringList{"Sample Number:", "Frame Number:", "Distance from start:",
                                      "Deviation from Center:", "Boat Width in meters", "Seconds"}));
        QCOMPARE(m.Command1->text(), QStringLiteral("Record Deviation"));
        QCOMPARE(m.cmdResample->text(), QStringLiteral("Resample Frame"));
        QCOMPARE(m.btnAbort->text(), QStringLiteral("Abort Measurement"));
        QCOMPARE(m.btnPause->text(), QStringLiteral("Pause"));
        QCOMPARE(m.chkEdgeOn->text(), QStringLiteral("Boat Edge Markers On"));
        QCOMPARE(m.chkThinLine->text(), QStringLiteral("Check for Thin Line"));
        QCOMPARE(m.chkAuto->text(), QStringLiteral("Auto-Advance"));
        QVERIFY(!m.chkEdgeOn->isChecked() && !m.chkThinLine->isChecked() && !m.chkAuto->isChecked());
        QCOMPARE(m.txtBoatWidth->text(), QStringLiteral("2.2"));
        QCOMPARE(m.txtAutoTime->text(), QStringLiteral("0.5"));
        QCOMPARE(m.Text1->text(), QStringLiteral(" 0"));
        QVERIFY(m.optWhite->isChecked() && m.optSolid->isChecked());
        QCOMPARE((QStringList{m.optWhite->text(), m.optBlack->text(), m.optYellow->text(), m.optSolid->text(),
                              m.optDash->text(), m.optDot->text()}),
                 (QStringList{"White", "Black", "Yellow", "Solid", "Dash", "Dot"}));

        struct Expected {
            CanvasLine* line;
            double x1, y1, x2, y2;
            int width;
            bool visible;
        };
        const Expected lines[] = {{m.lnMeasure, 3720, 720, 3720, 6360, 1, true},
                                  {m.lnMeasure1, 3735, 720, 3735, 6360, 1, true},
                                  {m.lnHorizPos, 4440, 3120, 6120, 3120, 2, true},
                                  {m.left_edge, 4920, 1080, 4920, 3720, 2, false},
                                  {m.right_edge, 5880, 1080, 5880, 3720, 2, false}};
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
        QCOMPARE(m.lnMeasure->color(), m.palette().color(QPalette::HighlightedText));
        QCOMPARE(m.lnHorizPos->color(), m.palette().color(QPalette::HighlightedText));
        QCOMPARE(m.left_edge->color(), m.palette().color(QPalette::Window));

        QCOMPARE(m.Timer1->interval(), 50);
        QVERIFY(m.Timer1->isActive());
        QCOMPARE(m.Timer2->interval(), 500);
        QVERIFY(m.Timer2->isActive());
        // Timer2's first tick only stops it while Auto-Advance is off.
        m.Timer2_Timer();
        QVERIFY(!m.Timer2->isActive());
        QCOMPARE(t->state.MeasureResult, std::int16_t{0});
    }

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
    void theTopOfTheLineStaysBetween720And6000() {
        QFETCH(double, top);
        QFETCH(int, key);
        QFETCH(double, afterOne);
        QFETCH(double, afterTwo);
        test::TestSession t;
        Measure& m = screenOf(t);
        m.lnMeasure->setY1(top);
        m.lnMeasure1->setY1(top);
        tick(t, m, {ArrowKey(key)});
        QCOMPARE(m.lnMeasure->Y1(), afterOne);
        QCOMPARE(m.lnMeasure1->Y1(), afterOne);
        tick(t, m, {ArrowKey(key)});
        QCOMPARE(m.lnMeasure->Y1(), afterTwo);
        QCOMPARE(m.lnMeasure1->Y1(), afterTwo);
        QCOMPARE(m.lnMeasure->Y2(), 6360.0);
        QCOMPARE(m.lnMeasure->X1(), 3720.0);
    }

    void aHeldKeyMovesOnePixelPerTickAndLeftWithRightCancels() {
        test::TestSession t;
        Measure& m = screenOf(t);
        t.keys.hold(ArrowKey::Right);
        for (int i = 0; i < 3; ++i) m.Timer1_Timer();
        t.keys.release(ArrowKey::Right);
        m.Timer1_Timer();
        QCOMPARE(m.lnMeasure->X1(), 3720.0 + 45);
        QCOMPARE(m.lnMeasure->X2(), 3720.0 + 45);
        QCOMPARE(m.lnMeasure1->X1(), 3735.0 + 45);
        QCOMPARE(m.lnMeasure1->X2(), 3735.0 + 45);
        tick(t, m, {ArrowKey::Left, ArrowKey::Right});
        QCOMPARE(m.lnMeasure->X1(), 3720.0 + 45);
        QCOMPARE(m.lnMeasure1->X1(), 3735.0 + 45);
        tick(t, m, {ArrowKey::Left});
        QCOMPARE(m.lnMeasure->X1(), 3720.0 + 30);
    }

    void afterAMoveTheFocusReturnsToRecordWhileTheFlagIsSet() {
        test::TestSession t;
        Measure& m = screenOf(t);
        showAndActivate(m);
        t->state.FocusAfterMove = 0;
        m.txtBoatWidth->setFocus();
        tick(t, m, {ArrowKey::Left});
        QCOMPARE(QApplication::focusWidget(), m.txtBoatWidth);
        // Activation sets the flag when the setup is valid.
        t->state.SetupValid = 1;
        m.Form_Activate();
        QCOMPARE(t->state.FocusAfterMove, std::int16_t{1});
        m.txtBoatWidth->setFocus();
        tick(t, m, {ArrowKey::Up});  // also when the top is already at its highest
        QCOMPARE(QApplication::focusWidget(), m.Command1);
        m.txtBoatWidth->setFocus();
        tick(t, m, {});
        QCOMPARE(QApplication::focusWidget(), m.txtBoatWidth);
    }

    void theDeviationIsRoundedToTwoDecimals_data() {
        QTest::addColumn<double>("courseX");
        QTest::addColumn<QString>("shown");
        QTest::newRow("1.3649") << 1.3649 << " .11";
        QTest::newRow("1.37") << 1.37 << " .12";
        QTest::newRow("1.2") << 1.2 << "-.05";
        QTest::newRow("1.25") << 1.25 << " 0";
        QTest::newRow("1.2449") << 1.2449 << "-.01";
        QTest::newRow("-0.0051 from the centre") << 1.25 - 0.0051 << "-.01";
        QTest::newRow("-0.005 from the centre") << 1.25 - 0.005 << " 0";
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
        m.lnMeasure->setX1(kCentreX - 105);
        m.lnMeasure->setX2(kCentreX - 105);
        m.lnHorizPos->setY1(1920);
        m.lnHorizPos->setY2(1920);
        tick(t, m, {});
        QVERIFY(m.hasMeasuredPoint());
        QCOMPARE(m.txtDeviation->text(), QStringLiteral(" .1"));  // 105 / 1024 = .1025
        QCOMPARE(m.measuredCourseY(), -20.0);
        // Without a valid setup the edge markers are left alone.
        QCOMPARE(m.left_edge->X1(), 4920.0);
        QCOMPARE(m.right_edge->Y2(), 3720.0);
    }

    void edgeMarkersStandHalfABoatWidthToEachSide() {
        test::TestSession t;
        Measure& m = screenOf(t);
        test::calibrateExactly(t->state);
        m.lnMeasure->setX1(kCentreX);
        m.lnHorizPos->setY1(1920);
        tick(t, m, {});
        const PlanePoint left = courseOf(t->state, m.left_edge->X1(), m.left_edge->Y2());
        const PlanePoint right = courseOf(t->state, m.right_edge->X1(), m.right_edge->Y2());
        QVERIFY2(qAbs(left.x - 0.15) < 1e-12, qPrintable(QString::number(left.x, 'g', 17)));
        QVERIFY2(qAbs(right.x - 2.35) < 1e-12, qPrintable(QString::number(right.x, 'g', 17)));
        QCOMPARE(left.y, -20.0);
        QCOMPARE(right.y, -20.0);
        QCOMPARE(m.left_edge->X2(), m.left_edge->X1());
        QCOMPARE(m.right_edge->X2(), m.right_edge->X1());
        QCOMPARE(m.left_edge->Y2(), 1920.0);
        QCOMPARE(m.left_edge->Y1(), 1080.0);  // the tops stay where they are
        QCOMPARE(m.right_edge->Y1(), 1080.0);
        QVERIFY(!m.left_edge->isVisible());  // computed whether shown or not

        // A width that is not a number reads 0: both markers on the line.
        m.txtBoatWidth->setText(QStringLiteral("wide"));
        tick(t, m, {});
        QCOMPARE(m.left_edge->X1(), kCentreX);
        QCOMPARE(m.right_edge->X1(), kCentreX);
    }

    // Each check box and option runs its rule whichever way it changes: a
    // click, the space key or assistive software.
    void edgeMarkersComeWithACautionAndGoWithout_data() { test::addWays(); }
    void edgeMarkersComeWithACautionAndGoWithout() {
        QFETCH(int, way);
        test::TestSession t;
        Measure& m = screenOf(t);
        QVERIFY(test::change(m.chkEdgeOn, way));
        QCOMPARE(t.dialogs.messageTexts(), QStringList{kCaution});
        QCOMPARE(t.dialogs.lastMessageRequest()->buttons, MessageButtons::Ok);
        QVERIFY(m.left_edge->isVisible() && m.right_edge->isVisible());
        QVERIFY(test::change(m.chkEdgeOn, way));
        QCOMPARE(t.dialogs.messageTexts().size(), 1);
        QVERIFY(!m.left_edge->isVisible() && !m.right_edge->isVisible());
    }

    void thinLineHidesTheTwinAndThinsTheEdges_data() { test::addWays(); }
    void thinLineHidesTheTwinAndThinsTheEdges() {
        QFETCH(int, way);
        test::TestSession t;
        Measure& m = screenOf(t);
        QVERIFY(test::change(m.chkThinLine, way));
        QVERIFY(!m.lnMeasure1->isVisible());
        QCOMPARE(m.left_edge->width(), 1);
        QCOMPARE(m.right_edge->width(), 1);
        QCOMPARE(m.lnHorizPos->width(), 2);
        QVERIFY(test::change(m.chkThinLine, way));
        QVERIFY(m.lnMeasure1->isVisible());
        QCOMPARE(m.left_edge->width(), 2);
        QCOMPARE(m.right_edge->width(), 2);
    }

    void colourOptionsColourEveryLineAndStyleOptionsOnlyTheMeasuringPair_data() { test::addWays(); }
    void colourOptionsColourEveryLineAndStyleOptionsOnlyTheMeasuringPair() {
        QFETCH(int, way);
        test::TestSession t;
        Measure& m = screenOf(t);
        showAndActivate(m);
        const std::pair<QRadioButton*, QColor> colours[] = {
            {m.optBlack, QColor(0, 0, 0)}, {m.optYellow, QColor(255, 255, 0)}, {m.optWhite, QColor(255, 255, 255)}};
        for (const auto& [option, colour] : colours) {
            option->setFocus();
            QVERIFY(test::change(option, way));
            for (CanvasLine* line : {m.left_edge, m.right_edge, m.lnHorizPos, m.lnMeasure, m.lnMeasure1})
                QCOMPARE(line->color(), colour);
            QCOMPARE(QApplication::focusWidget(), m.Command1);
        }
        const std::pair<QRadioButton*, Qt::PenStyle> styles[] = {
            {m.optDash, Qt::DashLine}, {m.optDot, Qt::DotLine}, {m.optSolid, Qt::SolidLine}};
        for (const auto& [option, style] : styles) {
            option->setFocus();
            QVERIFY(test::change(option, way));
            QCOMPARE(m.lnMeasure->style(), style);
            QCOMPARE(m.lnMeasure1->style(), style);
            for (CanvasLine* line : {m.left_edge, m.right_edge, m.lnHorizPos}) QCOMPARE(line->style(), Qt::SolidLine);
            QCOMPARE(QApplication::focusWidget(), m.Command1);
        }
        // A click on the option already selected applies it again (the lines
        // start in the system's colours whatever option shows as selected).
        for (CanvasLine* line : {m.left_edge, m.right_edge, m.lnHorizPos, m.lnMeasure, m.lnMeasure1})
            line->setColor(QColor(1, 2, 3));
        m.optWhite->click();
        for (CanvasLine* line : {m.left_edge, m.right_edge, m.lnHorizPos, m.lnMeasure, m.lnMeasure1})
            QCOMPARE(line->color(), QColor(255, 255, 255));
    }

    void everyRepaintDrawsFourBuoyCirclesAndNineteenCrosses() {
        test::TestSession t;
        Measure& m = screenOf(t);
        test::calibrateExactly(t->state);
        const std::vector<CanvasOp> ops = m.picture->overlayOps();
        QCOMPARE(t->state.CrossRadius, 180.0);  // twice the cross size of 90

        std::vector<CanvasOp> circles, points, lines;
        for (const CanvasOp& op : ops) {
            QCOMPARE(op.color, QColor(255, 255, 255));
            (op.kind == CanvasOp::Kind::Circle ? circles : op.kind == CanvasOp::Kind::Point ? points : lines).push_back(op);
        }
        QCOMPARE(circles.size(), std::size_t{4});
        QCOMPARE(points.size(), std::size_t{20});
        QCOMPARE(lines.size(), std::size_t{38});
        // Circles and plus signs in the order upper left, upper right, lower left, lower right.
        const QPointF marks[] = {{1536, 1600}, {4096, 1600}, {1536, 5744}, {4096, 5744}};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(circles[std::size_t(i)].a, marks[i]);
            QCOMPARE(circles[std::size_t(i)].radius, 180.0);
            const QPointF plus[] = {{0, 0}, {0, 5}, {0, -5}, {5, 0}, {-5, 0}};
            for (int k = 0; k < 5; ++k) QCOMPARE(points[std::size_t(5 * i + k)].a, marks[i] + plus[k]);
        }
        // Each cross: a horizontal and a vertical line of 2 x 90 around its point.
        std::vector<PlanePoint> expected;
        for (double x : {0.1, 2.4})
            for (double y : {-27, -68, -109, -150, -191, -232}) expected.push_back(test::exactImageOf(x, y));
        expected.push_back(test::exactImageOf(1.25, 0));
        for (double y : {-27, -68, -109, -150, -191, -232}) expected.push_back(test::exactImageOf(1.25, y));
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
        t->gridSetup().Setup_Cross_size->setValue(30);
        test::calibrateExactly(t->state);  // the calibration screen's load invalidated the setup
        const std::vector<CanvasOp> ops = m.picture->overlayOps();
        QCOMPARE(t->state.CrossRadius, 60.0);
        QCOMPARE(ops.front().radius, 60.0);
        const auto firstLine = std::find_if(ops.begin(), ops.end(),
                                            [](const CanvasOp& op) { return op.kind == CanvasOp::Kind::Line; });
        QVERIFY(firstLine != ops.end());
        QVERIFY(qAbs(firstLine->b.x() - firstLine->a.x() - 60) < 1e-9);
    }

    void withoutACalibrationOnlyTheBuoyMarksAreDrawnAndThePaintShowsThem() {
        test::TestSession t;
        Measure& m = screenOf(t);
        const std::vector<CanvasOp> ops = m.picture->overlayOps();
        QCOMPARE(ops.size(), std::size_t{24});  // no course point can be placed

        // The marks are painted over the picture at a repaint.
        test::calibrateExactly(t->state);
        QImage black(640, 480, QImage::Format_RGB32);
        black.fill(Qt::black);
        t->frames().capture(black);
        m.Form_Activate();
        for (CanvasLine* line : m.picture->lines()) line->setVisible(false);
        const QImage shown = m.picture->render();
        QCOMPARE(shown.size(), QSize(640, 480));
        // The vertical stroke of the cross at the start of the centre line, (2816, 1600) twips.
        int white = 0;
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
        m.chkAuto->setChecked(true);
        m.txtAutoTime->setText(QStringLiteral("1.25"));
        m.Form_Activate();
        QCOMPARE(m.picture->picture(), frame);
        QCOMPARE(m.picture->size(), QSize(400, 300));
        QCOMPARE(m.Timer2->interval(), 1250);
        QVERIFY(m.Timer2->isActive());
        QCOMPARE(t->state.FocusAfterMove, std::int16_t{0});  // no valid setup
        m.btnPause->click();
        QCOMPARE(m.btnPause->text(), QStringLiteral("Resume"));
        QVERIFY(!m.Timer2->isActive());
        m.btnPause->click();
        QCOMPARE(m.btnPause->text(), QStringLiteral("Pause"));
        QVERIFY(m.Timer2->isActive());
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
        m.lnMeasure->setX1(2900 * 15.0);
        m.lnHorizPos->setY1(1900 * 15.0);
        m.pointShown();
        auto* area = test::child<QScrollArea>(m, QStringLiteral("pictureArea"));
        const QRect view(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value(),
                         area->viewport()->width(), area->viewport()->height());
        QVERIFY2(view.contains(2900, 1900), qPrintable(QStringLiteral("%1 %2 %3 %4").arg(view.x()).arg(view.y())
                                                         .arg(view.width()).arg(view.height())));
        // A held key keeps the line in view as it moves.
        m.lnMeasure->setX1(15.0 * 10);
        tick(t, m, {ArrowKey::Right});
        QVERIFY(area->horizontalScrollBar()->value() < 100);
    }

    void anAnswerOutsideAMeasurementGoesBackToFrameSelection() {
        test::TestSession t;
        Measure& m = screenOf(t);
        m.show();
        t->state.FocusAfterMove = 1;
        m.Command1->click();
        QCOMPARE(t->state.MeasureResult, std::int16_t{1});
        QCOMPARE(t->state.FocusAfterMove, std::int16_t{0});
        QVERIFY(!m.isVisible());
        QVERIFY(t->frameSelection().isVisible());
    }

    void closingTheScreenEndsTheProgram() {
        test::TestSession t;
        Measure& m = screenOf(t);
        m.show();
        m.close();
        QCOMPARE(t.programEnded, 1);
    }

    void arrowKeysNeverChangeAnOptionOrATextBox() {
        // The program's own key tracker, as main() sets it up.
        test::TestSession t(test::RecordingPlayerAndProgramKeys{});
        Session& session = *t;
        Measure& m = session.measure();
        m.Timer1->stop();
        showAndActivate(m);
        m.optWhite->setFocus();
        QTest::keyClick(m.optWhite, Qt::Key_Down);
        QTest::keyClick(m.optWhite, Qt::Key_Right);
        QVERIFY(m.optWhite->isChecked());
        QVERIFY(!m.optBlack->isChecked());
        QCOMPARE(QApplication::focusWidget(), m.optWhite);
        // The keys still move the line, at the next tick.
        m.Timer1_Timer();
        QCOMPARE(m.lnMeasure->Y1(), 720.0 + 45);
        QCOMPARE(m.lnMeasure->X1(), 3720.0 + 15);

        m.txtBoatWidth->setFocus();
        m.txtBoatWidth->setCursorPosition(1);
        QTest::keyClick(m.txtBoatWidth, Qt::Key_Left);
        QTest::keyClick(m.txtBoatWidth, Qt::Key_Up);
        QCOMPARE(m.txtBoatWidth->cursorPosition(), 1);
        QCOMPARE(m.txtBoatWidth->text(), QStringLiteral("2.2"));
        QTest::keyClick(m.txtBoatWidth, Qt::Key_5);  // other keys type as usual
        QCOMPARE(m.txtBoatWidth->text(), QStringLiteral("25.2"));

        // Elsewhere in the program the arrow keys work as usual.
        m.hide();
        fSelect& frames = session.frameSelection();
        showAndActivate(frames);
        frames.Text1->setText(QStringLiteral("1234"));
        frames.Text1->setFocus();
        frames.Text1->setCursorPosition(2);
        QTest::keyClick(frames.Text1, Qt::Key_Left);
        QCOMPARE(frames.Text1->cursorPosition(), 1);
    }

    void theScreensControlsIgnoreArrowKeysWithAnyKeyState() {
        test::TestSession t;
        Measure& m = screenOf(t);
        showAndActivate(m);
        m.optDash->click();
        m.optDash->setFocus();
        QTest::keyClick(m.optDash, Qt::Key_Down);
        QTest::keyClick(m.optDash, Qt::Key_Up);
        QVERIFY(m.optDash->isChecked());
        QCOMPARE(m.lnMeasure->style(), Qt::DashLine);
        m.txtAutoTime->setFocus();
        m.txtAutoTime->setCursorPosition(0);
        QTest::keyClick(m.txtAutoTime, Qt::Key_Right);
        QCOMPARE(m.txtAutoTime->cursorPosition(), 0);
    }
};

QTEST_MAIN(MeasureScreenTest)
#include "measure_screen_test.moc"
