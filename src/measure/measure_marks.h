#pragma once
// The marks drawn over the frame on the measurement screen at every repaint,
// from the current calibration:
//
//   buoy marks    for each gate buoy mark (BuoyMark, upper left, upper right,
//                 lower left, lower right): a circle of radius 2 x cross size,
//                 then for each mark five single points, at the mark and 5
//                 twips above, below, right and left of it;
//   course marks  a cross (a horizontal and a vertical line, each 2 x cross
//                 size long) at the image point of the course points
//                   x = 0.1 and 2.4 (the side lines, 1.15 m from the centre),
//                       y = -27, -68, -109, -150, -191, -232 (the buoy stations)
//                   (1.25, 0), the start of the centre line
//                   x = 1.25 at the same six stations
//                 19 crosses in all.
//
// Everything is white and in twips. A course point that the calibration cannot
// place on the picture (no calibration yet, or a point on the horizon line)
// gets no cross. Nothing here touches the transform registers of the state.
#include "core/pass_state.h"
#include "platform/canvas.h"

#include <vector>

namespace wl {

// The cross size when the calibration screen has not been opened.
inline constexpr int kDefaultCrossSize = 90;

std::vector<CanvasOp> measureMarks(const PassState& state, double crossSize);

}  // namespace wl
