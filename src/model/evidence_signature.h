#pragma once
// The detached signature of an evidence PDF: NAME.evidence.pdf.sig beside
// NAME.evidence.pdf, made with the key that signed the pass (docs/signing.md).
// Ten lines of text, each ended by a line feed:
//
//   Wakeline evidence signature 1
//   file: Anna_Smith_2026-12-13_1432.evidence.pdf
//   sha256: <the PDF's SHA-256>
//   pass-file: Anna_Smith_2026-12-13_1432.wlpass
//   pass-sha256: <the SHA-256 of the pass file the evidence was made from>
//   official: Ada Official
//   public-key: <64 hexadecimal digits>
//   fingerprint: 3F2A 9C1E 77B0 12AD 5E6F 0011 2233 4455
//   signed: 2026-12-13T14:40:00
//   signature: <128 hexadecimal digits>
//
// The Ed25519 signature covers the first nine lines, as they stand: through
// the PDF's SHA-256 it covers the PDF's bytes, and through the pass file's it
// ties the evidence to the pass it was made from.
#include "core/date_time.h"
#include "platform/signing_keys.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace wl {

struct EvidenceSignature {
    QString file;        // the PDF's name, without its folder
    QString sha256;      // of the PDF
    QString passFile;    // the pass file's name
    QString passSha256;  // of the pass file
    QString official;
    QString publicKey;   // 64 lower-case hexadecimal digits
    LocalDateTime signedAt;
    QString signature;   // 128 lower-case hexadecimal digits
    bool operator==(const EvidenceSignature&) const = default;
};

// NAME.pdf -> NAME.pdf.sig
QString evidenceSignaturePath(const QString& pdfPath);

// Signs a PDF whose SHA-256 is `pdfSha256`.
EvidenceSignature signEvidence(const QString& pdfName, const QString& pdfSha256, const QString& passName,
                               const QString& passSha256, const SigningKey& key, const LocalDateTime& when);

QByteArray evidenceSignatureText(const EvidenceSignature& s);

// The lines read back; none, with the line that is wrong in `why`, when the
// text is not an evidence signature.
std::optional<EvidenceSignature> parseEvidenceSignature(const QByteArray& text, QString* why = nullptr);

// Whether the signature is its key's over its first nine lines.
bool evidenceSignatureHolds(const EvidenceSignature& s);

QString evidenceFingerprint(const EvidenceSignature& s);

}  // namespace wl
