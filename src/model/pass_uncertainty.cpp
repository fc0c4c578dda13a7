#include "model/pass_uncertainty.h"

#include "core/statistics.h"
#include "core/uncertainty.h"
#include "core/uncertainty_report.h"

namespace wl {

std::string passUncertaintyText(const CalibrationValues& calibration, BoatDirection direction, MeasurementMethod method,
                                const PassState& state, const std::vector<MeasuredPoint>& points) {
    const UncertaintySettings settings;
    const CalibrationUncertainty cal = CalibrationUncertainty::of(calibration, settings);
    if (cal.outcome() == UncertaintyOutcome::Unsolvable) return {};
    UncertaintyContext context;
    context.settings = settings;
    const auto sample = [](const MeasuredPoint& p) {
        MeasuredSample r;
        r.image = p.image;
        r.recorded = p.deviation;
        return r;
    };
    if (method == MeasurementMethod::EveryFrame) {
        std::vector<MeasuredSample> path;
        for (const MeasuredPoint& p : points) path.push_back(sample(p));
        const FullPathUncertainty u =
            fullPathUncertainty(fullPathStatistics(state), path, calibration.coefficients, cal, settings);
        return fullPathUncertaintyText(u, context);
    }
    BuoySamples samples;
    for (const MeasuredPoint& p : points)
        if (p.buoy >= 1 && p.buoy <= 6) samples[static_cast<std::size_t>(p.buoy - 1)].push_back(sample(p));
    const RecordCheckUncertainty u = recordCheckUncertainty(recordCheckFigures(state, direction), samples, direction,
                                                            calibration.coefficients, cal, settings);
    return recordCheckUncertaintyText(u, context);
}

}  // namespace wl

namespace wl {

std::vector<std::optional<double>> pointUncertainties(const CalibrationValues& calibration,
                                                      const std::vector<MeasuredPoint>& points) {
    const UncertaintySettings settings;
    const CalibrationUncertainty cal = CalibrationUncertainty::of(calibration, settings);
    std::vector<std::optional<double>> out;
    for (const MeasuredPoint& p : points) {
        MeasuredSample r;
        r.image = p.image;
        r.recorded = p.deviation;
        const PointUncertainty u = pointUncertainty(calibration.coefficients, cal, r, settings);
        if (u.outcome == UncertaintyOutcome::Ok && cal.outcome() == UncertaintyOutcome::Ok)
            out.push_back(expandedMillimetres(u.standard(), settings.coverageFactor));
        else
            out.push_back(std::nullopt);
    }
    return out;
}

}  // namespace wl
