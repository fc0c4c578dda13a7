// The check against more buoys on the calibration screen: the standard buoys
// to begin with, a buoy chosen in the table and clicked on the picture, its
// residual once the calibration stands, the flag over 10 cm, the survey
// uncertainty, bad input, and the buoys kept beside a saved setup file.
#include "test_session.h"
#include "accessible_text.h"
#include "calibration/grid_setup.h"
#include "calibration_helpers.h"
#include "core/check_buoys.h"
#include "core/transform.h"
#include "model/calibration.h"
#include "model/pass.h"
#include "platform/canvas.h"
#include "platform/window_fit.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>
#include <QtTest>
#include <cmath>

using namespace wl;
using wl::test::child;

namespace {

QTableWidget* table(Grid_Setup& g) { return child<QTableWidget>(g, "tblCheckBuoys"); }
QString cellText(Grid_Setup& g, int row, int column) { return table(g)->item(row, column)->text(); }

// Chooses a buoy in the table and clicks the picture at `pixel`.
void clickCheckBuoy(Grid_Setup& g, int row, QPointF pixel) {
    table(g)->selectRow(row);
    QTest::mouseClick(child<PictureCanvas>(g, "picture"), Qt::LeftButton, Qt::NoModifier,
                      QPoint(int(std::lround(pixel.x())), int(std::lround(pixel.y()))));
}

// The pixel at which the working calibration shows a course point.
QPointF pixelOf(const PassState& s, PlanePoint course) {
    const auto image = courseToImage(s.TransformCoefficients, course);
    if (!image) qFatal("the calibration cannot place the course point");
    return {image->x / 15, image->y / 15};
}

// Types into a table cell: the text the cell's editor commits.
void typeInCell(QTableWidget* t, int row, int column, const QString& text) { t->item(row, column)->setText(text); }

}  // namespace

class CheckBuoyPanelTest : public QObject {
    Q_OBJECT

private slots:
    void theStandardBuoysAreOfferedAndAClickedOneShowsItsResidual() {
        test::TestSession t;
        Grid_Setup& g = test::openGridSetup(t);
        // A window of its own, from "Check Buoys" on the menu bar; it goes with the screen.
        auto* window = child<QWidget>(g, "frameCheckBuoys");
        QVERIFY(!window->isVisible());
        child<QAction>(g, "mnuCheckBuoys")->trigger();
        QVERIFY(window->isVisible() && window->isWindow());
        QCOMPARE(table(g)->rowCount(), 18);
        QCOMPARE(cellText(g, 0, 0), QStringLiteral("Right guide 27 m"));
        QCOMPARE(cellText(g, 0, 1), QStringLiteral(".1"));
        QCOMPARE(cellText(g, 0, 2), QStringLiteral("-27"));
        QCOMPARE(cellText(g, 16, 0), QStringLiteral("Left guide 232 m"));
        QCOMPARE(cellText(g, 16, 1), QStringLiteral("2.4"));
        auto* summary = child<QLabel>(g, "lblCheckSummary");
        QVERIFY(summary->text().startsWith("No check buoy clicked"));

        // A check buoy's click moves no gate buoy mark and leaves the setup as it was.
        test::placeMarks(g);
        const PassState before = t->state;
        clickCheckBuoy(g, 15, {470, 560});  // right guide 232 m, clicked before "Complete"
        QCOMPARE(t->state.mark(Corner::LowerRight), before.mark(Corner::LowerRight));
        QCOMPARE(t->state.SetupValid, 0.0);
        QCOMPARE(cellText(g, 15, 3), QStringLiteral("470.00, 560.00"));
        QCOMPARE(cellText(g, 15, 4), QString());  // no residual of a calibration that does not stand
        QVERIFY(summary->text().startsWith("1 clicked. Complete the calibration"));
        QCOMPARE(table(g)->currentRow(), 16);  // the next buoy is chosen for the next click

        // Choosing a gate buoy ends the check buoys' turn: the click moves the mark.
        test::selectorOf(g, Corner::UpperLeft)->click();
        QVERIFY(table(g)->selectedItems().isEmpty());

        child<QPushButton>(g, "Load")->click();  // Complete
        QCOMPARE(t->state.SetupValid, 1.0);
        const std::vector<CheckBuoy>& buoys = t->pass().calibration().checkBuoys();
        // Where the calibration shows the right guide buoy at 232 m, to the
        // pixel: a small residual. The left guide clicked 30 pixels aside: flagged.
        clickCheckBuoy(g, 15, pixelOf(t->state, buoys[15].course));
        const QPointF left = pixelOf(t->state, buoys[16].course);
        clickCheckBuoy(g, 16, left + QPointF(30, 0));
        const CalibrationCheck check = t->pass().calibration().check();
        QCOMPARE(check.clicked, 2);
        QVERIFY(std::abs(check.residuals[15]->across) < 0.02);
        QVERIFY(check.residuals[16]->flagged);
        QCOMPARE(cellText(g, 15, 4).endsWith('!'), false);
        QVERIFY2(cellText(g, 16, 4).endsWith(" !"), qPrintable(cellText(g, 16, 4)));
        QCOMPARE(cellText(g, 16, 4), QString::number(check.residuals[16]->across * 100, 'f', 1) + " !");
        QVERIFY2(summary->text().startsWith("2 clicked: RMS across the course ") &&
                     summary->text().endsWith(", 1 over 10 cm"),
                 qPrintable(summary->text()));

        // "Clear Click" forgets the chosen buoy's click.
        table(g)->selectRow(16);
        child<QPushButton>(g, "btnClearCheckClick")->click();
        QVERIFY(!t->pass().calibration().checkBuoys()[16].image);
        QVERIFY2(summary->text().endsWith(", none over 10 cm"), qPrintable(summary->text()));

        // The pass file keeps the clicked buoy with the calibration the measurement uses.
        QCOMPARE(t->pass().record().calibration.checkBuoys, t->pass().calibration().checkBuoys());
        g.hide();
        QVERIFY(!window->isVisible());
    }

    // "Left guide 109 m" clicked on the left guide buoy at 150 m: the click
    // fits across the course but lies 41 m along it, so it is flagged as
    // probably on another buoy. The window reads well: whole names, pixels to
    // two decimals, no scroll bar; "Close" and Escape close it; it lies where
    // the desktop's panel leaves room.
    void aClickOnAnotherStationsBuoyIsFlaggedAndTheWindowReadsWell() {
        const QRect available(0, 0, 1366, 728);  // a panel along the bottom of a 1366 x 768 screen
        test::TestSession t(test::OnScreen{{1366, 768}, available});
        Grid_Setup& g = test::openGridSetup(t);
        g.move(0, 0);
        test::calibrate(g);
        child<QAction>(g, "mnuCheckBuoys")->trigger();
        auto* window = child<QWidget>(g, "frameCheckBuoys");
        QVERIFY(window->isVisible());
        const QRect outer(window->pos(), window->size() + kAssumedWindowFrame);
        QVERIFY2(available.contains(outer), qPrintable(QStringLiteral("%1,%2 %3 x %4").arg(outer.x()).arg(outer.y())
                                                           .arg(outer.width()).arg(outer.height())));

        const std::vector<CheckBuoy>& buoys = t->pass().calibration().checkBuoys();
        QCOMPARE(QString::fromStdString(buoys[7].name), QStringLiteral("Left guide 109 m"));
        QCOMPARE(QString::fromStdString(buoys[10].name), QStringLiteral("Left guide 150 m"));
        const QPointF at = pixelOf(t->state, buoys[10].course);
        clickCheckBuoy(g, 7, at);
        const CalibrationCheck check = t->pass().calibration().check();
        QVERIFY(!check.residuals[7]->flagged);
        QVERIFY(std::abs(check.residuals[7]->along + 41) < 1);
        QVERIFY(check.residuals[7]->wrongBuoy);
        QVERIFY2(cellText(g, 7, 5).endsWith(" ?"), qPrintable(cellText(g, 7, 5)));
        QVERIFY(table(g)->item(7, 5)->toolTip().contains(QStringLiteral("probably another buoy was clicked")));
        auto* summary = child<QLabel>(g, "lblCheckSummary");
        QVERIFY2(summary->text().contains(QStringLiteral("none over 10 cm. 1 probably on the wrong buoy")),
                 qPrintable(summary->text()));
        QVERIFY(!summary->styleSheet().isEmpty());
        QCOMPARE(test::staleAccessibleTexts(*window), QStringList());
        QCOMPARE(test::staleAccessibleTexts(g), QStringList());
        // Pixels of the picture, to two decimals.
        QCOMPARE(cellText(g, 7, 3), QStringLiteral("%1.00, %2.00").arg(std::lround(at.x())).arg(std::lround(at.y())));
        for (int row = 0; row < table(g)->rowCount(); ++row)
            QVERIFY2(table(g)->horizontalHeader()->sectionSize(0) >=
                         table(g)->fontMetrics().horizontalAdvance(cellText(g, row, 0)),
                     qPrintable(cellText(g, row, 0)));
        QVERIFY(!table(g)->horizontalScrollBar()->isVisible());

        QTest::keyClick(table(g), Qt::Key_Escape);
        QVERIFY(!window->isVisible());
        child<QAction>(g, "mnuCheckBuoys")->trigger();
        QVERIFY(window->isVisible());
        child<QPushButton>(*window, "btnCloseCheckBuoys")->click();
        QVERIFY(!window->isVisible());
    }

    void positionsAndTheSurveyUncertaintyAreEditedAndBadInputIsRefused() {
        test::TestSession t;
        Grid_Setup& g = test::openGridSetup(t);
        typeInCell(table(g), 2, 1, QStringLiteral("13.5"));
        QCOMPARE(t->pass().calibration().checkBuoys()[2].course.x, 13.5);
        typeInCell(table(g), 2, 2, QStringLiteral("twenty"));
        QCOMPARE(t.dialogs.messageTexts(),
                 QStringList{"\"twenty\" is not a course position in metres; the buoy keeps -27."});
        QCOMPARE(t->pass().calibration().checkBuoys()[2].course.y, -27.0);
        QCOMPARE(cellText(g, 2, 2), QStringLiteral("-27"));
        typeInCell(table(g), 2, 0, QStringLiteral("  "));  // an empty name keeps the name
        QCOMPARE(cellText(g, 2, 0), QStringLiteral("Skier buoy 27 m"));

        child<QPushButton>(g, "btnAddCheckBuoy")->click();
        QCOMPARE(table(g)->rowCount(), 19);
        QCOMPARE(table(g)->currentRow(), 18);
        child<QPushButton>(g, "btnRemoveCheckBuoy")->click();
        QCOMPARE(table(g)->rowCount(), 18);

        auto* survey = child<QLineEdit>(g, "txtSurveyUncertainty");
        QCOMPARE(survey->text(), QStringLiteral(".02"));
        for (const char* bad : {"-0.01", "x", "2"}) {
            survey->setText(QString::fromLatin1(bad));
            QCOMPARE(t->pass().calibration().surveyUncertainty(), 0.02);
            QVERIFY(!survey->styleSheet().isEmpty());
        }
        survey->setText(QStringLiteral("0.035"));
        QCOMPARE(t->pass().calibration().surveyUncertainty(), 0.035);
        QVERIFY(survey->styleSheet().isEmpty());
        QCOMPARE(t->pass().record().calibration.surveyUncertainty, 0.035);

        // "Standard Positions" asks before it forgets clicks, and puts the standard buoys back.
        clickCheckBuoy(g, 0, {300, 300});
        t.dialogs.answerMessage(MessageAnswer::No);
        child<QPushButton>(g, "btnStandardCheckBuoys")->click();
        QVERIFY(t->pass().calibration().checkBuoys()[0].image);
        t.dialogs.answerMessage(MessageAnswer::Yes);
        child<QPushButton>(g, "btnStandardCheckBuoys")->click();
        QCOMPARE(t->pass().calibration().checkBuoys(), standardCheckBuoys());
    }

    void theBuoysGoBesideASavedSetupFileAndComeBackWithIt() {
        test::TestSession t;
        Grid_Setup& g = test::openGridSetup(t);
        test::calibrate(g);
        clickCheckBuoy(g, 15, {470, 560});
        const std::vector<CheckBuoy> clicked = t->pass().calibration().checkBuoys();
        const QString setup = t.path(QStringLiteral("lake.ipt"));
        t.dialogs.answerSave(setup).answerInput(QStringLiteral("north tower"));
        child<QAction>(g, "gridSave")->trigger();
        QVERIFY2(QFile::exists(setup), qPrintable(t.dialogs.messageTexts().join('\n')));
        QVERIFY(QFile::exists(t.path(QStringLiteral("lake.check.txt"))));

        t.dialogs.answerMessage(MessageAnswer::Yes);
        child<QPushButton>(g, "btnStandardCheckBuoys")->click();
        QVERIFY(t->pass().calibration().checkBuoys() != clicked);
        t.dialogs.answerOpen(setup);
        child<QAction>(g, "gridLoad")->trigger();
        QCOMPARE(t->pass().calibration().checkBuoys(), clicked);
        QCOMPARE(cellText(g, 15, 3), QStringLiteral("470.00, 560.00"));

        // A damaged side file is told of; the buoys stay as they were.
        QFile side(t.path(QStringLiteral("lake.check.txt")));
        QVERIFY(side.open(QIODevice::WriteOnly | QIODevice::Truncate));
        side.write("not a check buoy file\r\n");
        side.close();
        t.dialogs.clearCalls();
        t.dialogs.answerOpen(setup);
        child<QAction>(g, "gridLoad")->trigger();
        QVERIFY2(t.dialogs.lastMessage().endsWith("The check buoys stay as they were."),
                 qPrintable(t.dialogs.lastMessage()));
        QCOMPARE(t->pass().calibration().checkBuoys(), clicked);
    }
};

QTEST_MAIN(CheckBuoyPanelTest)
#include "check_buoy_panel_test.moc"
