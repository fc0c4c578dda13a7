// The field-edit reaction: whenever one of the eighteen calibration fields
// changes, typed or written by the program, the survey and jump values are
// taken from it and the setup stops being valid until "Complete" again.
#include "app/session.h"
#include "calibration/grid_setup.h"
#include "core/number_text.h"

#include <QLineEdit>

namespace wl {

void Grid_Setup::calibrationField_Change(CalibrationField f) {
    PassState& s = session().state;
    const double value = readNumber(field(f)->text().toStdString());
    using F = CalibrationField;
    switch (f) {
        case F::UrSurveyX: s.BuoySurveyX[UpperRight] = value; break;
        case F::UrSurveyY: s.BuoySurveyY[UpperRight] = value; break;
        case F::LrSurveyX: s.BuoySurveyX[LowerRight] = value; break;
        case F::LrSurveyY: s.BuoySurveyY[LowerRight] = value; break;
        case F::UlSurveyX: s.BuoySurveyX[UpperLeft] = value; break;
        case F::UlSurveyY: s.BuoySurveyY[UpperLeft] = value; break;
        case F::LlSurveyX: s.BuoySurveyX[LowerLeft] = value; break;
        case F::LlSurveyY: s.BuoySurveyY[LowerLeft] = value; break;
        case F::JumpX: s.JumpSurveyX = s.StoredJumpSurveyX = value; break;
        case F::JumpY: s.JumpSurveyY = s.StoredJumpSurveyY = value; break;
        default: break;  // a typed image position does not move its mark
    }
    showStateIcon(false);
    hideAccuracyControls();
    clear_accuracy_indicator();
    s.SetupValid = 0;
}

}  // namespace wl
