// Signed pass files and evidence: what a signature covers, what `verify`
// says of a signed, an altered, a forged and an unsigned pass, the signatures
// of a second official's re-measure, and the detached signature of an
// evidence PDF.
#include "core/signed_text.h"
#include "model/evidence_signature.h"
#include "model/line_measurement.h"
#include "model/pass_file.h"
#include "model/pass_signature.h"
#include "model/pass_verify.h"
#include "sample_pass.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

using namespace wl;

namespace {

// Builds a signing key for `official` from a seed in which every byte is `seedByte`. The same byte
// always gives the same key pair, so Ada (1) and Ben (2) get different keys.
std::shared_ptr<const SigningKey> keyOf(const QString& official, char seedByte) {
    KeySeed seed;
    seed.fill(static_cast<std::uint8_t>(seedByte));
    return std::make_shared<SigningKey>(SigningKey{official, KeyPair(seed), QStringLiteral("/keys/x.key")});
}

// This one signing time is used throughout. Verify shows it as 12-13-2026 14:40:00, and an
// evidence signature writes it as 2026-12-13T14:40:00.
const LocalDateTime kSigned{2026, 12, 13, 14, 40, 0};

// Returns an empty array when the file cannot be opened.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Stops the whole run with qFatal if the file cannot be opened or is not written in full.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) qFatal("cannot write %s", qPrintable(path));
}

// Text that is not a JSON object gives an empty object.
QJsonObject json(const QByteArray& text) { return QJsonDocument::fromJson(text).object(); }
// Writes QJsonDocument's indented form, which is the form edited pass files are saved in here
// before they are checked.
QByteArray text(const QJsonObject& o) { return QJsonDocument(o).toJson(); }

// A pass whose calibration solves from its buoys and whose points follow from
// it (the square-on test calibration: course x = 4 - X / 1024, y = 100 - Y / 16),
// measured on the video `video`.
PassRecord consistentPass(const QString& video) {
    // The video digest is taken of "the video", the same bytes video() writes, so the check that
    // the video is the one measured holds.
    PassRecord r = test::measuredPass(video, QString::fromStdString(hexText(sha256("the video"))), 9);
    CalibrationValues& v = r.calibration.values;
    // Each buoy holds image x, image y, course x and course y, and each fits the calibration. For
    // x: 4096 gives 4 - 4 = 0 and 1536 gives 4 - 1.5 = 2.5. For y: 1600 gives 100 - 100 = 0 and
    // 5744 gives 100 - 359 = -259.
    v.buoy(UpperRight) = {4096, 1600, 0, 0};
    v.buoy(LowerRight) = {4096, 5744, 0, -259};
    v.buoy(UpperLeft) = {1536, 1600, 2.5, 0};
    v.buoy(LowerLeft) = {1536, 5744, 2.5, -259};
    // These values fill coefficients 1 to 8 in order, and index 0 is left as measuredPass set it.
    const double c[] = {4, -1.0 / 1024, 0, 0, 0, 100, 0, -1.0 / 16};
    for (int i = 1; i <= 8; ++i) v.coefficients[i] = c[i - 1];
    // Each point's line is placed at image y = 16 * (359 - distance), which the calibration maps
    // to 100 - (359 - distance). For example, distance 259 gives image y 1600, the upper buoys'
    // row, and course y 0.
    for (RecordedPoint& p : r.measurements[0].points) {
        p.line.y = 16 * (359 - p.distance);  // going away: course y = distance - 259
        // Course position and deviation are stored as measureLine computes them, so the check that
        // the points follow from the calibration finds them consistent.
        const auto m = measureLine(v.coefficients, p.line);
        p.course = m->course;
        p.deviation = m->deviation;
    }
    return r;
}

// The points moved onto the centre line, each course position and deviation
// computed again from the calibration: a forgery that agrees with itself.
QJsonObject forged(QJsonObject root, const Coefficients& c) {
    // Only the first run is rewritten.
    QJsonArray runs = root.value("measurements").toArray();
    QJsonObject run = runs[0].toObject();
    QJsonArray points = run.value("points").toArray();
    for (qsizetype i = 0; i < points.size(); ++i) {
        QJsonObject p = points[i].toObject();
        // courseToImage places a point on the centre line at the same course y, and measureLine
        // maps that point forward again. Line, course position and deviation therefore agree with
        // one another, just as a recomputation would find them.
        const auto onCentre = courseToImage(c, {kCentreLineX, p.value("courseY").toDouble()});
        const auto m = measureLine(c, *onCentre);
        p["line"] = QJsonObject{{"x", onCentre->x}, {"y", onCentre->y}};
        p["courseX"] = m->course.x;
        p["courseY"] = m->course.y;
        p["deviation"] = m->deviation;
        points[i] = p;
    }
    // Qt's JSON arrays and objects are values, so every level is written back, from the run up to
    // the root. Without this the edited points would be lost.
    run["points"] = points;
    runs[0] = run;
    root["measurements"] = runs;
    return root;
}

// Splits the verify text at newlines and drops empty lines.
QStringList linesOf(const PassVerification& v) { return v.text().split('\n', Qt::SkipEmptyParts); }

// Returns the first line that begins with `start`. If there is none it returns an empty string, so
// a comparison with a missing line fails and shows that nothing was found.
QString lineStarting(const PassVerification& v, const QString& start) {
    for (const QString& l : linesOf(v))
        if (l.startsWith(start)) return l;
    return {};
}

}  // namespace

class PassSignatureTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // The two officials used throughout. Their keys differ, so a signature made by one is never
    // taken for the other's.
    std::shared_ptr<const SigningKey> ada_ = keyOf(QStringLiteral("Ada Official"), 1);
    std::shared_ptr<const SigningKey> ben_ = keyOf(QStringLiteral("Ben Second"), 2);

    // Writes the video once, with the same content whose digest consistentPass records.
    QString video() {
        const QString path = dir_.filePath("pass.avi");
        if (!QFile::exists(path)) writeAll(path, "the video");
        return path;
    }

    // The consistent pass, saved signed by Ada; its bytes.
    QByteArray signedPass(const QString& name, PassRecord* record = nullptr) {
        // The pass is saved through savePassFile with Ada's key at kSigned. A save error stops the
        // run, and `record` receives the record as it was before signing.
        const PassRecord r = consistentPass(video());
        const QString path = dir_.filePath(name);
        const QString error = savePassFile(path, r, {ada_, kSigned});
        if (!error.isEmpty()) qFatal("%s", qPrintable(error));
        if (record) *record = r;
        return readAll(path);
    }

    // The raw bytes go to verifyPass along with the parsed record, so signatures are checked over
    // the exact text. A file that cannot be read stops the run.
    PassVerification verify(const QByteArray& bytes, const VerifyOptions& options = {}) {
        const PassFileRead read = parsePassFile(bytes);
        if (!read.ok()) qFatal("%s", qPrintable(describe(read.error, "x")));
        return verifyPass(*read.record, bytes, dir_.filePath("x.wlpass"), options);
    }

private slots:
    // Checks what the one signature records: Ada's name, her public key in hex, kSigned, and a
    // re-measure count of 0.
    void aSignatureCoversTheFileWrittenLessItsSignatures() {
        PassRecord r;
        const QByteArray bytes = signedPass("a.wlpass", &r);
        const PassFileRead read = parsePassFile(bytes);
        QVERIFY(read.ok());
        QCOMPARE(read.record->signatures.size(), std::size_t{1});
        const PassSignature& s = read.record->signatures[0];
        QCOMPARE(s.official, QStringLiteral("Ada Official"));
        QCOMPARE(s.publicKey, QString::fromStdString(hexText(ada_->pair.publicKey())));
        QCOMPARE(s.signedAt, kSigned);
        QCOMPARE(s.remeasures, 0);
        // What it covers is exactly the file the program writes without signatures.
        const SignedPortion portion = signedPortion(std::string_view(bytes.constData(), bytes.size()), 0);
        QVERIFY(portion.ok());
        QCOMPARE(QByteArray::fromStdString(portion.bytes), passFileText(r));
        QCOMPARE(s.sha256, QString::fromStdString(hexText(sha256(portion.bytes))));
        // Checking the bytes against their own signatures gives exactly one result. It holds, and
        // its fingerprint is Ada's key's.
        const auto checks = checkPassSignatures(bytes, read.record->signatures);
        QVERIFY(checks.size() == 1 && checks[0].holds());
        QCOMPARE(checks[0].fingerprint(), ada_->fingerprint());
        // Readers see the fingerprint in the file.
        QCOMPARE(json(bytes).value("signatures").toArray()[0].toObject().value("fingerprint").toString(), ada_->fingerprint());
        // Read and written again, the file is the same.
        QCOMPARE(passFileText(*read.record), bytes);
    }

    void verifySaysWhoSignedAndWhatHoldsAndWhatItCannotKnow() {
        const QByteArray bytes = signedPass("b.wlpass");
        // A file fresh from signedPass holds on every check.
        const PassVerification v = verify(bytes);
        QVERIFY2(v.holds(), qPrintable(v.text()));
        const QString f = ada_->fingerprint();
        // Ada's name comes from the signature itself. Nothing here ties the key to her, which is
        // why the not-known line asks for a register of keys.
        QCOMPARE(lineStarting(v, "Signature:"),
                 QStringLiteral("Signature: signed by key %1 (Ada Official) on 12-13-2026 14:40:00; unchanged since signing").arg(f));
        QCOMPARE(v.summary, QStringLiteral("Verified: signed by key %1 (Ada Official); unchanged since signing; the video is "
                                           "the one measured; the deviations follow from the calibration.")
                                .arg(f));
        QCOMPARE(v.notKnown, QStringLiteral("Not known: whether key %1 is Ada Official's (compare it with the federation's "
                                            "register of officials' keys), whether the measuring lines were placed on the "
                                            "boat's centre, and whether the survey values are those of the course.")
                                 .arg(f));
        const QStringList lines = linesOf(v);
        // There are eight lines in this order: the video first, three further checks, the
        // signature, the verified summary, what is not known, and the pass file.
        QCOMPARE(lines.size(), 8);
        QVERIFY(lines[0].startsWith("Video: ") && lines[4].startsWith("Signature: ") && lines[5].startsWith("Verified: ") &&
                lines[6].startsWith("Not known: ") && lines[7].startsWith("Pass file: "));

        // The key required, typed as the screen shows it; another key is not that one.
        VerifyOptions options;
        // Required keys are given as fingerprints. With Ada's, a Key line is added and
        // verification still holds.
        options.keys = {f};
        const PassVerification withKey = verify(bytes, options);
        QVERIFY(withKey.holds());
        QCOMPARE(lineStarting(withKey, "Key:"), QStringLiteral("Key: %1 signed the measurement, as required").arg(f));
        // Requiring Ben's key instead fails the Key check, and the summary then names only that
        // check.
        options.keys = {ben_->fingerprint()};
        const PassVerification otherKey = verify(bytes, options);
        QVERIFY(!otherKey.holds());
        QCOMPARE(lineStarting(otherKey, "Key:"), QStringLiteral("Key: %1 is required for the measurement, but it was signed by key %2 (Ada Official)")
                                                     .arg(ben_->fingerprint(), f));
        QCOMPARE(otherKey.summary, QStringLiteral("Not verified: Key does not hold."));
    }

    // Points moved onto the centre line and recomputed agree with themselves
    // and with the calibration: only the signature tells the forgery.
    void aForgedPassFailsOnItsSignatureAlone() {
        PassRecord r;
        const QByteArray bytes = signedPass("c.wlpass", &r);
        // The forgery is built from the signed bytes, so the signature block stays as Ada signed
        // it and only the measurements differ.
        const QByteArray forgery = text(forged(json(bytes), r.calibration.values.coefficients));
        const PassVerification v = verify(forgery);
        QVERIFY(!v.holds());
        // Calibration, points and results all hold on the forgery, so the signature is the one
        // check that fails.
        QCOMPARE(lineStarting(v, "Calibration:"), QStringLiteral("Calibration: the coefficients follow from the four gate buoys"));
        QVERIFY2(lineStarting(v, "Points:").endsWith("follow from the calibration"), qPrintable(v.text()));
        QVERIFY2(lineStarting(v, "Results:").startsWith("Results: recomputed"), qPrintable(v.text()));
        QCOMPARE(lineStarting(v, "Signature:"),
                 QStringLiteral("Signature: does not hold: measurements changed after the pass file was signed by key %1 "
                                "(Ada Official) on 12-13-2026 14:40:00")
                     .arg(ada_->fingerprint()));
        QCOMPARE(v.summary, QStringLiteral("Not verified: Signature does not hold."));
        // When the signature fails, who wrote the file and whether it changed are moved into what
        // is not known.
        QVERIFY(v.notKnown.startsWith("Not known: who wrote the pass file, whether it was changed after it was measured"));
    }

    // Whatever changes after signing is named.
    void everyChangeIsNamed_data() {
        // `change` picks the edit to make, and `named` is the list of changed parts that the check
        // must report, joined with ", ".
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("named");
        QTest::newRow("the skier") << "skier" << "details";
        QTest::newRow("the video's SHA-256") << "video" << "video";
        QTest::newRow("a coefficient") << "coefficient" << "calibration";
        QTest::newRow("a key added") << "added" << "note (added)";
        QTest::newRow("a key taken away") << "removed" << "samplePlan (removed)";
        QTest::newRow("two parts") << "two" << "details, measurements";
        QTest::newRow("blanks between keys") << "blanks" << "the layout of the text between its keys";
    }
    void everyChangeIsNamed() {
        QFETCH(QString, change);
        QFETCH(QString, named);
        const QByteArray bytes = signedPass("d.wlpass");
        QJsonObject root = json(bytes);
        // Copies a top-level object, sets one key in it and writes it back, because QJsonObject
        // members are values.
        auto set = [&](const QString& member, const QString& key, const QJsonValue& value) {
            QJsonObject o = root.value(member).toObject();
            o[key] = value;
            root[member] = o;
        };
        QByteArray changed;
        if (change == "skier") set("details", "skierName", "Someone Else");
        if (change == "video") set("video", "sha256", QString(64, 'f'));
        if (change == "coefficient") {
            QJsonObject c = root.value("calibration").toObject();
            QJsonArray k = c.value("coefficients").toArray();
            // Coefficient 0 goes from 4 to 4.01 in the written file.
            k[0] = 4.01;
            c["coefficients"] = k;
            root["calibration"] = c;
        }
        if (change == "added") root["note"] = "checked";
        if (change == "removed") root.remove("samplePlan");
        // This edits two parts: the driver in details, and through edited() the first run's end
        // time in measurements.
        if (change == "two") {
            set("details", "driver", "Someone Else");
            root = edited(root);
        }
        // The blanks row edits the original bytes, not re-serialized JSON, and adds one space
        // before the "video" key. No value changes, so only the layout can be named.
        changed = change == "blanks" ? QByteArray(bytes).replace("\n    \"video\"", "\n     \"video\"") : text(root);
        const PassFileRead read = parsePassFile(changed);
        // Removing samplePlan may leave a file that cannot be read. A failed parse is allowed for
        // that row alone, and the signature check below still runs.
        QVERIFY2(read.ok() || change == "removed", qPrintable(describe(read.error, "x")));
        // Ada's signature is taken from the original file, because the changed file may not parse.
        const auto checks = checkPassSignatures(changed, parsePassFile(bytes).record->signatures);
        QCOMPARE(checks.size(), std::size_t{1});
        QCOMPARE(checks[0].state, SignatureCheck::State::Changed);
        QCOMPARE(checks[0].changed.join(", "), named);
    }

    // The signature block itself altered: the signature is not the key's.
    void anAlteredSignatureDoesNotHold_data() {
        // Each row names one member of the signature block to tamper with.
        QTest::addColumn<QString>("key");
        QTest::newRow("the signature") << "signature";
        QTest::newRow("the official's name") << "official";
        QTest::newRow("the time") << "signed";
        QTest::newRow("the digest") << "sha256";
        QTest::newRow("another public key") << "publicKey";
    }
    void anAlteredSignatureDoesNotHold() {
        QFETCH(QString, key);
        const QByteArray bytes = signedPass("e.wlpass");
        QJsonObject root = json(bytes);
        QJsonArray signatures = root.value("signatures").toArray();
        QJsonObject s = signatures[0].toObject();
        // The first two hex digits of the signature become "11" if they were "00" and "00"
        // otherwise, so the value always changes.
        if (key == "signature") s[key] = QString(s[key].toString()).replace(0, 2, s[key].toString().startsWith("00") ? "11" : "00");
        if (key == "official") s[key] = "Ben Second";
        if (key == "signed") s[key] = "2026-12-14T09:00:00";
        if (key == "sha256") s[key] = QString(64, '0');
        // Ben's public key is put in with its matching fingerprint. The block agrees with itself,
        // but Ada made the signature, so the message names Ben's key.
        if (key == "publicKey") {
            s[key] = QString::fromStdString(hexText(ben_->pair.publicKey()));
            s["fingerprint"] = ben_->fingerprint();
        }
        signatures[0] = s;
        root["signatures"] = signatures;
        const PassVerification v = verify(text(root));
        QVERIFY(!v.holds());
        // Every row gets the same verdict, naming the key that the altered block claims.
        const QString expected = QStringLiteral("Signature: does not hold: what it states was not signed by key %1 (the "
                                                "signature was altered or made up)")
                                     .arg(key == "publicKey" ? ben_->fingerprint() : ada_->fingerprint());
        QCOMPARE(lineStarting(v, "Signature:"), expected);
    }

    // Files written before passes were signed read as they always did, and
    // verify as not signed.
    void anUnsignedFileLoadsAndVerifiesAsNotSigned() {
        const PassRecord r = consistentPass(video());
        const QString path = dir_.filePath("old.wlpass");
        // Saving without a key returns no error.
        QCOMPARE(savePassFile(path, r), QString());
        const QByteArray bytes = readAll(path);
        // The unsigned save is exactly passFileText and has no signatures member, and it reads
        // back to an equal record.
        QCOMPARE(bytes, passFileText(r));
        QVERIFY(!bytes.contains("signatures"));
        const PassFileRead read = parsePassFile(bytes);
        QVERIFY(read.ok() && *read.record == r);
        const PassVerification v = verify(bytes);
        QVERIFY(!v.holds());
        QCOMPARE(lineStarting(v, "Signature:"),
                 QStringLiteral("Signature: not signed: the pass file holds no signature, so nothing shows who wrote it "
                                "or that it is unchanged (it was written before passes were signed, or where no signing "
                                "key could be used)"));
        QCOMPARE(v.summary, QStringLiteral("Not verified: Signature does not hold."));
        // Every other check holds as before.
        QCOMPARE(std::count_if(v.checks.begin(), v.checks.end(), [](const VerifyLine& l) { return !l.holds; }), 1);
    }

    // A file never claims a signature it does not have: a save keeps the
    // signatures it read only while they still hold over what it writes.
    void aSaveKeepsOnlySignaturesThatStillHold() {
        PassRecord r;
        const QByteArray bytes = signedPass("f.wlpass", &r);
        // The record is given the signatures read from the file, so signedPassFileText can decide
        // whether to keep them.
        r.signatures = parsePassFile(bytes).record->signatures;
        // Saved again unchanged without a key: the signature still holds, and stays.
        QCOMPARE(signedPassFileText(r, {}), bytes);
        // Changed and saved without a key: no signature.
        PassRecord changed = r;
        changed.details.driver = QStringLiteral("Someone Else");
        const QByteArray unsignedText = signedPassFileText(changed, {});
        // Once the driver changes, Ada's signature no longer covers the text, so it is dropped
        // rather than written.
        QVERIFY(!unsignedText.contains("\"signatures\""));
        // Changed and saved with a key: that key's signature alone.
        const QByteArray resigned = signedPassFileText(changed, {ben_, kSigned});
        const auto read = parsePassFile(resigned);
        QCOMPARE(read.record->signatures.size(), std::size_t{1});
        QCOMPARE(read.record->signatures[0].official, QStringLiteral("Ben Second"));
        QVERIFY(checkPassSignatures(resigned, read.record->signatures)[0].holds());
    }

    // A second official's blind re-measure is signed by the second official's
    // key; the first official's signature still holds over the first measurement.
    void aReMeasureIsSignedByTheSecondOfficialsKey() {
        PassRecord r;
        const QByteArray first = signedPass("g.wlpass", &r);
        r.signatures = parsePassFile(first).record->signatures;
        SecondMeasurement m;
        // The re-measure copies the first run, with Ben as official and marked shuffled.
        m.run = r.measurements.front();
        m.run.official = QStringLiteral("Ben Second");
        m.shuffled = true;
        r.secondMeasurements.push_back(m);
        // Ada's signature still covers the first measurement, so it is kept. Ben's is added and
        // counts 1 re-measure.
        const QByteArray both = signedPassFileText(r, {ben_, kSigned});
        const PassFileRead read = parsePassFile(both);
        QVERIFY(read.ok());
        QCOMPARE(read.record->signatures.size(), std::size_t{2});
        const auto checks = checkPassSignatures(both, read.record->signatures);
        QVERIFY(checks[0].holds() && checks[1].holds());
        QCOMPARE(checks[0].signature.remeasures, 0);
        QCOMPARE(checks[0].fingerprint(), ada_->fingerprint());
        QCOMPARE(checks[1].signature.remeasures, 1);
        QCOMPARE(checks[1].fingerprint(), ben_->fingerprint());
        const PassVerification v = verify(both);
        QVERIFY2(v.holds(), qPrintable(v.text()));
        QCOMPARE(lineStarting(v, "Signature of re-measure 1:"),
                 QStringLiteral("Signature of re-measure 1: signed by key %1 (Ben Second) on 12-13-2026 14:40:00; unchanged "
                                "since signing")
                     .arg(ben_->fingerprint()));
        QVERIFY2(v.summary.contains(QStringLiteral("; re-measure 1 signed by key %1 (Ben Second); unchanged since signing")
                                        .arg(ben_->fingerprint())),
                 qPrintable(v.summary));

        // The keys required: the first for the measurement, the second for the re-measure.
        VerifyOptions options;
        // Keys are matched in order: the first for the measurement, the second for re-measure 1.
        // Swapping them fails on re-measure 1, whose line begins with Ada's fingerprint.
        options.keys = {ada_->fingerprint(), ben_->fingerprint()};
        QVERIFY(verify(both, options).holds());
        options.keys = {ben_->fingerprint(), ada_->fingerprint()};
        const PassVerification swapped = verify(both, options);
        QVERIFY(!swapped.holds());
        QCOMPARE(lineStarting(swapped, "Key: " + ada_->fingerprint()),
                 QStringLiteral("Key: %1 is required for re-measure 1, but it was signed by key %2 (Ben Second)")
                     .arg(ada_->fingerprint(), ben_->fingerprint()));

        // The re-measure taken out: the first official's signature holds, the second's covers nothing there.
        QJsonObject root = json(both);
        // With the second measurements removed, Ada's signature still holds. Ben's claims 1
        // re-measure that is no longer there, so the pass is not verified.
        root.remove("secondMeasurements");
        const PassVerification removed = verify(text(root));
        QVERIFY(!removed.holds());
        QVERIFY(lineStarting(removed, "Signature:").endsWith("unchanged since signing"));
        QCOMPARE(lineStarting(removed, "Signature of re-measure 1:"),
                 QStringLiteral("Signature of re-measure 1: does not hold: it covers 1 re-measures, and the file holds fewer"));

        // A re-measure saved where no key could be used: the first official's stays, the re-measure is not signed.
        const QByteArray unsignedSecond = signedPassFileText(r, {});
        const PassVerification v2 = verify(unsignedSecond);
        QVERIFY(!v2.holds());
        QVERIFY(lineStarting(v2, "Signature:").endsWith("unchanged since signing"));
        QCOMPARE(lineStarting(v2, "Signature of re-measure 1"), QStringLiteral("Signature of re-measure 1 (Ben Second): not signed"));
    }

    // Each row breaks one signature member and gives the text that the read error must contain.
    void damagedSignaturesAreRefusedNamingTheKey_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("public key not hexadecimal") << "publicKey" << QJsonValue(QString(64, 'x'))
                                                    << "signatures[0].publicKey should be 64 lower-case hexadecimal digits.";
        // The expected text stops before the real fingerprint, since the check only requires the
        // error to contain it.
        QTest::newRow("a fingerprint of another key") << "fingerprint" << QJsonValue("0000 0000 0000 0000 0000 0000 0000 0000")
                                                      << "signatures[0].fingerprint: is 0000 0000 0000 0000 0000 0000 0000 "
                                                         "0000, but the public key's fingerprint is ";
        QTest::newRow("a name on two lines") << "official" << QJsonValue("Ada\nOfficial")
                                             << "signatures[0].official should be a name on one line.";
        QTest::newRow("a short signature") << "signature" << QJsonValue("abcd")
                                           << "signatures[0].signature should be 128 lower-case hexadecimal digits.";
        QTest::newRow("a time that is none") << "signed" << QJsonValue("yesterday")
                                             << "signatures[0].signed should be a date and time";
        // A negative re-measure count is refused, and the error reports the value.
        QTest::newRow("re-measures below 0") << "remeasures" << QJsonValue(-1) << "signatures[0].remeasures is -1";
    }
    void damagedSignaturesAreRefusedNamingTheKey() {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(QString, message);
        // A fresh signed file has one member replaced, and parsing must then refuse it.
        QJsonObject root = json(signedPass("h.wlpass"));
        QJsonArray signatures = root.value("signatures").toArray();
        QJsonObject s = signatures[0].toObject();
        s[key] = value;
        signatures[0] = s;
        root["signatures"] = signatures;
        const PassFileRead read = parsePassFile(text(root));
        QVERIFY(!read.ok());
        // The error is described against a path, and the message has to name the member at fault.
        const QString line = describe(read.error, QStringLiteral("/p/a.wlpass"));
        QVERIFY2(line.contains(message), qPrintable(line));
    }

    // The evidence PDF and its detached signature beside it.
    void theEvidenceIsCheckedAgainstItsSignature() {
        const QByteArray pass = signedPass("i.wlpass");
        const QString passPath = dir_.filePath("i.wlpass");
        const QString pdf = dir_.filePath("i.evidence.pdf");
        // These bytes are written as the PDF. The signature covers their SHA-256.
        const QByteArray pdfBytes = "%PDF-1.4 pages of evidence %%EOF";
        writeAll(pdf, pdfBytes);
        // Signs a PDF digest and a pass digest with `key` at kSigned, under the names
        // i.evidence.pdf and i.wlpass, and returns the signature's text.
        const auto sigOf = [&](const QByteArray& pdfContent, const QByteArray& passContent,
                               const std::shared_ptr<const SigningKey>& key) {
            return evidenceSignatureText(signEvidence(QStringLiteral("i.evidence.pdf"),
                                                      QString::fromStdString(hexText(sha256(pdfContent.toStdString()))),
                                                      QStringLiteral("i.wlpass"),
                                                      QString::fromStdString(hexText(sha256(passContent.toStdString()))),
                                                      *key, kSigned));
        };
        VerifyOptions options;
        options.evidence = pdf;
        // Verifies the given pass bytes with the evidence PDF set in the options, and returns only
        // the Evidence line.
        auto evidenceLine = [&](const QByteArray& passBytes) {
            const PassFileRead read = parsePassFile(passBytes);
            return lineStarting(verifyPass(*read.record, passBytes, passPath, options), "Evidence:");
        };

        // No signature file has been written yet.
        QCOMPARE(evidenceLine(pass), QStringLiteral("Evidence: i.evidence.pdf is not signed: there is no i.evidence.pdf.sig beside it"));

        const QByteArray sig = sigOf(pdfBytes, pass, ada_);
        // evidenceSignaturePath gives i.evidence.pdf.sig, the name that the Evidence messages use.
        writeAll(evidenceSignaturePath(pdf), sig);
        const QString holds = evidenceLine(pass);
        QCOMPARE(holds, QStringLiteral("Evidence: i.evidence.pdf signed by key %1 (Ada Official) on 12-13-2026 14:40:00; "
                                       "unchanged since signing; made from this pass file")
                            .arg(ada_->fingerprint()));
        {
            const PassFileRead read = parsePassFile(pass);
            // With a holding evidence signature, the whole verification holds, and the summary
            // ends by naming the evidence.
            const PassVerification all = verifyPass(*read.record, pass, passPath, options);
            QVERIFY2(all.holds(), qPrintable(all.text()));
            QVERIFY(all.summary.endsWith("; the evidence is the PDF signed, made from this pass file."));
        }

        // One byte of the PDF changed.
        QByteArray changed = pdfBytes;
        // Flips the lowest bit of byte 10, so the PDF's digest no longer matches the signed one.
        changed[10] = changed[10] ^ 1;
        writeAll(pdf, changed);
        QVERIFY2(evidenceLine(pass).startsWith("Evidence: i.evidence.pdf differs from the PDF signed (its SHA-256 is "),
                 qPrintable(evidenceLine(pass)));
        // The PDF is restored for the cases that follow.
        writeAll(pdf, pdfBytes);

        // Made from another version of the pass file.
        writeAll(evidenceSignaturePath(pdf), sigOf(pdfBytes, pass + " ", ada_));
        QVERIFY(evidenceLine(pass).startsWith("Evidence: i.evidence.pdf was made from another version of the pass file"));

        // Signed by another key than the pass.
        writeAll(evidenceSignaturePath(pdf), sigOf(pdfBytes, pass, ben_));
        QCOMPARE(evidenceLine(pass), QStringLiteral("Evidence: i.evidence.pdf is signed by key %1 (Ben Second), not by the key "
                                                    "that signed the pass file (%2)")
                                         .arg(ben_->fingerprint(), ada_->fingerprint()));

        // The signature file altered: a line changed, or not a signature at all.
        writeAll(evidenceSignaturePath(pdf), QByteArray(sig).replace("official: Ada Official", "official: Ada Officiel"));
        QVERIFY2(evidenceLine(pass).startsWith("Evidence: the signature in i.evidence.pdf.sig does not hold"),
                 qPrintable(evidenceLine(pass)));
        // With CRLF line ends, the file is no longer read as an evidence signature at all.
        writeAll(evidenceSignaturePath(pdf), QByteArray(sig).replace("\n", "\r\n"));
        QVERIFY2(evidenceLine(pass).startsWith("Evidence: i.evidence.pdf.sig is not an evidence signature: "),
                 qPrintable(evidenceLine(pass)));
        // Text without the expected first line is refused on that line.
        writeAll(evidenceSignaturePath(pdf), "a note");
        QCOMPARE(evidenceLine(pass), QStringLiteral("Evidence: i.evidence.pdf.sig is not an evidence signature: its first "
                                                    "line is not \"Wakeline evidence signature 1\""));
    }

    void anEvidenceSignatureReadsBackAsWritten() {
        // The pass file name contains a newline, and the signature stores it with a space in its
        // place.
        const EvidenceSignature s = signEvidence(QStringLiteral("a b.evidence.pdf"), QString(64, 'a'), QStringLiteral("a\nb.wlpass"),
                                                 QString(64, 'b'), *ada_, kSigned);
        QCOMPARE(s.passFile, QStringLiteral("a b.wlpass"));  // one line
        const QByteArray t = evidenceSignatureText(s);
        // The signature text has ten lines, each ending in a newline, and starts with the header,
        // the file and its digest.
        QCOMPARE(t.count('\n'), 10);
        QVERIFY(t.startsWith("Wakeline evidence signature 1\nfile: a b.evidence.pdf\nsha256: "));
        QVERIFY(t.contains(("\nfingerprint: " + ada_->fingerprint() + "\nsigned: 2026-12-13T14:40:00\nsignature: ").toUtf8()));
        QString why;
        const auto read = parseEvidenceSignature(t, &why);
        QVERIFY2(read, qPrintable(why));
        // Parsing the written text gives back an equal signature, and that signature holds.
        QCOMPARE(*read, s);
        QVERIFY(evidenceSignatureHolds(*read));
        EvidenceSignature other = s;
        // Changing only the PDF digest stops the signature from holding.
        other.sha256 = QString(64, 'c');
        QVERIFY(!evidenceSignatureHolds(other));
    }

private:
    // Sets the first run's end time, so the measurements part differs too.
    static QJsonObject edited(QJsonObject root) {
        QJsonArray runs = root.value("measurements").toArray();
        QJsonObject run = runs[0].toObject();
        run["ended"] = "2026-12-13T14:34:01";
        runs[0] = run;
        root["measurements"] = runs;
        return root;
    }
};

QTEST_GUILESS_MAIN(PassSignatureTest)
#include "pass_signature_test.moc"
