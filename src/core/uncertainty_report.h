#pragma once
// The report's uncertainty section: what the figures of the report may be off
// by, the verdict against each limit and the overall line, with the model, the
// check buoys and the camera movement it rests on. It is appended after the
// report's last line (a sample line of a record check, a frame line of a full
// path), so every line the report had keeps its place and its reader.
//
// Record check (CR LF lines; deviations and U in cm to one decimal):
//
//   <empty line>
//   Uncertainty (expanded, coverage factor k = 2, about 95 %)
//   Model: line within one step of the boat (steps up to 1 pixel), gate marks within one step (1 pixel),
//   survey uncertainty 2.0 cm a coordinate, values recorded to 0.01 m; a buoy's samples share the
//   calibration, and their spread adds as a standard error.
//   Check buoys: 14 clicked, RMS across the course 1.3 cm, none over 10 cm
//   Camera movement: none over 0.5 pixel on 42 frames
//   <empty line>
//    Buoy  Deviation         Limit  Verdict        Cumulative        Limit  Verdict
//       1    12.3 ±  2.4 cm  20 cm  within           12.3 ±  3.1 cm  20 cm  within
//       3    no samples      20 cm  indeterminate    no samples      35 cm  indeterminate
//   <empty line>
//   Boat path within tolerance
//
// With camera movement found, the frames follow, fifteen to a line:
//
//   Camera movement: over 0.5 pixel on 17 of 40 frames, largest 1.1 pixels (1.4 cm at the boat)
//   Camera movement not measured on 2 frames (gate buoys hidden)
//   Frames moved: 101, 102, ...
//
// A measurement resumed after the program ended says so last, with how many
// of its frames had their camera movement checked (a pass file of an earlier
// program, which did not keep whether it was, reads as before):
//
//   Measuring was resumed once after the program ended; camera movement was checked on 42 of 42 frames
//
// Full path: the same head, then the four figures of the report:
//
//    Figure                                      Value  Uncertainty
//    Mean deviation from best fit line          1.2 cm  ±  0.4 cm
//    ...
//
// No line of the section starts with "Buoy", "Frame " or "Boat is co", the
// words by which a saved result file's reader finds its lines; its first line
// is empty, which ends that reader's list of samples or frames.
#include "core/camera_drift.h"
#include "core/check_buoys.h"
#include "core/statistics.h"
#include "core/uncertainty.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace wl {

// What camera movement was found on the measuring frames.
struct CameraMovementSummary {
    int framesMeasured = 0;        // frames on which at least two marks were found
    int framesNotMeasured = 0;     // frames on which fewer were
    std::vector<int> framesMoved;  // frames whose drift exceeded the threshold, ascending
    double largestPixels = 0;      // the largest drift found
    double largestEffect = 0;      // metres: its largest effect at the boat
    double threshold = kDriftThresholdPixels;
};

// One measuring frame's movement: its drift and the drift's effect at the
// boat's point (metres; 0 when not measured).
struct FrameMovement {
    int frame = 0;
    FrameDrift drift;
    double effect = 0;
};
// The summary of a pass's frames: measured or not, moved (ascending, each
// frame once), the largest drift and the largest effect of a moved frame.
CameraMovementSummary summariseCameraMovement(const std::vector<FrameMovement>& frames);

// A measurement resumed after the program ended: how often, and on how many
// of its frames camera movement was checked.
struct ResumedMeasuring {
    int times = 0;
    int framesChecked = 0;
    int frames = 0;
};

struct UncertaintyContext {
    UncertaintySettings settings;
    double largestLineStep = 15;           // twips: the coarsest step a point was recorded with
    std::optional<CalibrationCheck> check;  // none: no check buoys
    std::optional<CameraMovementSummary> camera;  // none: not measured
    std::optional<ResumedMeasuring> resumed;      // none: not resumed, or not known to have been
};

std::string recordCheckUncertaintyText(const RecordCheckUncertainty& u, const UncertaintyContext& context);
std::string fullPathUncertaintyText(const FullPathUncertainty& u, const UncertaintyContext& context);

// The drift-corrected measurement, when the operator asked for it: the same
// figures with each point's deviation by the calibration moved as its frame
// shows the gate buoys (a point whose frame was not measured keeps its
// deviation). It follows the uncertainty section, labelled as a comparison;
// the figures of the report stay the measurement's.
//
//   <empty line>
//   Drift-corrected measurement, for comparison only (the figures above are the measurement):
//   each deviation by the calibration moved as its frame shows the gate buoys (measured on 38 of 40 points)
//    Buoy   Deviation  Cumulative
//       1     12.3 cm     12.3 cm
//       3  no samples      9.2 cm
//
// A full path has the four figures instead:
//
//    Figure                                      Value
//    Mean deviation from best fit line          1.2 cm
//    ...
//
// `corrected`: the points whose frame had its movement measured; `points`: all.
std::string driftCorrectedRecordCheckText(const std::array<BuoyFigures, 6>& figures, int corrected, int points);
std::string driftCorrectedFullPathText(const FullPathStatistics& stats, int corrected, int points);

}  // namespace wl
