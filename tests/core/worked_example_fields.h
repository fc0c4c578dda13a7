#pragma once
// The calibration fields as a load of the worked example's setup file leaves
// them: marks UR (7200, 3000), LR (9000, 9500), UL (6000, 3000), LL (3000, 9500)
// twips with the default survey values, written in their printed form.
#include "core/setup_file.h"

namespace wl::test {

inline CalibrationFieldTexts workedExampleFieldTexts() {
    CalibrationFieldTexts f;
    f.upperLeftX = " 6000", f.upperLeftY = " 3000", f.upperRightX = " 7200", f.upperRightY = " 3000";
    f.lowerLeftX = " 3000", f.lowerLeftY = " 9500", f.lowerRightX = " 9000", f.lowerRightY = " 9500";
    f.ulSurveyX = " 2.5", f.ulSurveyY = " 0", f.urSurveyX = " 0", f.urSurveyY = " 0";
    f.llSurveyX = " 2.5", f.llSurveyY = "-259", f.lrSurveyX = " 0", f.lrSurveyY = "-259";
    f.jumpX = " 1.25", f.jumpY = " 123.4";
    f.fileDescription = "C:\\WAKELINE\\LAKE.IPT";
    f.description = "north tower";
    return f;
}

}  // namespace wl::test
