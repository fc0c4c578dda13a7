/*
 * Turns a measurement run into PointRow values for pointsCsvText, and rebuilds a PassState by
 * replaying the first measurement so that uncertaintySection can report on it.
 */
#include "model/points_table.h"

#include "core/points_csv.h"
#include "model/pass.h"
#include "model/pass_replay.h"

#include <cmath>

namespace wl {

namespace {
constexpr double kTwipsPerPixel = 15;
}

std::string pointsCsvOf(const MeasurementRun& run, const CalibrationRecord& calibration) {
    const auto uncertainties = pointUncertainties(calibration, run);
    std::vector<PointRow> rows;
    for (std::size_t i = 0; i < run.points.size(); ++i) {
        const RecordedPoint& p = run.points[i];
        PointRow row;
        row.point = p.number;
        // Frames may be fractional; lround takes the nearest, so 123.5 gives 124.
        row.frame = static_cast<int>(std::lround(p.frame));
        row.buoy = p.buoy;
        // Line positions are divided by kTwipsPerPixel (15), so 300 becomes 20; course positions
        // go out as stored.
        row.lineX = p.line.x / kTwipsPerPixel;
        row.lineY = p.line.y / kTwipsPerPixel;
        row.courseX = p.course.x;
        row.courseY = p.course.y;
        row.deviation = p.deviation;
        row.autoAdvance = p.autoAdvance;
        row.uncertainty = uncertainties[i];
        rows.push_back(row);
    }
    return pointsCsvText(rows);
}

std::string uncertaintySectionOf(const PassRecord& record) {
    if (record.measurements.empty()) return {};
    const MeasurementRun& run = record.measurements.front();
    if (run.status != MeasurementRun::Status::Complete) return {};
    PassState state;
    state.LineLength = record.lineLength;
    restoreSamplePlan(state, record.samplePlan);
    // The replay starts from the pass's line length and sample plan; any true result from
    // replayRun ends with an empty section.
    if (replayRun(state, run)) return {};
    return uncertaintySection(record.calibration, run, reportInput(record.details, record.frames), state);
}

}  // namespace wl
