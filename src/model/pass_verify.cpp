/*
 * Checks a pass file line by line: its video's SHA-256, the calibration against its gate buoys,
 * each recorded point against the calibration, a replay of its results, its signatures, any
 * required keys and an optional signed evidence PDF. Each check gives a VerifyLine holding whether
 * it holds, its text and, when it holds, an optional phrase of what it proves. verifyPass runs the
 * checks in that order. It then builds a summary from the labels of the failing lines (the text
 * before the first colon) or the phrases of the holding ones, a "Not known" line and the pass
 * file's own SHA-256. PassVerification::text writes each of these as a single line.
 */
#include "model/pass_verify.h"

#include "core/number_text.h"
#include "core/pass_state.h"
#include "core/setup_file.h"
#include "core/signed_text.h"
#include "model/evidence_signature.h"
#include "model/line_measurement.h"
#include "model/pass_replay.h"
#include "model/pass_signature.h"
#include "model/points_table.h"
#include "platform/file_digest.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace wl {

namespace {

// Course positions are kept to 15 significant digits in the pass file.
bool near(double a, double b) { return std::abs(a - b) <= 1e-9 * std::max({1.0, std::abs(a), std::abs(b)}); }

// Formats with format0_00 and appends " m".
QString metres(double v) { return QString::fromStdString(format0_00(v)) + QStringLiteral(" m"); }

// Without a stated SHA-256 the check fails before the file is read.
VerifyLine videoLine(const VideoIdentity& stated, const QString& path, const DigestProgress& progress) {
    if (stated.sha256.isEmpty())
        return {false, QStringLiteral("Video: the pass file states no SHA-256 of its video, so it cannot be checked")};
    // A size mismatch fails before hashing, so a wrong file is never read. The size test is
    // skipped when no size is stated or the path is not a regular file; sha256OfFile then reports
    // any error.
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
    return {true, QStringLiteral("Video: %1 matches the pass file (SHA-256 %2)").arg(path, d.sha256),
            QStringLiteral("the video is the one measured")};
}

// Builds a fresh state from the stored values, solves the transform from the gate buoys again, and
// compares coefficients c1 to c8 (indexed from 1) within the relative tolerance of `near`. The
// values are shown to 15 significant digits.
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

// A count of 0 means the first official's signature, which covers no re-measure.
QString signatureLabel(int remeasures) {
    return remeasures == 0 ? QStringLiteral("Signature") : QStringLiteral("Signature of re-measure %1").arg(remeasures);
}

// Only a holding signature gives a `proves` phrase. It starts with "signed by" only for the first
// official's signature, because re-measures get a "re-measure N " prefix; verifyPass relies on
// that prefix when it puts the first official's phrase first.
VerifyLine signatureLine(const SignatureCheck& c) {
    const QString label = signatureLabel(c.signature.remeasures);
    switch (c.state) {
        case SignatureCheck::State::Holds:
            return {true, QStringLiteral("%1: %2; unchanged since signing").arg(label, c.signer()),
                    QStringLiteral("%1signed by key %2 (%3); unchanged since signing")
                        .arg(c.signature.remeasures == 0 ? QString() : QStringLiteral("re-measure %1 ").arg(c.signature.remeasures),
                             c.fingerprint(), c.signature.official)};
        case SignatureCheck::State::Changed:
            return {false, QStringLiteral("%1: does not hold: %2 changed after the pass file was %3")
                               .arg(label, c.changed.join(QStringLiteral(", ")), c.signer())};
        case SignatureCheck::State::NotValid:
            return {false, QStringLiteral("%1: does not hold: what it states was not signed by key %2 (the signature "
                                          "was altered or made up)")
                               .arg(label, c.fingerprint())};
        case SignatureCheck::State::Uncovered:
            return {false, QStringLiteral("%1: does not hold: %2").arg(label, c.changed.join(QStringLiteral(", ")))};
    }
    // No listed state reaches this line; any other value gives a default VerifyLine.
    return {};
}

// Writes one line for each cover from 0 to the file's re-measure count. A signature that holds is
// preferred over any other of the same cover, and for each the first such signature in `checks` is
// used. For example, a file with 1 re-measure and signatures covering 0, 1 and 2 gets lines for 0
// and 1, then one for the signature of 2.
std::vector<VerifyLine> signatureLines(const PassRecord& record, const std::vector<SignatureCheck>& checks) {
    std::vector<VerifyLine> lines;
    if (checks.empty()) {
        lines.push_back({false, QStringLiteral("Signature: not signed: the pass file holds no signature, so nothing "
                                               "shows who wrote it or that it is unchanged (it was written before "
                                               "passes were signed, or where no signing key could be used)")});
        return lines;
    }
    const int remeasures = static_cast<int>(record.secondMeasurements.size());
    for (int cover = 0; cover <= remeasures; ++cover) {
        const auto found = std::find_if(checks.begin(), checks.end(), [&](const SignatureCheck& c) {
            return c.signature.remeasures == cover && c.holds();
        });
        const auto any = std::find_if(checks.begin(), checks.end(),
                                      [&](const SignatureCheck& c) { return c.signature.remeasures == cover; });
        if (found != checks.end()) lines.push_back(signatureLine(*found));
        else if (any != checks.end()) lines.push_back(signatureLine(*any));
        else if (cover == 0)
            lines.push_back({false, QStringLiteral("Signature: not signed: no signature covers the measurement")});
        else
            lines.push_back({false, QStringLiteral("%1 (%2): not signed")
                                        .arg(signatureLabel(cover), record.secondMeasurements[static_cast<std::size_t>(cover - 1)].run.official)});
    }
    // Signatures of re-measures the file no longer holds.
    for (const SignatureCheck& c : checks)
        if (c.signature.remeasures > remeasures) lines.push_back(signatureLine(c));
    return lines;
}

// The first key given must have signed the measurement, the next ones the re-measures in order.
std::vector<VerifyLine> keyLines(const QStringList& keys, const std::vector<SignatureCheck>& checks) {
    // Key i is checked against the holding signature of cover i. Covers beyond the keys given are
    // not checked, and no keys give no lines. Fingerprints are compared as exact text.
    std::vector<VerifyLine> lines;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QString what = i == 0 ? QStringLiteral("the measurement") : QStringLiteral("re-measure %1").arg(i);
        const auto found = std::find_if(checks.begin(), checks.end(), [&](const SignatureCheck& c) {
            return c.signature.remeasures == i && c.holds();
        });
        if (found == checks.end())
            lines.push_back({false, QStringLiteral("Key: %1 is required for %2, but no signature of it holds").arg(keys[i], what)});
        else if (found->fingerprint() == keys[i])
            lines.push_back({true, QStringLiteral("Key: %1 signed %2, as required").arg(keys[i], what)});
        else
            lines.push_back({false, QStringLiteral("Key: %1 is required for %2, but it was signed by key %3 (%4)")
                                        .arg(keys[i], what, found->fingerprint(), found->signature.official)});
    }
    return lines;
}

// The checks run in order and the first failure is the line: the PDF's hash, the signature file
// beside it, reading and parsing it, its own signature, the PDF's SHA-256, the pass file's
// SHA-256, and last the signer's key against the first official's.
VerifyLine evidenceLine(const QString& pdf, const QByteArray& passText, const std::vector<SignatureCheck>& checks) {
    const QString name = QFileInfo(pdf).fileName();
    const FileDigest d = sha256OfFile(pdf);
    if (!d.ok()) return {false, QStringLiteral("Evidence: %1").arg(describeDigestError(d.error, pdf))};
    const QString sigPath = evidenceSignaturePath(pdf);
    QFile sigFile(sigPath);
    if (!sigFile.exists())
        return {false, QStringLiteral("Evidence: %1 is not signed: there is no %2 beside it")
                           .arg(name, QFileInfo(sigPath).fileName())};
    if (!sigFile.open(QIODevice::ReadOnly))
        return {false, QStringLiteral("Evidence: %1 cannot be read (%2)").arg(sigPath, sigFile.errorString())};
    QString why;
    // Reads at most 64 KiB plus one byte of the signature file.
    const auto sig = parseEvidenceSignature(sigFile.read(64 * 1024 + 1), &why);
    if (!sig)
        return {false, QStringLiteral("Evidence: %1 is not an evidence signature: %2").arg(QFileInfo(sigPath).fileName(), why)};
    const QString by = QStringLiteral("key %1 (%2)").arg(evidenceFingerprint(*sig), sig->official);
    if (!evidenceSignatureHolds(*sig))
        return {false, QStringLiteral("Evidence: the signature in %1 does not hold: what it states was not signed by "
                                      "%2 (the signature was altered or made up)")
                           .arg(QFileInfo(sigPath).fileName(), by)};
    if (d.sha256 != sig->sha256)
        return {false, QStringLiteral("Evidence: %1 differs from the PDF signed (its SHA-256 is %2, the signature "
                                      "states %3)")
                           .arg(name, d.sha256, sig->sha256)};
    const QString passSha = sha256Text(passText);
    if (passSha != sig->passSha256)
        return {false, QStringLiteral("Evidence: %1 was made from another version of the pass file (its SHA-256 was "
                                      "%2, this pass file's is %3)")
                           .arg(name, sig->passSha256, passSha)};
    const SignatureCheck* first = firstOfficialSignature(checks);
    if (!first)
        return {false, QStringLiteral("Evidence: %1 is signed by %2, but no signature of the pass file holds to "
                                      "compare it with")
                           .arg(name, by)};
    // Compares the public keys themselves, not their fingerprints.
    if (first->signature.publicKey != sig->publicKey)
        return {false, QStringLiteral("Evidence: %1 is signed by %2, not by the key that signed the pass file (%3)")
                           .arg(name, by, first->fingerprint())};
    return {true,
            QStringLiteral("Evidence: %1 signed by %2 on %3 %4; unchanged since signing; made from this pass file")
                .arg(name, by, QString::fromStdString(dateText(sig->signedAt)), QString::fromStdString(timeText(sig->signedAt))),
            QStringLiteral("the evidence is the PDF signed, made from this pass file")};
}

// For example, "Signature of re-measure 1: does not hold: …" gives "Signature of re-measure 1",
// and "Video: …" gives "Video".
QString labelOf(const VerifyLine& l) { return l.text.section(QLatin1Char(':'), 0, 0); }

}  // namespace

// Points are numbered from 1 and the first one that fails is returned. The deviation must match
// exactly; the course positions match within `near`, since the file keeps them to 15 significant
// digits.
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

// An empty list of checks does not hold.
bool PassVerification::holds() const {
    for (const VerifyLine& l : checks)
        if (!l.holds) return false;
    return !checks.empty();
}

// The lines come in this order: the checks, then the summary, "Not known" and the pass-file line,
// each skipped when empty.
QString PassVerification::text() const {
    QString out;
    for (const VerifyLine& l : checks) out += oneLineText(l.text) + '\n';
    if (!summary.isEmpty()) out += oneLineText(summary) + '\n';
    if (!notKnown.isEmpty()) out += oneLineText(notKnown) + '\n';
    if (!passFileLine.isEmpty()) out += oneLineText(passFileLine) + '\n';
    return out;
}

PassVerification verifyPass(const PassRecord& record, const QByteArray& passText, const QString& passPath,
                            const VerifyOptions& options) {
    PassVerification v;
    const QString& video = options.video;
    // A video path given in the options takes the place of the path stored in the pass file.
    v.checks.push_back(videoLine(record.video, video.isEmpty() ? record.video.path : video, options.progress));
    v.checks.push_back(calibrationLine(record.calibration.values));
    if (record.measurements.empty()) {
        v.checks.push_back({false, QStringLiteral("Points: the pass file holds no measurement")});
    } else {
        // Only the first measurement run is checked point by point.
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
                                          .arg(count),
                                QStringLiteral("the deviations follow from the calibration")});
        // A QString alternative in the result gives the reason the replay failed. Otherwise the
        // section is built again by uncertaintySectionOf.
        const auto outputs = replayPass(record);
        if (const auto* why = std::get_if<QString>(&outputs)) {
            v.checks.push_back({false, QStringLiteral("Results: cannot be recomputed: %1").arg(*why)});
        } else {
            const std::string section = uncertaintySectionOf(record);
            // The section's last line is the verdict (a record check) or its last figure (a full path).
            QString last = QString::fromStdString(section).trimmed().section(QStringLiteral("\r\n"), -1).trimmed();
            // Full-path results never append their last figure.
            v.checks.push_back({true, run.method == MeasurementMethod::EveryFrame || last.isEmpty()
                                          ? QStringLiteral("Results: recomputed from the %1 points").arg(count)
                                          : QStringLiteral("Results: recomputed from the %1 points: %2").arg(count).arg(last)});
        }
    }

    // The signatures are checked over the file's bytes exactly as they were read.
    const std::vector<SignatureCheck> signatures = checkPassSignatures(passText, record.signatures);
    for (VerifyLine& l : signatureLines(record, signatures)) v.checks.push_back(std::move(l));
    for (VerifyLine& l : keyLines(options.keys, signatures)) v.checks.push_back(std::move(l));
    if (!options.evidence.isEmpty()) v.checks.push_back(evidenceLine(options.evidence, passText, signatures));

    // What holds, and what no file can show.
    QStringList proven, failed;
    // Failing labels are kept once each, in the order they first fail; proven phrases keep the
    // order of the checks.
    for (const VerifyLine& l : v.checks) {
        if (!l.holds && !failed.contains(labelOf(l))) failed << labelOf(l);
        if (l.holds && !l.proves.isEmpty()) proven << l.proves;
    }
    // The signature first: it says who stands behind the rest.
    std::stable_partition(proven.begin(), proven.end(), [](const QString& p) { return p.startsWith(QLatin1String("signed by")); });
    if (v.holds())
        v.summary = QStringLiteral("Verified: %1.").arg(proven.join(QStringLiteral("; ")));
    else
        v.summary = QStringLiteral("Not verified: %1 %2 not hold.")
                        .arg(failed.size() == 1 ? failed.first()
                                                : failed.mid(0, failed.size() - 1).join(QStringLiteral(", ")) +
                                                      QStringLiteral(" and ") + failed.last(),
                             failed.size() == 1 ? QStringLiteral("does") : QStringLiteral("do"));
    const QString lines = QStringLiteral("whether the measuring lines were placed on the boat's centre, and whether the "
                                         "survey values are those of the course");
    // When a first-official signature holds, its key is named, falling back to "the official" when
    // no name is stored; otherwise authorship and later changes are listed as unknown.
    if (const SignatureCheck* first = firstOfficialSignature(signatures))
        v.notKnown = QStringLiteral("Not known: whether key %1 is %2's (compare it with the federation's register of "
                                    "officials' keys), %3.")
                         .arg(first->fingerprint(), first->signature.official.isEmpty() ? QStringLiteral("the official")
                                                                                        : first->signature.official,
                              lines);
    else
        v.notKnown = QStringLiteral("Not known: who wrote the pass file, whether it was changed after it was measured, %1.")
                         .arg(lines);

    // Names only the pass file's file name, with the SHA-256 of the bytes that were checked.
    v.passFileLine = QStringLiteral("Pass file: %1, SHA-256 %2")
                         .arg(QFileInfo(passPath).fileName(),
                              sha256Text(passText));
    return v;
}

}  // namespace wl
