// The pass file: every value survives a round trip exactly, keys a reader does
// not know are ignored, and every kind of damage gives one line that says what
// is wrong and where, with nothing half read.
#include "core/text_file.h"
#include "model/pass_file.h"
#include "model/pass_replay.h"
#include "model/pass_uncertainty.h"
#include "model/video_check.h"
#include "model/video_fingerprint.h"
#include "sample_pass.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <functional>
#include <csignal>
#include <limits>
#include <sys/resource.h>
#include <unistd.h>

using namespace wl;

namespace {

// Serialises the record with the real writer and parses that text back, so a test can inspect or
// edit the keys exactly as they are written rather than building JSON by hand.
QJsonObject json(const PassRecord& r) { return QJsonDocument::fromJson(passFileText(r)).object(); }
// toJson uses the indented format, so keys are followed by a colon and a space; the data rows
// below that replace "\"deviation\": 0.05" in this text depend on that spacing.
QByteArray text(const QJsonObject& o) { return QJsonDocument(o).toJson(); }

// Changes one value deep in the JSON: `path` is "measurements.0.points.1.frame".
QJsonObject edited(QJsonObject root, const QString& path, const std::function<void(QJsonValueRef)>& change) {
    // Array levels take their index from the segment, so "0" and "1" pick elements while the other
    // segments name object keys.
    const QStringList keys = path.split('.');
    // QJson containers are values, so walk copies each level, changes the copy and returns it to
    // be stored back into its parent; the change only reaches root because every level on the path
    // is rebuilt this way. For "measurements.0.points.1.frame" it descends through object key,
    // array index 0, object key, array index 1, and applies change to the "frame" reference.
    std::function<QJsonValue(QJsonValue, int)> walk = [&](QJsonValue v, int i) -> QJsonValue {
        if (v.isArray()) {
            QJsonArray a = v.toArray();
            const int n = keys[i].toInt();
            // On the last segment the change goes to the element of the copy a, which is then
            // returned to the level above.
            if (i + 1 == keys.size()) change(a[n]);
            else a[n] = walk(a[n], i + 1);
            return a;
        }
        // Any value that is not an array is handled as an object; a key missing on the path is
        // created by operator[] and walked into as an empty object.
        QJsonObject o = v.toObject();
        if (i + 1 == keys.size()) change(o[keys[i]]);
        else o[keys[i]] = walk(o[keys[i]], i + 1);
        return o;
    };
    // The root is walked as a QJsonValue so that the recursion can treat it like any inner level.
    return walk(root, 0).toObject();
}

// The pass with what its uncertainty rests on: two check buoys (one clicked),
// its own survey uncertainty and mark step, camera movement on the first point
// and the drift-corrected measurement asked for.
PassRecord passWithUncertaintyParts() {
    // Starts from the shared sample pass, which has none of the values set below, so each one is
    // something the writer must add.
    PassRecord r = test::measuredPass();
    // The first buoy has an image click and the second has none; the second name contains quotes,
    // so the round trip also goes through string escaping.
    r.calibration.checkBuoys = {{"Right guide 27 m", {0.1, 27}, PlanePoint{5012.25, 3888.5}},
                                {"Skier \"far\" buoy", {-10.25, 232}, std::nullopt}};
    // These three differ from what a file without them reads as (0.02, 15 and 0, checked below),
    // so a round trip that returns them proves they were written and not defaulted.
    r.calibration.surveyUncertainty = 0.035;
    r.calibration.markStep = 7.5;
    r.calibration.driftReferenceFrame = 12;
    // Camera movement is set on the first point only; the test below relies on the second point
    // having no "drift" key.
    FrameDrift d;
    d.found = 3;
    d.shift = {0.625, -0.1 + 0.2};
    d.largest = 0.75;
    d.threshold = 0.5;
    // One entry for each of the four gate buoys; the reader refuses a drift with fewer, as the
    // "three marks" data row shows. The last mark differs in its first flag from the others.
    d.marks[0] = {true, false, {0.5, 0.25}, 0.97};
    d.marks[1] = {true, true, {2.5, 0}, 0.9};
    d.marks[2] = {true, false, {0.75, -0.05}, 0.95};
    d.marks[3] = {false, false, {0, 0}, 0.2};
    r.measurements[0].points[0].drift = d;
    // 15/64 is 0.234375, exact in binary, so the written value can be compared exactly; 15 is the
    // step a file without the key reads as.
    r.measurements[0].points[1].lineStep = 15.0 / 64;  // moved by 1/64 pixel, zoomed in
    r.measurements[0].driftCorrected = true;
    return r;
}

// Removes the key named by the last segment of a dotted path. A top-level key is removed directly;
// a deeper one by rewriting its parent object through edited, so the last segment must be an
// object key.
QJsonObject without(const QJsonObject& root, const QString& path) {
    const int dot = path.lastIndexOf('.');
    if (dot < 0) {
        QJsonObject o = root;
        o.remove(path);
        return o;
    }
    const QString key = path.mid(dot + 1);
    return edited(root, path.left(dot), [&](QJsonValueRef v) {
        QJsonObject o = v.toObject();
        o.remove(key);
        v = o;
    });
}

}  // namespace

// Qt Test runs each private slot as a test case; a slot whose name ends in _data supplies the rows
// for the slot of the same name without it.
class PassFileTest : public QObject {
    Q_OBJECT

private slots:
    // Writes the sample pass, checks the two header keys a reader looks at first, parses the text
    // back and compares the whole record, then writes the parsed record again. The byte-for-byte
    // comparison at the end holds only if writing is deterministic and reading loses nothing that
    // writing put in, including every digit of every double.
    void everyValueComesBackExactly() {
        const PassRecord r = test::measuredPass();
        const QByteArray written = passFileText(r);
        const QJsonObject root = QJsonDocument::fromJson(written).object();
        QCOMPARE(root.value("format").toString(), QStringLiteral("wakeline-pass"));
        QCOMPARE(root.value("version").toInt(), 1);
        const PassFileRead read = parsePassFile(written);
        // describe needs a file name to build its line; "x" is only there so a failed parse prints
        // why.
        QVERIFY2(read.ok(), qPrintable(describe(read.error, "x")));
        QVERIFY(*read.record == r);
        // Written again, the same text.
        QCOMPARE(passFileText(*read.record), written);
    }

    // Points taken back ("Undo Last Point") are kept under an optional key:
    // a file without them reads as before and is written without the key.
    void withdrawnPointsComeBackExactlyAndOldFilesHaveNone() {
        PassRecord r = test::measuredPass();
        // The sample pass has no withdrawn points, and the writer then leaves the key out
        // altogether.
        QVERIFY(!json(r).value("measurements").toArray()[0].toObject().contains("withdrawn"));
        MeasurementRun& run = r.measurements[0];
        QVERIFY(!run.points.empty());
        // The withdrawn point starts as a copy of the last kept point and its time, then is moved
        // so it differs from the point that stays.
        WithdrawnPoint w{run.points.back(), run.points.back().time};
        w.point.line.x += 3.75;  // the wrong place it was recorded at
        w.point.deviation += 0.01;
        run.withdrawn.push_back(w);
        const QByteArray written = passFileText(r);
        // Reads the first withdrawn entry from freshly written JSON, showing where the writer puts
        // it: under "withdrawn" in the measurement object.
        const QJsonObject taken =
            json(r).value("measurements").toArray()[0].toObject().value("withdrawn").toArray()[0].toObject();
        QCOMPARE(taken.value("line").toObject().value("x").toDouble(), w.point.line.x);
        // Besides the point's own fields, the entry has a "withdrawn" key of its own.
        QVERIFY(taken.contains("withdrawn"));
        const PassFileRead read = parsePassFile(written);
        QVERIFY2(read.ok(), qPrintable(describe(read.error, "x")));
        QVERIFY(*read.record == r);
        QCOMPARE(passFileText(*read.record), written);
        // A damaged withdrawn point is refused like any other.
        const PassFileRead bad = parsePassFile(text(edited(json(r), "measurements.0.withdrawn.0.frame",
                                                           [](QJsonValueRef v) { v = 999999; })));
        QVERIFY(!bad.ok());
        QVERIFY2(describe(bad.error, "x").contains("withdrawn"), qPrintable(describe(bad.error, "x")));
    }

    void whatTheUncertaintyRestsOnComesBackExactly() {
        const PassRecord r = passWithUncertaintyParts();
        const QByteArray written = passFileText(r);
        const PassFileRead read = parsePassFile(written);
        QVERIFY2(read.ok(), qPrintable(describe(read.error, "x")));
        QVERIFY(*read.record == r);
        QCOMPARE(passFileText(*read.record), written);
        // The clicked buoy carries its residual for readers; the other has no click.
        const QJsonObject root = json(r);
        const QJsonArray buoys = root["calibration"]["checkBuoys"].toArray();
        QCOMPARE(buoys.size(), 2);
        // Only a clicked buoy gets a residual, since it needs an image position to be computed
        // from.
        QVERIFY(buoys[0].toObject().contains("residualAcross"));
        QVERIFY(!buoys[1].toObject().contains("imageX") && !buoys[1].toObject().contains("residualAcross"));
        QVERIFY(!root["measurements"][0]["points"][1].toObject().contains("drift"));
        // The line's step is written only where it is not a whole pixel.
        QCOMPARE(root["measurements"][0]["points"][1]["lineStep"].toDouble(), 0.234375);
        // Point 0 keeps the default step, so it has no key, and the sample pass, where no point
        // changes its step, contains the key nowhere.
        QVERIFY(!root["measurements"][0]["points"][0].toObject().contains("lineStep"));
        QVERIFY(!passFileText(test::measuredPass()).contains("lineStep"));

        // A file written before these were kept reads as none, 0.02 m, 15 twips, no drift.
        QJsonObject old = json(r);
        // Removing each new key emulates a file written before they existed; every path here
        // exists in the JSON of r, set up by passWithUncertaintyParts.
        for (const char* key : {"calibration.checkBuoys", "calibration.surveyUncertainty", "calibration.markStep",
                                "calibration.driftReferenceFrame", "measurements.0.points.0.drift",
                                "measurements.0.driftCorrected", "measurements.0.points.1.lineStep"})
            old = without(old, QString::fromLatin1(key));
        const PassFileRead older = parsePassFile(text(old));
        QVERIFY2(older.ok(), qPrintable(describe(older.error, "x")));
        QVERIFY(older.record->calibration.checkBuoys.empty());
        // These are the reader's defaults for missing keys; changing them changes how every older
        // file is measured.
        QCOMPARE(older.record->calibration.surveyUncertainty, 0.02);
        QCOMPARE(older.record->calibration.markStep, 15.0);
        QCOMPARE(older.record->calibration.driftReferenceFrame, 0);
        QVERIFY(!older.record->measurements[0].points[0].drift);
        QVERIFY(!older.record->measurements[0].driftCorrected);
        QCOMPARE(older.record->measurements[0].points[1].lineStep, 15.0);
    }

    // The frames a calibration was made on (their size, and the video when it
    // is not the one measured), the frames' size of the video, and whether a
    // resumed measurement went on measuring camera movement: optional keys
    // that come back exactly; a file without them reads as before, and the
    // report of a file without the resume's key says nothing new.
    void theCalibrationsFramesAndAResumeComeBackExactly() {
        // Sizes and a calibration video are set on the record that already carries the uncertainty
        // parts, so all optional keys are present at once.
        PassRecord r = passWithUncertaintyParts();
        r.video.width = 1280;
        r.video.height = 720;
        r.calibration.frameWidth = 1280;
        r.calibration.frameHeight = 720;
        // A VideoIdentity for another file; its hash of 64 lower-case hex digits satisfies the
        // reader's rule for video.sha256.
        r.calibration.madeOnVideo = {QStringLiteral("/passes/earlier.avi"), 4567, 300, QStringLiteral("mjpeg"), 25,
                                     QString(64, QLatin1Char('a')), 1280, 720};
        // Inserted at index 1 so it is events[1], the position the JSON checks and the key removal
        // below use.
        PassEvent resumed{PassEvent::Kind::Resumed, test::at(33, 15), 0, true};
        r.measurements[0].events.insert(r.measurements[0].events.begin() + 1, resumed);
        const QByteArray written = passFileText(r);
        const PassFileRead read = parsePassFile(written);
        QVERIFY2(read.ok(), qPrintable(describe(read.error, "x")));
        QVERIFY(*read.record == r);
        QCOMPARE(passFileText(*read.record), written);
        const QJsonObject root = json(r);
        QCOMPARE(root["calibration"]["madeOnVideo"]["path"].toString(), QStringLiteral("/passes/earlier.avi"));
        QCOMPARE(root["measurements"][0]["events"][1]["cameraChecked"].toBool(), true);
        // With the key later removed (see the older file) the same Resumed event gives resumed
        // false, so this flag follows the written cameraChecked and not just the event's kind.
        QVERIFY(uncertaintyContext(r.calibration, r.measurements[0]).resumed);

        QJsonObject old = root;
        for (const char* key : {"video.width", "video.height", "calibration.frameWidth", "calibration.frameHeight",
                                "calibration.madeOnVideo", "measurements.0.events.1.cameraChecked"})
            old = without(old, QString::fromLatin1(key));
        const PassFileRead older = parsePassFile(text(old));
        QVERIFY2(older.ok(), qPrintable(describe(older.error, "x")));
        // A missing size reads as 0, yet an explicit 0 is refused below, so 0 in memory stands
        // only for "not written".
        QCOMPARE(older.record->video.width, 0);
        QCOMPARE(older.record->calibration.frameWidth, 0);
        QVERIFY(older.record->calibration.madeOnVideo.path.isEmpty());
        QVERIFY(!older.record->measurements[0].events[1].cameraChecked);
        QVERIFY(!uncertaintyContext(older.record->calibration, older.record->measurements[0]).resumed);
        // A frame size that is no size is refused.
        const PassFileRead bad = parsePassFile(text(edited(root, "calibration.frameWidth", [](QJsonValueRef v) { v = 0; })));
        QVERIFY(!bad.ok());
        QVERIFY2(describe(bad.error, "x").contains("frameWidth"), qPrintable(describe(bad.error, "x")));
    }

    // A point placed by quarter pixels has the smaller placement part, from
    // the file alone; the other points keep theirs.
    void aFinerLineStepShrinksThatPointsUncertainty() {
        // Everything below is set so the uncertainty of a point depends mainly on where its line
        // was placed.
        PassRecord r = test::measuredPass();
        // A square-on view, 1024 twips a metre across: a pixel is 1.5 cm on the water.
        const GateBuoyValues marks[] = {{4096, 1600, 0, 0}, {4096, 5744, 0, -259}, {1536, 1600, 2.5, 0},
                                        {1536, 5744, 2.5, -259}};
        for (int k = 1; k <= 4; ++k) r.calibration.values.buoy(k) = marks[k - 1];
        // The loop fills indices 1 to 8, the eight coefficients the reader requires.
        const double c[] = {4, -1.0 / 1024, 0, 0, 0, 100, 0, -1.0 / 16};
        for (int i = 1; i <= 8; ++i) r.calibration.values.coefficients[i] = c[i - 1];
        // Every point's line sits at x 2816 and moves 16 units in y per unit of distance, so the
        // points differ only along the line.
        for (RecordedPoint& p : r.measurements[0].points) p.line = {2816, 1600 + 16 * p.distance};
        // With both the survey part and the mark step this small, a change in the line's step
        // shows in the total.
        r.calibration.surveyUncertainty = 0;  // the placement part shows in whole millimetres
        r.calibration.markStep = 0.01;
        // Computed with every point at the default step of 15, before the change below.
        const auto whole = pointUncertainties(r.calibration, r.measurements[0]);
        // 3.75 is 15/4, a quarter of the default step, the quarter-pixel placement named above.
        r.measurements[0].points[0].lineStep = 3.75;
        // The finer uncertainty is taken from the parsed record, so it has to come from what the
        // file stores.
        const PassFileRead read = parsePassFile(passFileText(r));
        QVERIFY2(read.ok(), qPrintable(describe(read.error, "x")));
        const auto fine = pointUncertainties(read.record->calibration, read.record->measurements[0]);
        QCOMPARE(fine.size(), whole.size());
        // pointUncertainties gives an optional per point; both must hold a value here before they
        // are compared.
        QVERIFY(whole[0] && fine[0]);
        QVERIFY2(*fine[0] < *whole[0], qPrintable(QStringLiteral("%1 m, not below %2 m").arg(*fine[0]).arg(*whole[0])));
        // Only point 0 changed its step, so each other point's value must be the same exactly.
        for (std::size_t j = 1; j < whole.size(); ++j) QCOMPARE(fine[j], whole[j]);
    }

    // A second official's re-measure: read back exactly; a pass without one keeps
    // its text (no key); damage in it is named like any other.
    void secondMeasurementsComeBackAndLeaveTheRestAlone() {
        const PassRecord original = test::measuredPass();
        // The key is absent when there is no re-measure, which keeps files of passes without one
        // byte-identical to before.
        QVERIFY(!passFileText(original).contains("secondMeasurements"));
        PassRecord r = original;
        SecondMeasurement m;
        // The re-measure copies the first run and then changes one point's deviation and line, so
        // it differs from the first in values but not in shape.
        m.run = original.measurements.front();
        m.run.official = QStringLiteral("Jane Roe");
        m.run.points.front().deviation = -0.07;
        m.run.points.front().line.x += 71.68;
        // Cleared events show a re-measure is valid without any.
        m.run.events.clear();
        // Two re-measures are added: one shuffled, and one in order with an Aborted status, so
        // both order values and a non-complete re-measure go through the round trip.
        m.shuffled = true;
        r.secondMeasurements.push_back(m);
        m.shuffled = false;
        m.run.status = MeasurementRun::Status::Aborted;
        r.secondMeasurements.push_back(m);
        const QByteArray written = passFileText(r);
        const PassFileRead read = parsePassFile(written);
        QVERIFY2(read.ok(), qPrintable(describe(read.error, "x")));
        QVERIFY(*read.record == r);
        QCOMPARE(passFileText(*read.record), written);
        const QJsonObject root = QJsonDocument::fromJson(written).object();
        // The order is written as text, "shuffled" or "inOrder" as the refusal below lists.
        QCOMPARE(root.value("secondMeasurements").toArray().at(0).toObject().value("order").toString(),
                 QStringLiteral("shuffled"));
        // Everything else as the pass without it has it.
        QJsonObject withoutSeconds = root;
        withoutSeconds.remove("secondMeasurements");
        QCOMPARE(withoutSeconds, json(original));

        // A QVERIFY failing inside this lambda records the failure and returns from the lambda
        // only; the test then goes on to the next call.
        const auto refused = [&](const QJsonObject& damaged, const QString& message) {
            const PassFileRead bad = parsePassFile(text(damaged));
            QVERIFY(!bad.ok());
            const QString line = describe(bad.error, QStringLiteral("/p/anna.wlpass"));
            QVERIFY2(line.contains(message), qPrintable(line));
        };
        refused(edited(root, "secondMeasurements.0.order", [](QJsonValueRef v) { v = "backwards"; }),
                "secondMeasurements[0].order should be one of \"inOrder\", \"shuffled\"");
        refused(without(root, "secondMeasurements.1.points"), "secondMeasurements[1].points is missing.");
        refused(edited(root, "secondMeasurements.0.points.0.frame", [](QJsonValueRef v) { v = 9000; }),
                "secondMeasurements[0].points[0].frame is 9000, but the video has frames 1 to 490.");
        // The damage is in the first measurement, yet the refusal is reported under
        // secondMeasurements: re-measures need the first measurement complete. An aborted
        // re-measure itself, as written above, is accepted.
        refused(edited(root, "measurements.0.status", [](QJsonValueRef v) { v = "aborted"; }),
                "secondMeasurements: a re-measure of a pass whose first measurement is not complete");
    }

    // Adds unknown keys at the top level, inside calibration and inside a point; the record read
    // back equals the sample pass, so these keys are dropped and a later save would not write
    // them.
    void keysAReaderDoesNotKnowAreIgnored() {
        QJsonObject root = json(test::measuredPass());
        root.insert("uncertainty", QJsonObject{{"buoy1", 0.03}});
        root = edited(root, "calibration", [](QJsonValueRef v) {
            QJsonObject o = v.toObject();
            o.insert("lensModel", QJsonArray{QJsonObject{{"imageX", 1}, {"surveyY", -27}}});
            v = o;
        });
        root = edited(root, "measurements.0.points.0", [](QJsonValueRef v) {
            QJsonObject o = v.toObject();
            o.insert("cameraDrift", QJsonObject{{"x", 0.5}, {"y", -0.25}});
            v = o;
        });
        const PassFileRead read = parsePassFile(text(root));
        QVERIFY2(read.ok(), qPrintable(describe(read.error, "x")));
        QVERIFY(*read.record == test::measuredPass());
    }

    // Each measurement says how many points auto-advance recorded; files
    // written before the count was kept read as they did.
    void theAutoAdvanceCountIsWrittenAndMayBeMissing() {
        PassRecord r = test::measuredPass();
        // One point is marked as recorded by auto-advance, so the written count must be 1.
        r.measurements[0].points[1].autoAdvance = true;
        const QJsonObject root = json(r);
        // toInt(-1) makes a missing key fail as -1 rather than passing as 0.
        QCOMPARE(root["measurements"][0]["autoAdvanced"].toInt(-1), 1);
        // Without the count, the record still equals r, so the per-point flags carry the
        // information and the count is checked against them when present.
        const PassFileRead earlier = parsePassFile(text(without(root, "measurements.0.autoAdvanced")));
        QVERIFY2(earlier.ok(), qPrintable(describe(earlier.error, "x")));
        QVERIFY(*earlier.record == r);
    }

    void damagedFilesSayWhatIsWrongAndWhere_data() {
        // Each row gives the bytes to parse and a piece of text the one-line error must contain.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message");
        // Every row damages one place of an otherwise good sample file, so the message must be
        // about that place.
        const QJsonObject good = json(test::measuredPass());
        const QByteArray goodText = text(good);
        // Returns the text of the good file with the value at path replaced.
        auto set = [&](const QString& path, const QJsonValue& value) {
            return text(edited(good, path, [&](QJsonValueRef v) { v = value; }));
        };
        // Half of the indented text ends inside an object, so the JSON parser fails first.
        QTest::newRow("truncated JSON") << goodText.left(goodText.size() / 2)
                                        << "it is not a complete pass file (";
        QTest::newRow("empty") << QByteArray() << "it is not a complete pass file (";
        // Valid JSON but not an object, refused like a file of another format.
        QTest::newRow("a list, not an object") << QByteArray("[1, 2]") << "it is not a Wakeline pass file.";
        QTest::newRow("another format") << set("format", "wakeline-setup") << "it is not a Wakeline pass file.";
        QTest::newRow("a newer version") << set("version", 2)
                                         << "it is a pass file of version 2, and this program reads version 1 only.";
        // A version given as text is not read as a number, so the message calls it unknown.
        QTest::newRow("version as text") << set("version", "1") << "it is a pass file of version unknown";
        QTest::newRow("no details") << text(without(good, "details")) << "details is missing.";
        QTest::newRow("no skier name") << text(without(good, "details.skierName")) << "details.skierName is missing.";
        QTest::newRow("a point without its frame") << text(without(good, "measurements.0.points.1.frame"))
                                                   << "measurements[0].points[1].frame is missing.";
        QTest::newRow("a frame as text") << set("measurements.0.points.0.frame", "210")
                                         << "measurements[0].points[0].frame should be a number.";
        QTest::newRow("an unknown method") << set("details.method", "someFrames")
                                           << "details.method should be one of \"fullRecordPath\", ";
        QTest::newRow("a frame outside the video") << set("measurements.0.points.0.frame", 9000)
                                                   << "measurements[0].points[0].frame is 9000, but the video has "
                                                      "frames 1 to 490.";
        // The text " 600", leading space included, is still reported as 600 beyond the video's 490
        // frames, so the range check is what refuses this row.
        QTest::newRow("an ending frame outside the video") << set("frames.end", " 600")
                                                           << "frames.end is 600, but the video has frames 1 to 490.";
        // Frames start at 1, so 0 is outside just as 9000 is.
        QTest::newRow("a sample outside the video") << set("samplePlan.samples.2.frame", 0)
                                                    << "samplePlan.samples[2].frame is 0, but the video has frames";
        // These rows replace text that must occur exactly in the sample's indented JSON; if it did
        // not, the file would parse and the row would fail. NaN is not JSON, so the parser refuses
        // it.
        QTest::newRow("NaN") << QByteArray(goodText).replace("\"deviation\": 0.05", "\"deviation\": NaN")
                             << "it is not a complete pass file (";
        // Numbers beyond a double's range are refused by the JSON parser with its own "illegal
        // number" wording.
        QTest::newRow("a number too large for a double")
            << QByteArray(goodText).replace("\"deviation\": 0.05", "\"deviation\": 1e999")
            << "it is not a complete pass file (illegal number at character ";
        QTest::newRow("a negative number too large for a double")
            << QByteArray(goodText).replace("\"deviation\": 0.05", "\"deviation\": -1e999")
            << "it is not a complete pass file (illegal number at character ";
        QTest::newRow("a whole number too large for a double")
            << QByteArray(goodText).replace("\"deviation\": 0.05", "\"deviation\": 1" + QByteArray(400, '0'))
            << "it is not a complete pass file (illegal number at character ";
        // 1e308 is a valid double but no frame, so it is refused by the reader's own range check,
        // which prints it as 1E+308.
        QTest::newRow("a huge frame") << set("measurements.0.points.0.frame", 1e308)
                                      << "measurements[0].points[0].frame is 1E+308, far beyond what it can be";
        QTest::newRow("a huge negative frame step") << set("measurements.0.frameStep", -1e308)
                                                    << "measurements[0].frameStep is -1E+308, far beyond what it can be";
        // The largest double appears in the message rounded to 15 significant digits.
        QTest::newRow("the largest double as a deviation")
            << set("measurements.0.points.0.deviation", std::numeric_limits<double>::max())
            << "measurements[0].points[0].deviation is 1.79769313486231E+308, far beyond what it can be";
        QTest::newRow("a huge coefficient") << set("calibration.coefficients.3", -1e308)
                                            << "calibration.coefficients[3] is -1E+308, far beyond what it can be";
        QTest::newRow("a huge line position") << set("measurements.0.points.1.line.x", 1e300)
                                              << "measurements[0].points[1].line.x is 1E+300, far beyond what it can be";
        // The path counts points from 0 and the message from 1: points[0] is "point 1". The
        // sample's first point belongs to buoy 1.
        QTest::newRow("a buoy the point cannot have") << set("measurements.0.points.0.buoy", 2)
                                                      << "measurements[0].points: point 1 belongs to buoy 1, but the "
                                                         "file says buoy 2.";
        // A frame step must lie in 1 to 32767; 0 is just below.
        QTest::newRow("a frame step of 0") << set("measurements.0.frameStep", 0)
                                           << "measurements[0].frameStep is 0, outside 1 to 32767.";
        // The string has the expected shape but names a day the calendar does not have, so parsing
        // it as a date fails.
        QTest::newRow("a bad time") << set("measurements.0.points.0.time", "2026-02-30T10:00:00")
                                    << "measurements[0].points[0].time should be a date and time";
        // The coefficients array must hold exactly 8 numbers.
        QTest::newRow("three coefficients") << set("calibration.coefficients", QJsonArray{1, 2, 3})
                                            << "calibration.coefficients: should hold 8 numbers, not 3.";
        QTest::newRow("a short SHA-256") << set("video.sha256", "abc")
                                         << "video.sha256 should be 64 lower-case hexadecimal digits.";
        // These rows damage the file with the uncertainty parts, since the sample pass has none of
        // those keys to damage.
        const QJsonObject parts = json(passWithUncertaintyParts());
        auto setPart = [&](const QString& path, const QJsonValue& value) {
            return text(edited(parts, path, [&](QJsonValueRef v) { v = value; }));
        };
        QTest::newRow("a negative survey uncertainty") << setPart("calibration.surveyUncertainty", -0.02)
                                                      << "calibration.surveyUncertainty is negative.";
        QTest::newRow("a mark step of 0") << setPart("calibration.markStep", 0)
                                          << "calibration.markStep is not above 0.";
        QTest::newRow("a check buoy without its course x")
            << text(without(parts, "calibration.checkBuoys.0.courseX")) << "calibration.checkBuoys[0].courseX is missing.";
        QTest::newRow("a check buoy clicked at text") << setPart("calibration.checkBuoys.0.imageY", "3888")
                                                      << "calibration.checkBuoys[0].imageY should be a number.";
        // Drops the last of the four marks.
        QTest::newRow("camera movement of three marks")
            << text(edited(parts, "measurements.0.points.0.drift.marks", [](QJsonValueRef v) {
                   QJsonArray a = v.toArray();
                   a.removeLast();
                   v = a;
               }))
            << "measurements[0].points[0].drift.marks: should hold the four gate buoys.";
        // A line step must be above 0 and, per the 30 row, not twice the whole-pixel step of 15;
        // the 15/64 used above is accepted.
        QTest::newRow("a line step of 0") << setPart("measurements.0.points.1.lineStep", 0)
                                          << "measurements[0].points[1].lineStep is 0, not a step of the measuring line";
        QTest::newRow("a line step above a pixel") << setPart("measurements.0.points.1.lineStep", 30)
                                                   << "measurements[0].points[1].lineStep is 30, not a step";
        QTest::newRow("a line step as text") << setPart("measurements.0.points.1.lineStep", "3.75")
                                             << "measurements[0].points[1].lineStep should be a number.";
        QTest::newRow("a huge camera movement") << setPart("measurements.0.points.0.drift.x", 1e300)
                                                << "measurements[0].points[0].drift.x is 1E+300, far beyond";
        // The sample has no point marked auto-advance, so a count of 2 contradicts its points.
        QTest::newRow("an auto-advance count the points deny") << set("measurements.0.autoAdvanced", 2)
                                                               << "measurements[0].autoAdvanced: is 2, but 0 of the "
                                                                  "points say auto-advance recorded them.";
        // A complete measurement must say when it ended.
        QTest::newRow("a complete measurement without an end") << text(without(good, "measurements.0.ended"))
                                                               << "measurements[0].ended is missing";
    }
    // Every refusal is one line, starting with "Could not open" and the given path, and containing
    // the row's message; a newline would break that one-line rule.
    void damagedFilesSayWhatIsWrongAndWhere() {
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        const PassFileRead read = parsePassFile(file);
        QVERIFY(!read.ok());
        const QString line = describe(read.error, QStringLiteral("/p/anna.wlpass"));
        QVERIFY2(line.startsWith(QStringLiteral("Could not open /p/anna.wlpass: ")), qPrintable(line));
        QVERIFY2(line.contains(message), qPrintable(line));
        QVERIFY2(!line.contains('\n'), qPrintable(line));
    }

    // Three ways a path fails before any JSON is read: it does not exist, it is a folder, or it is
    // too large.
    void filesThatCannotBeReadSaySo() {
        QTemporaryDir dir;
        QCOMPARE(describe(loadPassFile(dir.filePath("none.wlpass")).error, dir.filePath("none.wlpass")),
                 QStringLiteral("Could not open %1: the file does not exist.").arg(dir.filePath("none.wlpass")));
        QVERIFY(describe(loadPassFile(dir.path()).error, dir.path()).endsWith("it is not a file."));
        QFile big(dir.filePath("big.wlpass"));
        // resize gives the file its length without writing content; one byte over
        // kMaxPassFileBytes is enough to be refused.
        QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(kMaxPassFileBytes + 1));
        big.close();
        QVERIFY(describe(loadPassFile(big.fileName()).error, big.fileName()).contains("far larger than any pass file"));
    }

    // savePassFile returns an empty string on success and a full sentence otherwise.
    void aSavedFileReadsBackAndASaveThatFailsSaysWhy() {
        QTemporaryDir dir;
        const QString path = dir.filePath("anna.wlpass");
        QCOMPARE(savePassFile(path, test::measuredPass()), QString());
        const PassFileRead read = loadPassFile(path);
        QVERIFY(read.ok());
        QVERIFY(*read.record == test::measuredPass());
        // A missing parent folder is not created, so the save fails.
        const QString error = savePassFile(dir.filePath("no/folder/anna.wlpass"), test::measuredPass());
        QVERIFY2(error.startsWith("Could not save the pass file "), qPrintable(error));
        // Its place taken by a folder: said so, in the program's words.
        QVERIFY(QDir().mkdir(dir.filePath("taken.wlpass")));
        QCOMPARE(savePassFile(dir.filePath("taken.wlpass"), test::measuredPass()),
                 QStringLiteral("Could not save the pass file %1: a folder has taken its name.").arg(dir.filePath("taken.wlpass")));
    }

    // A disk that runs out of room in the middle of a save (here: a limit on
    // the size of the files this process may write, which fails the writes
    // as a full disk does, whoever runs the test) fails the save, and leaves
    // the file that was there as it was.
    void aSaveThatRunsOutOfRoomLeavesTheFileAsItWas() {
        // storePassFile returns a result with ok() and a message, where savePassFile gives only
        // the message.
        QTemporaryDir dir;
        const QString path = dir.filePath("anna.wlpass");
        QCOMPARE(savePassFile(path, test::measuredPass()), QString());
        QFile before(path);
        QVERIFY(before.open(QIODevice::ReadOnly));
        // The bytes of the first save, compared with the file after the failed save.
        const QByteArray text = before.readAll();
        before.close();
        PassRecord longer = test::measuredPass();
        // 4000 characters make the new text far longer than the 1000-byte limit set below, so its
        // writing must fail.
        longer.details.location = QString(4000, QLatin1Char('x'));
        // Exceeding RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process; ignored, the
        // write fails with an error instead.
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        // The current limit is kept so it can be restored right after the save, before any check.
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &limit), 0);
        rlimit small = limit;
        small.rlim_cur = 1000;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const PassFileSave saved = storePassFile(path, longer);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, previous);
        QVERIFY(!saved.ok());
        QVERIFY2(saved.message.startsWith(QStringLiteral("Could not save the pass file %1: ").arg(path)),
                 qPrintable(saved.message));
        QFile after(path);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), text);
        // Only the pass file is in the folder, so the failed save left nothing else behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"anna.wlpass"});
    }

    // A folder that cannot be written is "read-only", not the system's words.
    void aReadOnlyFolderIsSaidToBeReadOnly() {
        // Root is not stopped by folder permissions, so the save would succeed and the test would
        // say nothing.
        if (::geteuid() == 0) QSKIP("root writes in every folder");
        QTemporaryDir dir;
        // Read and enter rights only, no write, for the owner.
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        const QString path = dir.filePath("anna.wlpass");
        const QString error = savePassFile(path, test::measuredPass());
        // Write rights come back before the comparison so the temporary folder can still be
        // removed if the check fails.
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QCOMPARE(error, QStringLiteral("Could not save the pass file %1: the folder is read-only.").arg(path));
    }

    void theVideoIsCheckedBySizeAndSha256() {
        QTemporaryDir dir;
        const QString path = dir.filePath("pass.avi");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("abc");
        f.close();
        // Writes three known bytes and checks the size and the SHA-256 of those bytes as
        // fingerprintFile computes them.
        const FileFingerprint found = fingerprintFile(path);
        QCOMPARE(found.size, qint64(3));
        QCOMPARE(found.sha256, QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));

        // An identity with the file's size and hash.
        VideoIdentity measured{path, 3, 10, "mjpeg", 25, found.sha256};
        // Same size and a hash on record: the quick check cannot decide, so it returns no verdict
        // and a full hash is needed.
        QCOMPARE(quickVideoCheck(measured), std::nullopt);  // the SHA-256 decides
        QCOMPARE(compareVideo(measured, found), VideoCheck::Same);
        VideoIdentity other = measured;
        other.sha256 = QString(64, 'f');
        QCOMPARE(compareVideo(other, found), VideoCheck::Differs);
        QCOMPARE(videoCheckNote(VideoCheck::Differs, other), QStringLiteral("the video differs from the one measured"));
        other.size = 4;
        // A different size decides Differs without reading the file.
        QCOMPARE(quickVideoCheck(other), VideoCheck::Differs);  // another size, no hashing needed
        VideoIdentity gone = measured;
        gone.path = dir.filePath("gone.avi");
        QCOMPARE(quickVideoCheck(gone), VideoCheck::Missing);
        QCOMPARE(videoCheckNote(VideoCheck::Missing, gone), QStringLiteral("the video %1 is missing").arg(gone.path));
        VideoIdentity notHashed = measured;
        notHashed.sha256.clear();
        // With no hash on record the size alone decides, so a matching size is Same.
        QCOMPARE(quickVideoCheck(notHashed), VideoCheck::Same);  // the size is all there is

        // On a worker thread, with the result on this one.
        VideoFingerprint worker;
        QList<FileFingerprint> results;
        connect(&worker, &VideoFingerprint::finished, this, [&](const FileFingerprint& r) { results << r; });
        worker.start(dir.filePath("gone.avi"));
        worker.start(path);  // replaces the first
        // QTRY_COMPARE polls until one result arrives or its timeout passes; the result must be
        // for the second path.
        QTRY_COMPARE(results.size(), 1);
        QCOMPARE(results[0].sha256, found.sha256);
        // A short wait to show the replaced first start does not report late.
        QTest::qWait(20);
        QCOMPARE(results.size(), 1);
    }

    void aReplayRecomputesTheFilesOfTheRecordedPoints() {
        // replayPass returns either the outputs or a QString saying why no replay was possible.
        const auto outputs = replayPass(test::measuredPass());
        QVERIFY(std::holds_alternative<PassOutputs>(outputs));
        const PassOutputs& o = std::get<PassOutputs>(outputs);
        QCOMPARE(o.resultLogName, std::string("ResultLog1213.txt"));
        // Report lines end in CRLF, and the checks look for whole lines including those endings.
        QVERIFY(o.report.find("Time of Measurement: 14:34:30\r\n") != std::string::npos);
        QVERIFY(o.report.find("Line Length:  9.75m\r\nBoat is going away from camera\r\n") != std::string::npos);
        QVERIFY(o.report.find("Start Frame:  200\r\nEnd Frame:  400\r\n") != std::string::npos);
        QVERIFY(o.deviation.has_value());
        // Built with the same line formatter as the deviation text, so the check follows its
        // spacing rather than a fixed string.
        const std::string loopCounts = PrintZoneLine().number(210).number(3).str() + "\r\n" +
                                       PrintZoneLine().number(270).number(0).str() + "\r\n";
        QVERIFY(o.deviation->find(loopCounts) != std::string::npos);
        // The result log entry is the report followed by one more CRLF.
        QCOMPARE(o.resultLogEntry, o.report + "\r\n");

        PassRecord aborted = test::measuredPass();
        aborted.measurements[0].status = MeasurementRun::Status::Aborted;
        // Only a complete first measurement is replayed; an aborted one and one still measuring
        // give different reasons.
        QCOMPARE(std::get<QString>(replayPass(aborted)), QStringLiteral("its measurement was aborted"));
        PassRecord unfinished = test::measuredPass();
        unfinished.measurements[0].status = MeasurementRun::Status::Measuring;
        QCOMPARE(std::get<QString>(replayPass(unfinished)), QStringLiteral("its measurement is not complete"));
    }
};

// QTEST_MAIN supplies main and runs every test slot; the moc file is included here because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(PassFileTest)
#include "pass_file_test.moc"
