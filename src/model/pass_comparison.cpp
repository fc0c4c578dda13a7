#include "model/pass_comparison.h"

namespace wl {

namespace {

std::vector<OfficialPoint> officialPoints(const MeasurementRun& run) {
    std::vector<OfficialPoint> out;
    for (const RecordedPoint& p : run.points)
        out.push_back({p.number, p.index, p.frame, p.distance, p.line, p.deviation, p.course.y});
    return out;
}

}  // namespace

std::variant<PassComparison, QString> comparePass(const PassRecord& record) {
    if (record.measurements.empty() || record.measurements.front().status != MeasurementRun::Status::Complete)
        return QStringLiteral("its first measurement is not complete");
    const SecondMeasurement* second = nullptr;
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
    in.first = officialPoints(first);
    in.second = officialPoints(second->run);

    PassComparison out;
    out.comparison = compareMeasurements(in);
    out.names = {first.official.toStdString(), second->run.official.toStdString(), second->shuffled};
    out.method = first.method;
    out.direction = first.direction;
    out.text = comparisonText(out.comparison, out.names);
    return out;
}

}  // namespace wl
