/*
 * Gathers what the evidence of one measured pass shows. It replays the pass record into a report,
 * splits off the uncertainty section and rebuilds the measured path for the graph. It checks the
 * pass file's signatures and looks for the matching local signing key, summarises the
 * calibration's pixel resolution, and hashes the setup file and the video. Finally it audits the
 * video's frames and takes pictures of the setup frame and the measured points. gatherEvidence
 * runs these steps in order and returns either the filled Evidence or a refusal message; each
 * helper fills one part of Evidence.
 */
#include "evidence/evidence.h"

#include "core/accuracy.h"
#include "core/number_text.h"
#include "model/pass.h"
#include "model/pass_file.h"
#include "model/pass_replay.h"
#include "model/points_table.h"
#include "platform/clock.h"
#include "platform/file_digest.h"
#include "platform/signing_keys.h"
#include "platform/video_source.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace wl {

namespace {

// Enough for the frames of one pass read in order.
constexpr std::size_t kFrameCacheBytes = std::size_t{64} << 20;

// Shown to one decimal: 0.0234 m gives "2.3 cm".
QString centimetres(double metres) { return QString::number(metres * 100, 'f', 1) + QStringLiteral(" cm"); }

// How coarse a pixel is on the water across the course, over the grid points
// the picture shows, and how many of them it shows.
QStringList accuracySummary(const CalibrationValues& values) {
    const AccuracyPoints points = accuracyCheck(values.coefficients, values.jumpX, values.jumpY);
    int shown = 0;
    double finest = 0, coarsest = 0;
    for (const AccuracyPoint& p : points) {
        // Only grid points that have both an image position and a resolution are counted.
        if (!p.image || !p.resolution) continue;
        const double r = std::abs(*p.resolution);
        // The first counted point seeds both extremes. The absolute value is used, so a negative
        // resolution counts by its size.
        finest = shown == 0 ? r : std::min(finest, r);
        coarsest = shown == 0 ? r : std::max(coarsest, r);
        ++shown;
    }
    QStringList lines;
    // With no counted point the summary is one line, and no resolution line follows.
    if (shown == 0) {
        lines << QStringLiteral("Accuracy check: the calibration places none of the course's grid points on the picture.");
        return lines;
    }
    lines << QStringLiteral("Accuracy check: %1 of %2 grid points of the course lie on the picture.")
                 .arg(shown)
                 .arg(points.size());
    lines << QStringLiteral("One pixel across the course covers %1 at the nearest and %2 at the farthest of them.")
                 .arg(centimetres(finest), centimetres(coarsest));
    return lines;
}

// The frames an every-frame pass pictures: at most kMaxPicturedFrames, evenly
// spread, the first and the last included. A record path pictures them all.
std::vector<std::size_t> picturedPoints(const MeasurementRun& run) {
    const std::size_t n = run.points.size();
    std::vector<std::size_t> chosen;
    // Record-path runs, and every-frame runs within the limit, get every index in order.
    if (run.method != MeasurementMethod::EveryFrame || n <= static_cast<std::size_t>(kMaxPicturedFrames)) {
        for (std::size_t i = 0; i < n; ++i) chosen.push_back(i);
        return chosen;
    }
    // Index k·(n−1)/(limit−1), rounded: k = 0 gives 0 and the last k gives n−1. Were the limit 5
    // and n = 101: 0, 25, 50, 75, 100. Because n exceeds the limit, the step is over 1 and the
    // indices stay distinct.
    for (int k = 0; k < kMaxPicturedFrames; ++k)
        chosen.push_back(static_cast<std::size_t>(std::lround(static_cast<double>(k) * static_cast<double>(n - 1) /
                                                             (kMaxPicturedFrames - 1))));
    return chosen;
}

// The pass file as it is on disk: its SHA-256, its signatures checked, and
// the key that signs the evidence with it.
void readPassSignatures(Evidence& e, const QString& keyFolder) {
    QByteArray text;
    const PassFileRead read = loadPassFile(e.passPath, &text);
    // A failed parse that still returned bytes carries on: the hash covers the bytes read, and the
    // signatures stay empty unless the parse succeeded.
    if (!read.ok() && text.isEmpty()) {
        e.signerState = QStringLiteral("the pass file could not be read again");
        return;
    }
    e.passSha256 = sha256Text(text);
    if (read.ok()) e.signatures = checkPassSignatures(text, read.record->signatures);
    const SignatureCheck* first = firstOfficialSignature(e.signatures);
    if (!first) {
        e.signerState = QStringLiteral("the pass file has no signature that holds");
        return;
    }
    // With no key folder, no key is looked up and the evidence has no signer.
    if (keyFolder.isEmpty()) {
        e.signerState = QStringLiteral("no signing key is used here");
        return;
    }
    const SigningKeyLookup found = findSigningKey(keyFolder, first->signature.official);
    // A key found in the folder is used only if its public key, in hex, equals the one the
    // signature recorded. Otherwise the lookup's problem text is stored, or a message naming the
    // fingerprint.
    if (found.key && QString::fromStdString(hexText(found.key->pair.publicKey())) == first->signature.publicKey)
        e.signer = found.key;
    else if (!found.problem.isEmpty())
        e.signerState = found.problem;
    else
        e.signerState = QStringLiteral("the key that signed the pass, %1 (%2), is not on this computer")
                            .arg(first->fingerprint(), first->signature.official);
}

}  // namespace

// Three cases: a holding official signature names its key, no signatures at all reads unsigned,
// and anything else reads as not holding.
QString Evidence::signatureFoot() const {
    if (const SignatureCheck* first = firstOfficialSignature(signatures))
        return QStringLiteral("Signed by key %1 (%2)").arg(first->fingerprint(), first->signature.official);
    if (signatures.empty()) return QStringLiteral("The pass file is not signed");
    return QStringLiteral("The pass file's signature DOES NOT HOLD");
}

// One line per signature. Each is prefixed with its re-measure number when that is non-zero; a
// changed pass lists the parts that changed, and any other failure lists them or says the
// signature was altered.
QString Evidence::signatureState() const {
    if (signatures.empty())
        return QStringLiteral("not signed (written before passes were signed, or where no signing key could be used)");
    QStringList parts;
    for (const SignatureCheck& c : signatures) {
        const QString whose = c.signature.remeasures == 0 ? QString() : QStringLiteral("re-measure %1: ").arg(c.signature.remeasures);
        if (c.holds()) parts << whose + c.signer() + QStringLiteral("; unchanged since signing");
        else if (c.state == SignatureCheck::State::Changed)
            parts << whose + QStringLiteral("DOES NOT HOLD: %1 changed after it was %2").arg(c.changed.join(QStringLiteral(", ")), c.signer());
        else
            parts << whose + QStringLiteral("DOES NOT HOLD: %1").arg(c.changed.isEmpty() ? QStringLiteral("the signature was altered or made up")
                                                                                          : c.changed.join(QStringLiteral(", ")));
    }
    return parts.join(QStringLiteral("\n"));
}

std::variant<Evidence, QString> gatherEvidence(const PassRecord& record, const QString& passPath,
                                               const EvidenceOptions& options) {
    auto outputs = replayPass(record);
    // A replay failure ends gathering here, with the replay's reason in the message.
    if (const auto* why = std::get_if<QString>(&outputs)) return QStringLiteral("The pass has no results: %1.").arg(*why);
    const MeasurementRun& run = record.measurements.front();
    // A video of another size is not the one measured: refused before a byte of it is read.
    const QString video = options.video.isEmpty() ? record.video.path : options.video;
    // Checked only when the record states a size and the file exists. A missing file gets past
    // this and is reported later by the digest.
    if (const QFileInfo file(video); record.video.size >= 0 && file.isFile() && file.size() != record.video.size)
        return QStringLiteral("The video %1 is %2 bytes, the pass file states %3; it is not the video measured, so "
                              "there is no evidence of it.")
            .arg(video)
            .arg(file.size())
            .arg(record.video.size);

    Evidence e;
    e.record = record;
    e.passPath = passPath;
    // A given time takes precedence over the clock, so the same evidence can be made with a fixed
    // time.
    e.made = options.made ? *options.made : SystemClock().now();
    e.report = std::get<PassOutputs>(outputs).report;
    e.uncertainty = uncertaintySectionOf(record);
    // The replayed report carries the section after its own lines; the
    // evidence shows it on a page of its own.
    if (!e.uncertainty.empty() && e.report.ends_with(e.uncertainty))
        e.report.resize(e.report.size() - e.uncertainty.size());
    {
        // A fresh state gets the line length and sample plan before the run is replayed, because
        // the replay works on that state.
        PassState state;
        state.LineLength = record.lineLength;
        restoreSamplePlan(state, record.samplePlan);
        replayRun(state, run);
        e.graph = run.method == MeasurementMethod::EveryFrame ? measuredFullPath(state, run.direction)
                                                              : measuredRecordCheckPath(state);
    }
    readPassSignatures(e, options.signingKeyFolder);
    e.accuracy = accuracySummary(record.calibration.values);
    e.anyAutoAdvance = std::any_of(run.points.begin(), run.points.end(), [](const RecordedPoint& p) { return p.autoAdvance; });
    // A failed comparison of the second measurement is kept as text instead of a comparison.
    if (!record.secondMeasurements.empty()) {
        auto compared = comparePass(record);
        if (auto* c = std::get_if<PassComparison>(&compared)) e.comparison = std::move(*c);
        else e.secondState = std::get<QString>(compared);
    }

    const QString setupFile = QString::fromStdString(record.calibration.fileName);
    // "No File": the setup screen's name for marks clicked and never saved or loaded.
    if (setupFile.isEmpty() || setupFile == QLatin1String("No File")) {
        e.setupFileState = QStringLiteral("the calibration was made on the setup screen, not loaded from a file");
    } else if (const FileDigest d = sha256OfFile(setupFile); d.ok()) {
        e.setupFileSha256 = d.sha256;
    } else {
        e.setupFileState = describeDigestError(d.error, setupFile);
    }

    // The video: its identity, its audit, and the pictures.
    e.videoPath = video;
    // The video is hashed with progress reporting, and its state text depends on whether the pass
    // states a hash to compare with.
    if (const FileDigest d = sha256OfFile(e.videoPath, options.progress); !d.ok())
        e.videoState = describeDigestError(d.error, e.videoPath);
    else if (record.video.sha256.isEmpty())
        e.videoState = QStringLiteral("SHA-256 %1; the pass file states none to compare with").arg(d.sha256);
    else if (d.sha256 != record.video.sha256)
        e.videoState = QStringLiteral("DIFFERS from the video measured: its SHA-256 is %1").arg(d.sha256);
    else
        e.videoState = QStringLiteral("the file read for this evidence matches this SHA-256");

    // An audit passed in by the caller is reused; otherwise the video is audited here.
    e.audit = options.audit ? options.audit : std::optional<FrameAuditResult>(auditFrames(e.videoPath));
    e.auditLine = auditSummary(*e.audit, e.videoPath);
    // Frame flags are described only from a complete audit.
    const bool audited = e.audit->outcome == AuditOutcome::Complete;

    const OpenedVideo opened = openVideoFile(e.videoPath, VideoSourceOptions{kFrameCacheBytes, 0});
    // Frame numbers are rounded and must lie within 1 to the frame count. An unopened video, an
    // out-of-range number or a failed read gives an empty image.
    const auto picture = [&](double frame) -> QImage {
        if (!opened.source) return {};
        const int n = static_cast<int>(std::lround(frame));
        if (n < 1 || n > opened.source->info().frameCount) return {};
        const VideoFrame f = opened.source->frame(n);
        return f.ok() ? f.image : QImage();
    };
    bool setupIsNumber = false;
    // The setup frame is stored as text; only a text that parses as a number gets a picture.
    const double setupFrame = record.frames.setup.trimmed().toDouble(&setupIsNumber);
    if (setupIsNumber) e.setupPicture = picture(setupFrame);

    const std::vector<std::size_t> chosen = picturedPoints(run);
    // Counts the points the chosen spread leaves unpictured; 0 whenever every point is chosen.
    e.framesLeftOut = static_cast<int>(run.points.size() - chosen.size());
    for (const std::size_t i : chosen) {
        EvidenceFrame f;
        f.point = run.points[i];
        f.picture = picture(f.point.frame);
        // The point's frame is rounded the same way as in picture, so each flag describes the
        // frame that is shown.
        if (audited) f.flag = describeFrameFlags(static_cast<int>(std::lround(f.point.frame)),
                                                 e.audit->flagsOf(static_cast<int>(std::lround(f.point.frame))));
        e.frames.push_back(std::move(f));
    }
    return e;
}

}  // namespace wl
