#pragma once
// A calibration for the measurement tests: marks of a square-on view of the
// course, 1024 twips per metre across and 16 along, the far gate 1600 twips
// from the top. These marks solve to exact binary coefficients, so nominal
// positions map to the picture and back without rounding and band edges such
// as 47 m are hit exactly:
//
//   course x = 4 - X / 1024        course y = 100 - Y / 16
//   the centre line (x = 1.25) is at X = 2816; distance d lies at Y = 1600 + 16 d.
#include "core/pass_state.h"
#include "core/transform.h"
#include "gate_marks.h"

#include <QtGlobal>

namespace wl::test {

inline constexpr double kCentreX = 2816;
// The measuring line starts on the whole pixel nearest to the centre line:
// pixel 188, 2820 twips, at course x 1.25 - 1/256 (a deviation of -.0039 m).
inline constexpr double kLineStartX = 2820;

inline void calibrateExactly(PassState& s) {
    setGateBuoy(s, UpperRight, 4096, 1600, 0, 0);
    setGateBuoy(s, LowerRight, 4096, 5744, 0, -259);
    setGateBuoy(s, UpperLeft, 1536, 1600, 2.5, 0);
    setGateBuoy(s, LowerLeft, 1536, 5744, 2.5, -259);
    if (!SolveTransform(s).solved()) qFatal("the test calibration does not solve");
    s.SetupValid = 1;
}

// The image point of a course point under that calibration, worked out by hand.
inline PlanePoint exactImageOf(double courseX, double courseY) { return {(4 - courseX) * 1024, (100 - courseY) * 16}; }

}  // namespace wl::test
