// "Complete": check the fields, solve the transform from the placed marks and
// the survey values, file the result as grid slot 1 and log it.
#include "app/session.h"
#include "calibration/grid_setup.h"
#include "core/grid_check.h"
#include "core/number_text.h"
#include "core/transform.h"
#include "platform/canvas.h"

#include <QLineEdit>

namespace wl {

namespace {
const QString kNotAllSet = QStringLiteral("Warning - Not all parameters have been set up on grid");
const QString kNoUniqueSolution = QStringLiteral("No Unique Solution - Re-enter data");
}  // namespace

void Grid_Setup::Load_Click() {
    PassState& s = session().state;

    // A mark still "auto" or a survey value still "input" stops here.
    bool complete = true;
    for (int i = static_cast<int>(CalibrationField::UpperLeftX); complete && i <= static_cast<int>(CalibrationField::LowerRightY); ++i)
        complete = field(CalibrationField(i))->text() != QStringLiteral("auto");
    for (int i = static_cast<int>(CalibrationField::UlSurveyX); complete && i <= static_cast<int>(CalibrationField::LrSurveyY); ++i)
        complete = field(CalibrationField(i))->text() != QStringLiteral("input");
    if (!complete) {
        calibrationError(kNotAllSet);
        appendCalibrationLog(MarkUnits::Pixels);
        return;
    }

    canvas->clearDrawing();
    // The image positions are the placed (or loaded) marks already held in
    // BuoyImageX/Y; only the survey values come from the fields.
    auto value = [](const QLineEdit* e) { return readNumber(e->text().toStdString()); };
    s.BuoySurveyX[UpperRight] = value(ur_survey_x);
    s.BuoySurveyY[UpperRight] = value(ur_survey_y);
    s.BuoySurveyX[LowerRight] = value(lr_survey_x);
    s.BuoySurveyY[LowerRight] = value(lr_survey_y);
    s.BuoySurveyX[UpperLeft] = value(ul_survey_x);
    s.BuoySurveyY[UpperLeft] = value(ul_survey_y);
    s.BuoySurveyX[LowerLeft] = value(ll_survey_x);
    s.BuoySurveyY[LowerLeft] = value(ll_survey_y);

    // A failed solve keeps the previous coefficients, grid records and
    // SetupValid, and the icon keeps saying what it said.
    if (!SolveTransform(s).solved()) {
        calibrationError(kNoUniqueSolution);
        appendCalibrationLog(MarkUnits::Pixels);
        return;
    }
    showStateIcon(true);
    showAccuracyControls();

    s.GridSolved[1] = true;
    s.CurrentGrid = 1;
    s.GridFileName[1] = ipt_file_description->text().toStdString();
    s.GridDescription[1] = ipt_file_description_2->text().toStdString();
    storeInGridRecord(s.GridStore[1], workingCalibration(s, kTrailingOfComplete));

    // The gate ratios of this calibration, for the accuracy report (the
    // warning belongs to loading a setup file).
    const GridCheck ratios = grid_check(lower_right_x->text().toStdString(), lower_left_x->text().toStdString(),
                                        upper_right_x->text().toStdString(), upper_left_x->text().toStdString(),
                                        s.ScreenWidthText);
    s.FrontRatio = ratios.frontRatio;
    s.BackRatio = ratios.backRatio;

    applyValidityRule();
    appendCalibrationLog(MarkUnits::Pixels);
}

}  // namespace wl
