/*
 * Compares a pass file's first measurement with a second official's re-measure of the same pass.
 * It returns either the comparison or the operator's reason why none can be made. Both runs are
 * turned into report points through the one calibration the record holds, and they share its
 * uncertainty settings. The comparison text is then built from the result and the two officials'
 * names.
 */
#include "model/pass_comparison.h"

#include "model/pass_uncertainty.h"

namespace wl {

namespace {

// Each point as the report's uncertainty reads it: its line's step and the
// camera movement at it.
std::vector<OfficialPoint> officialPoints(const CalibrationValues& calibration, const MeasurementRun& run) {
    std::vector<OfficialPoint> out;
    for (const RecordedPoint& p : run.points) {
        // pointReading supplies the two values the comparison needs beyond the recorded fields:
        // the step of the point's measuring line and the camera movement at that point.
        const PointReading reading = pointReading(calibration, p);
        out.push_back({p.number, p.index, p.frame, p.distance, p.line, p.deviation, p.course.y, reading.lineStep,
                       reading.cameraEffect});
    }
    return out;
}

}  // namespace

std::variant<PassComparison, QString> comparePass(const PassRecord& record) {
    if (record.measurements.empty() || record.measurements.front().status != MeasurementRun::Status::Complete)
        return QStringLiteral("its first measurement is not complete");
    const SecondMeasurement* second = nullptr;
    // The loop keeps overwriting `second`, so the last complete re-measure in file order wins.
    // Measuring and aborted runs are passed over.
    for (const SecondMeasurement& m : record.secondMeasurements)
        if (m.run.status == MeasurementRun::Status::Complete) second = &m;
    if (!second) return QStringLiteral("it holds no complete second measurement");
    const MeasurementRun& first = record.measurements.front();

    ComparisonInput in;
    in.method = first.method;
    in.direction = first.direction;
    in.frameStep = first.frameStep;
    in.startFrame = first.startFrame;
    in.endFrame = first.endFrame;
    in.calibration = record.calibration.values;
    // The settings come from the first measurement alone, so the re-measure is judged with the
    // same mark step, survey uncertainty and check RMS.
    const UncertaintySettings settings = uncertaintyContext(record.calibration, first).settings;
    in.markStep = settings.markStep;
    in.surveyUncertainty = settings.surveyUncertainty;
    in.checkRms = settings.checkRms;
    in.first = officialPoints(record.calibration.values, first);
    in.second = officialPoints(record.calibration.values, second->run);

    PassComparison out;
    out.comparison = compareMeasurements(in);
    // Holds the first official, the second official, and whether the second run was measured in
    // shuffled order.
    out.names = {first.official.toStdString(), second->run.official.toStdString(), second->shuffled};
    out.method = first.method;
    out.direction = first.direction;
    out.text = comparisonText(out.comparison, out.names);
    return out;
}

}  // namespace wl
