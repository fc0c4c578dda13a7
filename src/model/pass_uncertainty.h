#pragma once
// The uncertainty and verdict section of a measured pass (core/uncertainty_report.h),
// from what its pass file holds: the calibration the measurement used and the
// recorded points, replayed into `state` (pass_replay.h). The model has no
// check buoys and no camera movement of a pass file, so the section says so;
// each point counts as placed with a one-pixel step.
//
//   PassState state; ... replayRun(state, run) ...
//   std::string text = passUncertaintyText(record.calibration.values, run.direction, run.method, state,
//                                          measuredPoints(run));
#include "core/pass_options.h"
#include "core/pass_state.h"
#include "core/setup_file.h"
#include "core/transform.h"

#include <optional>
#include <string>
#include <vector>

namespace wl {

// A recorded point as the uncertainty model needs it.
struct MeasuredPoint {
    PlanePoint image;      // the measuring line on the reference line, twips
    double deviation = 0;  // metres, as recorded
    int buoy = 0;          // record path: 1..6; 0 on the every-frame method
};

// The section, starting with its empty line; empty when the calibration gives
// no uncertainty at all (its gate buoys have no unique solution).
std::string passUncertaintyText(const CalibrationValues& calibration, BoatDirection direction, MeasurementMethod method,
                                const PassState& state, const std::vector<MeasuredPoint>& points);

}  // namespace wl

namespace wl {

// Each point's expanded uncertainty (k = 2, whole millimetres up), metres;
// none where the calibration gives none at that point.
std::vector<std::optional<double>> pointUncertainties(const CalibrationValues& calibration,
                                                      const std::vector<MeasuredPoint>& points);

}  // namespace wl
