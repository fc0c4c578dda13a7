#include "model/pass_verify.h"

#include "core/number_text.h"
#include "core/pass_state.h"
#include "core/setup_file.h"
#include "model/line_measurement.h"
#include "model/pass_replay.h"
#include "model/points_table.h"
#include "platform/file_digest.h"

#include <QFileInfo>
#include <cmath>

namespace wl {

namespace {

// Course positions are kept to 15 significant digits in the pass file.
bool near(double a, double b) { return std::abs(a - b) <= 1e-9 * std::max({1.0, std::abs(a), std::abs(b)}); }

QString metres(double v) { return QString::fromStdString(format0_00(v)) + QStringLiteral(" m"); }

VerifyLine videoLine(const VideoIdentity& stated, const QString& path, const DigestProgress& progress) {
    if (stated.sha256.isEmpty())
        return {false, QStringLiteral("Video: the pass file states no SHA-256 of its video, so it cannot be checked")};
    if (const QFileInfo file(path); stated.size >= 0 && file.isFile() && file.size() != stated.size)
        return {false, QStringLiteral("Video: %1 is %2 bytes, the pass file states %3; it is not the video measured "
                                      "(it was not read)")
                           .arg(path)
                           .arg(file.size())
                           .arg(stated.size)};
    const FileDigest d = sha256OfFile(path, progress);
    if (!d.ok()) return {false, QStringLiteral("Video: %1").arg(describeDigestError(d.error, path))};
    if (d.sha256 != stated.sha256)
        return {false, QStringLiteral("Video: %1 differs from the pass file (its SHA-256 is %2, the pass file states %3)")
                           .arg(path, d.sha256, stated.sha256)};
    return {true, QStringLiteral("Video: %1 matches the pass file (SHA-256 %2)").arg(path, d.sha256)};
}

VerifyLine calibrationLine(const CalibrationValues& values) {
    PassState state;
    applyCalibration(state, values);
    const TransformSolution solved = SolveTransform(state);
    if (!solved.solved()) return {false, QStringLiteral("Calibration: the four gate buoys have no unique solution")};
    for (int k = 1; k <= 8; ++k)
        if (!near(solved.coefficients[k], values.coefficients[k]))
            return {false, QStringLiteral("Calibration: coefficient c%1 is %2 in the pass file, the four gate buoys "
                                          "give %3")
                               .arg(k)
                               .arg(values.coefficients[k], 0, 'g', 15)
                               .arg(solved.coefficients[k], 0, 'g', 15)};
    return {true, QStringLiteral("Calibration: the coefficients follow from the four gate buoys")};
}

}  // namespace

std::optional<PointMismatch> firstPointMismatch(const MeasurementRun& run, const Coefficients& coefficients) {
    for (std::size_t i = 0; i < run.points.size(); ++i) {
        const RecordedPoint& p = run.points[i];
        const int n = static_cast<int>(i) + 1;
        const auto m = measureLine(coefficients, p.line);
        if (!m) return PointMismatch{n, p.frame, QStringLiteral("has no course position in the calibration")};
        if (m->deviation != p.deviation)
            return PointMismatch{n, p.frame,
                                 QStringLiteral("was recorded as %1, the calibration gives %2")
                                     .arg(metres(p.deviation), metres(m->deviation))};
        if (!near(m->course.x, p.course.x) || !near(m->course.y, p.course.y))
            return PointMismatch{n, p.frame,
                                 QStringLiteral("lies at course %1, %2 in the pass file, the calibration gives %3, %4")
                                     .arg(p.course.x, 0, 'g', 15)
                                     .arg(p.course.y, 0, 'g', 15)
                                     .arg(m->course.x, 0, 'g', 15)
                                     .arg(m->course.y, 0, 'g', 15)};
    }
    return std::nullopt;
}

namespace {

// Control characters written as escapes, so that the text stays one line.
QString oneLineText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n') out += QStringLiteral("\\n");
        else if (u == u'\r') out += QStringLiteral("\\r");
        else if (u == u'\t') out += QStringLiteral("\\t");
        else if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || u == 0x2028 || u == 0x2029)
            out += QStringLiteral("\\u%1").arg(static_cast<unsigned>(u), 4, 16, QLatin1Char('0'));
        else out += c;
    }
    return out;
}

}  // namespace

bool PassVerification::holds() const {
    for (const VerifyLine& l : checks)
        if (!l.holds) return false;
    return !checks.empty();
}

QString PassVerification::text() const {
    QString out;
    for (const VerifyLine& l : checks) out += oneLineText(l.text) + '\n';
    if (!passFileLine.isEmpty()) out += oneLineText(passFileLine) + '\n';
    return out;
}

PassVerification verifyPass(const PassRecord& record, const QString& passPath, const QString& video,
                            const DigestProgress& progress) {
    PassVerification v;
    v.checks.push_back(videoLine(record.video, video.isEmpty() ? record.video.path : video, progress));
    v.checks.push_back(calibrationLine(record.calibration.values));
    if (record.measurements.empty()) {
        v.checks.push_back({false, QStringLiteral("Points: the pass file holds no measurement")});
    } else {
        const MeasurementRun& run = record.measurements.front();
        const int count = static_cast<int>(run.points.size());
        if (const auto m = firstPointMismatch(run, record.calibration.values.coefficients))
            v.checks.push_back({false, QStringLiteral("Points: point %1 (frame %2) %3")
                                           .arg(m->point)
                                           .arg(m->frame, 0, 'g', 15)
                                           .arg(m->what)});
        else
            v.checks.push_back({true, QStringLiteral("Points: all %1 recorded deviations and course positions follow "
                                                     "from the calibration")
                                          .arg(count)});
        const auto outputs = replayPass(record);
        if (const auto* why = std::get_if<QString>(&outputs)) {
            v.checks.push_back({false, QStringLiteral("Results: cannot be recomputed: %1").arg(*why)});
        } else {
            const std::string section = uncertaintySectionOf(record);
            // The section's last line is the verdict (a record check) or its last figure (a full path).
            QString last = QString::fromStdString(section).trimmed().section(QStringLiteral("\r\n"), -1).trimmed();
            v.checks.push_back({true, run.method == MeasurementMethod::EveryFrame || last.isEmpty()
                                          ? QStringLiteral("Results: recomputed from the %1 points").arg(count)
                                          : QStringLiteral("Results: recomputed from the %1 points: %2").arg(count).arg(last)});
        }
    }
    const FileDigest own = sha256OfFile(passPath);
    v.passFileLine = own.ok() ? QStringLiteral("Pass file: %1, SHA-256 %2").arg(QFileInfo(passPath).fileName(), own.sha256)
                              : QStringLiteral("Pass file: %1").arg(describeDigestError(own.error, passPath));
    return v;
}

}  // namespace wl
