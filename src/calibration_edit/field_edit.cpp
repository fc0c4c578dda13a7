// The field-edit reaction: whenever one of the eighteen calibration fields
// changes, typed or written by the program, the survey and jump values are
// taken from it and the setup stops being valid until "Complete" again.
#include "app/session.h"
#include "calibration/grid_setup.h"
#include "core/number_text.h"
#include "model/calibration.h"
#include "model/pass.h"

#include <QLineEdit>

namespace wl {

void Grid_Setup::calibrationField_Change(CalibrationField f) {
    Calibration& c = calibration();
    const double value = readNumber(field(f)->text().toStdString());
    using F = CalibrationField;
    switch (f) {
        case F::UrSurveyX: c.setSurveyX(UpperRight, value); break;
        case F::UrSurveyY: c.setSurveyY(UpperRight, value); break;
        case F::LrSurveyX: c.setSurveyX(LowerRight, value); break;
        case F::LrSurveyY: c.setSurveyY(LowerRight, value); break;
        case F::UlSurveyX: c.setSurveyX(UpperLeft, value); break;
        case F::UlSurveyY: c.setSurveyY(UpperLeft, value); break;
        case F::LlSurveyX: c.setSurveyX(LowerLeft, value); break;
        case F::LlSurveyY: c.setSurveyY(LowerLeft, value); break;
        case F::JumpX: c.setJumpX(value); break;
        case F::JumpY: c.setJumpY(value); break;
        default: break;  // a typed image position does not move its mark
    }
    showStateIcon(false);
    hideAccuracyControls();
    clear_accuracy_indicator();
    c.invalidate();
}

}  // namespace wl
