// "Complete": check the fields, solve the transform from the placed marks and
// the survey values, file the result as grid slot 1 and log it.
#include "app/session.h"
#include "calibration/grid_setup.h"
#include "core/grid_check.h"
#include "core/number_text.h"
#include "core/transform.h"
#include "model/calibration.h"
#include "model/pass.h"
#include "platform/canvas.h"

#include <QLineEdit>

namespace wl {

namespace {
const QString kNotAllSet = QStringLiteral("Warning - Not all parameters have been set up on grid");
const QString kNoUniqueSolution = QStringLiteral("No Unique Solution - Re-enter data");
}  // namespace

void Grid_Setup::Load_Click() {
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
    Calibration& c = calibration();
    auto value = [](const QLineEdit* e) { return readNumber(e->text().toStdString()); };
    c.setSurveyX(UpperRight, value(ur_survey_x));
    c.setSurveyY(UpperRight, value(ur_survey_y));
    c.setSurveyX(LowerRight, value(lr_survey_x));
    c.setSurveyY(LowerRight, value(lr_survey_y));
    c.setSurveyX(UpperLeft, value(ul_survey_x));
    c.setSurveyY(UpperLeft, value(ul_survey_y));
    c.setSurveyX(LowerLeft, value(ll_survey_x));
    c.setSurveyY(LowerLeft, value(ll_survey_y));

    // The gate ratios of this calibration, for the accuracy report (the
    // warning belongs to loading a setup file).
    const GridCheck ratios = grid_check(lower_right_x->text().toStdString(), lower_left_x->text().toStdString(),
                                        upper_right_x->text().toStdString(), upper_left_x->text().toStdString(),
                                        frameWidthText());
    // A failed solve keeps the previous coefficients, grid records and
    // SetupValid, and the icon keeps saying what it said.
    if (!c.complete(ipt_file_description->text().toStdString(), ipt_file_description_2->text().toStdString(), ratios)
             .solved()) {
        calibrationError(kNoUniqueSolution);
        appendCalibrationLog(MarkUnits::Pixels);
        return;
    }
    showStateIcon(true);
    showAccuracyControls();
    appendCalibrationLog(MarkUnits::Pixels);
    checkPictureSource();  // made on this picture now
}

}  // namespace wl
