#pragma once
// The evidence of a measured pass for a record application: everything another
// official needs to check it, gathered from the pass file and the video, and
// laid out on A4 pages (evidence_pages.h) for a PDF file or a printer.
//
//   auto gathered = gatherEvidence(record, passPath, {});   // reads the video: seconds
//   if (auto* e = std::get_if<Evidence>(&gathered)) writeEvidencePdf(*e, "/out/evidence.pdf");
//
// The evidence holds, in page order:
//   - the pass details, the official, and the uncertainty and verdict section;
//   - the report, replayed from the pass file exactly as the results screen showed it;
//   - after the report, when a second official re-measured the pass blind, the
//     comparison of the two (model/pass_comparison.h): both verdicts, and where
//     they disagree that no overall verdict is given (the first page says so
//     beside the first official's verdict too), and a graph of both paths;
//   - the graph of the deviations, its side toward the skier buoys labelled;
//   - the calibration picture (the setup frame with the gate buoy marks and the
//     course drawn over it) and the accuracy check's summary;
//   - for each buoy, the measured frames with the measuring line, and a
//     magnified crop around the boat;
//   - the video's identity (file, size, SHA-256, codec, frames, rate) with the
//     frame-integrity audit, the setup, starting and ending frames, the setup
//     file and its SHA-256, whether auto-advance recorded any point, the
//     program's version and the pass file's SHA-256;
//   - the pass file's signatures, checked (model/pass_signature.h), and the
//     fingerprint of the key that signed it at the foot of every page.
// A video that cannot be read leaves its pictures out and says why; the rest
// comes from the pass file alone.
//
// Written as a PDF, the evidence is signed with the key that signed the pass
// (when this user holds it): NAME.evidence.pdf.sig beside it
// (model/evidence_signature.h).
#include "core/date_time.h"
#include "core/deviation_graph.h"
#include "model/pass_comparison.h"
#include "model/pass_record.h"
#include "platform/file_digest.h"
#include "model/pass_signature.h"
#include "platform/frame_audit.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace wl {

// One measured frame as the evidence shows it.
struct EvidenceFrame {
    RecordedPoint point;
    QImage picture;    // the frame at the video's own size; null when it could not be read
    QString flag;      // the audit's sentence when the frame is a duplicate or follows a gap
};

struct Evidence {
    PassRecord record;
    QString passPath;
    QString passSha256;           // of the pass file as read; empty when it could not be read again
    LocalDateTime made;           // when the evidence was made
    std::string report;           // the report, CR LF lines
    std::string uncertainty;      // its uncertainty section; empty when there is none
    std::vector<GraphPoint> graph;  // the measured path as the results screen draws it
    QString videoPath;            // the video read (the pass file's, or the one given)
    QString videoState;           // "matches the pass file", or what is wrong with it
    std::optional<FrameAuditResult> audit;
    QString auditLine;            // auditSummary, or why there is none
    QImage setupPicture;          // the setup frame; null when it could not be read
    QStringList accuracy;         // the accuracy check's summary lines
    QString setupFileSha256;      // of the setup file the calibration came from; empty when unreadable
    QString setupFileState;       // why there is no SHA-256
    std::vector<EvidenceFrame> frames;
    int framesLeftOut = 0;        // measured frames not pictured (an every-frame pass shows a choice)
    bool anyAutoAdvance = false;
    // The first measurement beside the last complete second one; none when the
    // pass holds no second measurement, or none complete (secondState says why).
    std::optional<PassComparison> comparison;
    QString secondState;
    // The pass file's signatures, checked against its bytes.
    std::vector<SignatureCheck> signatures;
    // The key that signs the PDF: the one that signed the pass, when this
    // user holds it; none, and why in `signerState`, otherwise.
    std::shared_ptr<const SigningKey> signer;
    QString signerState;

    // "Signed by key 3F2A ... (Ada Official)", "Not signed", ...: the foot of every page.
    QString signatureFoot() const;
    // The signature of the pass, in words, for the table of files.
    QString signatureState() const;
};

struct EvidenceOptions {
    QString video;                           // the video to read; empty: the one the pass file names
    DigestProgress progress;                 // told as the video's SHA-256 is computed
    std::optional<FrameAuditResult> audit;   // an audit already made of that video; none: audit it now
    std::optional<LocalDateTime> made;       // the time to print; none: now
    QString signingKeyFolder;                // where the official's key is looked for; empty: the PDF is not signed
};

// The operator's words for why there is no evidence (the pass has no complete measurement).
std::variant<Evidence, QString> gatherEvidence(const PassRecord& record, const QString& passPath,
                                               const EvidenceOptions& options);

// An every-frame pass pictures at most this many of its frames, evenly spread.
inline constexpr int kMaxPicturedFrames = 24;

}  // namespace wl
