/*
 * Maps deviations and course positions to the results screen's drawing units, collects the
 * measured path of the last pass from the pass state, and reads a saved result file back into a
 * path for an overlay. readSavedReport copies header lines to the shown text until the first
 * sample or frame line decides the kind. It then reads detail lines of that kind only. On a pass
 * going away it moves positions to where the measured path of the same pass is drawn.
 */
#include "core/deviation_graph.h"

#include "core/measurement_record.h"
#include "core/number_text.h"
#include "core/text_file.h"

#include <algorithm>
#include <cmath>

namespace wl {
namespace {

// Centre axis x and twips per metre across; the deviation is subtracted in plotPoint, so a
// positive one moves left.
constexpr double kCentreX = 7800, kUnitsPerMetreAcross = 3000;
// Top and bottom of the graph in y with 22.5 twips per metre down: 259 m gives 22.5 × 259 + 300 =
// 6127.5, just above kBottomY.
constexpr double kTopY = 300, kBottomY = 6135, kUnitsPerMetreDown = 22.5;

// The number read after the first occurrence of key; 0 when key is missing.
double numberAfter(std::string_view line, std::string_view key) {
    const auto at = line.find(key);
    if (at == std::string_view::npos) return 0;
    return readNumber(line.substr(at + key.size()));
}

// A sample line of a record check: "Buoy " number " Sample ...".
bool isSampleLine(std::string_view line) {
    constexpr std::string_view prefix = "Buoy ";
    if (!line.starts_with(prefix)) return false;
    const std::string_view rest = line.substr(prefix.size());
    const NumberPrefix buoy = numberPrefix(rest);
    // A number must follow "Buoy " and be followed by " Sample", so a header line that merely
    // begins "Buoy" is not taken as a detail line.
    return buoy.found() && rest.substr(buoy.length).starts_with(" Sample");
}

bool isFrameLine(std::string_view line) { return line.starts_with("Frame "); }

// "Boat is coming toward the camera", on its own line or, when no line length
// was chosen, after "Line Length: ".
bool isTowardLine(std::string_view line) {
    return line.starts_with("Boat is co") || line.starts_with("Line Length: Boat is co");
}

}  // namespace

PlotPoint plotPoint(double deviation, double position) {
    return {kCentreX - kUnitsPerMetreAcross * deviation, kUnitsPerMetreDown * position + kTopY};
}

PlotPoint plotPoint(const GraphPoint& p) { return plotPoint(p.deviation, p.position); }

PlotPoint pathStartPoint(BoatDirection direction) {
    return {kCentreX, direction == BoatDirection::TowardCamera ? kTopY : kBottomY};
}

std::array<int, 6> buoyLabelNumbers(BoatDirection direction) {
    if (direction == BoatDirection::TowardCamera) return {1, 2, 3, 4, 5, 6};
    return {6, 5, 4, 3, 2, 1};
}

std::vector<GraphPoint> measuredRecordCheckPath(const PassState& state) {
    std::vector<GraphPoint> path;
    for (int b = 1; b <= 6; ++b) {
        const double stored = state.BuoySampleCount[b];
        // The stored count is a double; a value that is not above 0 gives no samples, otherwise it
        // is floored and capped at kMaxBuoySamples, so 3.7 reads 3 samples.
        const int count = stored > 0 ? static_cast<int>(std::min(std::floor(stored), double{kMaxBuoySamples})) : 0;
        for (int k = 1; k <= count; ++k) path.push_back({state.BuoyDeviation[b][k], state.BuoyPosition[b][k]});
    }
    return path;
}

std::vector<GraphPoint> measuredFullPath(const PassState& state, BoatDirection direction) {
    std::vector<GraphPoint> path;
    for (int f : measuredFrames(state)) {
        const double q = frameCoursePosition(f, state.StartFrame, state.EndFrame);
        // Going away, the frame's distance from the start counts from the bottom end, so it is
        // plotted at kCourseLength - q.
        path.push_back({state.Deviation[f], direction == BoatDirection::TowardCamera ? q : kCourseLength - q});
    }
    return path;
}

SavedReport readSavedReport(std::string_view fileText) {
    SavedReport report;
    const std::vector<std::string_view> lines = splitLines(fileText);
    const auto shown = [&](std::string_view line) { report.shownText.append(line).append(kLineEnd); };

    std::size_t i = 0;
    bool videoFileLine = false;  // the line after "File used: " names the video, whatever its name says
    for (; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (!videoFileLine) {
            if (isSampleLine(line)) {
                report.kind = SavedReportKind::RecordCheck;
                break;
            }
            if (isFrameLine(line)) {
                report.kind = SavedReportKind::FullPath;
                break;
            }
            if (isTowardLine(line)) report.direction = BoatDirection::TowardCamera;
        }
        // Set only after the line has been tested, so that just the line following "File used:"
        // skips the detail and direction tests.
        videoFileLine = line.starts_with("File used:");
        shown(line);
    }

    // Resumes at the line that decided the kind; when no detail line was found, i already equals
    // lines.size(), so points stay empty and the kind stays NoDetails.
    for (; i < lines.size() && report.points.size() < kMaxOverlayPoints; ++i) {
        const std::string_view line = lines[i];
        if (report.kind == SavedReportKind::RecordCheck) {
            // This test is looser than isSampleLine: any line beginning "Buoy" is read as a
            // sample.
            if (!line.starts_with("Buoy")) break;
            report.points.push_back({numberAfter(line, " Deviation "), numberAfter(line, ":")});
        } else {
            if (!isFrameLine(line)) break;
            const double position = numberAfter(line, "Course Position:");
            // The same reflection as measuredFullPath: going away, a position of 10 is placed at
            // kCourseLength - 10.
            report.points.push_back({numberAfter(line, "ation:"), report.direction == BoatDirection::TowardCamera
                                                                      ? position
                                                                      : kCourseLength - position});
        }
        // Each detail line read is also shown; the line that stopped reading, and every line after
        // it, is not.
        shown(line);
    }
    return report;
}

}  // namespace wl
