/*
 * Recomputes a pass's outputs from its record by feeding the recorded points back through the same
 * measurement steps the live program uses. replayPass sets up a PassState (line length, sample
 * plan) and has replayRun record the first measurement's points through recordedPlan. It then
 * builds the report at the run's report time, together with the text of each output file, and
 * writePassOutputs writes those texts into a folder. reportInput and recordedPlan turn record
 * types into the core's input types.
 */
#include "model/pass_replay.h"

#include "core/sample_plan.h"
#include "core/text_file.h"
#include "model/pass.h"

#include <QDir>
#include <QFile>

namespace wl {

ReportInput reportInput(const PassDetails& details, const FrameChoice& frames) {
    ReportInput in;
    in.skierName = details.skierName.toStdString();
    in.tournament = details.tournament.toStdString();
    in.location = details.location.toStdString();
    in.date = details.date.toStdString();
    in.driver = details.driver.toStdString();
    in.videoFile = details.videoFile.toStdString();
    // Options outside 1..10 are not copied, so the report keeps ReportInput's own default for a
    // damaged value.
    if (details.lineLengthOption >= 1 && details.lineLengthOption <= 10) in.lineLengthOption = details.lineLengthOption;
    in.direction = details.direction;
    in.method = details.method;
    in.startFrameText = frames.start.toStdString();
    in.endFrameText = frames.end.toStdString();
    return in;
}

MeasurementPlan recordedPlan(const MeasurementRun& run) {
    MeasurementPlan plan;
    plan.method = run.method;
    plan.direction = run.direction;
    // The plan's fields are 16-bit; the file's values are narrowed as they stand.
    plan.frameStep = static_cast<std::int16_t>(run.frameStep);
    plan.startFrame = static_cast<std::int16_t>(run.startFrame);
    plan.endFrame = static_cast<std::int16_t>(run.endFrame);
    // Each plan point is built from what was recorded (number, index, frame, distance), so the
    // replay visits exactly the recorded points in their recorded order.
    for (const RecordedPoint& p : run.points) plan.points.push_back({p.number, p.index, p.frame, p.distance});
    return plan;
}

std::optional<QString> replayRun(PassState& state, const MeasurementRun& run) {
    const MeasurementPlan plan = recordedPlan(run);
    startMeasurement(state, plan);
    for (std::size_t j = 0; j < run.points.size(); ++j) {
        const RecordedPoint& p = run.points[j];
        // The recorded deviation and course y are given back as recorded, so the tables fill with
        // the file's values; plan.points[j] matches run.points[j] because recordedPlan built one
        // from the other.
        const RecordResult r = recordPoint(state, plan, plan.points[j], p.deviation, p.course.y);
        if (!r.recorded) return QStringLiteral("point %1 cannot be recorded: %2").arg(j + 1).arg(QString::fromStdString(r.refusal));
        // On a record path the core assigns each point a buoy; a buoy other than the file's means
        // the file and the sample plan disagree.
        if (!plan.everyFrame() && r.buoy != p.buoy)
            return QStringLiteral("point %1 belongs to buoy %2, but the file says buoy %3").arg(j + 1).arg(r.buoy).arg(p.buoy);
    }
    if (plan.everyFrame()) summariseFrames(state, plan);
    // Only Complete sets it; replayPass comes here only with a complete run.
    state.MeasurementDone = run.status == MeasurementRun::Status::Complete ? 1 : 0;
    return std::nullopt;
}

std::variant<PassOutputs, QString> replayPass(const PassRecord& record) {
    if (record.measurements.empty()) return QStringLiteral("it holds no measurement");
    const MeasurementRun& run = record.measurements.front();
    if (run.status != MeasurementRun::Status::Complete)
        return run.status == MeasurementRun::Status::Aborted ? QStringLiteral("its measurement was aborted")
                                                             : QStringLiteral("its measurement is not complete");
    // The time of the last report, else the end; the report, the result log's name and its entry
    // all take their date from it.
    const auto time = run.reportTime();
    if (!time) return QStringLiteral("its measurement has no end time");

    PassState state;
    // LineLength and the sample plan go into the state before the run is replayed, since replayRun
    // leaves them to the caller.
    state.LineLength = record.lineLength;
    restoreSamplePlan(state, record.samplePlan);
    if (const auto why = replayRun(state, run)) return *why;

    PassOutputs out;
    if (state.SampleCount > 0) out.steps = stepsFileText(state);
    const MeasurementPlan plan = recordedPlan(run);
    if (plan.everyFrame()) {
        out.boatPath = boatPathFileText(state);
    } else {
        std::vector<std::int16_t> loopCounts;
        // deviation.txt carries each point's loop count, narrowed to 16 bits like the plan's
        // fields.
        for (const RecordedPoint& p : run.points) loopCounts.push_back(static_cast<std::int16_t>(p.loopCount));
        out.deviation = deviationFileText(state, plan, loopCounts);
    }
    const Report report = buildReport(reportInput(record.details, record.frames), *time, state);
    out.report = report.text;
    out.originalMeasurements = report.originalMeasurements;
    out.resultLogName = resultLogName(*time);
    out.resultLogEntry = resultLogEntry(report.text);
    out.savedResult = savedResultFileText(report.text);
    return out;
}

std::optional<QString> writePassOutputs(const PassOutputs& o, const QString& folder) {
    // Pointers into `o`, which outlives the loop; the three files every pass has come first, the
    // optional ones only when present.
    std::vector<std::pair<QString, const std::string*>> files{
        {QStringLiteral("report.txt"), &o.report},
        {QString::fromStdString(o.resultLogName), &o.resultLogEntry},
        {QStringLiteral("result.txt"), &o.savedResult},
    };
    if (!o.steps.empty()) files.push_back({QStringLiteral("steps.txt"), &o.steps});
    if (o.deviation) files.push_back({QStringLiteral("deviation.txt"), &*o.deviation});
    if (o.boatPath) files.push_back({QStringLiteral("boatpath.txt"), &*o.boatPath});
    if (o.originalMeasurements) files.push_back({QStringLiteral("originalmeasurements.txt"), &*o.originalMeasurements});
    for (const auto& [name, text] : files) {
        const std::filesystem::path path = QFile::encodeName(QDir(folder).absoluteFilePath(name)).toStdString();
        // The first failure ends the loop; files written before it stay in the folder.
        if (const FileError e = writeFileAtomically(path, *text); e != FileError::None)
            return QString::fromStdString(describe(e, path));
    }
    return std::nullopt;
}

}  // namespace wl
