/*
 * Writes, signs, reads back and verifies the evidence signature text. Every path goes through
 * statement(): signEvidence signs its bytes, evidenceSignatureText adds the signature line to it,
 * parseEvidenceSignature rebuilds it from the values read and compares, and evidenceSignatureHolds
 * verifies over a fresh copy. So what is written, what is read and what is verified are the same
 * bytes.
 */
#include "model/evidence_signature.h"

#include "core/signed_text.h"
#include "model/pass_record.h"
#include "model/pass_signature.h"

#include <QList>
#include <array>

namespace wl {

namespace {

constexpr char kHeader[] = "Wakeline evidence signature 1";
// The field prefixes in the order their lines follow the header; the parser expects exactly these,
// one per line, so the text has ten lines.
constexpr std::array<const char*, 9> kFields{"file", "sha256", "pass-file", "pass-sha256", "official",
                                             "public-key", "fingerprint", "signed", "signature"};

// The nine lines that are signed.
QByteArray statement(const EvidenceSignature& s) {
    // Leaves out the signature line, which cannot cover itself; the fingerprint is computed here
    // from the key, so the one written matches the key written.
    QByteArray t = QByteArray(kHeader) + '\n';
    t += "file: " + s.file.toUtf8() + '\n';
    t += "sha256: " + s.sha256.toUtf8() + '\n';
    t += "pass-file: " + s.passFile.toUtf8() + '\n';
    t += "pass-sha256: " + s.passSha256.toUtf8() + '\n';
    t += "official: " + s.official.toUtf8() + '\n';
    t += "public-key: " + s.publicKey.toUtf8() + '\n';
    t += "fingerprint: " + evidenceFingerprint(s).toUtf8() + '\n';
    t += "signed: " + isoDateTime(s.signedAt).toUtf8() + '\n';
    return t;
}

bool isHex(const QString& text, int digits) {
    // Only lower-case digits pass, so a digest or key written in upper case is refused.
    if (text.size() != digits) return false;
    for (const QChar c : text)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    return true;
}

}  // namespace

QString evidenceSignaturePath(const QString& pdfPath) { return pdfPath + QStringLiteral(".sig"); }

QString evidenceFingerprint(const EvidenceSignature& s) {
    const auto key = fromHex<32>(s.publicKey.toStdString());
    // An empty fingerprint when the key does not read as 32 bytes of hexadecimal.
    return key ? QString::fromStdString(keyFingerprint(*key)) : QString();
}

EvidenceSignature signEvidence(const QString& pdfName, const QString& pdfSha256, const QString& passName,
                               const QString& passSha256, const SigningKey& key, const LocalDateTime& when) {
    EvidenceSignature s;
    // The names and the official are stored as signableLine returns them, so the statement signed
    // and the text written later carry the same values.
    s.file = signableLine(pdfName);
    s.sha256 = pdfSha256;
    s.passFile = signableLine(passName);
    s.passSha256 = passSha256;
    s.official = signableLine(key.official);
    s.publicKey = QString::fromStdString(hexText(key.pair.publicKey()));
    s.signedAt = when;
    const QByteArray signedLines = statement(s);
    s.signature = QString::fromStdString(
        hexText(sign(std::string_view(signedLines.constData(), static_cast<std::size_t>(signedLines.size())), key.pair)));
    return s;
}

QByteArray evidenceSignatureText(const EvidenceSignature& s) {
    return statement(s) + "signature: " + s.signature.toUtf8() + '\n';
}

std::optional<EvidenceSignature> parseEvidenceSignature(const QByteArray& text, QString* why) {
    auto refuse = [&](const QString& reason) -> std::optional<EvidenceSignature> {
        if (why) *why = reason;
        return std::nullopt;
    };
    // Checked before splitting, so an oversized text is refused without being broken into lines.
    if (text.size() > 64 * 1024) return refuse(QStringLiteral("it is far larger than an evidence signature"));
    QList<QByteArray> lines = text.split('\n');
    // A final line feed leaves one empty piece after the split. Only that piece is dropped, so a
    // second blank line at the end makes the count wrong.
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    if (lines.isEmpty() || lines[0] != kHeader) return refuse(QStringLiteral("its first line is not \"%1\"").arg(QLatin1String(kHeader)));
    if (lines.size() != 1 + static_cast<qsizetype>(kFields.size()))
        return refuse(QStringLiteral("it has %1 lines, not %2").arg(lines.size()).arg(1 + kFields.size()));
    std::array<QString, kFields.size()> values;
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        const QByteArray prefix = QByteArray(kFields[i]) + ": ";
        const QByteArray& line = lines[static_cast<qsizetype>(i) + 1];
        // Messages number lines from one, with the header first, so field i is reported as line i
        // + 2.
        if (!line.startsWith(prefix)) return refuse(QStringLiteral("line %1 does not begin with \"%2\"").arg(i + 2).arg(QLatin1String(prefix)));
        values[i] = QString::fromUtf8(line.mid(prefix.size()));
        if (!isSignableText(line.toStdString())) return refuse(QStringLiteral("line %1 holds a control character").arg(i + 2));
    }
    EvidenceSignature s;
    s.file = values[0];
    s.sha256 = values[1];
    s.passFile = values[2];
    s.passSha256 = values[3];
    s.official = values[4];
    s.publicKey = values[5];
    s.signature = values[8];
    if (!isHex(s.sha256, 64)) return refuse(QStringLiteral("line 3 is not a SHA-256"));
    if (!isHex(s.passSha256, 64)) return refuse(QStringLiteral("line 5 is not a SHA-256"));
    if (!isHex(s.publicKey, 64)) return refuse(QStringLiteral("line 7 is not a public key"));
    // The fingerprint is not kept. It must equal the one derived from the key, which the check
    // above has already found to be 64 hexadecimal digits.
    if (values[6] != evidenceFingerprint(s)) return refuse(QStringLiteral("line 8 is not the fingerprint of the public key"));
    const auto when = parseIsoDateTime(values[7]);
    if (!when) return refuse(QStringLiteral("line 9 is not a date and time"));
    s.signedAt = *when;
    if (!isHex(s.signature, 128)) return refuse(QStringLiteral("line 10 is not a signature"));
    // What was read must be what is signed: the statement is rebuilt from the
    // values, so they must give back the same lines.
    if (!text.startsWith(statement(s))) return refuse(QStringLiteral("its lines are not written as the program writes them"));
    return s;
}

bool evidenceSignatureHolds(const EvidenceSignature& s) {
    const auto key = fromHex<32>(s.publicKey.toStdString());
    const auto signature = fromHex<64>(s.signature.toStdString());
    // A key or signature that is not hexadecimal of the right length counts as a signature that
    // does not hold.
    if (!key || !signature) return false;
    const QByteArray signedLines = statement(s);
    return signatureHolds(std::string_view(signedLines.constData(), static_cast<std::size_t>(signedLines.size())),
                          *signature, *key);
}

}  // namespace wl
