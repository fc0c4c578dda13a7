#pragma once
// Sets one gate buoy of a calibration directly in the pass state: its image
// position (twips) in the buoy arrays and in its corner's mark, and its survey
// position (metres), as placing the mark and typing the survey fields would.
#include "core/pass_state.h"

namespace wl::test {

inline void setGateBuoy(PassState& s, GateBuoy k, double X, double Y, double x, double y) {
    s.BuoyImageX[k] = X;
    s.BuoyImageY[k] = Y;
    s.BuoySurveyX[k] = x;
    s.BuoySurveyY[k] = y;
    for (Corner c : kCornerOrder)
        if (gateBuoyOf(c) == k) s.mark(c) = {X, Y};
}

}  // namespace wl::test
