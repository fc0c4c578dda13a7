#pragma once
// `wakeline verify PASS [VIDEO] [--evidence PDF] [--key FINGERPRINT]`: is a
// measured pass what its file and its evidence say, and who says so? Each
// check is one line, and the pass verifies when every check holds:
//
//   Video: matches the pass file (SHA-256 3f5a...)
//   Calibration: the coefficients follow from the four gate buoys
//   Points: all 42 recorded deviations and course positions follow from the calibration
//   Results: recomputed from the 42 points: Boat path within tolerance
//   Signature: signed by key 3F2A ... (Ada Official) on 12-13-2026 14:35:00; unchanged since signing
//   Signature of re-measure 1: signed by key 77C1 ... (Ben Second) on ...; unchanged since signing
//   Key: 3F2A ... signed the measurement, as required             (with --key)
//   Evidence: x.evidence.pdf signed by key 3F2A ... (Ada Official) on ...; unchanged
//             since signing; made from this pass file             (with --evidence)
//
// then what that proves and what it cannot know, in plain words:
//
//   Verified: signed by key 3F2A ... (Ada Official); unchanged since signing; the
//             video is the one measured; the deviations follow from the calibration
//   Not known: whether key 3F2A ... is Ada Official's (...), whether the lines ...
//
// A pass file written before passes were signed reads as "not signed", and
// does not verify.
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

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace wl {

struct VerifyLine {
    bool holds = false;
    QString text;
    QString proves = {};  // when it holds: what it proves, for the summary ("the video is the one measured")
};

struct PassVerification {
    std::vector<VerifyLine> checks;
    QString summary;       // "Verified: ..." or "Not verified: ..."
    QString notKnown;      // "Not known: ..."
    QString passFileLine;  // "Pass file: SHA-256 ..." (not a check)
    bool holds() const;
    // Every line, each ended by a line feed; a control character in a name (a
    // line break in the video's path) is written as an escape ("\\n"), so
    // that each check stays one line.
    QString text() const;
};

struct VerifyOptions {
    QString video;          // the file to check; empty: the one the pass file names
    // Fingerprints (as keyFingerprint writes them) that must have signed: the
    // first the measurement, the next ones the re-measures in order.
    QStringList keys;
    QString evidence;       // an evidence PDF to check against its .sig; empty: none
    DigestProgress progress;  // told as the video's SHA-256 is computed
};

// `passText`: the pass file's bytes, as `record` was read from them. A video
// of another size than the pass file states is refused without being read.
PassVerification verifyPass(const PassRecord& record, const QByteArray& passText, const QString& passPath,
                            const VerifyOptions& options = {});

// The checks of the points alone: each recorded deviation and course position
// computed again from the calibration. The first point that differs, or none.
struct PointMismatch {
    int point = 0;  // 1-based position in the run
    double frame = 0;
    QString what;   // "was recorded as 0.11 m, the calibration gives 0.15 m"
};
std::optional<PointMismatch> firstPointMismatch(const MeasurementRun& run, const Coefficients& coefficients);

}  // namespace wl
