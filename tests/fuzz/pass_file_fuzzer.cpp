// The pass file: any text read. A file that reads writes again to a text that
// reads to the same pass and writes to the same text; its outputs can be
// replayed; a file that does not read says why in one line.
//
// Its signatures: checking them never fails in another way than saying so; a
// signature that holds covers bytes that read as the pass the file holds,
// less its signatures and the later re-measures (the cut agrees with the JSON
// reader about where every member lies); a signed save claims no signature
// that does not hold. The same input is also read as the detached signature
// of an evidence PDF.
#include "core/signed_text.h"
#include "fuzz_target.h"
#include "model/evidence_signature.h"
#include "model/pass_comparison.h"
#include "model/pass_file.h"
#include "model/pass_replay.h"
#include "model/pass_signature.h"
#include "sample_pass.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace wl::fuzz {

namespace {

std::shared_ptr<const SigningKey> fuzzKey(const char* official, std::uint8_t seedByte) {
    KeySeed seed;
    seed.fill(seedByte);
    return std::make_shared<SigningKey>(SigningKey{QString::fromLatin1(official), KeyPair(seed), QString()});
}

const LocalDateTime kSigned{2026, 12, 13, 14, 40, 0};

void checkSignatures(const QByteArray& bytes, const PassRecord& record) {
    for (const SignatureCheck& c : checkPassSignatures(bytes, record.signatures)) {
        if (!c.holds()) continue;
        // What it covers reads as the pass, less its signatures and later re-measures.
        const SignedPortion portion = signedPortion(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                                                    c.signature.remeasures);
        FUZZ_CHECK(portion.ok(), "a signature holds over no portion");
        const PassFileRead covered = parsePassFile(QByteArray::fromStdString(portion.bytes));
        FUZZ_CHECK(covered.ok(), "a signature holds over bytes that do not read: "
                                     << describe(covered.error, "pass.wlpass").toStdString());
        PassRecord expected = record;
        expected.signatures.clear();
        expected.secondMeasurements.resize(static_cast<std::size_t>(c.signature.remeasures));
        FUZZ_CHECK(*covered.record == expected, "a signature holds over other values than the file holds");
    }
    // A save, with a key or without, writes only signatures that hold.
    for (const PassSigner& signer : {PassSigner{}, PassSigner{fuzzKey("Fuzz Official", 7), kSigned}}) {
        const QByteArray written = signedPassFileText(record, signer);
        const PassFileRead again = parsePassFile(written);
        FUZZ_CHECK(again.ok(), "a signed save does not read: " << describe(again.error, "pass.wlpass").toStdString());
        for (const SignatureCheck& c : checkPassSignatures(written, again.record->signatures))
            FUZZ_CHECK(c.holds(), "a save claims a signature that does not hold");
        if (signer.key) FUZZ_CHECK(!again.record->signatures.empty(), "a save with a key is not signed");
    }
}

void checkEvidenceSignature(const QByteArray& bytes) {
    QString why;
    const auto s = parseEvidenceSignature(bytes, &why);
    if (!s) {
        FUZZ_CHECK(!why.isEmpty() && !why.contains(QLatin1Char('\n')), "a refusal without one line of words");
        return;
    }
    const auto again = parseEvidenceSignature(evidenceSignatureText(*s));
    FUZZ_CHECK(again && *again == *s, "an evidence signature does not read back as written");
    (void)evidenceSignatureHolds(*s);
}

}  // namespace

void fuzzOne(std::string_view input) {
    const QByteArray bytes(input.data(), static_cast<qsizetype>(input.size()));
    checkEvidenceSignature(bytes);
    // The JSON reader and the cut agree on what is one object.
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parse);
    if (parse.error == QJsonParseError::NoError && doc.isObject())
        FUZZ_CHECK(topLevelMembers(input).has_value(), "a JSON object whose members are not found");
    const PassFileRead read = parsePassFile(bytes);
    if (!read.ok()) {
        const QString line = describe(read.error, QStringLiteral("pass.wlpass"));
        FUZZ_CHECK(!line.isEmpty() && !line.contains(QLatin1Char('\n')), line.toStdString());
        return;
    }
    const QByteArray text = passFileText(*read.record);
    const PassFileRead again = parsePassFile(text);
    FUZZ_CHECK(again.ok(), "a written pass does not read: " << describe(again.error, "pass.wlpass").toStdString());
    FUZZ_CHECK(*again.record == *read.record, "a written pass reads back differently");
    FUZZ_CHECK(passFileText(*again.record) == text, "a second write differs");
    // Replaying never fails in another way than saying why.
    const auto outputs = replayPass(*read.record);
    if (const auto* why = std::get_if<QString>(&outputs)) FUZZ_CHECK(!why->isEmpty(), "a refusal without words");
    // So does comparing a second official's measurement.
    const auto compared = comparePass(*read.record);
    if (const auto* why = std::get_if<QString>(&compared)) FUZZ_CHECK(!why->isEmpty(), "a refusal without words");
    checkSignatures(bytes, *read.record);
}

std::vector<Seed> seeds() {
    PassRecord unfinished = test::measuredPass();
    unfinished.measurements[0].status = MeasurementRun::Status::Measuring;
    unfinished.measurements[0].ended.reset();
    PassRecord everyFrame = test::measuredPass();
    MeasurementRun& run = everyFrame.measurements[0];
    run.method = MeasurementMethod::EveryFrame;
    run.frameStep = 3;
    run.startFrame = 200;
    run.endFrame = 206;
    for (std::size_t j = 0; j < run.points.size(); ++j) {
        run.points[j].index = 200 + 3 * static_cast<int>(j);
        run.points[j].frame = run.points[j].index;
        run.points[j].buoy = 0;
    }
    PassRecord remeasured = test::measuredPass();
    SecondMeasurement second;
    second.run = remeasured.measurements[0];
    second.run.official = QStringLiteral("Jane Roe");
    second.run.points.back().deviation = 0.09;
    second.shuffled = true;
    remeasured.secondMeasurements.push_back(second);
    // Signed: by the first official, then the re-measure by the second.
    PassRecord signedRemeasured = remeasured;
    signedRemeasured.secondMeasurements.clear();
    const QByteArray first = signedPassFileText(signedRemeasured, {fuzzKey("Ada Official", 1), kSigned});
    signedRemeasured = *parsePassFile(first).record;
    signedRemeasured.secondMeasurements = remeasured.secondMeasurements;
    const QByteArray both = signedPassFileText(signedRemeasured, {fuzzKey("Jane Roe", 2), kSigned});
    const EvidenceSignature evidence =
        signEvidence(QStringLiteral("anna.evidence.pdf"), QString(64, QLatin1Char('a')), QStringLiteral("anna.wlpass"),
                     QString::fromStdString(hexText(sha256(both.toStdString()))), *fuzzKey("Ada Official", 1), kSigned);
    return {{"measured.wlpass", passFileText(test::measuredPass()).toStdString()},
            {"remeasured.wlpass", passFileText(remeasured).toStdString()},
            {"unfinished.wlpass", passFileText(unfinished).toStdString()},
            {"every_frame.wlpass", passFileText(everyFrame).toStdString()},
            {"signed.wlpass", signedPassFileText(test::measuredPass(), {fuzzKey("Ada Official", 1), kSigned}).toStdString()},
            {"signed_remeasured.wlpass", both.toStdString()},
            {"evidence.pdf.sig", evidenceSignatureText(evidence).toStdString()}};
}

}  // namespace wl::fuzz
