#pragma once
// A pass as its file holds it, for the tests of the pass file and of opening
// one: a short record path (two of three samples, going away from the camera),
// measured to its end on 13 December 2026 and reported at 14:34:30.
#include "model/pass_record.h"

#include <cmath>

namespace wl::test {

inline LocalDateTime at(int minute, int second) { return {2026, 12, 13, 14, minute, second}; }

inline RecordedPoint point(int n, double frame, double distance, double deviation, PlanePoint course, int buoy) {
    RecordedPoint p;
    p.number = n;
    p.index = n;
    p.frame = frame;
    p.distance = distance;
    p.line = {2816.5 + n, 1600 + 16 * distance};
    p.deviation = deviation;
    p.course = course;
    p.buoy = buoy;
    p.autoAdvance = n % 2 == 0;
    p.loopCount = n == 1 ? 3 : 0;
    p.time = at(33, 10 + n);
    return p;
}

// A record-path pass of two samples, measured to its end and reported.
// Its video: `video`, of `size` bytes and this SHA-256.
inline PassRecord measuredPass(
    const QString& video = QStringLiteral("/passes/anna.avi"),
    const QString& sha256 = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"),
    qint64 size = 123456789) {
    PassRecord r;
    r.program = QStringLiteral("Wakeline Version 20.0");
    r.saved = at(35, 0);
    r.details.skierName = QStringLiteral("Anna Smith");
    r.details.tournament = QStringLiteral("Spring \"Classic\" \\ 2026");
    r.details.location = QStringLiteral("Lac d'Eau, Zürich");
    r.details.date = QStringLiteral("12/13/2026");
    r.details.boat = QStringLiteral("Malibu");
    r.details.driver = QStringLiteral("J. Smith");
    r.details.videoFile = video;
    r.details.lineLengthOption = 9;
    r.details.direction = BoatDirection::AwayFromCamera;
    r.details.method = MeasurementMethod::ShortRecordPath;
    r.details.frameInterval = 0;
    r.lineLength = 11.75;
    r.frames = {QStringLiteral(" 12"), QStringLiteral(" 200"), QStringLiteral(" 400")};
    r.video = {video, size, 490, QStringLiteral("MPEG-4 part 2"), 29.97, sha256};
    r.samplePlan.lineLength = 11.75;
    r.samplePlan.runFrames = 201;
    r.samplePlan.frames = {210, 240, 270};
    r.samplePlan.distances = {20, 60, 0.1 + 0.2};
    for (int k = 1; k <= 4; ++k) {
        GateBuoyValues& b = r.calibration.values.buoy(k);
        b.imageX = 1000.25 * k;
        b.imageY = -3.5e-7 * k;
        b.surveyX = k % 2 ? 0 : 2.5;
        b.surveyY = k <= 2 ? 0 : -259;
    }
    for (int i = 1; i <= 8; ++i) r.calibration.values.coefficients[i] = std::pow(-7.3, i) / 3;
    r.calibration.values.jumpX = 1.25;
    r.calibration.values.jumpY = 123.456789012345678;
    r.calibration.fileName = "/setups/lake.ipt";
    r.calibration.description = "north tower, 6 m";
    r.calibration.valid = true;

    MeasurementRun run;
    run.started = at(33, 0);
    run.ended = at(34, 0);
    run.status = MeasurementRun::Status::Complete;
    run.method = MeasurementMethod::ShortRecordPath;
    run.direction = BoatDirection::AwayFromCamera;
    run.frameStep = 2;
    // Going away, course y = d - 259: 20 m is band 6 (buoy 1), 0.3 m no band (keeps buoy 1).
    run.points = {point(1, 210, 20, 0.05, {1.3, 20 - 259.0}, 1), point(3, 270, 0.1 + 0.2, -0.1, {1.15, 0.3 - 259}, 1)};
    run.points[1].index = 3;
    run.events = {{PassEvent::Kind::Resample, at(33, 20), 3}, {PassEvent::Kind::Report, at(34, 30), 0}};
    r.measurements.push_back(run);
    return r;
}

}  // namespace wl::test
