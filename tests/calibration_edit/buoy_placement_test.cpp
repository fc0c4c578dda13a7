// Placing the gate buoy marks: clicks, the micro-adjust arrows, the lock, the
// cross size, the field-edit reaction and the two draggable labels.
#include "test_session.h"
#include "calibration/grid_setup.h"
#include "calibration_edit/label_drag.h"
#include "calibration_helpers.h"
#include "platform/canvas.h"
#include "ways_to_change.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

using namespace wl;
using wl::test::child;

namespace {

// Colour of the cross drawn at a mark's new position in every expected move.
const QColor kWhite(255, 255, 255);
// Colour of the circle and cross drawn over a mark's old position in every expected move.
const QColor kMagenta(255, 0, 255);
// Exact message expected when locking is refused; compared whole, so any change to the wording
// must be made here too.
const QString kCannotLock = QStringLiteral("Cannot Lock Grid Until buoy positions have been entered for all four buoys");

// One expected line op from (x1, y1) to (x2, y2), with radius 0 and width 2.
CanvasOp line(double x1, double y1, double x2, double y2, QColor c) {
    return {CanvasOp::Kind::Line, {x1, y1}, {x2, y2}, 0, c, 2};
}

// The ops of moving one mark from `from` to `to`.
std::vector<CanvasOp> moveOps(MarkPosition from, MarkPosition to, double crossRadius = 180, double v = 90) {
    // The five ops are the magenta circle of radius crossRadius at `from`, the magenta horizontal
    // and vertical arms at `from`, then the white horizontal and vertical arms at `to`. The
    // old-position arms are always ±105, whatever `v` is; `v` only sets the half-length of the new
    // arms. For example, moveOps({1500, 1500}, {1500, 1515}, 180, 75) gives white arms from x 1425
    // to 1575 and from y 1440 to 1590.
    return {{CanvasOp::Kind::Circle, {from.x, from.y}, {}, crossRadius, kMagenta, 2},
            line(from.x - 105, from.y, from.x + 105, from.y, kMagenta),
            line(from.x, from.y - 105, from.x, from.y + 105, kMagenta),
            line(to.x - v, to.y, to.x + v, to.y, kWhite),
            line(to.x, to.y - v, to.x, to.y + v, kWhite)};
}

// Converts a click pixel to the twips the marks are stored in, at 15 per pixel: {400, 200} gives
// {6000, 3000}.
MarkPosition twips(QPoint pixel) { return {pixel.x() * 15.0, pixel.y() * 15.0}; }

}  // namespace

class BuoyPlacementTest : public QObject {
    Q_OBJECT

private slots:
    // No buoy has been chosen before the click, so nothing is drawn and the field keeps its "auto"
    // text.
    void aClickWithoutASelectedBuoyDoesNothing() {
        test::TestSession t;
        Grid_Setup& g = test::openGridSetup(t);
        QTest::mouseClick(child<PictureCanvas>(g, "picture"), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
        QVERIFY(child<PictureCanvas>(g, "picture")->ops().empty());
        QCOMPARE(child<QLineEdit>(g, "upper_left_x")->text(), QStringLiteral("auto"));
    }

    // The loupe leaves in view the other buoy of the gate being marked (on its
    // row) and the buoys marked before; it does not jump about while it can stay.
    void theLoupeLeavesTheNextGateBuoyInView() {
        test::TestSession t;
        Grid_Setup& g = test::openGridSetup(t);
        g.resize(1200, 760);
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        child<QCheckBox>(g, "chkLoupe")->setChecked(true);
        auto* loupe = child<QWidget>(g, "loupe");
        QWidget* viewport = child<QScrollArea>(g, "pictureArea")->viewport();
        auto* picture = child<PictureCanvas>(g, "picture");
        const auto onViewport = [&](QPoint pixel) { return picture->mapTo(viewport, pixel); };
        // Counts a pixel as covered if it lies within 10 pixels of the loupe's rectangle, so a
        // mark just at the loupe's edge also fails the test.
        const auto covers = [&](QPoint pixel) { return loupe->geometry().adjusted(-10, -10, 10, 10).contains(onViewport(pixel)); };
        test::placeMark(g, Corner::UpperLeft, test::kMarkPixels[0]);
        QVERIFY(loupe->isVisible());
        // Nothing of the upper gate's row under the loupe: the upper right buoy shows.
        const int row = onViewport(test::kMarkPixels[0]).y();
        // The first mark's row, in viewport coordinates, must lie more than 10 pixels above or
        // below the loupe. The message prints the row and the loupe's span when it fails.
        QVERIFY2(row < loupe->geometry().top() - 10 || row > loupe->geometry().bottom() + 10,
                 qPrintable(QStringLiteral("row %1, loupe %2..%3").arg(row).arg(loupe->geometry().top()).arg(loupe->geometry().bottom())));
        const QPoint first = loupe->pos();
        test::placeMark(g, Corner::UpperRight, test::kMarkPixels[1]);
        // The loupe's position is taken after the first mark and compared after the second, so any
        // move between them fails here.
        QCOMPARE(loupe->pos(), first);  // still clear: it stays
        test::placeMark(g, Corner::LowerLeft, test::kMarkPixels[2]);
        // After the third mark, none of the three marked pixels may be under the loupe or within
        // its 10-pixel margin.
        for (int k = 0; k < 3; ++k) QVERIFY2(!covers(test::kMarkPixels[static_cast<std::size_t>(k)]), qPrintable(QString::number(k)));
    }

    void fourClicksPlaceTheFourMarks() {
        test::TestSession t;
        Grid_Setup& g = test::openGridSetup(t);
        // At 15 twips per pixel, {400, 200} becomes {6000, 3000}. The text fields show
        // non-negative values with a leading blank.
        test::placeMark(g, Corner::UpperLeft, {400, 200});
        // The first placement overdraws the never-set mark at (0, 0).
        QCOMPARE(child<PictureCanvas>(g, "picture")->ops(), moveOps({0, 0}, {6000, 3000}));
        QCOMPARE(child<QLineEdit>(g, "upper_left_x")->text(), QStringLiteral(" 6000"));
        QCOMPARE(child<QLineEdit>(g, "upper_left_y")->text(), QStringLiteral(" 3000"));

        test::placeMark(g, Corner::UpperRight, {480, 200});
        // The right button and the middle button place marks just as the left one does.
        test::placeMark(g, Corner::LowerLeft, {200, 633}, Qt::RightButton);  // every button counts
        test::placeMark(g, Corner::LowerRight, {600, 633}, Qt::MiddleButton);
        const PassState& s = t->state;
        for (Corner c : kCornerOrder) {
            // The pixels clicked above must match kMarkPixels in corner order for these
            // comparisons to hold. Each corner's mark is checked against both its mark and the
            // BuoyImage arrays at gateBuoyOf(c).
            const MarkPosition expected = twips(test::kMarkPixels[static_cast<std::size_t>(c)]);
            QCOMPARE(s.mark(c), expected);
            QCOMPARE(s.BuoyImageX[gateBuoyOf(c)], expected.x);
            QCOMPARE(s.BuoyImageY[gateBuoyOf(c)], expected.y);
        }
        QCOMPARE(child<QLineEdit>(g, "lower_right_x")->text(), QStringLiteral(" 9000"));
        QCOMPARE(child<QLineEdit>(g, "lower_left_y")->text(), QStringLiteral(" 9495"));
        QCOMPARE(s.BuoyImageX[UpperRight], 7200.0);
        QCOMPARE(s.BuoyImageX[LowerLeft], 3000.0);
        // Ops pile up and are never cleared between clicks: four moves of five ops each give 20.
        QCOMPARE(child<PictureCanvas>(g, "picture")->ops().size(), std::size_t(4 * 5));

        // Clicking again moves the selected mark from where it was.
        test::placeMark(g, Corner::LowerRight, {610, 640});
        const std::vector<CanvasOp> last(child<PictureCanvas>(g, "picture")->ops().end() - 5, child<PictureCanvas>(g, "picture")->ops().end());
        // The new click {610, 640} gives {9150, 9600}. The erase part starts from the earlier
        // {9000, 9495}, not from the click.
        QCOMPARE(last, moveOps({9000, 9495}, {9150, 9600}));
        // Moving a mark leaves the setup marked not valid.
        QCOMPARE(s.SetupValid, 0.0);
    }

    void theArrowsNudgeBySinglePixels() {
        test::TestSession t;
        Grid_Setup& g = test::openGridSetup(t);
        // {2, 10} gives {30, 150}. Three nudges left give 30 − 3 × 15 = −15, shown as "-15" with
        // no leading blank.
        test::placeMark(g, Corner::UpperRight, {2, 10});  // x = 30 twips
        for (int i = 0; i < 3; ++i) child<QToolButton>(g, "AdjustLeft")->click();
        QCOMPARE(t->state.mark(Corner::UpperRight), (MarkPosition{-15, 150}));
        QCOMPARE(child<QLineEdit>(g, "upper_right_x")->text(), QStringLiteral("-15"));
        QCOMPARE(t->state.BuoyImageX[UpperRight], -15.0);
        child<QToolButton>(g, "AdjustUp")->click();
        child<QToolButton>(g, "AdjustUp")->click();
        child<QToolButton>(g, "AdjustDown")->click();
        child<QToolButton>(g, "AdjustRight")->click();
        // Two ups and one down leave y at 150 − 15 = 135. One right brings x from −15 back to 0.
        QCOMPARE(t->state.mark(Corner::UpperRight), (MarkPosition{0, 135}));
        QCOMPARE(child<QLineEdit>(g, "upper_right_x")->text(), QStringLiteral(" 0"));
        QCOMPARE(child<QLineEdit>(g, "upper_right_y")->text(), QStringLiteral(" 135"));
        const std::vector<CanvasOp> last(child<PictureCanvas>(g, "picture")->ops().end() - 5, child<PictureCanvas>(g, "picture")->ops().end());
        // Only the last five ops are checked. They must be the move of the final nudge alone, from
        // {-15, 135} to {0, 135}.
        QCOMPARE(last, moveOps({-15, 135}, {0, 135}));
        QCOMPARE(child<QLineEdit>(g, "upper_left_x")->text(), QStringLiteral("auto"));  // the others stay
    }

    void theCrossSizeIsUsedByTheNextMoveOnly() {
        test::TestSession t;
        Grid_Setup& g = test::openGridSetup(t);
        test::placeMark(g, Corner::LowerLeft, {100, 100});
        const auto drawn = child<PictureCanvas>(g, "picture")->ops();
        child<QScrollBar>(g, "Setup_Cross_size")->triggerAction(QAbstractSlider::SliderSingleStepSub);
        // One single step down leaves the bar at 75.
        QCOMPARE(child<QScrollBar>(g, "Setup_Cross_size")->value(), 75);
        // Changing the size redraws nothing; the ops stay as they were.
        QCOMPARE(child<PictureCanvas>(g, "picture")->ops(), drawn);
        child<QToolButton>(g, "AdjustDown")->click();
        const std::vector<CanvasOp> last(child<PictureCanvas>(g, "picture")->ops().end() - 5, child<PictureCanvas>(g, "picture")->ops().end());
        // The next move uses 75 as the half-length of the new white arms. The old-position circle
        // radius stays 180, and the nudge adds 15 to y: 1500 → 1515.
        QCOMPARE(last, moveOps({1500, 1500}, {1500, 1515}, 180, 75));
        child<QScrollBar>(g, "Setup_Cross_size")->setValue(200);
        // Setting 200 is clamped to the bar's maximum, 105.
        QCOMPARE(child<QScrollBar>(g, "Setup_Cross_size")->value(), 105);
    }

    // Whichever way the box changes: a click, the space key or assistive software.
    void theLockRefusesWhileABuoyIsNotPlaced_data() { test::addWays(); }
    // Three marks are placed and the lower right x field still reads "auto". Each of the ways from
    // addWays must then give the same single refusal and leave the box unchecked.
    void theLockRefusesWhileABuoyIsNotPlaced() {
        QFETCH(int, way);
        test::TestSession t;
        Grid_Setup& g = test::openGridSetup(t);
        test::placeMark(g, Corner::UpperLeft, {10, 10});
        test::placeMark(g, Corner::UpperRight, {20, 10});
        test::placeMark(g, Corner::LowerLeft, {10, 20});
        QVERIFY(test::change(child<QCheckBox>(g, "chkboxGridLock"), way));
        QCOMPARE(t.dialogs.messageTexts(), QStringList{kCannotLock});
        // The refusal has an empty title and only an Ok button.
        QVERIFY(t.dialogs.lastMessageRequest()->title.isEmpty());
        QCOMPARE(t.dialogs.lastMessageRequest()->buttons, MessageButtons::Ok);
        QVERIFY(!child<QCheckBox>(g, "chkboxGridLock")->isChecked());
        QVERIFY(child<QLabel>(g, "gridLockedLabel")->isHidden());

        // Only the x fields are looked at.
        child<QLineEdit>(g, "lower_right_x")->setText(QStringLiteral("1"));
        // Once the lower right x has any value, the lock is accepted even though its y reads
        // "auto". The message count staying at 1 shows no second refusal.
        child<QLineEdit>(g, "lower_right_y")->setText(QStringLiteral("auto"));
        QVERIFY(test::change(child<QCheckBox>(g, "chkboxGridLock"), way));
        QCOMPARE(t.dialogs.messageTexts().size(), 1);
        QVERIFY(child<QCheckBox>(g, "chkboxGridLock")->isChecked());
        QVERIFY(!child<QLabel>(g, "gridLockedLabel")->isHidden());
        // A second change unlocks and hides the locked label again.
        QVERIFY(test::change(child<QCheckBox>(g, "chkboxGridLock"), way));
        QVERIFY(child<QLabel>(g, "gridLockedLabel")->isHidden());
    }

    void theLockedMarksMoveTogether_data() { test::addWays(); }
    void theLockedMarksMoveTogether() {
        QFETCH(int, way);
        test::TestSession t;
        Grid_Setup& g = test::openGridSetup(t);
        test::placeMarks(g);
        // A copy taken before locking, so each mark's shift can be checked against where it was.
        const PassState before = t->state;
        QVERIFY(test::change(child<QCheckBox>(g, "chkboxGridLock"), way));
        QVERIFY(t.dialogs.messageTexts().isEmpty());
        QVERIFY(child<QCheckBox>(g, "chkboxGridLock")->isChecked());
        QVERIFY(!child<QLabel>(g, "gridLockedLabel")->isHidden());

        test::placeMark(g, Corner::UpperRight, {490, 190});
        // Clicking {490, 190} puts the upper right mark at {7350, 2850}. Its shift from {7200,
        // 3000} is dx 150 and dy −150, and every other mark must move by the same amount.
        const double dx = 7350 - 7200, dy = 2850 - 3000;
        const PassState& s = t->state;
        QCOMPARE(s.mark(Corner::UpperRight), (MarkPosition{7350, 2850}));
        for (Corner c : {Corner::UpperLeft, Corner::LowerLeft, Corner::LowerRight}) {
            const MarkPosition was = before.mark(c);
            QCOMPARE(s.mark(c), (MarkPosition{was.x + dx, was.y + dy}));
            QCOMPARE(s.BuoyImageX[gateBuoyOf(c)], was.x + dx);
            QCOMPARE(s.BuoyImageY[gateBuoyOf(c)], was.y + dy);
        }
        // Lower left, traced: 3000 + 150 = 3150 and 9495 − 150 = 9345.
        QCOMPARE(child<QLineEdit>(g, "lower_left_x")->text(), QStringLiteral(" 3150"));
        QCOMPARE(child<QLineEdit>(g, "lower_left_y")->text(), QStringLiteral(" 9345"));

        child<QToolButton>(g, "AdjustRight")->click();
        // With the lock on, one nudge right adds 15 twips to all four marks, on top of the earlier
        // shift.
        for (Corner c : kCornerOrder) QCOMPARE(s.mark(c).x, before.mark(c).x + dx + 15);
    }

    void withTheLockAndNoSelectionOnlyTheArrowsMove() {
        test::TestSession t;
        Grid_Setup& g = test::openGridSetup(t);
        // Giving each x field a value is enough for the lock to be accepted. The y fields are left
        // as they are.
        for (QLineEdit* x : {child<QLineEdit>(g, "upper_left_x"), child<QLineEdit>(g, "upper_right_x"), child<QLineEdit>(g, "lower_left_x"), child<QLineEdit>(g, "lower_right_x")}) x->setText("0");
        child<QCheckBox>(g, "chkboxGridLock")->click();
        QVERIFY(child<QCheckBox>(g, "chkboxGridLock")->isChecked());
        // Locked but with no buoy selected, a click on the picture draws nothing.
        QTest::mouseClick(child<PictureCanvas>(g, "picture"), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
        QVERIFY(child<PictureCanvas>(g, "picture")->ops().empty());
        child<QToolButton>(g, "AdjustUp")->click();
        // All marks start at (0, 0), so one nudge up leaves each at (0, −15). Four moves of five
        // ops give 20.
        for (Corner c : kCornerOrder) QCOMPARE(t->state.mark(c), (MarkPosition{0, -15}));
        QCOMPARE(child<PictureCanvas>(g, "picture")->ops().size(), std::size_t(4 * 5));
    }

    void withoutLockOrSelectionTheArrowsDoNothing() {
        test::TestSession t;
        Grid_Setup& g = test::openGridSetup(t);
        // With neither a lock nor a selection, all four arrows are clicked and none draws or
        // changes a field.
        for (QToolButton* arrow : {child<QToolButton>(g, "AdjustUp"), child<QToolButton>(g, "AdjustDown"), child<QToolButton>(g, "AdjustLeft"), child<QToolButton>(g, "AdjustRight")}) arrow->click();
        QVERIFY(child<PictureCanvas>(g, "picture")->ops().empty());
        QCOMPARE(child<QLineEdit>(g, "upper_left_x")->text(), QStringLiteral("auto"));
    }

    void everyCalibrationFieldEditMakesTheSetupNotValid_data() {
        QTest::addColumn<int>("field");
        // One row per calibration field index, from 0 to kCalibrationFields − 1, named by its
        // number.
        for (int i = 0; i < kCalibrationFields; ++i) QTest::newRow(QByteArray::number(i).constData()) << i;
    }
    void everyCalibrationFieldEditMakesTheSetupNotValid() {
        QFETCH(int, field);
        test::TestSession t;
        Grid_Setup& g = test::openGridSetup(t);
        // Reaches a valid setup with accuracy labels shown, so the edit below has something to
        // undo.
        test::calibrate(g);
        child<QPushButton>(g, "btnAccuracyCheck")->click();
        QVERIFY(!child<QLabel>(g, "AccuracyIndicator0")->isHidden());
        QCOMPARE(t->state.SetupValid, 1.0);
        // Any text, even a partly numeric one like "12abc", invalidates the setup. It also changes
        // the state icon and hides the check button, both accuracy group boxes and every accuracy
        // label.
        test::fieldOf(g, CalibrationField(field))->setText(QStringLiteral("12abc"));
        QCOMPARE(t->state.SetupValid, 0.0);
        QCOMPARE(g.stateIconName(), QStringLiteral("msgbox03"));
        QVERIFY(child<QPushButton>(g, "btnAccuracyCheck")->isHidden());
        QVERIFY(child<QGroupBox>(g, "fmAccuracyDisplay")->isHidden());
        QVERIFY(child<QGroupBox>(g, "fmAccuracyConfig")->isHidden());
        for (QLabel* label : test::accuracyIndicators(g)) QVERIFY(label->isHidden());
    }

    void surveyAndJumpFieldsKeepTheirLeadingNumber_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("number and letters") << int(CalibrationField::UrSurveyX) << "12m" << 12.0;
        QTest::newRow("letters first") << int(CalibrationField::LrSurveyY) << "m12" << 0.0;
        // Cases traced: "12m" keeps 12, "m12" has no leading number and gives 0, and " -.5" skips
        // the blank and reads a sign and a bare decimal as −0.5.
        QTest::newRow("blank and sign") << int(CalibrationField::UlSurveyY) << " -.5" << -0.5;
        QTest::newRow("lower left") << int(CalibrationField::LlSurveyX) << "2.45" << 2.45;
    }
    void surveyAndJumpFieldsKeepTheirLeadingNumber() {
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(double, value);
        test::TestSession t;
        Grid_Setup& g = test::openGridSetup(t);
        test::fieldOf(g, CalibrationField(field))->setText(text);
        const PassState& s = t->state;
        // Each row's field maps to the one state array element it should write. A row with no case
        // here fails through the default branch.
        switch (CalibrationField(field)) {
            case CalibrationField::UrSurveyX: QCOMPARE(s.BuoySurveyX[UpperRight], value); break;
            case CalibrationField::LrSurveyY: QCOMPARE(s.BuoySurveyY[LowerRight], value); break;
            case CalibrationField::UlSurveyY: QCOMPARE(s.BuoySurveyY[UpperLeft], value); break;
            case CalibrationField::LlSurveyX: QCOMPARE(s.BuoySurveyX[LowerLeft], value); break;
            default: QFAIL("no such row");
        }
    }

    void theJumpFieldsSetBothCopies() {
        test::TestSession t;
        Grid_Setup& g = test::openGridSetup(t);
        child<QLineEdit>(g, "jump_x")->setText(QStringLiteral("1.25"));
        // The trailing " m" is dropped, so −300 is read. Both the jump value and its Stored copy
        // take each number.
        child<QLineEdit>(g, "jump_y")->setText(QStringLiteral("-300 m"));
        QCOMPARE(t->state.JumpSurveyX, 1.25);
        QCOMPARE(t->state.StoredJumpSurveyX, 1.25);
        QCOMPARE(t->state.JumpSurveyY, -300.0);
        QCOMPARE(t->state.StoredJumpSurveyY, -300.0);
    }

    void aTypedImagePositionDoesNotMoveTheMark() {
        test::TestSession t;
        Grid_Setup& g = test::openGridSetup(t);
        test::placeMark(g, Corner::UpperLeft, {10, 10});
        // Typing into the image x field does not move the mark. It stays at 10 × 15 = 150 twips in
        // the mark and in BuoyImageX.
        child<QLineEdit>(g, "upper_left_x")->setText(QStringLiteral("4000"));
        QCOMPARE(t->state.mark(Corner::UpperLeft), (MarkPosition{150, 150}));
        QCOMPARE(t->state.BuoyImageX[UpperLeft], 150.0);
    }

    void theCrossSizeLabelDragsItsScrollBarAlong() {
        test::TestSession t;
        Grid_Setup& g = test::openGridSetup(t);
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        const QPoint label = child<QLabel>(g, "CrossSizeLabel")->pos(), bar = child<QScrollBar>(g, "Setup_Cross_size")->pos();
        const QPoint locked = child<QLabel>(g, "gridLockedLabel")->pos();
        // Pressed at (5, 5) and moved to (25, −5), an offset of (20, −10). The release point is
        // not used, and both the label and its scroll bar keep that offset while the locked label
        // stays put.
        QTest::mousePress(child<QLabel>(g, "CrossSizeLabel"), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QVERIFY(g.crossSizeDrag().dragging());
        QTest::mouseMove(child<QLabel>(g, "CrossSizeLabel"), QPoint(25, -5));
        QTest::mouseRelease(child<QLabel>(g, "CrossSizeLabel"), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QVERIFY(!g.crossSizeDrag().dragging());
        QCOMPARE(child<QLabel>(g, "CrossSizeLabel")->pos(), label + QPoint(20, -10));
        QCOMPARE(child<QScrollBar>(g, "Setup_Cross_size")->pos(), bar + QPoint(20, -10));
        QCOMPARE(child<QLabel>(g, "gridLockedLabel")->pos(), locked);

        // A move without a press does not drag.
        QTest::mouseMove(child<QLabel>(g, "CrossSizeLabel"), QPoint(40, 40));
        QCOMPARE(child<QLabel>(g, "CrossSizeLabel")->pos(), label + QPoint(20, -10));
        // Once dragged it stays where it was left when the window is laid out again.
        g.resize(g.size() + QSize(40, 0));
        QCoreApplication::processEvents();
        QCOMPARE(child<QLabel>(g, "CrossSizeLabel")->pos(), label + QPoint(20, -10));
    }

    void theLockedLabelDragsAlone() {
        test::TestSession t;
        Grid_Setup& g = test::openGridSetup(t);
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        // Drives the drag object directly instead of sending mouse events. The position is read
        // after MouseDown, so only the move is measured: (−7, 13) − (3, 3) gives (−10, 10).
        g.lockedLabelDrag().MouseDown({3, 3});
        const QPoint locked = child<QLabel>(g, "gridLockedLabel")->pos(), bar = child<QScrollBar>(g, "Setup_Cross_size")->pos();
        g.lockedLabelDrag().MouseMove({-7, 13});
        g.lockedLabelDrag().MouseUp();
        QCOMPARE(child<QLabel>(g, "gridLockedLabel")->pos(), locked + QPoint(-10, 10));
        // The locked label moves alone; the cross-size bar stays where it was.
        QCOMPARE(child<QScrollBar>(g, "Setup_Cross_size")->pos(), bar);
    }
};

QTEST_MAIN(BuoyPlacementTest)
#include "buoy_placement_test.moc"
