// The calibration screen's lifecycle: creation, "Complete", the grid slots,
// exit, activation and close.
#include "calibration/grid_setup.h"
#include "calibration_helpers.h"
#include "core/setup_file.h"
#include "core/transform.h"
#include "frames/fselect.h"
#include "start/form1.h"
#include "recording_player.h"
#include "platform/canvas.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QtTest>

using namespace wl;
using wl::test::child;

namespace {

// Message shown when Complete is pressed while any mark still reads "auto" or any survey field
// reads "input"; the refusal tests compare the whole message list against it.
const QString kNotAllSet = QStringLiteral("Warning - Not all parameters have been set up on grid");
// Message shown when the marks and survey points admit no single transform, as when two marks
// share one pixel position.
const QString kNoUniqueSolution = QStringLiteral("No Unique Solution - Re-enter data");
// Yes/No question that Exit and the close button raise when the setup is not valid; a Yes answer
// lets the screen go without changing the marks or the calibration.
const QString kLeaveQuestion = QStringLiteral("Do you want to leave the grid setup with the grid setup not complete?");

// Collects every calibration field's text in CalibrationField order, so the list has
// kCalibrationFields entries and can be compared whole before and after an action.
QStringList fieldTexts(Grid_Setup& g) {
    QStringList texts;
    for (int i = 0; i < kCalibrationFields; ++i) texts << test::fieldOf(g, CalibrationField(i))->text();
    return texts;
}

// Splits the results log on '\n' only, so each line keeps its trailing '\r'; the expected log
// lines below end in "\r" for this reason.
QList<QByteArray> logLines(test::TestSession& t) { return t.readFile("results_file.txt").split('\n'); }

}  // namespace

// Each slot builds its own TestSession, so no state, dialog answer or log line carries over from
// one test to the next.
class GridSetupTest : public QObject {
    Q_OBJECT

private slots:
    // Checks the freshly opened screen: the shown picture is the exact frame passed in, the shared
    // pass state starts on slot 1 with no valid setup, and every widget has its initial caption
    // and visibility.
    void creationShowsTheCapturedFrameAndTheInitialControls() {
        test::TestSession t;
        const QImage frame = test::setupFrame({720, 480});
        Grid_Setup& g = test::openGridSetup(t, frame);
        QCOMPARE(g.objectName(), QStringLiteral("Grid_Setup"));
        QCOMPARE(g.windowTitle(), QStringLiteral("Grid Setup"));
        QCOMPARE(child<PictureCanvas>(g, "picture")->picture(), frame);

        // The state is read through the session, so these values are the ones shared with the
        // other screens, not a copy held by the grid screen.
        const PassState& s = t->state;
        QCOMPARE(s.CurrentGrid, 1.0);
        QCOMPARE(s.GridCount, 1.0);
        QCOMPARE(s.SetupValid, 0.0);
        QCOMPARE(s.CrossRadius, 180.0);
        // No corner has a mark yet: each compares equal to a default-built MarkPosition.
        for (Corner c : kCornerOrder) QCOMPARE(s.mark(c), MarkPosition{});

        // Eight "auto" mark fields come first, then the four survey x,y pairs, then the two jump
        // fields, which hold the words "jump x" and "jump y" rather than numbers.
        const QStringList initial{"auto", "auto", "auto", "auto", "auto", "auto", "auto", "auto", "2.5", "0",
                                  "0",    "0",    "2.5",  "-259", "0",    "-259", "jump x", "jump y"};
        QCOMPARE(fieldTexts(g), initial);
        const char* names[] = {"upper_left_x", "upper_left_y", "upper_right_x", "upper_right_y", "lower_left_x",
                               "lower_left_y", "lower_right_x", "lower_right_y", "ul_survey_x",  "ul_survey_y",
                               "ur_survey_x",  "ur_survey_y",  "ll_survey_x",   "ll_survey_y",   "lr_survey_x",
                               "lr_survey_y",  "jump_x",       "jump_y"};
        // Guards the helper table: test::kCalibrationFieldNames must list the widget names in the
        // same order as CalibrationField, or fieldOf would reach the wrong edit.
        for (int i = 0; i < kCalibrationFields; ++i) QCOMPARE(QString(names[i]), QString(test::kCalibrationFieldNames[i]));
        QCOMPARE(child<QLineEdit>(g, "ipt_file_description")->text(), QStringLiteral("No File"));
        QVERIFY(child<QLineEdit>(g, "ipt_file_description_2")->text().isEmpty());

        QCOMPARE(child<QGroupBox>(g, "Frame1")->title(), QStringLiteral("Gate Buoy Selection"));
        const std::pair<const char*, const char*> options[] = {{"upper_left_button", "upper left"},
                                                               {"upper_right_button", "upper right"},
                                                               {"lower_left_button", "lower left"},
                                                               {"lower_right_button", "lower right"}};
        for (const auto& [name, caption] : options) {
            QCOMPARE(child<QRadioButton>(g, name)->text(), QString::fromLatin1(caption));
            QVERIFY(!child<QRadioButton>(g, name)->isChecked());
        }
        // The push button named "Load" carries the caption "Complete"; the later tests click
        // "Load" to run Complete.
        const std::pair<const char*, const char*> buttons[] = {{"Load", "Complete"},
                                                               {"grid_select", "Grid 1"},
                                                               {"show_alignment", "Draw Buoys"},
                                                               {"btnShowAllBuoys", "Show Course"},
                                                               {"btnAccuracyCheck", "Accuracy"},
                                                               {"btnClearAccuracy", "Clear Accuracy Values"}};
        for (const auto& [name, caption] : buttons) {
            QCOMPARE(child<QPushButton>(g, name)->text(), QString::fromLatin1(caption));
            QCOMPARE(child<QPushButton>(g, name)->accessibleName(), QString::fromLatin1(caption));
        }
        QCOMPARE(child<QLabel>(g, "lbl_screen_xy")->text(), QStringLiteral("screen x,y"));
        QCOMPARE(child<QLabel>(g, "lbl_survey_xy")->text(), QStringLiteral("survey x,y"));
        QCOMPARE(child<QLabel>(g, "lbl_jump_xy")->text(), QStringLiteral("jump x,y"));

        // "msgbox03" is the not-valid icon; "face02" replaces it once a setup is solved and shown.
        QCOMPARE(g.stateIconName(), QStringLiteral("msgbox03"));
        QCOMPARE(child<QLabel>(g, "grid_state_icon")->property("stateIcon").toString(), QStringLiteral("msgbox03"));
        QVERIFY(!child<QLabel>(g, "grid_state_icon")->pixmap().isNull());
        // The accuracy controls and the lock banner begin hidden and appear only after a
        // successful Complete.
        for (const char* hidden : {"btnAccuracyCheck", "btnClearAccuracy", "fmAccuracyDisplay", "fmAccuracyConfig",
                                   "gridLockedLabel"})
            QVERIFY2(child<QWidget>(g, hidden)->isHidden(), hidden);
        QCOMPARE(child<QLabel>(g, "gridLockedLabel")->text(), QStringLiteral("GRID LOCKED!"));
        QCOMPARE(child<QCheckBox>(g, "chkboxGridLock")->text(), QStringLiteral("Lock Grid Buoys"));
        QVERIFY(!child<QCheckBox>(g, "chkboxGridLock")->isChecked());
        QCOMPARE(child<QLabel>(g, "CrossSizeLabel")->text(), QStringLiteral("Cross Size"));
        QCOMPARE(child<QLabel>(g, "AdjustmentLabel")->text(), QStringLiteral("Micro-Adjust"));
        auto* cross = child<QScrollBar>(g, "Setup_Cross_size");
        // Range 15 to 105 in steps of 15 gives seven positions; the bar starts at 90.
        QCOMPARE(cross->minimum(), 15);
        QCOMPARE(cross->maximum(), 105);
        QCOMPARE(cross->singleStep(), 15);
        QCOMPARE(cross->pageStep(), 15);
        QCOMPARE(cross->value(), 90);
        for (const char* arrow : {"AdjustUp", "AdjustDown", "AdjustLeft", "AdjustRight"})
            QVERIFY(!child<QWidget>(g, arrow)->isHidden());

        const std::pair<const char*, const char*> actions[] = {{"gridLoad", "&Load Setup Data File"},
                                                               {"gridSave", "&Save Data Setup File"},
                                                               {"gridExit", "E&xit"},
                                                               {"mnuLoadPicture", "Load &Picture"},
                                                               {"mnuClearPicture", "&Clear Picture"},
                                                               {"mnuPaste", "P&aste Picture from Clipboard"}};
        for (const auto& [name, caption] : actions) QCOMPARE(child<QAction>(g, name)->text(), QString::fromLatin1(caption));
        QCOMPARE(child<QMenu>(g, "mnuSetupPicture")->title(), QStringLiteral("Setup &Picture"));
        // The canvas owns 51 labels, AccuracyIndicator0 to AccuracyIndicator50, and all start
        // hidden.
        for (int i = 0; i <= 50; ++i) QVERIFY(child<QLabel>(*child<PictureCanvas>(g, "picture"), QStringLiteral("AccuracyIndicator%1").arg(i))->isHidden());
    }

    // With no frame given, opening the screen through the session takes the picture that was put
    // on the clipboard beforehand.
    void withoutACapturedFrameTheClipboardPictureIsTaken() {
        test::TestSession t;
        const QImage pasted = test::setupFrame({320, 240});
        t.clipboard.setPicture(pasted);
        QCOMPARE(child<PictureCanvas>(t->gridSetup(), "picture")->picture(), pasted);
    }

    // Complete with all four marks placed solves the transform, files it in slot 1 with its file
    // name and description, turns the icon to the face and writes one 19-line block to the results
    // log.
    void completeSolvesFilesSlotOneAndShowsTheFace() {
        test::TestSession t;
        Grid_Setup& g = test::openGridSetup(t);
        child<QLineEdit>(g, "ipt_file_description_2")->setText(QStringLiteral("North tower"));
        test::placeMarks(g);
        // Placing the marks draws on the canvas; Complete clears these drawing operations, as
        // checked further down.
        QVERIFY(!child<PictureCanvas>(g, "picture")->ops().empty());
        child<QPushButton>(g, "Load")->click();

        PassState& s = t->state;
        QVERIFY(t.dialogs.messageTexts().isEmpty());
        QCOMPARE(s.SetupValid, 1.0);
        QCOMPARE(g.stateIconName(), QStringLiteral("face02"));
        QVERIFY(!child<QPushButton>(g, "btnAccuracyCheck")->isHidden());
        // The canvas is empty right after Complete; the crosses return only through "Draw Buoys"
        // or Exit.
        QVERIFY(child<PictureCanvas>(g, "picture")->ops().empty());  // the marks are not redrawn until asked for
        QVERIFY(s.GridSolved[1]);
        QCOMPARE(s.CurrentGrid, 1.0);
        QCOMPARE(s.GridFileName[1], std::string("No File"));
        QCOMPARE(s.GridDescription[1], std::string("North tower"));

        // readGridRecord decodes the packed slot record, so the stored coefficients and buoy
        // values can be compared field by field.
        const CalibrationValues stored = readGridRecord(s.GridStore[1]);
        QCOMPARE(stored.coefficients, s.TransformCoefficients);
        QCOMPARE(stored.trailing, kTrailingOfComplete);
        // Survey values of 0, 0 for the upper right buoy and 2.5, -259 for the lower left one
        // match the initial survey fields.
        QCOMPARE(stored.buoy(UpperRight), (GateBuoyValues{7200, 3000, 0, 0}));
        QCOMPARE(stored.buoy(LowerLeft), (GateBuoyValues{3000, 9495, 2.5, -259}));
        // Every mark maps to its survey point.
        for (int k = 1; k <= 4; ++k) {
            const auto course = imageToCourse(s.TransformCoefficients, {s.BuoyImageX[k], s.BuoyImageY[k]});
            QVERIFY(course);
            QVERIFY(std::abs(course->x - s.BuoySurveyX[k]) < 1e-9);
            QVERIFY(std::abs(course->y - s.BuoySurveyY[k]) < 1e-9);
        }

        const QList<QByteArray> log = logLines(t);
        QCOMPARE(log.value(0), QByteArray("12-07-2026 09:41:03 New Set-up now in place\r"));
        QCOMPARE(log.value(2), QByteArray("North tower\r"));
        QCOMPARE(log.value(3), QByteArray("Grid Number:  1 \r"));
        QCOMPARE(log.value(5), QByteArray("Upper Left X,Y Pixels:  6000   3000\r"));
        QCOMPARE(log.value(9), QByteArray("Lower Left X,Y Survey: 2.5  -259\r"));
        // One Complete writes 19 lines; countLines counts the whole file.
        QCOMPARE(test::countLines(t.readFile("results_file.txt")), 19);
    }

    // The gate ratios come from mark distances in the frame's own pixel width, scaled by 15 mark
    // units per pixel.
    void completeWorksOutTheGateRatiosForTheAccuracyReport() {
        test::TestSession t;
        t->state.ScreenWidthText = "1366";  // the screen's width changes nothing
        Grid_Setup& g = test::openGridSetup(t, test::setupFrame({1024, 700}));
        test::calibrate(g);
        // Near gate 400 pixels, far gate 80 pixels of the frame's 1024.
        QCOMPARE(t->state.FrontRatio, 6000.0 * 100 / (1024 * 15));
        QCOMPARE(t->state.BackRatio, 1200.0 * 100 / (1024 * 15));
        // A calibration done by hand raises no message, whatever the ratios.
        QVERIFY(t.dialogs.messageTexts().isEmpty());  // the warning belongs to loading a file
    }

    // Rows cover a mark field, a survey field retyped with its unchanged value, and a jump field,
    // so any edit counts, even one that restores the same text.
    void anyFieldEditAfterCompleteMakesTheSetupNotValid_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("image field") << int(CalibrationField::LowerRightY) << "9495";
        QTest::newRow("survey, same value typed again") << int(CalibrationField::UlSurveyX) << "2.5";
        QTest::newRow("jump") << int(CalibrationField::JumpY) << "-100";
    }
    // After a valid Complete, any keyboard edit of a field must drop SetupValid to 0, bring back
    // the warning icon and hide the accuracy controls.
    void anyFieldEditAfterCompleteMakesTheSetupNotValid() {
        QFETCH(int, field);
        QFETCH(QString, text);
        test::TestSession t;
        Grid_Setup& g = test::openGridSetup(t);
        test::calibrate(g);
        QCOMPARE(t->state.SetupValid, 1.0);
        QLineEdit* edit = test::fieldOf(g, CalibrationField(field));
        // Selecting all, deleting and typing drive the field through key events as a user would,
        // so the edit handlers run for every key.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
        QCOMPARE(edit->text(), text);
        QCOMPARE(t->state.SetupValid, 0.0);
        QCOMPARE(g.stateIconName(), QStringLiteral("msgbox03"));
        QVERIFY(child<QPushButton>(g, "btnAccuracyCheck")->isHidden());
        QVERIFY(child<QGroupBox>(g, "fmAccuracyDisplay")->isHidden());
    }

    // "auto" marks a corner that has no mark, and "input" marks a survey value still to be
    // entered; either one must block Complete.
    void completeRefusesWhileAFieldIsNotSet_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("a mark not placed") << int(CalibrationField::LowerRightY) << "auto";
        QTest::newRow("a survey value asked for") << int(CalibrationField::LrSurveyX) << "input";
    }
    // A refused Complete shows one exclamation message and leaves the coefficients, slot 1 and the
    // drawn marks untouched, but still logs the attempt.
    void completeRefusesWhileAFieldIsNotSet() {
        QFETCH(int, field);
        QFETCH(QString, text);
        test::TestSession t;
        Grid_Setup& g = test::openGridSetup(t);
        test::placeMarks(g);
        test::fieldOf(g, CalibrationField(field))->setText(text);
        // The coefficients are copied before the click so the test can prove that a refused solve
        // writes nothing.
        const Coefficients before = t->state.TransformCoefficients;
        child<QPushButton>(g, "Load")->click();
        QCOMPARE(t.dialogs.messageTexts(), QStringList{kNotAllSet});
        QCOMPARE(t.dialogs.lastMessageRequest()->icon, MessageIcon::Exclamation);
        QCOMPARE(t.dialogs.lastMessageRequest()->title, QStringLiteral("Error Message"));
        QCOMPARE(t->state.SetupValid, 0.0);
        QVERIFY(!t->state.GridSolved[1]);
        QCOMPARE(t->state.TransformCoefficients, before);
        QCOMPARE(g.stateIconName(), QStringLiteral("msgbox03"));
        QVERIFY(!child<PictureCanvas>(g, "picture")->ops().empty());  // nothing cleared
        // 19 lines here even though nothing was solved, so the log block is written before the
        // fields are checked.
        QCOMPARE(test::countLines(t.readFile("results_file.txt")), 19);  // the attempt is logged
    }

    // A layout with no unique solution keeps the earlier coefficients and slot 1's record; the
    // setup still reads not valid because moving a mark cleared it.
    void aSingularLayoutKeepsEverythingAndTheWarningIcon() {
        test::TestSession t;
        Grid_Setup& g = test::openGridSetup(t);
        test::calibrate(g);
        // Copies the whole pass state so that the coefficients and the slot record can be compared
        // after the failed solve.
        const PassState before = t->state;
        // Upper right on top of upper left.
        test::placeMark(g, Corner::UpperRight, test::kMarkPixels[0]);
        child<QPushButton>(g, "Load")->click();
        QCOMPARE(t.dialogs.messageTexts(), QStringList{kNoUniqueSolution});
        QCOMPARE(t.dialogs.lastMessageRequest()->icon, MessageIcon::Exclamation);
        QCOMPARE(t.dialogs.lastMessageRequest()->title, QStringLiteral("Error Message"));
        QCOMPARE(t->state.TransformCoefficients, before.TransformCoefficients);
        QCOMPARE(t->state.GridStore[1], before.GridStore[1]);
        QCOMPARE(t->state.SetupValid, 0.0);  // made 0 by the placement, not 1 by the solve
        QCOMPARE(g.stateIconName(), QStringLiteral("msgbox03"));
        QVERIFY(child<QPushButton>(g, "btnAccuracyCheck")->isHidden());
        // Two Complete presses in this test, each logging 19 lines, the failed one included.
        QCOMPARE(test::countLines(t.readFile("results_file.txt")), 2 * 19);
    }

    // An emptied survey field is read as 0 rather than rejected like "auto" or "input".
    void anEmptySurveyFieldReadsAsZero() {
        test::TestSession t;
        Grid_Setup& g = test::openGridSetup(t);
        test::placeMarks(g);
        // Without this change, clearing ll_survey_x would put the lower left survey point at 0,
        // -259, the same point as lower right's initial 0, -259, and the solve would fail for that
        // reason instead.
        child<QLineEdit>(g, "lr_survey_x")->setText(QStringLiteral("-0.5"));  // so that the emptied buoy lands on no other
        child<QLineEdit>(g, "ll_survey_x")->clear();
        child<QPushButton>(g, "Load")->click();
        QCOMPARE(t->state.SetupValid, 1.0);
        QCOMPARE(t->state.BuoySurveyX[LowerLeft], 0.0);
    }

    // Slot 2 starts empty and zeroed; switching away and back restores slot 1's coefficients,
    // marks, fields and face icon from its stored record.
    void switchingToAnEmptySlotAndBack() {
        test::TestSession t;
        Grid_Setup& g = test::openGridSetup(t);
        test::calibrate(g);
        const PassState solved = t->state;
        child<QPushButton>(g, "show_alignment")->click();
        QVERIFY(!child<PictureCanvas>(g, "picture")->ops().empty());

        child<QPushButton>(g, "grid_select")->click();
        PassState& s = t->state;
        QCOMPARE(child<QPushButton>(g, "grid_select")->text(), QStringLiteral("Grid 2"));
        QCOMPARE(s.CurrentGrid, 2.0);
        QVERIFY(child<PictureCanvas>(g, "picture")->ops().empty());
        // Numbers are shown with a leading space when positive, as " 0" and " 6000" here, while
        // negatives such as "-259" begin with the minus sign.
        QCOMPARE(child<QLineEdit>(g, "upper_left_x")->text(), QStringLiteral(" 0"));
        QCOMPARE(child<QLineEdit>(g, "ll_survey_y")->text(), QStringLiteral(" 0"));
        QCOMPARE(child<QLineEdit>(g, "jump_x")->text(), QStringLiteral(" 0"));
        QCOMPARE(child<QLineEdit>(g, "ipt_file_description")->text(), QString());
        // Switching to an unsolved slot loads its default coefficients and marks as the working
        // values.
        QCOMPARE(s.TransformCoefficients, Coefficients{});
        QCOMPARE(s.mark(Corner::LowerRight), MarkPosition{});
        // Slot 1 is solved, so the rule makes the setup valid again; slot 2 is not, so no face.
        QCOMPARE(s.SetupValid, 1.0);
        QCOMPARE(g.stateIconName(), QStringLiteral("msgbox03"));
        QVERIFY(child<QPushButton>(g, "btnAccuracyCheck")->isHidden());

        child<QPushButton>(g, "grid_select")->click();
        QCOMPARE(child<QPushButton>(g, "grid_select")->text(), QStringLiteral("Grid 1"));
        QCOMPARE(s.CurrentGrid, 1.0);
        QCOMPARE(s.TransformCoefficients, solved.TransformCoefficients);
        QCOMPARE(s.BuoyMark, solved.BuoyMark);
        QCOMPARE(child<QLineEdit>(g, "upper_left_x")->text(), QStringLiteral(" 6000"));
        QCOMPARE(child<QLineEdit>(g, "lower_left_y")->text(), QStringLiteral(" 9495"));
        QCOMPARE(child<QLineEdit>(g, "ll_survey_x")->text(), QStringLiteral(" 2.5"));
        QCOMPARE(child<QLineEdit>(g, "lr_survey_y")->text(), QStringLiteral("-259"));
        QCOMPARE(child<QLineEdit>(g, "ipt_file_description")->text(), QStringLiteral("No File"));
        QCOMPARE(s.SetupValid, 1.0);
        QCOMPARE(g.stateIconName(), QStringLiteral("face02"));
        QVERIFY(!child<QPushButton>(g, "btnAccuracyCheck")->isHidden());
        // Coming back to the solved slot brings the accuracy controls back with the face.
        QVERIFY(!child<QGroupBox>(g, "fmAccuracyDisplay")->isHidden());
    }

    // Complete always files into slot 1 and sets CurrentGrid to 1, even while the selector button
    // still reads "Grid 2".
    void completeWhileGridTwoIsShownFilesSlotOne() {
        test::TestSession t;
        Grid_Setup& g = test::openGridSetup(t);
        child<QPushButton>(g, "grid_select")->click();
        // Slot 2's fields are all zero, so all four survey points would coincide; these values
        // rebuild the initial layout of 2.5, 0 / 0, 0 / 2.5, -259 / 0, -259 so the solve can
        // succeed.
        const std::pair<QLineEdit*, const char*> survey[] = {{child<QLineEdit>(g, "ul_survey_x"), "2.5"}, {child<QLineEdit>(g, "ll_survey_x"), "2.5"},
                                                             {child<QLineEdit>(g, "ll_survey_y"), "-259"}, {child<QLineEdit>(g, "lr_survey_y"), "-259"}};
        for (const auto& [edit, text] : survey) edit->setText(QString::fromLatin1(text));
        test::calibrate(g);
        QCOMPARE(child<QPushButton>(g, "grid_select")->text(), QStringLiteral("Grid 2"));
        QCOMPARE(t->state.CurrentGrid, 1.0);
        QVERIFY(t->state.GridSolved[1]);
        QVERIFY(!t->state.GridSolved[2]);
        QCOMPARE(readGridRecord(t->state.GridStore[1]).coefficients, t->state.TransformCoefficients);
        // Slot 2's record stays default-built: nothing was filed there.
        QCOMPARE(t->state.GridStore[2], GridRecord{});
    }

    // With a valid setup, Exit raises no question, hides the screen, shows frame selection, and
    // reloads slot 1 as the working calibration even though slot 2 was on show.
    void exitWithAValidSetupMakesSlotOneTheWorkingCalibration() {
        test::TestSession t;
        Grid_Setup& g = test::openGridSetup(t);
        test::calibrate(g);
        const PassState solved = t->state;
        // After this click the working coefficients and marks are slot 2's empty ones, which Exit
        // must replace.
        child<QPushButton>(g, "grid_select")->click();  // slot 2's empty values are now the working ones
        QCOMPARE(t->state.SetupValid, 1.0);
        const QStringList shown = fieldTexts(g);

        child<QAction>(g, "gridExit")->trigger();
        QVERIFY(t.dialogs.messageTexts().isEmpty());
        QVERIFY(g.isHidden());
        QVERIFY(t->frameSelection().isVisible());
        const PassState& s = t->state;
        QCOMPARE(s.CurrentGrid, 1.0);
        QCOMPARE(s.TransformCoefficients, solved.TransformCoefficients);
        QCOMPARE(s.BuoyImageX, solved.BuoyImageX);
        QCOMPARE(s.BuoyMark, solved.BuoyMark);
        // Exit restores the state but leaves the text fields as slot 2 showed them.
        QCOMPARE(fieldTexts(g), shown);  // the fields are left alone

        // A white cross on each mark and the two side lines.
        const QColor white(255, 255, 255);
        std::vector<CanvasOp> expected;
        // Each mark gets a white cross 200 units wide and 200 tall, drawn as a horizontal then a
        // vertical line of width 2, in kCornerOrder.
        for (Corner c : kCornerOrder) {
            const MarkPosition m = s.mark(c);
            expected.push_back({CanvasOp::Kind::Line, {m.x - 100, m.y}, {m.x + 100, m.y}, 0, white, 2});
            expected.push_back({CanvasOp::Kind::Line, {m.x, m.y - 100}, {m.x, m.y + 100}, 0, white, 2});
        }
        // The side lines join lower right (9000, 9495) to upper right (7200, 3000), and lower left
        // (3000, 9495) to upper left (6000, 3000).
        expected.push_back({CanvasOp::Kind::Line, {9000, 9495}, {7200, 3000}, 0, white, 2});
        expected.push_back({CanvasOp::Kind::Line, {3000, 9495}, {6000, 3000}, 0, white, 2});
        QCOMPARE(child<PictureCanvas>(g, "picture")->ops(), expected);
    }

    // Without a valid setup, Exit asks first: No keeps the screen open, and Yes leaves with the
    // marks, the slot and the drawing unchanged.
    void exitWithoutAValidSetupAsksFirst() {
        test::TestSession t;
        Grid_Setup& g = test::openGridSetup(t);
        test::placeMarks(g);
        const PassState before = t->state;

        // answerMessage sets the reply that the next message box returns, so it must come before
        // the trigger.
        t.dialogs.answerMessage(MessageAnswer::No);
        child<QAction>(g, "gridExit")->trigger();
        const MessageRequest* question = t.dialogs.lastMessageRequest();
        QVERIFY(question);
        QCOMPARE(question->text, kLeaveQuestion);
        QCOMPARE(question->title, QStringLiteral("Grid Setup Error"));
        QCOMPARE(question->buttons, MessageButtons::YesNo);
        QCOMPARE(question->icon, MessageIcon::None);
        QVERIFY(g.isVisible());

        // The drawing is recorded before the second Exit to prove that leaving redraws nothing.
        const auto opsBefore = child<PictureCanvas>(g, "picture")->ops();
        t.dialogs.answerMessage(MessageAnswer::Yes);
        child<QAction>(g, "gridExit")->trigger();
        QVERIFY(g.isHidden());
        QVERIFY(t->frameSelection().isVisible());
        QCOMPARE(t->state.BuoyMark, before.BuoyMark);
        QCOMPARE(t->state.CurrentGrid, before.CurrentGrid);
        QCOMPARE(child<PictureCanvas>(g, "picture")->ops(), opsBefore);
    }

    // The icon is chosen again each time the screen is activated, from SetupValid as it stands at
    // that moment.
    void activationShowsTheWarningSignOnlyWhileNotValid() {
        test::TestSession t;
        Grid_Setup& g = test::openGridSetup(t);
        test::calibrate(g);
        g.hide();
        g.show();
        QCOMPARE(g.stateIconName(), QStringLiteral("face02"));

        // A new video elsewhere makes the setup not valid; the screen shows it when it comes back.
        g.hide();
        // The flag is cleared directly on the shared state, as another screen would do, and
        // Form_Activate is then called by hand to run the refresh.
        t->state.SetupValid = 0;
        g.Form_Activate();
        QCOMPARE(g.stateIconName(), QStringLiteral("msgbox03"));
    }

    // The title bar's close button acts as "Exit": with a setup that is not
    // complete it asks first; the marks and the calibration stay.
    void closingTheScreenActsAsExit() {
        // Frame selection is opened and hidden first, so that leaving the grid screen has a screen
        // to return to.
        test::TestSession t;
        t.player().setVideo(1500, test::setupFrame().size());
        test::openFrameSelection(t).hide();
        Grid_Setup& g = test::openGridSetup(t);
        test::placeMarks(g);
        t.dialogs.answerMessage(MessageAnswer::No);
        // close() returns false in both cases: the close event is refused, and when leaving is
        // allowed the screen is hidden through the exit path instead of being closed.
        QVERIFY(!g.close());
        QCOMPARE(t.dialogs.lastMessage(), kLeaveQuestion);
        QVERIFY(g.isVisible());
        // Neither refusing nor leaving ends the program.
        QCOMPARE(t.programEnded, 0);

        child<QPushButton>(g, "Load")->click();  // "Complete"
        QCOMPARE(t->state.SetupValid, 1.0);
        // Clearing the recorded calls lets the next check prove that no question was asked with a
        // valid setup.
        t.dialogs.clearCalls();
        QVERIFY(!g.close());
        QVERIFY(t.dialogs.messageTexts().isEmpty());
        QVERIFY(!g.isVisible());
        QVERIFY(t->frameSelection().isVisible());
        QCOMPARE(t->state.SetupValid, 1.0);
        QCOMPARE(t.programEnded, 0);
    }

    // The picture is taken when the screen is first made. Coming back with
    // another setup frame, or another video, the screen says that its picture
    // is not the setup frame and takes the new one in one click.
    void aPictureOfAnotherSetupFrameIsNamedAndReplacedInOneClick() {
        // The frame shown is checked by decoding the picture's pixel at (2, 2) with
        // RecordingPlayer::frameOf, so each frame number yields a picture that can be told apart.
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        // Types a frame number into frame selection, makes it the setup frame and goes to the grid
        // screen.
        auto proceedWithSetupFrame = [&](const QString& frame) {
            child<QLineEdit>(s, "Text1")->setText(frame);
            child<QPushButton>(s, "btnSelectSetup")->click();
            child<QPushButton>(s, "btnGoToSetup")->click();
        };
        // Answers Yes ahead of time, then calls the exit handler directly, so each pass leaves
        // without completing.
        auto leave = [&](Grid_Setup& g) {
            t.dialogs.answerMessage(MessageAnswer::Yes);  // leave with the setup not complete
            g.gridExit_Click();
        };
        proceedWithSetupFrame(QStringLiteral(" 1"));
        Grid_Setup& g = t->gridSetup();
        auto* picture = child<PictureCanvas>(g, "picture");
        auto* note = child<QLabel>(g, "lblStalePicture");
        auto* take = child<QPushButton>(g, "btnTakeSetupFrame");
        auto shownFrame = [&] { return RecordingPlayer::frameOf(picture->picture().pixel(2, 2)); };
        QCOMPARE(shownFrame(), 1);
        QVERIFY(!note->isVisible());

        test::placeMarks(g, {{{300, 100}, {500, 100}, {100, 600}, {700, 600}}});
        leave(g);
        proceedWithSetupFrame(QStringLiteral(" 200"));
        QVERIFY(g.isVisible());
        // Returning with frame 200 keeps the old picture of frame 1, and the note names both
        // frames and the video.
        QCOMPARE(shownFrame(), 1);
        QVERIFY(note->isVisible());
        QCOMPARE(note->text(), QStringLiteral("This picture is frame 1 of pass12.avi, but the setup frame is now frame "
                                              "200 of pass12.avi. The marks and values on it belong to the old picture."));
        QCOMPARE(take->text(), QStringLiteral("Take Setup Frame 200"));
        QVERIFY(!picture->ops().empty());
        // One click loads the new setup frame, hides the note and clears the drawn marks but keeps
        // the field values.
        take->click();
        QCOMPARE(shownFrame(), 200);
        QVERIFY(!note->isVisible());
        QVERIFY(picture->ops().empty());
        QCOMPARE(child<QLineEdit>(g, "upper_left_x")->text(), QStringLiteral(" 4500"));  // the values stay

        // Another video: the same frame number is another picture.
        leave(g);
        // Leaves frame selection, loads another capture file in form1 and returns, so the setup
        // frame keeps number 200 but comes from another video.
        child<QPushButton>(s, "cmdExit")->click();
        child<QLineEdit>(t->form1(), "txtCapturedFiles")->setText(QStringLiteral("/passes/second pass.avi"));
        child<QPushButton>(t->form1(), "Command1")->click();
        child<QPushButton>(s, "btnGoToSetup")->click();
        QVERIFY(note->isVisible());
        // startsWith is used so that only the part of the note that names both videos is fixed;
        // the rest of the sentence may vary.
        QVERIFY2(note->text().startsWith(QStringLiteral("This picture is frame 200 of pass12.avi, but the setup frame "
                                                        "is now frame 200 of second pass.avi (another video).")),
                 qPrintable(note->text()));
        take->click();
        QVERIFY(!note->isVisible());
        QCOMPARE(shownFrame(), 200);
    }
};

// QTEST_MAIN builds the application object and runs every private slot in order; the moc include
// provides the meta-object code for this class, which is declared in this .cpp file.
QTEST_MAIN(GridSetupTest)
#include "grid_setup_test.moc"
