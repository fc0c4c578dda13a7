#pragma once
// Calibrations of the core tests: the four gate marks on the default survey.
#include "core/pass_state.h"
#include "core/setup_file.h"
#include "core/transform.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace wl::test {

// The default survey: 1 upper right (0, 0), 2 lower right (0, -259),
// 3 upper left (2.5, 0), 4 lower left (2.5, -259).
inline CalibrationValues calibration(std::array<PlanePoint, 4> marks) {
    const PlanePoint survey[4] = {{0, 0}, {0, -259}, {2.5, 0}, {2.5, -259}};
    CalibrationValues v;
    auto state = std::make_unique<PassState>();
    for (int k = 1; k <= 4; ++k) {
        v.buoy(k) = {marks[k - 1].x, marks[k - 1].y, survey[k - 1].x, survey[k - 1].y};
        state->BuoyImageX[k] = marks[k - 1].x;
        state->BuoyImageY[k] = marks[k - 1].y;
        state->BuoySurveyX[k] = survey[k - 1].x;
        state->BuoySurveyY[k] = survey[k - 1].y;
    }
    EXPECT_TRUE(SolveTransform(*state).solved());
    v.coefficients = state->TransformCoefficients;
    return v;
}

}  // namespace wl::test
