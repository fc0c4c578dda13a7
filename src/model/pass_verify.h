#pragma once
// `wakeline verify PASS [VIDEO]`: is a measured pass what its file and its
// evidence say? Each check is one line, and the pass verifies when every
// check holds:
//
//   Video: matches the pass file (SHA-256 3f5a...)
//   Calibration: the coefficients follow from the four gate buoys
//   Points: all 42 recorded deviations and course positions follow from the calibration
//   Results: recomputed from the 42 points: Boat path within tolerance
//
// A failed check says what differs: "Video: differs from the pass file (its
// SHA-256 is 0b1c..., the pass file states 3f5a...)", "Points: point 7 (frame
// 123) was recorded as 0.11 m, the calibration gives 0.15 m". The evidence
// states the pass file's values (its video identity, the points, the report
// replayed from them) and the pass file's own SHA-256, which the last line
// gives to compare with the evidence:
//
//   Pass file: SHA-256 9e2d...
#include "model/pass_record.h"
#include "platform/file_digest.h"

#include <QString>
#include <vector>

namespace wl {

struct VerifyLine {
    bool holds = false;
    QString text;
};

struct PassVerification {
    std::vector<VerifyLine> checks;
    QString passFileLine;  // "Pass file: SHA-256 ..." (not a check)
    bool holds() const;
    // Every line, each ended by a line feed; a control character in a name (a
    // line break in the video's path) is written as an escape ("\\n"), so
    // that each check stays one line.
    QString text() const;
};

// `video`: the file to check; empty: the one the pass file names. A video of
// another size than the pass file states is refused without being read;
// `progress` is told as its SHA-256 is computed.
PassVerification verifyPass(const PassRecord& record, const QString& passPath, const QString& video = {},
                            const DigestProgress& progress = {});

// The checks of the points alone: each recorded deviation and course position
// computed again from the calibration. The first point that differs, or none.
struct PointMismatch {
    int point = 0;  // 1-based position in the run
    double frame = 0;
    QString what;   // "was recorded as 0.11 m, the calibration gives 0.15 m"
};
std::optional<PointMismatch> firstPointMismatch(const MeasurementRun& run, const Coefficients& coefficients);

}  // namespace wl
