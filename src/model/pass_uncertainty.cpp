/*
 * Builds a measured pass's uncertainty section from its recorded points. reportPoints first pairs
 * the run's points with the tables the report was built from, by frame or by each buoy's sample
 * order, and the section is written only when every table value equals a recorded deviation.
 * uncertaintyContext gathers the settings, check-buoy figures, camera movement and resumes that
 * both uncertaintySection and pointUncertainties read. The camera movement's effect at a point
 * comes from the drift correction of the calibration, and it counts as 0 wherever it cannot be
 * had.
 */
#include "model/pass_uncertainty.h"

#include "core/measurement_record.h"
#include "core/statistics.h"
#include "model/line_measurement.h"

#include <algorithm>
#include <map>
#include <memory>

namespace wl {

namespace {

// Each missing step gives 0: no drift stored, drift not measured, no correction, or a correction
// with no effect at this line position.
double effectOf(const CalibrationValues& calibration, const RecordedPoint& p) {
    if (!p.drift || !p.drift->measured()) return 0.0;
    const auto correction = driftCorrection(calibration, *p.drift);
    if (!correction) return 0.0;
    return correction->effect(p.line).value_or(0.0);
}

bool everyFrame(MeasurementMethod m) { return m == MeasurementMethod::EveryFrame; }

// The points of the report in its order: the frames of a full path, or the
// samples of each buoy as recorded. Empty when the report's tables are not
// the recorded points'.
struct ReportPoints {
    bool matches = false;
    std::vector<const RecordedPoint*> frames;                    // every frame
    std::array<std::vector<const RecordedPoint*>, 6> buoys;      // record check, [b - 1]
};

// A mismatch returns at once with `matches` still false, even though `frames` or `buoys` may
// already be partly filled.
ReportPoints reportPoints(const MeasurementRun& run, const PassState& state) {
    ReportPoints r;
    if (everyFrame(run.method)) {
        std::map<int, const RecordedPoint*> byFrame;
        // If two points share an index, the later one overwrites the earlier in the map.
        for (const RecordedPoint& p : run.points) byFrame[p.index] = &p;
        for (int f : measuredFrames(state)) {
            const auto found = byFrame.find(f);
            // The comparison is exact: a deviation that differs in any digit means the tables are
            // not the recorded points'.
            if (found == byFrame.end() || found->second->deviation != state.Deviation[f]) return r;
            r.frames.push_back(found->second);
        }
        r.matches = true;
        return r;
    }
    // Points with a buoy outside 1 to 6 are left out of every table.
    for (const RecordedPoint& p : run.points)
        if (p.buoy >= 1 && p.buoy <= 6) r.buoys[static_cast<std::size_t>(p.buoy - 1)].push_back(&p);
    for (int b = 1; b <= 6; ++b) {
        const auto& buoy = r.buoys[static_cast<std::size_t>(b - 1)];
        // For example, two points recorded for buoy 3 against a BuoySampleCount[3] of 3 means no
        // match and no section.
        if (static_cast<double>(buoy.size()) != state.BuoySampleCount[b]) return r;
        for (std::size_t k = 0; k < buoy.size(); ++k)
            if (buoy[k]->deviation != state.BuoyDeviation[b][static_cast<long long>(k + 1)]) return r;
    }
    r.matches = true;
    return r;
}

// The drift-corrected measurement: the report's tables with each point's
// deviation by the calibration moved as its frame shows the gate buoys.
std::string driftCorrectedText(const CalibrationValues& calibration, const ReportPoints& points, bool fullPath,
                               BoatDirection direction, const PassState& state) {
    // The corrected tables are a copy of the report's state, so the caller's tables stay as the
    // report was built. Only the recorded points' deviations are replaced in it.
    auto corrected = std::make_unique<PassState>(state);
    int moved = 0, all = 0;
    // Counts every point and those the correction moved. For example, 10 points of which 7 had
    // measured drift pass moved = 7 and all = 10, and the other 3 keep their recorded deviation.
    const auto deviationOf = [&](const RecordedPoint& p) {
        ++all;
        const auto d = driftCorrectedDeviation(calibration, p);
        moved += d ? 1 : 0;
        return d.value_or(p.deviation);
    };
    if (fullPath) {
        for (const RecordedPoint* p : points.frames) corrected->Deviation[p->index] = deviationOf(*p);
        return driftCorrectedFullPathText(fullPathStatistics(*corrected), moved, all);
    }
    for (int b = 1; b <= 6; ++b) {
        const auto& buoy = points.buoys[static_cast<std::size_t>(b - 1)];
        for (std::size_t k = 0; k < buoy.size(); ++k)
            corrected->BuoyDeviation[b][static_cast<long long>(k + 1)] = deviationOf(*buoy[k]);
    }
    return driftCorrectedRecordCheckText(recordCheckFigures(*corrected, direction), moved, all);
}

}  // namespace

double lineStepOf(const RecordedPoint& point) { return point.lineStep; }

PointReading pointReading(const CalibrationValues& calibration, const RecordedPoint& p) {
    return {p.line, p.deviation, lineStepOf(p), effectOf(calibration, p)};
}

// Uses the same chain of guards as effectOf, then measures the point's line again in the corrected
// calibration.
std::optional<double> driftCorrectedDeviation(const CalibrationValues& calibration, const RecordedPoint& point) {
    if (!point.drift || !point.drift->measured()) return std::nullopt;
    const auto correction = driftCorrection(calibration, *point.drift);
    if (!correction) return std::nullopt;
    const auto measured = measureLine(correction->corrected, point.line);
    if (!measured) return std::nullopt;
    return measured->deviation;
}

// Takes each point that has drift stored, measured or not. Its effect is 0 where the drift was not
// measured.
std::vector<FrameMovement> cameraMovements(const CalibrationValues& calibration, const MeasurementRun& run) {
    std::vector<FrameMovement> out;
    for (const RecordedPoint& p : run.points)
        if (p.drift) out.push_back({static_cast<int>(p.frame), *p.drift, effectOf(calibration, p)});
    return out;
}

UncertaintyContext uncertaintyContext(const CalibrationRecord& calibration, const MeasurementRun& run) {
    UncertaintyContext c;
    // The check-buoy and camera parts are set only when there is something to report.
    c.settings.markStep = calibration.markStep;
    c.settings.surveyUncertainty = calibration.surveyUncertainty;
    c.largestLineStep = 0;
    for (const RecordedPoint& p : run.points) c.largestLineStep = std::max(c.largestLineStep, lineStepOf(p));
    // With no points, the largest step falls back to 15, one pixel.
    if (run.points.empty()) c.largestLineStep = 15;
    const CalibrationCheck check = checkCalibration(calibration.values.coefficients, calibration.checkBuoys);
    // The check buoys count only when at least one of them was clicked.
    if (check.clicked > 0) {
        c.check = check;
        c.settings.checkRms = check.rmsAcross;
    }
    const std::vector<FrameMovement> movements = cameraMovements(calibration.values, run);
    if (!movements.empty()) c.camera = summariseCameraMovement(movements);
    // A resume that kept whether camera movement went on being measured.
    int resumes = 0;
    // The bool adds 0 or 1, so only Resumed events that recorded cameraChecked are counted.
    for (const PassEvent& e : run.events) resumes += e.kind == PassEvent::Kind::Resumed && e.cameraChecked.has_value();
    if (resumes > 0)
        c.resumed = ResumedMeasuring{resumes, static_cast<int>(movements.size()), static_cast<int>(run.points.size())};
    return c;
}

std::string uncertaintySection(const CalibrationRecord& calibration, const MeasurementRun& run,
                               const ReportInput& report, const PassState& state) {
    // There is no section without points, or when the report's method differs from the run's.
    if (run.points.empty() || everyFrame(report.method) != everyFrame(run.method)) return {};
    const ReportPoints points = reportPoints(run, state);
    if (!points.matches) return {};
    const UncertaintyContext context = uncertaintyContext(calibration, run);
    const CalibrationValues& values = calibration.values;
    const CalibrationUncertainty cal = CalibrationUncertainty::of(values, context.settings);
    const bool fullPath = everyFrame(run.method);

    std::string text;
    if (fullPath) {
        std::vector<PointReading> readings;
        for (const RecordedPoint* p : points.frames) readings.push_back(pointReading(values, *p));
        // The statistics come from the report's tables, which reportPoints has just shown to equal
        // the recorded deviations.
        const FullPathStatistics stats = fullPathStatistics(state);
        text = fullPathUncertaintyText(fullPathUncertainty(stats, readings, values.coefficients, cal, context.settings),
                                       context);
    } else {
        BuoySamples samples;
        for (std::size_t b = 0; b < 6; ++b)
            for (const RecordedPoint* p : points.buoys[b]) samples[b].push_back(pointReading(values, *p));
        const auto figures = recordCheckFigures(state, report.direction);
        text = recordCheckUncertaintyText(
            recordCheckUncertainty(figures, samples, report.direction, values.coefficients, cal, context.settings),
            context);
    }
    // The drift-corrected figures come after the section and never replace it.
    if (run.driftCorrected) text += driftCorrectedText(values, points, fullPath, report.direction, state);
    return text;
}

// Unlike uncertaintySection, this does not check the points against any report tables. It gives
// one entry per recorded point.
std::vector<std::optional<double>> pointUncertainties(const CalibrationRecord& calibration, const MeasurementRun& run) {
    const UncertaintyContext context = uncertaintyContext(calibration, run);
    const CalibrationUncertainty cal = CalibrationUncertainty::of(calibration.values, context.settings);
    std::vector<std::optional<double>> out;
    for (const RecordedPoint& p : run.points) {
        const PointUncertainty u =
            pointUncertainty(calibration.values.coefficients, cal, pointReading(calibration.values, p), context.settings);
        // A point gets a value only when both its own outcome and the calibration's are Ok.
        if (u.outcome == UncertaintyOutcome::Ok && cal.outcome() == UncertaintyOutcome::Ok)
            out.push_back(expandedMillimetres(u.standard(), context.settings.coverageFactor));
        else
            out.push_back(std::nullopt);
    }
    return out;
}

std::string reportWithUncertainty(const Report& report, const CalibrationRecord& calibration,
                                  const MeasurementRun* run, const ReportInput& input, const PassState& state) {
    // A null run leaves the report text as it is.
    if (!run) return report.text;
    return report.text + uncertaintySection(calibration, *run, input, state);
}

}  // namespace wl
