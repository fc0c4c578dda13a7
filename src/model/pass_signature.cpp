/*
 * Checks and makes officials' signatures of a pass file. A signature covers the file's text less
 * its signatures and less the re-measures beyond its own count. check() first verifies the
 * signature over its stored fields with the key, then recomputes the covered portion and its
 * SHA-256, and on a mismatch names the top-level sections that differ. signedPassFileText writes
 * the record without signatures and keeps the carried signatures that still hold over that text.
 * It adds a new signature when the signer has a key and orders all of them by how many re-measures
 * they cover.
 */
#include "model/pass_signature.h"

#include "core/signed_text.h"
#include "model/pass_file.h"

#include <algorithm>

namespace wl {

namespace {

// A view, not a copy: it is valid only while the QByteArray it points into lives unchanged.
std::string_view bytesOf(const QByteArray& b) { return {b.constData(), static_cast<std::size_t>(b.size())}; }

// Turns the stored text back into the fields that were signed; a key, digest or section digest
// that fromHex cannot read as 32 bytes gives nothing, which check treats as not valid.
std::optional<PassSignatureFields> fieldsOf(const PassSignature& s) {
    PassSignatureFields f;
    f.official = s.official.toStdString();
    const auto publicKey = fromHex<32>(s.publicKey.toStdString());
    const auto digest = fromHex<32>(s.sha256.toStdString());
    if (!publicKey || !digest) return std::nullopt;
    f.publicKey = *publicKey;
    f.signedAt = isoDateTime(s.signedAt).toStdString();
    f.remeasures = s.remeasures;
    f.sha256 = *digest;
    for (const auto& [key, hex] : s.sections) {
        const auto d = fromHex<32>(hex.toStdString());
        if (!d) return std::nullopt;
        f.sections.emplace_back(key.toStdString(), *d);
    }
    return f;
}

QString uncoveredWhy(const SignedPortion& p, int remeasures) {
    switch (p.fault) {
        case PortionFault::NotAnObject: return QStringLiteral("the file is not one JSON object");
        case PortionFault::RepeatedKey:
            return QStringLiteral("the file holds the key %1 twice").arg(QString::fromStdString(p.key));
        case PortionFault::MissingRemeasure:
            return QStringLiteral("it covers %1 re-measures, and the file holds fewer").arg(remeasures);
        case PortionFault::None: break;
    }
    return {};
}

SignatureCheck check(std::string_view text, const PassSignature& s) {
    SignatureCheck c;
    c.signature = s;
    const auto fields = fieldsOf(s);
    const auto signature = fromHex<64>(s.signature.toStdString());
    // The signature is verified over its own fields before any of them is trusted to say which
    // bytes were covered; a forged or damaged signature is NotValid whatever the file holds.
    if (!fields || !signature || !isSignableText(fields->official) ||
        !signatureHolds(passSignatureMessage(*fields), *signature, fields->publicKey)) {
        c.state = SignatureCheck::State::NotValid;
        return c;
    }
    // The bytes this signature covers: with remeasures 1, the file less its signatures and less
    // every re-measure after the first.
    const SignedPortion portion = signedPortion(text, s.remeasures);
    if (!portion.ok()) {
        c.state = SignatureCheck::State::Uncovered;
        c.changed << uncoveredWhy(portion, s.remeasures);
        return c;
    }
    // Equal digests: it holds, and no sections need comparing.
    if (sha256(portion.bytes) == fields->sha256) {
        c.state = SignatureCheck::State::Holds;
        return c;
    }
    c.state = SignatureCheck::State::Changed;
    // Compares each top-level key's digest then and now: a signature whose sections included
    // measurements, over a file whose measurements changed and which gained a key notes, reports
    // "measurements" and "notes (added)".
    const Sections now = sectionsOf(portion.bytes);
    const Sections& then = fields->sections;
    for (const auto& section : then) {
        const auto found = std::find_if(now.begin(), now.end(), [&](const auto& n) { return n.first == section.first; });
        if (found == now.end()) c.changed << QStringLiteral("%1 (removed)").arg(QString::fromStdString(section.first));
        else if (found->second != section.second) c.changed << QString::fromStdString(section.first);
    }
    for (const auto& section : now)
        if (std::none_of(then.begin(), then.end(), [&](const auto& t) { return t.first == section.first; }))
            c.changed << QStringLiteral("%1 (added)").arg(QString::fromStdString(section.first));
    // Every section matches but the whole digest does not, so only the text between keys, or their
    // order, can differ.
    if (c.changed.isEmpty()) c.changed << QStringLiteral("the layout of the text between its keys");
    return c;
}

}  // namespace

QString SignatureCheck::fingerprint() const {
    const auto key = fromHex<32>(signature.publicKey.toStdString());
    // Empty when the stored key cannot be read as 32 bytes.
    return key ? QString::fromStdString(keyFingerprint(*key)) : QString();
}

QString SignatureCheck::signer() const {
    // A blank name is shown as "no name given" rather than as empty brackets.
    const QString name = signature.official.trimmed().isEmpty() ? QStringLiteral("no name given") : signature.official;
    return QStringLiteral("signed by key %1 (%2) on %3 %4")
        .arg(fingerprint(), name, QString::fromStdString(dateText(signature.signedAt)),
             QString::fromStdString(timeText(signature.signedAt)));
}

std::vector<SignatureCheck> checkPassSignatures(const QByteArray& fileText, const std::vector<PassSignature>& signatures) {
    std::vector<SignatureCheck> out;
    // One check per stored signature, in their order, all over the same bytes.
    for (const PassSignature& s : signatures) out.push_back(check(bytesOf(fileText), s));
    return out;
}

QString signableLine(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) c = QLatin1Char(' ');
    return out;
}

QString sha256Text(const QByteArray& bytes) { return QString::fromStdString(hexText(sha256(bytesOf(bytes)))); }

const SignatureCheck* firstOfficialSignature(const std::vector<SignatureCheck>& checks) {
    // The first holding signature of the first official; the pointer points into `checks` and
    // lasts only as long as that vector does, unchanged.
    for (const SignatureCheck& c : checks)
        if (c.signature.remeasures == 0 && c.holds()) return &c;
    return nullptr;
}

QByteArray signedPassFileText(const PassRecord& record, const PassSigner& signer) {
    PassRecord written = record;
    written.signatures.clear();
    const QByteArray bare = passFileText(written);
    // A new signature covers every re-measure the record holds: with two, cover is 2.
    const int cover = static_cast<int>(record.secondMeasurements.size());

    // The carried signatures that still hold over what is written now.
    for (const PassSignature& s : record.signatures) {
        // With a key, every carried signature at this cover is dropped, whoever made it, and the
        // new one takes its place.
        if (signer.key && s.remeasures == cover) continue;  // replaced by the new one
        // Signatures that no longer hold over the text being written are dropped rather than
        // written as claims.
        if (check(bytesOf(bare), s).holds()) written.signatures.push_back(s);
    }
    if (signer.key) {
        const SignedPortion portion = signedPortion(bytesOf(bare), cover);
        // When the portion cannot be cut out, no new signature is added and the file keeps only
        // the carried ones.
        if (portion.ok()) {
            PassSignature s;
            s.official = signableLine(signer.key->official);
            s.publicKey = QString::fromStdString(hexText(signer.key->pair.publicKey()));
            s.signedAt = signer.time;
            s.remeasures = cover;
            const Sha256 digest = sha256(portion.bytes);
            s.sha256 = QString::fromStdString(hexText(digest));
            const Sections sections = sectionsOf(portion.bytes);
            for (const auto& [key, d] : sections) s.sections.emplace_back(QString::fromStdString(key), QString::fromStdString(hexText(d)));
            // The signed fields are built from the same values stored in `s`, with the time as
            // isoDateTime text, so that fieldsOf can rebuild exactly this message when checking.
            PassSignatureFields f;
            f.official = s.official.toStdString();
            f.publicKey = signer.key->pair.publicKey();
            f.signedAt = isoDateTime(s.signedAt).toStdString();
            f.remeasures = cover;
            f.sha256 = digest;
            f.sections = sections;
            s.signature = QString::fromStdString(hexText(sign(passSignatureMessage(f), signer.key->pair)));
            written.signatures.push_back(std::move(s));
        }
    }
    // Stable, so signatures of equal cover keep their order.
    std::stable_sort(written.signatures.begin(), written.signatures.end(),
                     [](const PassSignature& a, const PassSignature& b) { return a.remeasures < b.remeasures; });
    // With no signature to write, the bare text is the file.
    if (written.signatures.empty()) return bare;

    // What is written claims no signature it does not have: every signature
    // kept holds over `bare`, so they all hold when the text less its
    // signatures is `bare` (as the JSON writer makes it; should it ever not,
    // the file is written unsigned rather than with a false claim).
    const QByteArray text = passFileText(written);
    const SignedPortion without = signedPortion(bytesOf(text), cover);
    if (without.ok() && without.bytes.size() == static_cast<std::size_t>(bare.size()) &&
        std::equal(without.bytes.begin(), without.bytes.end(), bare.constData()))
        return text;
    return bare;
}

}  // namespace wl
