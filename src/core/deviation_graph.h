#pragma once
// The deviation graph's data: where a point is plotted, the measured path of
// the last measurement, and the path read back from a saved result file for an
// overlay. Plot units are the results screen's drawing units (twips, 15 to a
// pixel): deviation across (positive to the left), course position down.
#include "core/pass_options.h"
#include "core/pass_state.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace wl {

struct PlotPoint {
    double x = 0, y = 0;
    bool operator==(const PlotPoint&) const = default;
};

// A point of a path: deviation in metres and course position in metres from the
// y = 0 end of the course (0 at the top of the graph, 259 near the bottom).
struct GraphPoint {
    double deviation = 0, position = 0;
    bool operator==(const GraphPoint&) const = default;
};

// x = 7800 - 3000 v, y = 22.5 p + 300: +0.10 at 27 m is (7500, 907.5).
PlotPoint plotPoint(double deviation, double position);
PlotPoint plotPoint(const GraphPoint& p);

// Where the first line of a path starts: the top of the centre axis (7800, 300)
// coming toward the camera, its bottom (7800, 6135) going away.
PlotPoint pathStartPoint(BoatDirection direction);

// The buoy numbers shown by the labels from top to bottom (Label8, Label7,
// Label6, Label5, Label4, Label3): 1..6 coming toward the camera, 6..1 going away.
std::array<int, 6> buoyLabelNumbers(BoatDirection direction);

// Measured path of a record check: the samples of buoys 1..6 in order, at their
// recorded deviation and boat position.
std::vector<GraphPoint> measuredRecordCheckPath(const PassState& state);

// Measured path of a full path: every measured frame F at q = (F - start) * 259 /
// (end - start + 1) from the start, plotted at q coming toward the camera and at
// 259 - q going away.
std::vector<GraphPoint> measuredFullPath(const PassState& state, BoatDirection direction);

// ---- saved result files ---------------------------------------------------------
inline constexpr std::size_t kMaxOverlayPoints = 501;

enum class SavedReportKind { NoDetails, RecordCheck, FullPath };

struct SavedReport {
    BoatDirection direction = BoatDirection::AwayFromCamera;  // toward only when a line begins "Boat is co"
    SavedReportKind kind = SavedReportKind::NoDetails;
    std::vector<GraphPoint> points;  // at most kMaxOverlayPoints, in file order
    std::string shownText;           // the lines read, each ending CR LF, for the report box
};

// Reads a saved report for an overlay. Lines before the first detail line (a
// sample line "Buoy  b Sample ..." or a frame line "Frame ...") are the header;
// a header line beginning "Boat is co" (or "Line Length: Boat is co", when no
// line length was chosen) marks a pass coming toward the camera. The line after
// "File used: " is the video's name and counts as neither, whatever it says.
// Detail lines are read while they keep the kind of the first one, up to 501:
//   record check: deviation after " Deviation ", position after the first ":";
//   full path:    position after "Course Position:", deviation after "ation:".
// A full-path report lists distances from the pass's start; going away the pass
// starts at the bottom of the graph, so those points are placed at 259 - position,
// where the measured path of the same pass is drawn. Lines may end CR LF, LF or CR.
SavedReport readSavedReport(std::string_view fileText);

}  // namespace wl
