// Whole measurements behind "Proceed to Measure", driven through the screens'
// controls with the recording player (whose frames are flat colours that tell
// their frame number) and a calibration solved from four marks: the start
// checks and refusals, both schemes, resample, abort, auto-advance, the wait
// for the player's position and the files, byte for byte.
#include "start/form1.h"
#include "core/number_text.h"
#include "model/pass.h"
#include "model/pass_file.h"
#include "model/pass_signature.h"
#include "platform/signing_keys.h"
#include "model/pass_replay.h"
#include "platform/grey_picture.h"
#include "results/results.h"
#include "core/text_file.h"
#include "core/transform.h"
#include "frames/fselect.h"
#include "measure/measure.h"
#include "results/results.h"
#include "platform/canvas.h"
#include "buoy_pictures.h"
#include "exact_calibration.h"
#include "test_session.h"
#include "accessible_text.h"
#include "test_videos.h"
#include "platform/video_player.h"
#include "platform/qt_dialogs.h"
#include <QTimer>

#include <QLabel>
#include <QToolButton>
#include <QApplication>
#include <QTemporaryDir>

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace wl;
using wl::test::child;
using State = MeasurementLoop::State;

namespace {

const QString kVideo = QStringLiteral("/passes/pass12.avi");
const QString kSetupNotOk =
    QStringLiteral("The setup must be OK to proceed.  Return to the setup screen and create a valid setup");
const QString kFramesNotSet = QStringLiteral("Starting and Ending Frames must be set to measure");
const QString kComplete = QStringLiteral("Measurement Complete - See Results on Results Screen");

QByteArray expectedFile(const QString& name) {
    QFile f(QStringLiteral(WAKELINE_TEST_DATA "/") + name);
    if (!f.open(QIODevice::ReadOnly)) qFatal("missing test data %s", qPrintable(name));
    return f.readAll();
}

using test::calibrateExactly;
using test::kCentreX;
using test::kLineStartX;

struct Sample {
    double frame, distance;
};

// The frame selection window with a video, a valid calibration and both
// frame limits set, as the operator leaves it before "Proceed to Measure".
class MeasuringPass {
public:
    explicit MeasuringPass(int videoFrames = 1500, QSize videoSize = QSize(320, 240)) {
        t.player().setVideo(videoFrames, videoSize);
        child<QLineEdit>(t->form1(), "txtCapturedFiles")->setText(kVideo);
        t->form1().show();
        child<QPushButton>(t->form1(), "Command1")->click();
        frames = &t->frameSelection();
        m = &t->measure();
        child<QTimer>(*m, "Timer1")->stop();  // the line is moved tick by tick below
        child<QToolButton>(*m, "btnZoomActual")->click();  // 1:1: the tests count the frame's pixels
        calibrateExactly(t->state);
        selectFrames(QStringLiteral(" 200"), QStringLiteral(" 400"));
        t.dialogs.clearCalls();
        player().plays.clear();
        player().commands.clear();
    }

    RecordingPlayer& player() { return t.player(); }
    PassState& state() { return t->state; }
    MeasurementLoop& loop() { return m->loop(); }

    void selectFrames(const QString& start, const QString& end) {
        child<QLineEdit>(*frames, "Text1")->setText(start);
        child<QPushButton>(*frames, "btnSelectStart")->click();
        child<QLineEdit>(*frames, "Text1")->setText(end);
        child<QPushButton>(*frames, "btnSelectLast")->click();
        player().plays.clear();  // the frames taken are shown; the measurement's plays come next
    }
    // The record-path samples, in place of the plan the frame selection built.
    void setSamples(const std::vector<Sample>& samples) {
        state().SampleCount = static_cast<double>(samples.size());
        for (std::size_t i = 0; i < samples.size(); ++i) {
            state().SampleFrame[static_cast<long long>(i) + 1] = samples[i].frame;
            state().SampleDistance[static_cast<long long>(i) + 1] = samples[i].distance;
        }
    }

    void proceed() { child<QPushButton>(*frames, "btnGoToMeasure")->click(); }
    // Measures the first of these samples; true when the second waits.
    bool recordFirstOf(const std::vector<Sample>& samples) {
        setSamples(samples);
        proceed();
        if (!waitForPoint(0)) return false;
        child<QPushButton>(*m, "Command1")->click();
        return waitForPoint(1);
    }
    // From now on no save can replace the pass file, not even as root: a
    // folder takes its place. Its path.
    QString blockSaves() {
        Pass& pass = t->pass();
        pass.waitForSaves();
        const QString path = pass.filePath();
        if (!QFile::remove(path) || !QDir().mkdir(path)) qFatal("cannot block the saves of %s", qPrintable(path));
        return path;
    }
    bool waitForPoint(int index) {
        return QTest::qWaitFor([&] { return loop().state() == State::Waiting && loop().pointIndex() == index; }, 3000);
    }
    bool waitForEnd(int ms = 5000) {
        return QTest::qWaitFor([&] { return !loop().running(); }, ms);
    }
    // The frame that the measurement screen shows.
    int shownFrame() const { return RecordingPlayer::frameOf(child<PictureCanvas>(*m, "picture")->picture().pixel(0, 0)); }
    // Moves the measuring line by `steps` pixels (negative: left), one tick each.
    void moveLine(int steps) {
        for (int i = 0; i < std::abs(steps); ++i) {
            t.keys.tap(steps < 0 ? ArrowKey::Left : ArrowKey::Right);
            m->Timer1_Timer();
        }
    }
    // Records the points with the line moved by these steps before each.
    void recordAll(const std::vector<int>& moves) {
        for (std::size_t j = 0; j < moves.size(); ++j) {
            QVERIFY2(waitForPoint(static_cast<int>(j)), qPrintable(QStringLiteral("point %1 never shown").arg(j)));
            moveLine(moves[j]);
            child<QPushButton>(*m, "Command1")->click();
        }
    }
    // Showing frame F plays F + 2 to F, then F to F.
    using Plays = QList<QPair<int, int>>;
    Plays showPlays(double frame) const {
        const int f = static_cast<int>(frame);
        return {{f + 2, f}, {f, f}};
    }
    Plays showPlays(const std::vector<double>& frames) const {
        Plays all;
        for (double f : frames) all += showPlays(f);
        return all;
    }
    bool sameFile(const QString& name, const QByteArray& expected) {
        QString difference;
        const bool same = test::sameBytes(t.readFile(name), expected, &difference);
        if (!same) qWarning("%s", qPrintable(difference));
        return same;
    }

    test::TestSession t;
    fSelect* frames = nullptr;
    Measure* m = nullptr;
};

// A frame of water with the four gate buoys of the test calibration as red
// discs, moved by `shift` pixels as a turned camera would show them.
QImage buoysOnWater(QSize size, QPointF shift) {
    const QPointF* b = test::kExactGateBuoys;
    return test::buoysOnWater(size, {b[0], b[1], b[2], b[3]}, shift);
}

const std::vector<Sample> kThreeSamples{{210, 20}, {240, 60}, {270, 100}};
const std::vector<Sample> kSevenSamples{{210, 20}, {240, 60}, {270, 100}, {300, 140},
                                        {330, 180}, {360, 220}, {390, 250}};

// What a finished measurement leaves: deviation.txt, the pass file without the
// points taken back, and the report and files a replay of that file gives.
struct Outcome {
    QByteArray deviation, passFile;
    std::string report, replayedDeviation;
    std::vector<RecordedPoint> points;
    std::vector<WithdrawnPoint> withdrawn;
};

Outcome outcomeOf(const test::TestSession& t) {
    Outcome o;
    o.deviation = t.readFile(QStringLiteral("deviation.txt"));
    QFile file(t.session->pass().filePath());
    if (!file.open(QIODevice::ReadOnly)) qFatal("no pass file");
    const QByteArray text = file.readAll();
    QJsonObject root = QJsonDocument::fromJson(text).object();
    QJsonArray runs = root.value("measurements").toArray();
    QJsonObject run = runs[0].toObject();
    run.remove("withdrawn");
    runs[0] = run;
    root["measurements"] = runs;
    root.remove("signatures");  // each session signs with a key of its own, and over the points taken back too
    o.passFile = QJsonDocument(root).toJson();
    const PassFileRead read = parsePassFile(text);
    if (!read.ok()) qFatal("the pass file does not read");
    o.points = read.record->measurements[0].points;
    o.withdrawn = read.record->measurements[0].withdrawn;
    const auto outputs = replayPass(*read.record);
    if (const auto* out = std::get_if<PassOutputs>(&outputs)) {
        o.report = out->report;
        o.replayedDeviation = out->deviation.value_or("");
    }
    return o;
}

// Compares what two measurements left, the points taken back aside.
bool sameOutcome(const Outcome& a, const Outcome& b) {
    bool same = true;
    auto check = [&](bool ok, const char* what) {
        if (!ok) qWarning("%s differ", what);
        same = same && ok;
    };
    check(a.deviation == b.deviation, "deviation.txt");
    check(a.passFile == b.passFile, "the pass files");
    check(!a.report.empty() && a.report == b.report, "the reports");
    check(a.replayedDeviation == b.replayedDeviation, "the replayed deviation.txt");
    check(a.points == b.points, "the recorded points");
    return same;
}

}  // namespace

class MeasurementLoopTest : public QObject {
    Q_OBJECT

private slots:
    void theTestCalibrationIsExact() {
        PassState s;
        calibrateExactly(s);
        const double expected[] = {4, -1.0 / 1024, 0, 0, 0, 100, 0, -1.0 / 16};
        for (int i = 1; i <= 8; ++i) QCOMPARE(s.TransformCoefficients[i], expected[i - 1]);
    }

    void startChecksComeFirstAndChangeNothing_data() {
        QTest::addColumn<bool>("setupValid");
        QTest::addColumn<QString>("startFrame");
        QTest::addColumn<QString>("endFrame");
        QTest::addColumn<QString>("message");
        QTest::newRow("no valid setup, frames missing too") << false << "" << "" << kSetupNotOk;
        QTest::newRow("no valid setup") << false << " 200" << " 400" << kSetupNotOk;
        QTest::newRow("no starting frame") << true << "" << " 400" << kFramesNotSet;
        QTest::newRow("no ending frame") << true << " 200" << "" << kFramesNotSet;
    }
    void startChecksComeFirstAndChangeNothing() {
        QFETCH(bool, setupValid);
        QFETCH(QString, startFrame);
        QFETCH(QString, endFrame);
        QFETCH(QString, message);
        MeasuringPass p;
        p.state().SetupValid = setupValid ? 1 : 0;
        p.state().MeasurementDone = 1;
        child<QLineEdit>(*p.frames, "txtStartFrame")->setText(startFrame);
        child<QLineEdit>(*p.frames, "txtLastFrame")->setText(endFrame);
        p.proceed();
        QTest::qWait(20);
        QCOMPARE(p.t.dialogs.messageTexts(), QStringList{message});
        QCOMPARE(p.t.dialogs.lastMessageRequest()->buttons, MessageButtons::Ok);
        QVERIFY(p.t.dialogs.lastMessageRequest()->title.isEmpty());
        QCOMPARE(p.loop().state(), State::Idle);
        QVERIFY(p.player().plays.isEmpty());
        QCOMPARE(p.state().MeasurementDone, 1.0);
        QVERIFY(!p.m->isVisible());
        QVERIFY(p.frames->isVisible());
    }

    void whatTheTablesCannotHoldIsRefusedBeforeTheLoopStarts_data() {
        QTest::addColumn<int>("the_case");
        QTest::addColumn<QString>("words");
        QTest::newRow("1501 samples") << 0 << "at most 1500";
        QTest::newRow("60 samples for buoy 1") << 1 << "Buoy 1 would get 60 samples";
        QTest::newRow("every frame past 1500") << 2 << "frames 0 to 1500 only";
        QTest::newRow("a sample past the video's end") << 3 << "Frame 1200 is not in the video, which has frames 1 to 1000";
        QTest::newRow("a point the calibration cannot place") << 4 << "cannot place the course point 1.25, -20";
    }
    void whatTheTablesCannotHoldIsRefusedBeforeTheLoopStarts() {
        QFETCH(int, the_case);
        QFETCH(QString, words);
        MeasuringPass p(the_case == 3 ? 1000 : 1500);
        p.state().MeasurementDone = 1;
        p.state().BuoySampleCount[2] = 7;  // an earlier measurement's tables stay as they are
        switch (the_case) {
            case 0: p.state().SampleCount = 1501; break;
            case 1: p.setSamples(std::vector<Sample>(60, Sample{210, 20})); break;
            case 2:
                child<QRadioButton>(p.t->form1(), "optAllFrames")->click();
                child<QLineEdit>(*p.frames, "txtLastFrame")->setText(QStringLiteral(" 1600"));
                break;
            case 3: p.setSamples({{210, 20}, {1200, 200}}); break;
            case 4:
                p.setSamples({{210, 20}});
                // A view whose horizon is exactly the course line y = -20:
                // W = c2 c8 + y (-c2 c5) = 0 there.
                p.state().TransformCoefficients[5] = -0.0625 / -20.0;
                break;
        }
        p.proceed();
        QTest::qWait(20);
        QCOMPARE(p.t.dialogs.messageTexts().size(), 1);
        QVERIFY2(p.t.dialogs.lastMessage().contains(words),
                 qPrintable(p.t.dialogs.lastMessage()));
        QCOMPARE(p.loop().state(), State::Idle);
        QVERIFY(p.player().plays.isEmpty());
        QCOMPARE(p.state().MeasurementDone, 1.0);
        QCOMPARE(p.state().BuoySampleCount[2], 7.0);
        QVERIFY(!p.m->isVisible());
    }

    void shortRecordPathShowsEverySecondSampleAndWritesDeviationTxt() {
        MeasuringPass p;
        p.setSamples(kSevenSamples);
        child<QRadioButton>(p.t->form1(), "optShortRecord")->click();
        p.proceed();

        QVERIFY(p.waitForPoint(0));
        QCOMPARE(p.player().plays, p.showPlays(210));
        QCOMPARE(p.shownFrame(), 210);
        QVERIFY(p.m->isVisible());
        QVERIFY(!p.frames->isVisible());
        QCOMPARE(child<QLineEdit>(*p.m, "txtSample")->text(), QStringLiteral(" 1"));
        QCOMPARE(child<QLineEdit>(*p.m, "txtFrame")->text(), QStringLiteral(" 210"));
        QCOMPARE(child<QLineEdit>(*p.m, "txtDistance")->text(), QStringLiteral(" 20"));
        QCOMPARE(p.state().MeasureResult, std::int16_t{0});
        QCOMPARE(p.state().MeasurementDone, 0.0);
        // The measuring pair starts on the centre line, on its nearest whole
        // pixel; the reference line crosses the centre line at the sample's
        // nominal position, 200 twips each side.
        QCOMPARE(child<CanvasLine>(*p.m, "lnMeasure")->X1(), kLineStartX);
        QCOMPARE(child<CanvasLine>(*p.m, "lnMeasure1")->X1(), kLineStartX + 15);
        QCOMPARE(child<CanvasLine>(*p.m, "lnHorizPos")->Y1(), 1600 + 16 * 20.0);
        QCOMPARE(child<CanvasLine>(*p.m, "lnHorizPos")->X1(), kCentreX - 200);
        QCOMPARE(child<CanvasLine>(*p.m, "lnHorizPos")->X2(), kCentreX + 200);
        QCOMPARE(child<QLineEdit>(*p.m, "txtDeviation")->text(), QStringLiteral(" 0"));
        // The next point's frame is being decoded while the operator works,
        // from once the frame shown is painted.
        QTRY_COMPARE(p.player().prefetched, QList<int>{270});
        // Without the setup frame's picture there is nothing to measure camera movement against.
        QVERIFY(child<QLabel>(*p.m, "lblCameraMovement")->text().startsWith("Not measured: there is no picture"));

        const std::vector<int> moves{0, 1, -8, 0};
        const std::vector<double> shown{210, 270, 330, 390};
        for (std::size_t j = 0; j < moves.size(); ++j) {
            QVERIFY(p.waitForPoint(static_cast<int>(j)));
            QCOMPARE(p.shownFrame(), static_cast<int>(shown[j]));
            QCOMPARE(child<QLineEdit>(*p.m, "txtSample")->text(), QString::fromStdString(numberText(2 * j + 1)));
            // While the operator works, the next point's frame is decoded.
            if (j + 1 < shown.size()) QTRY_VERIFY(p.player().prefetched.contains(static_cast<int>(shown[j + 1])));
            p.moveLine(moves[j]);
            child<QPushButton>(*p.m, "Command1")->click();
        }
        QVERIFY(p.waitForEnd());
        QCOMPARE(p.loop().state(), State::Done);
        QCOMPARE(p.player().plays, p.showPlays(shown));
        QCOMPARE(p.player().prefetched, (QList<int>{270, 330, 390}));
        QCOMPARE(p.t.dialogs.messageTexts(), QStringList{kComplete});
        QCOMPARE(p.state().MeasurementDone, 1.0);
        QCOMPARE(p.state().FrameStep, std::int16_t{2});
        QVERIFY(!child<QCheckBox>(*p.m, "chkAuto")->isChecked());
        QVERIFY(!p.m->isVisible());
        QVERIFY(p.frames->isVisible());
        QCOMPARE(p.state().Deviation[3], -0.02);
        QCOMPARE(p.state().Deviation[2], 0.0);  // not visited
        QVERIFY(p.sameFile("deviation.txt", expectedFile("measure_deviation_short_record_path.txt")));
        QVERIFY(!QFile::exists(p.t.path("boatpath.txt")));
    }

    // The centre line of the test calibration lies between pixels (2816 twips
    // is pixel 187.73). The measuring line must stand on the column where it
    // is drawn, or everything measured would be off by up to a pixel from
    // what the operator sees.
    void theMeasuringLineIsMeasuredOnTheColumnWhereItIsDrawn() {
        MeasuringPass p;
        p.setSamples({{210, 20}, {240, 60}});
        p.proceed();
        QVERIFY(p.waitForPoint(0));
        child<QRadioButton>(*p.m, "optYellow")->click();
        auto drawnColumns = [&] {
            const QImage shown = child<PictureCanvas>(*p.m, "picture")->render();
            QList<int> columns;
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixelColor(x, 68) == QColor(255, 255, 0)) columns << x;  // 1020 twips down
            return columns;
        };
        QCOMPARE(child<CanvasLine>(*p.m, "lnMeasure")->X1(), kLineStartX);
        QCOMPARE(drawnColumns(), (QList<int>{188, 189}));  // the line and its twin
        p.moveLine(-3);
        QCOMPARE(child<CanvasLine>(*p.m, "lnMeasure")->X1(), 185 * 15.0);
        QCOMPARE(drawnColumns(), (QList<int>{185, 186}));
        QCOMPARE(child<QLineEdit>(*p.m, "txtDeviation")->text(), QStringLiteral(" .04"));  // 2.75 - 2775 / 1024
        child<QPushButton>(*p.m, "btnAbort")->click();
    }

    // Every save of the measurement is signed with the official's key, made
    // at the start of the first measurement.
    void everySaveIsSignedWithTheOfficialsKey() {
        MeasuringPass p;
        child<QLineEdit>(p.t->form1(), "txtOfficial")->setText(QStringLiteral("Ada  Official"));
        const QString keys = p.t.dir.filePath(QStringLiteral(".config/Wakeline/keys"));
        QVERIFY(!findSigningKey(keys, QStringLiteral("Ada Official")).key);
        p.setSamples(kSevenSamples);
        p.proceed();
        QVERIFY(p.waitForPoint(0));
        const auto key = findSigningKey(keys, QStringLiteral("Ada Official")).key;
        QVERIFY(key);
        const auto signaturesOfFile = [&](std::size_t points) {
            p.t->pass().waitForSaves();
            QByteArray bytes;
            const PassFileRead read = loadPassFile(p.t->pass().filePath(), &bytes);
            QVERIFY(read.ok());
            QCOMPARE(read.record->measurements[0].points.size(), points);
            const auto checks = checkPassSignatures(bytes, read.record->signatures);
            QCOMPARE(checks.size(), std::size_t{1});
            QVERIFY(checks[0].holds());
            QCOMPARE(checks[0].fingerprint(), key->fingerprint());
            QCOMPARE(checks[0].signature.official, QStringLiteral("Ada Official"));
        };
        signaturesOfFile(0);
        child<QPushButton>(*p.m, "Command1")->click();
        QVERIFY(p.waitForPoint(1));
        signaturesOfFile(1);
        QVERIFY2(p.t.dialogs.messageTexts().isEmpty(), qPrintable(p.t.dialogs.messageTexts().join('\n')));
    }

    // A key file that cannot be used: the official is told once, and the
    // pass is saved as always, unsigned; the key file is left as it is.
    void aKeyThatCannotBeUsedIsToldAndThePassIsSavedUnsigned() {
        MeasuringPass p;
        child<QLineEdit>(p.t->form1(), "txtOfficial")->setText(QStringLiteral("Cy Third"));
        const QString keys = p.t.dir.filePath(QStringLiteral(".config/Wakeline/keys"));
        QVERIFY(QDir().mkpath(keys));
        const QString keyFile = signingKeyFile(keys, QStringLiteral("Cy Third"));
        QFile damaged(keyFile);
        QVERIFY(damaged.open(QIODevice::WriteOnly) && damaged.write("Wakeline signing key 1\n") > 0);
        damaged.close();
        QVERIFY(damaged.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        p.setSamples(kSevenSamples);
        p.proceed();
        QVERIFY(p.waitForPoint(0));
        child<QPushButton>(*p.m, "Command1")->click();
        QVERIFY(p.waitForPoint(1));
        p.t->pass().waitForSaves();
        const QStringList messages = p.t.dialogs.messageTexts();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].startsWith(QStringLiteral("The signing key of Cy Third, %1, is damaged: a line of it is missing.")
                                            .arg(keyFile)),
                 qPrintable(messages[0]));
        QVERIFY2(messages[0].endsWith(QStringLiteral("The pass file is saved as always, but it is not signed: `wakeline "
                                                     "verify` will say so.")),
                 qPrintable(messages[0]));
        const PassFileRead read = loadPassFile(p.t->pass().filePath());
        QVERIFY(read.ok());
        QCOMPARE(read.record->measurements[0].points.size(), std::size_t{1});
        QVERIFY(read.record->signatures.empty());
        QVERIFY(damaged.open(QIODevice::ReadOnly));
        QCOMPARE(damaged.readAll(), QByteArray("Wakeline signing key 1\n"));
    }

    // A point recorded wrongly, taken back and recorded again, gives the
    // files and the points of a pass recorded right the first time; the pass
    // file keeps the point taken back.
    void undoAndRecordAgainGiveTheFilesOfAPassRecordedRight() {
        const std::vector<int> right{0, 1, -8, 0, 2, 0, 0};
        QByteArray expected;
        std::vector<RecordedPoint> expectedPoints;
        Outcome expectedOutcome;
        {
            MeasuringPass p;
            p.setSamples(kSevenSamples);
            p.proceed();
            p.recordAll(right);
            QVERIFY(p.waitForEnd());
            expected = p.t.readFile(QStringLiteral("deviation.txt"));
            expectedPoints = p.t->pass().currentRun()->points;
            expectedOutcome = outcomeOf(p.t);
        }
        MeasuringPass p;
        p.setSamples(kSevenSamples);
        p.proceed();
        QVERIFY(p.waitForPoint(0));
        QVERIFY(!child<QPushButton>(*p.m, "cmdUndo")->isEnabled());  // nothing to take back yet
        QCOMPARE(child<QLabel>(*p.m, "lblProgress")->text(), QStringLiteral("Point 1 of 7 - buoy 1"));
        p.moveLine(right[0]);
        child<QPushButton>(*p.m, "Command1")->click();
        QVERIFY(p.waitForPoint(1));
        p.moveLine(6);  // five pixels too far
        child<QPushButton>(*p.m, "Command1")->click();
        QVERIFY(p.waitForPoint(2));
        QCOMPARE(child<QLabel>(*p.m, "lblProgress")->text(), QStringLiteral("Point 3 of 7 - buoy 3"));
        const double wrongX = kLineStartX + 6 * 15;
        p.moveLine(-3);
        child<QPushButton>(*p.m, "cmdUndo")->click();
        QVERIFY(p.waitForPoint(1));
        QCOMPARE(p.shownFrame(), 240);
        QCOMPARE(child<CanvasLine>(*p.m, "lnMeasure")->X1(), wrongX);  // where it was recorded
        QCOMPARE(p.t->pass().currentRun()->points.size(), std::size_t(1));
        QCOMPARE(p.t->pass().currentRun()->withdrawn.size(), std::size_t(1));
        QCOMPARE(p.t->pass().currentRun()->withdrawn[0].point.line.x, wrongX);
        p.moveLine(-5);
        child<QPushButton>(*p.m, "Command1")->click();
        for (std::size_t j = 2; j < right.size(); ++j) {
            QVERIFY(p.waitForPoint(static_cast<int>(j)));
            p.moveLine(right[j]);
            child<QPushButton>(*p.m, "Command1")->click();
        }
        QVERIFY(p.waitForEnd());
        QVERIFY(p.sameFile("deviation.txt", expected));
        const std::vector<RecordedPoint>& points = p.t->pass().currentRun()->points;
        QCOMPARE(points.size(), expectedPoints.size());
        for (std::size_t j = 0; j < points.size(); ++j) {
            QCOMPARE(points[j].line, expectedPoints[j].line);
            QCOMPARE(points[j].deviation, expectedPoints[j].deviation);
            QCOMPARE(points[j].buoy, expectedPoints[j].buoy);
        }
        // Undo after the end does nothing.
        QVERIFY(!p.loop().undoLastPoint());
        QVERIFY(sameOutcome(outcomeOf(p.t), expectedOutcome));
    }

    // A point recorded wrongly and re-measured later, from the list of
    // recorded points, gives the files, the report and the pass file of a pass
    // recorded right the first time; the pass file keeps the replaced point
    // among the withdrawn ones, and measuring goes on where it was.
    void aRemeasuredPointGivesTheFilesOfAPassRecordedRight() {
        const std::vector<int> right{0, 1, -8, 0, 2, 0, 0};
        Outcome expected;
        {
            MeasuringPass p;
            p.setSamples(kSevenSamples);
            p.proceed();
            p.recordAll(right);
            QVERIFY(p.waitForEnd());
            expected = outcomeOf(p.t);
        }
        MeasuringPass p;
        p.setSamples(kSevenSamples);
        p.proceed();
        auto* list = child<QListWidget>(*p.m, "lstPoints");
        auto* remeasure = child<QPushButton>(*p.m, "cmdRemeasure");
        auto* progress = child<QLabel>(*p.m, "lblProgress");
        QCOMPARE(list->accessibleName(), QStringLiteral("Recorded Points"));
        QCOMPARE(remeasure->accessibleName(), QStringLiteral("Re-measure Point"));
        // Point 2 (frame 240) five pixels too far: +6 where +1 was right.
        p.recordAll({0, 6, -13, 0});
        QVERIFY(p.waitForPoint(4));
        const double wrongX = kLineStartX + 6 * 15, waitingX = kLineStartX - 7 * 15;
        QCOMPARE(list->count(), 4);
        QCOMPARE(list->item(1)->text().simplified(), QStringLiteral("2 240 2 -0.09"));  // point, frame, buoy, deviation
        QVERIFY(!remeasure->isEnabled());  // no point chosen yet
        list->setCurrentRow(1);
        QVERIFY(remeasure->isEnabled());
        remeasure->click();
        QVERIFY(p.waitForPoint(1));
        QCOMPARE(p.shownFrame(), 240);
        QCOMPARE(child<CanvasLine>(*p.m, "lnMeasure")->X1(), wrongX);  // where it was recorded
        QCOMPARE(progress->text(), QStringLiteral("Re-measuring point 2 of 7 - buoy 2"));
        QVERIFY(!child<QPushButton>(*p.m, "cmdUndo")->isEnabled());
        QVERIFY(!remeasure->isEnabled());
        QCOMPARE(list->currentRow(), 1);
        QVERIFY(!p.loop().undoLastPoint());
        QVERIFY(!p.loop().remeasurePoint(0));  // one at a time
        p.moveLine(-5);
        child<QPushButton>(*p.m, "Command1")->click();
        // Back to the point that waited, the line where it stood there.
        QVERIFY(p.waitForPoint(4));
        QCOMPARE(p.shownFrame(), 330);
        QCOMPARE(child<CanvasLine>(*p.m, "lnMeasure")->X1(), waitingX);
        QCOMPARE(progress->text(), QStringLiteral("Point 5 of 7 - buoy 5"));
        QCOMPARE(list->count(), 4);
        QVERIFY(child<QPushButton>(*p.m, "cmdUndo")->isEnabled());
        const MeasurementRun& run = *p.t->pass().currentRun();
        QCOMPARE(run.points.size(), std::size_t(4));
        QCOMPARE(run.points[1].line.x, kLineStartX + 15);
        QCOMPARE(run.withdrawn.size(), std::size_t(1));
        QCOMPARE(run.withdrawn[0].point.line.x, wrongX);
        // Only recorded points can be re-measured.
        QVERIFY(!p.loop().remeasurePoint(4));
        QVERIFY(!p.loop().remeasurePoint(-1));
        for (std::size_t j = 4; j < right.size(); ++j) {
            QVERIFY(p.waitForPoint(static_cast<int>(j)));
            p.moveLine(right[j]);
            child<QPushButton>(*p.m, "Command1")->click();
        }
        QVERIFY(p.waitForEnd());
        QCOMPARE(p.t.dialogs.messageTexts(), QStringList{kComplete});
        const Outcome outcome = outcomeOf(p.t);
        QVERIFY(sameOutcome(outcome, expected));
        QCOMPARE(outcome.withdrawn.size(), std::size_t(1));
        QCOMPARE(outcome.withdrawn[0].point.line.x, wrongX);
    }

    // Auto-advance never records a point shown again to be re-measured; it
    // takes up its work when the point that waited comes back.
    void autoAdvanceWaitsWhileAPointIsRemeasured() {
        MeasuringPass p;
        p.setSamples(kSevenSamples);
        p.proceed();
        p.recordAll({0, 1});
        QVERIFY(p.waitForPoint(2));
        child<QLineEdit>(*p.m, "txtAutoTime")->setText(QStringLiteral("0.05"));
        child<QCheckBox>(*p.m, "chkAuto")->setChecked(true);
        child<QListWidget>(*p.m, "lstPoints")->setCurrentRow(0);
        child<QPushButton>(*p.m, "cmdRemeasure")->click();
        QVERIFY(p.waitForPoint(0));
        QTest::qWait(300);
        QVERIFY(p.loop().remeasuring());
        QCOMPARE(p.loop().state(), State::Waiting);
        QVERIFY(child<QLabel>(*p.m, "lblAutoState")->text().startsWith("Auto-Advance waits while a point is re-measured"));
        p.moveLine(2);
        child<QPushButton>(*p.m, "Command1")->click();
        // Point 3 comes back and auto-advance records it.
        QVERIFY(p.waitForPoint(3));
        const MeasurementRun& run = *p.t->pass().currentRun();
        QCOMPARE(run.points.size(), std::size_t(3));
        QVERIFY(!run.points[0].autoAdvance && run.points[2].autoAdvance);
        QCOMPARE(run.points[0].line.x, kLineStartX + 2 * 15);
    }

    // Each point keeps the step of the line's last move: a fraction of a
    // pixel zoomed in or with Ctrl, by key or mouse; a whole pixel at 1:1.
    // A line put back by undo keeps the step it was recorded with.
    void eachPointKeepsTheStepOfTheLinesLastMove() {
        MeasuringPass p;
        p.setSamples(kSevenSamples);
        p.proceed();
        auto record = [&] { child<QPushButton>(*p.m, "Command1")->click(); };
        QVERIFY(p.waitForPoint(0));
        record();  // not moved: placed by the program on a whole pixel
        QVERIFY(p.waitForPoint(1));
        p.t.keys.setFine(true);  // Ctrl at 1:1: quarter pixels
        p.moveLine(3);
        p.t.keys.setFine(false);
        record();
        QVERIFY(p.waitForPoint(2));
        record();  // not moved since: the step it was last moved with
        QVERIFY(p.waitForPoint(3));
        p.moveLine(-1);
        record();
        QVERIFY(p.waitForPoint(4));
        for (int i = 0; i < 4; ++i) child<QToolButton>(*p.m, "btnZoomIn")->click();  // 4x: eighths
        QCOMPARE(child<PictureCanvas>(*p.m, "picture")->zoom(), 4.0);
        p.m->moveLineTo(kLineStartX + 1.9);
        QCOMPARE(child<CanvasLine>(*p.m, "lnMeasure")->X1(), kLineStartX + 1.875);
        record();
        QVERIFY(p.waitForPoint(5));
        std::vector<double> steps;
        for (const RecordedPoint& point : p.t->pass().currentRun()->points) steps.push_back(point.lineStep);
        QCOMPARE(steps, (std::vector<double>{15, 3.75, 3.75, 15, 1.875}));
        QCOMPARE(p.t->pass().currentRun()->points[1].line.x, kLineStartX + 3 * 3.75);
        child<QPushButton>(*p.m, "cmdUndo")->click();
        QVERIFY(p.waitForPoint(4));
        QCOMPARE(p.m->measuringStep(), 1.875);
    }

    void fullRecordPathPutsSamplesIntoBuoysByTheirBands() {
        MeasuringPass p;
        // Boat positions 3 (no band: buoy 0), 20 and 47 (band 1), 47.5 (a gap:
        // keeps buoy 1), 48 (band 2), 100 (band 3), 255 (past the last band: keeps 3).
        p.setSamples({{205, 3}, {215, 20}, {225, 47}, {235, 47.5}, {245, 48}, {255, 100}, {265, 255}});
        p.proceed();
        QVERIFY(p.waitForPoint(0));
        // Moving the top of the line changes nothing that is measured.
        p.t.keys.tap(ArrowKey::Down);
        p.m->Timer1_Timer();
        QCOMPARE(child<CanvasLine>(*p.m, "lnMeasure")->Y1(), 765.0);
        QCOMPARE(child<QLineEdit>(*p.m, "txtDeviation")->text(), QStringLiteral(" 0"));
        child<QPushButton>(*p.m, "Command1")->click();
        // Point 1 onwards, with the moves that give the deviations of the file.
        const std::vector<int> moves{-4, 0, 10, -6, -6, 0};
        for (std::size_t j = 0; j < moves.size(); ++j) {
            QVERIFY(p.waitForPoint(static_cast<int>(j) + 1));
            p.moveLine(moves[j]);
            child<QPushButton>(*p.m, "Command1")->click();
        }
        QVERIFY(p.waitForEnd());
        QCOMPARE(p.state().FrameStep, std::int16_t{1});
        QCOMPARE(p.state().BuoySampleCount[0], 1.0);
        QCOMPARE(p.state().BuoySampleCount[1], 3.0);
        QCOMPARE(p.state().BuoySampleCount[2], 1.0);
        QCOMPARE(p.state().BuoySampleCount[3], 2.0);
        QCOMPARE(p.state().BuoyPosition[1][2], 47.0);
        QCOMPARE(p.state().BuoyPosition[1][3], 47.5);
        QCOMPARE(p.state().CurrentBuoy, std::int16_t{3});
        QVERIFY(p.sameFile("deviation.txt", expectedFile("measure_deviation_buoy_bands.txt")));
    }

    void goingAwayReversesTheBands() {
        MeasuringPass p;
        child<QRadioButton>(p.t->form1(), "optAway")->click();
        // Boat positions |d - 259|: 254 (no band: buoy 0), 159 (band 4: buoy 3),
        // 59 (band 2: buoy 5), 47.5 (a gap: keeps 5), 47 (band 1: buoy 6), 19 (band 1: buoy 6).
        p.setSamples({{210, 5}, {220, 100}, {230, 200}, {240, 211.5}, {250, 212}, {260, 240}});
        p.proceed();
        QVERIFY(p.waitForPoint(0));
        QCOMPARE(child<CanvasLine>(*p.m, "lnHorizPos")->Y1(), 1600 + 16 * (259 - 5.0));
        p.recordAll({0, 0, 0, 0, 0, 0});
        QVERIFY(p.waitForEnd());
        const double counts[] = {1, 0, 0, 1, 0, 2, 2};
        for (int b = 0; b <= 6; ++b) QCOMPARE(p.state().BuoySampleCount[b], counts[b]);
        QCOMPARE(p.state().BuoyPosition[5][1], 59.0);
        QCOMPARE(p.state().BuoyPosition[5][2], 47.5);
        QCOMPARE(p.state().BuoyPosition[6][1], 47.0);
        QCOMPARE(p.state().BuoyPosition[6][2], 19.0);
    }

    void everyFrameWithStepTwoAppendsItsSummaryToBoatpathTxt() {
        MeasuringPass p;
        QFile earlier(p.t.path("boatpath.txt"));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier pass\r\n");
        earlier.close();
        child<QRadioButton>(p.t->form1(), "optAllFrames")->click();
        child<QRadioButton>(p.t->form1(), "Option12")->click();  // "2"
        p.selectFrames(QStringLiteral(" 100"), QStringLiteral(" 210"));
        p.proceed();

        std::vector<double> frames;
        for (int f = 100; f <= 210; f += 2) frames.push_back(f);
        QCOMPARE(frames.size(), std::size_t{56});
        for (std::size_t j = 0; j < frames.size(); ++j) {
            QVERIFY(p.waitForPoint(static_cast<int>(j)));
            const int f = static_cast<int>(frames[j]);
            QCOMPARE(p.shownFrame(), f);
            QCOMPARE(child<QLineEdit>(*p.m, "txtSample")->text(), QString::fromStdString(numberText(static_cast<double>(j) + 1)));
            // Frames of the full path belong to no buoy.
            if (j == 1) QCOMPARE(child<QLabel>(*p.m, "lblProgress")->text(), QStringLiteral("Point 2 of 56"));
            if (f == 100) QCOMPARE(child<QLineEdit>(*p.m, "txtDistance")->text(), QStringLiteral(" 0"));
            if (f == 102) QCOMPARE(child<QLineEdit>(*p.m, "txtDistance")->text(), QStringLiteral(" 4.7"));  // 2 / 111 * 259
            // .05 from frame 110, -.08 from 150, .08 from 200: the largest
            // |deviation| is first reached at 150.
            p.moveLine(f == 110 ? -4 : f == 150 ? 9 : f == 200 ? -11 : 0);
            child<QPushButton>(*p.m, "Command1")->click();
        }
        QVERIFY(p.waitForEnd());
        QCOMPARE(p.player().plays, p.showPlays(frames));
        QCOMPARE(p.state().StartFrame, std::int16_t{100});
        QCOMPARE(p.state().EndFrame, std::int16_t{210});
        QCOMPARE(p.state().FrameStep, std::int16_t{2});
        QCOMPARE(p.state().FramesMeasured, std::int16_t{56});
        QCOMPARE(p.state().MaxDeviationFrame, std::int16_t{150});
        QCOMPARE(p.state().Deviation[110], 0.05);
        QCOMPARE(p.state().Deviation[198], -0.08);
        QCOMPARE(p.state().Deviation[200], 0.08);
        QCOMPARE(p.state().MeasurementDone, 1.0);
        QCOMPARE(p.t.dialogs.messageTexts(), QStringList{kComplete});
        QVERIFY(p.sameFile("boatpath.txt", "earlier pass\r\n" + expectedFile("measure_boatpath_step2.txt")));
        QVERIFY(!QFile::exists(p.t.path("deviation.txt")));
    }

    void resampleShowsTheSameFrameAgainAndStoresNothing() {
        MeasuringPass p;
        p.setSamples(kThreeSamples);
        p.proceed();
        p.recordAll({0});
        QVERIFY(p.waitForPoint(1));
        p.moveLine(-4);
        p.player().plays.clear();
        child<QPushButton>(*p.m, "cmdResample")->click();
        QTest::qWait(20);
        QVERIFY(p.waitForPoint(1));
        QCOMPARE(p.player().plays, p.showPlays(240));
        QCOMPARE(p.shownFrame(), 240);
        QCOMPARE(child<QLineEdit>(*p.m, "txtSample")->text(), QStringLiteral(" 2"));
        QCOMPARE(p.state().BuoySampleCount[1], 1.0);
        QCOMPARE(p.state().BuoySampleCount[2], 0.0);
        // The line stays where the operator put it.
        QCOMPARE(child<CanvasLine>(*p.m, "lnMeasure")->X1(), kLineStartX - 60);
        child<QPushButton>(*p.m, "Command1")->click();
        QVERIFY(p.waitForPoint(2));
        child<QPushButton>(*p.m, "Command1")->click();
        QVERIFY(p.waitForEnd());
        QCOMPARE(p.state().BuoySampleCount[2], 1.0);
        QCOMPARE(p.state().BuoyDeviation[2][1], 0.05);
        QCOMPARE(p.state().MeasurementDone, 1.0);
    }

    void abortAfterSeveralPointsWritesNothingAndLeavesTheMeasurementUndone() {
        MeasuringPass p;
        QFile old(p.t.path("deviation.txt"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an earlier measurement\r\n");
        old.close();
        p.state().MeasurementDone = 1;
        p.setSamples(kSevenSamples);
        p.t.dialogs.answerMessage(MessageAnswer::Yes);  // a new measurement over the completed one
        p.proceed();
        p.recordAll({0, -2, -2});
        QVERIFY(p.waitForPoint(3));
        const auto commands = p.player().plays;
        // Asked first, as three points would be discarded; "No" goes on measuring.
        child<QPushButton>(*p.m, "btnAbort")->click();
        QCOMPARE(p.loop().state(), State::Waiting);
        p.t.dialogs.answerMessage(MessageAnswer::Yes);
        child<QPushButton>(*p.m, "btnAbort")->click();
        QCOMPARE(p.loop().state(), State::Idle);
        QTest::qWait(50);
        QCOMPARE(p.player().plays, commands);
        QCOMPARE(p.state().MeasurementDone, 0.0);
        const QStringList questions = p.t.dialogs.messageTexts();
        QCOMPARE(questions.size(), 3);
        QVERIFY2(questions[0].contains(QStringLiteral("The last measurement is complete")), qPrintable(questions[0]));
        QVERIFY2(questions[1].startsWith(QStringLiteral("Abort the measurement?")) &&
                     questions[1].contains(QStringLiteral("The 3 points recorded so far will not count")),
                 qPrintable(questions[1]));
        QCOMPARE(questions[2], questions[1]);
        QCOMPARE(p.t.dialogs.lastMessageRequest()->buttons, MessageButtons::YesNo);
        QVERIFY(!p.m->isVisible());
        QVERIFY(p.frames->isVisible());
        QCOMPARE(p.t.readFile("deviation.txt"), QByteArray("an earlier measurement\r\n"));
        // The three recorded samples are in the tables, the fourth is not.
        QCOMPARE(p.state().BuoySampleCount[1] + p.state().BuoySampleCount[2] + p.state().BuoySampleCount[3], 3.0);
        QCOMPARE(p.state().Deviation[4], 0.0);

        // A new measurement starts from the beginning.
        p.proceed();
        QVERIFY(p.waitForPoint(0));
        QCOMPARE(child<QLineEdit>(*p.m, "txtSample")->text(), QStringLiteral(" 1"));
        QCOMPARE(p.state().BuoySampleCount[1], 0.0);
    }

    void autoAdvanceRecordsEveryPointAfterItsSeconds() {
        MeasuringPass p;
        p.setSamples(kSevenSamples);
        child<QCheckBox>(*p.m, "chkAuto")->click();
        child<QLineEdit>(*p.m, "txtAutoTime")->setText(QStringLiteral("0.02"));
        p.proceed();
        QVERIFY(p.waitForPoint(0));
        QCOMPARE(child<QTimer>(*p.m, "Timer2")->interval(), 20);
        QVERIFY(p.waitForEnd());
        QCOMPARE(p.loop().state(), State::Done);
        QCOMPARE(p.player().plays.size(), 14);
        for (int b = 1; b <= 6; ++b) QVERIFY(p.state().BuoySampleCount[b] >= 1);
        QCOMPARE(p.state().MeasurementDone, 1.0);
        QVERIFY(!child<QCheckBox>(*p.m, "chkAuto")->isChecked());
        QVERIFY(!child<QTimer>(*p.m, "Timer2")->isActive());
    }

    void pauseHoldsAutoAdvanceUntilResume() {
        MeasuringPass p;
        p.setSamples(kSevenSamples);
        child<QCheckBox>(*p.m, "chkAuto")->click();
        child<QLineEdit>(*p.m, "txtAutoTime")->setText(QStringLiteral("0.05"));
        p.proceed();
        QVERIFY(p.waitForPoint(0));
        child<QPushButton>(*p.m, "btnPause")->click();
        QCOMPARE(child<QPushButton>(*p.m, "btnPause")->text(), QStringLiteral("Resume"));
        QTest::qWait(200);
        QCOMPARE(p.loop().pointIndex(), 0);
        child<QPushButton>(*p.m, "btnPause")->click();
        QCOMPARE(child<QPushButton>(*p.m, "btnPause")->text(), QStringLiteral("Pause"));
        QVERIFY(p.waitForPoint(1));
        // Each new point starts the timer again, whatever the caption says.
        child<QPushButton>(*p.m, "btnPause")->click();
        child<QPushButton>(*p.m, "Command1")->click();
        QVERIFY(p.waitForPoint(2));
        QVERIFY(child<QTimer>(*p.m, "Timer2")->isActive());
        child<QPushButton>(*p.m, "btnAbort")->click();
    }

    // The screen says what auto-advance does, and the pass file and the
    // results say how many points it recorded.
    void autoAdvanceShowsWhatItWaitsForAndItsPointsAreCounted() {
        MeasuringPass p;
        p.setSamples(kSevenSamples);
        auto* state = child<QLabel>(*p.m, "lblAutoState");
        QVERIFY2(state->text().startsWith(QStringLiteral("Auto-Advance is off")), qPrintable(state->text()));
        child<QLineEdit>(*p.m, "txtAutoTime")->setText(QStringLiteral("0.3"));
        p.proceed();
        QVERIFY(p.waitForPoint(0));
        QTRY_VERIFY(!child<QTimer>(*p.m, "Timer2")->isActive());  // the screen's first tick has passed
        child<QCheckBox>(*p.m, "chkAuto")->click();  // ticked while a point waits: it starts at the next one
        QCOMPARE(state->text(), QStringLiteral("Auto-Advance is ticked: it starts when the next point is shown. "
                                               "Record this point with \"Record Deviation\"."));
        p.moveLine(3);
        child<QPushButton>(*p.m, "Command1")->click();
        QVERIFY(p.waitForPoint(1));
        QVERIFY2(state->text().startsWith(QStringLiteral("AUTO-ADVANCE RUNNING: records this point in 0.")) &&
                     state->text().endsWith(QStringLiteral(" s, with the line where it stands.")),
                 qPrintable(state->text()));
        child<QPushButton>(*p.m, "btnPause")->click();
        QCOMPARE(state->text(), QStringLiteral("Auto-Advance is paused: \"Resume\" starts it again."));
        p.moveLine(2);  // this point's line is moved, the later ones are not
        child<QPushButton>(*p.m, "btnPause")->click();
        QVERIFY(p.waitForEnd());
        QCOMPARE(p.loop().state(), State::Done);
        QVERIFY(state->text().startsWith(QStringLiteral("Auto-Advance is off")));

        QFile file(p.t->pass().filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject run = QJsonDocument::fromJson(file.readAll()).object()["measurements"][0].toObject();
        QCOMPARE(run["autoAdvanced"].toInt(), 6);
        QCOMPARE(run["points"][0]["autoAdvance"].toBool(), false);
        QCOMPARE(run["points"][1]["autoAdvance"].toBool(), true);

        p.t->showResults();
        QVERIFY(p.t->results());
        QCOMPARE(child<QLabel>(*p.t->results(), "lblAutoAdvance")->text(),
                 QStringLiteral("Auto-advance recorded 6 of 7 points, 5 of them with the measuring line where the "
                                "point before left it."));
        QVERIFY(child<QLabel>(*p.t->results(), "lblAutoAdvance")->isVisible());
    }

    // The results name the measuring frames that the frame audit of the pass's video flags.
    void theResultsNameTheMeasuringFramesTheFrameAuditFlags_data() {
        QTest::addColumn<std::vector<int>>("duplicates");
        QTest::addColumn<bool>("sameVideo");
        QTest::addColumn<QString>("note");
        QTest::newRow("clean") << std::vector<int>{} << true << QString();
        QTest::newRow("unmeasured frame") << std::vector<int>{211} << true << QString();
        QTest::newRow("measuring frame")
            << std::vector<int>{211, 240} << true
            << QStringLiteral("Frame check: Point 2: Frame 240 repeats the picture of frame 239 (a duplicated frame).");
        QTest::newRow("another video's audit") << std::vector<int>{211, 240} << false << QString();
        QTest::newRow("several measuring frames")
            << std::vector<int>{210, 240, 270, 300} << true
            << QStringLiteral("Frame check: 4 measuring frames to look at again, points 1, 2, 3, 4.");
    }
    void theResultsNameTheMeasuringFramesTheFrameAuditFlags() {
        QFETCH(std::vector<int>, duplicates);
        QFETCH(bool, sameVideo);
        QFETCH(QString, note);
        MeasuringPass p;
        p.setSamples(kSevenSamples);
        p.proceed();
        p.recordAll(std::vector<int>(kSevenSamples.size(), 0));
        QVERIFY(p.waitForEnd());
        FrameAuditResult audit;
        audit.outcome = AuditOutcome::Complete;
        audit.frames = audit.decoded = audit.audited = 1500;
        audit.duplicates = duplicates;
        p.t->frameAudit = {sameVideo ? p.t->pass().video().path : QStringLiteral("/elsewhere/other.avi"), audit};
        p.t->showResults();
        QVERIFY(p.t->results());
        auto* label = child<QLabel>(*p.t->results(), "lblFrameCheck");
        QCOMPARE(label->text(), note);
        QCOMPARE(label->isVisible(), !note.isEmpty());
        // Every flagged point's sentence is in the tooltip.
        for (const int frame : duplicates)
            if (sameVideo && frame % 30 == 0)
                QVERIFY2(label->toolTip().contains(QStringLiteral("Frame %1 repeats the picture of frame %2").arg(frame).arg(frame - 1)),
                         qPrintable(label->toolTip()));
    }

    // Enter records; Escape asks first, also before anything is recorded.
    void enterRecordsAndEscapeAsksBeforeItAborts() {
        MeasuringPass p;
        p.setSamples(kSevenSamples);
        p.proceed();
        QVERIFY(p.waitForPoint(0));
        QVERIFY(QTest::qWaitForWindowActive(p.m));
        QTest::keyClick(p.m, Qt::Key_Escape);  // "No": measuring goes on
        QCOMPARE(p.t.dialogs.messageTexts(), QStringList{QStringLiteral("Abort the measurement?")});
        QCOMPARE(p.loop().state(), State::Waiting);
        QTest::keyClick(p.m, Qt::Key_Return);
        QVERIFY(p.waitForPoint(1));
        // Enter in a box finishes the typing only.
        child<QLineEdit>(*p.m, "txtBoatWidth")->setFocus();
        QTest::keyClick(child<QLineEdit>(*p.m, "txtBoatWidth"), Qt::Key_Return);
        QCOMPARE(p.loop().pointIndex(), 1);
        QCOMPARE(p.loop().state(), State::Waiting);
        QTest::keyClick(p.m, Qt::Key_Enter);
        QVERIFY(p.waitForPoint(2));
        p.t.dialogs.answerMessage(MessageAnswer::Yes);  // the loop's own question, with the points recorded
        QTest::keyClick(p.m, Qt::Key_Escape);
        QCOMPARE(p.loop().state(), State::Idle);
        QCOMPARE(p.t.dialogs.messageTexts().size(), 2);
        QVERIFY(p.t.dialogs.lastMessage().contains(QStringLiteral("The 2 points recorded so far")));
    }

    // "Abort the measurement?" opens with No as its default button, whoever
    // asks it (the screen before any point, the measurement after some), so
    // Escape followed by Enter goes on measuring. The question is shown by
    // the program's own message box, and Enter is pressed on it.
    void abortIsAskedWithNoAsTheDefault() {
        MeasuringPass p;
        p.setSamples(kSevenSamples);
        p.proceed();
        QVERIFY(p.waitForPoint(0));
        QVERIFY(QTest::qWaitForWindowActive(p.m));
        const auto enterOn = [](const MessageRequest& request) {
            QtDialogs dialogs;
            QTimer::singleShot(0, [] {
                QWidget* box = QApplication::activeModalWidget();
                if (box) QTest::keyClick(box, Qt::Key_Return);
            });
            return dialogs.message(request);
        };
        QTest::keyClick(p.m, Qt::Key_Escape);
        QCOMPARE(p.t.dialogs.lastMessage(), QStringLiteral("Abort the measurement?"));
        QCOMPARE(enterOn(*p.t.dialogs.lastMessageRequest()), MessageAnswer::No);
        QCOMPARE(p.loop().state(), State::Waiting);
        child<QPushButton>(*p.m, "Command1")->click();
        QVERIFY(p.waitForPoint(1));
        p.m->activateWindow();  // after the message box
        QVERIFY(QTest::qWaitForWindowActive(p.m));
        QTest::keyClick(p.m, Qt::Key_Escape);
        QVERIFY(p.t.dialogs.lastMessage().startsWith(QStringLiteral("Abort the measurement?\n\nThe point recorded")));
        QCOMPARE(enterOn(*p.t.dialogs.lastMessageRequest()), MessageAnswer::No);
        QCOMPARE(p.loop().state(), State::Waiting);
    }

    // The title bar's close button asks as Escape does: "No" goes on
    // measuring, "Yes" aborts and the frame selection window comes back; the
    // program never ends.
    void closingTheScreenAsksAsEscapeDoes() {
        MeasuringPass p;
        p.setSamples(kSevenSamples);
        p.proceed();
        QVERIFY(p.waitForPoint(0));
        child<QPushButton>(*p.m, "Command1")->click();
        QVERIFY(p.waitForPoint(1));
        p.t.dialogs.clearCalls();
        QVERIFY(!p.m->close());
        QVERIFY(p.t.dialogs.lastMessage().startsWith(QStringLiteral("Abort the measurement?")));
        QCOMPARE(p.loop().state(), State::Waiting);
        QVERIFY(p.m->isVisible());
        p.t.dialogs.answerMessage(MessageAnswer::Yes);
        QVERIFY(!p.m->close());
        QCOMPARE(p.loop().state(), State::Idle);
        QVERIFY(!p.m->isVisible());
        QVERIFY(p.frames->isVisible());
        QCOMPARE(p.t.programEnded, 0);
    }

    void autoAdvanceSecondsOutsideTheRangeAreBroughtIntoIt() {
        MeasuringPass p;
        p.setSamples(kSevenSamples);
        child<QCheckBox>(*p.m, "chkAuto")->click();
        child<QLineEdit>(*p.m, "txtAutoTime")->setText(QStringLiteral("70"));
        p.proceed();
        QVERIFY(p.waitForPoint(0));
        QCOMPARE(child<QLineEdit>(*p.m, "txtAutoTime")->text(), QStringLiteral("65.535"));
        QCOMPARE(child<QTimer>(*p.m, "Timer2")->interval(), 65535);
        QVERIFY(p.t.dialogs.lastMessage().contains(QStringLiteral("70 seconds is outside that range, so 65.535 is used")));
        child<QLineEdit>(*p.m, "txtAutoTime")->setText(QStringLiteral("-3"));
        child<QPushButton>(*p.m, "Command1")->click();
        QVERIFY(p.waitForPoint(1));
        QCOMPARE(child<QLineEdit>(*p.m, "txtAutoTime")->text(), QStringLiteral("0"));
        QVERIFY(!child<QTimer>(*p.m, "Timer2")->isActive());  // 0 never fires
        QVERIFY(p.t.dialogs.lastMessage().contains(QStringLiteral("not recorded automatically")));
        child<QPushButton>(*p.m, "btnAbort")->click();
    }

    void aPlayerThatNeverShowsTheFrameLeadsToRetryOrAbort() {
        MeasuringPass p;
        p.setSamples(kSevenSamples);
        p.player().stalled = true;  // it plays, but the frame never comes
        p.state().MeasurementDone = 1;
        p.t.dialogs.answerMessage(MessageAnswer::Yes)  // a new measurement over the completed one
            .answerMessage(MessageAnswer::Retry)
            .answerMessage(MessageAnswer::Cancel);
        QElapsedTimer clock;
        clock.start();
        p.proceed();
        QVERIFY(p.waitForEnd(10000));
        QVERIFY(clock.elapsed() >= 2 * MeasurementLoop::kPositionWaitMs);
        QCOMPARE(p.loop().state(), State::Idle);
        const QString question = QStringLiteral(
            "The video player has not shown frame 210 after 2 seconds.\n\n"
            "Choose Retry to ask the player for the frame again, or Cancel to abort the measurement.");
        const QStringList messages = p.t.dialogs.messageTexts();
        QCOMPARE(messages.size(), 3);
        QVERIFY2(messages[0].contains(QStringLiteral("Start a new measurement?")), qPrintable(messages[0]));
        QCOMPARE(messages.mid(1), (QStringList{question, question}));
        QCOMPARE(p.t.dialogs.lastMessageRequest()->buttons, MessageButtons::RetryCancel);
        QCOMPARE(p.player().plays, p.showPlays(std::vector<double>{210, 210}));
        QCOMPARE(p.state().MeasurementDone, 0.0);
        QVERIFY(!p.m->isVisible());
        QVERIFY(!QFile::exists(p.t.path("deviation.txt")));
    }

    // The turns of a point are the position notifications of other frames
    // that come before its own; deviation.txt lists them.
    void theTurnsWaitedForTheFrameAreCounted() {
        MeasuringPass p;
        p.setSamples({{210, 20}, {240, 60}});
        p.player().stalled = true;
        p.proceed();
        QTest::qWait(30);
        QCOMPARE(p.loop().state(), State::Showing);
        for (int frame : {208, 209, 212, 210}) p.player().emitShown(frame);
        QVERIFY(p.waitForPoint(0));
        QCOMPARE(p.loop().loopCounts()[0], std::int16_t{3});
        p.player().stalled = false;
        child<QPushButton>(*p.m, "Command1")->click();
        QVERIFY(p.waitForPoint(1));
        child<QPushButton>(*p.m, "Command1")->click();
        QVERIFY(p.waitForEnd());
        QCOMPARE(p.loop().loopCounts()[1], std::int16_t{0});
        const QByteArray file = p.t.readFile("deviation.txt");
        QVERIFY(file.contains(QString::fromStdString(PrintZoneLine().number(210).number(3).str()).toLatin1() + "\r\n"));
    }

    void aFileThatCannotBeWrittenIsReportedAndTheMeasurementStillCounts() {
        MeasuringPass p;
        QVERIFY(QDir(p.t.folder()).mkdir(QStringLiteral("deviation.txt")));
        p.setSamples({{210, 20}, {240, 60}});
        p.proceed();
        p.recordAll({0, 0});
        QVERIFY(p.waitForEnd());
        const QStringList messages = p.t.dialogs.messageTexts();
        QCOMPARE(messages.size(), 2);
        QVERIFY2(messages[0].contains(QStringLiteral("deviation.txt")) &&
                     messages[0].contains(QStringLiteral("The measurement itself is complete")),
                 qPrintable(messages[0]));
        QCOMPARE(messages[1], kComplete);
        QCOMPARE(p.state().MeasurementDone, 1.0);
    }

    // Points are saved while the next one comes up; a pass file that can no
    // longer be saved is told once, after the point, and measuring goes on.
    // The last point does not make the measurement complete while the file
    // lags behind: it is complete once a later save catches up.
    void aPassFileThatCannotBeSavedIsToldOnceAndTheMeasurementGoesOn() {
        MeasuringPass p;
        QVERIFY(p.recordFirstOf(kThreeSamples));
        Pass& pass = p.t->pass();
        pass.waitForSaves();
        const QString path = pass.filePath();
        PassFileRead read = loadPassFile(path);
        QVERIFY(read.ok());
        QCOMPARE(read.record->measurements.back().points.size(), std::size_t{1});

        p.blockSaves();
        child<QPushButton>(*p.m, "Command1")->click();
        QVERIFY(p.waitForPoint(2));
        QVERIFY(QTest::qWaitFor([&] { return !p.t.dialogs.messageTexts().isEmpty(); }, 5000));
        child<QPushButton>(*p.m, "Command1")->click();
        QVERIFY(QTest::qWaitFor([&] { return p.loop().state() == State::Saving; }, 5000));
        QStringList messages = p.t.dialogs.messageTexts();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].startsWith(QStringLiteral("Could not save the pass file ") + path) &&
                     !messages[0].contains(QStringLiteral("will be complete")),
                 qPrintable(messages[0]));
        QCOMPARE(p.state().MeasurementDone, 0.0);
        QCOMPARE(pass.currentRun()->points.size(), std::size_t{3});

        QVERIFY(QDir().rmdir(path));
        QVERIFY(p.waitForEnd(15000));
        messages = p.t.dialogs.messageTexts();
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages[1], kComplete);
        QCOMPARE(p.state().MeasurementDone, 1.0);
        read = loadPassFile(path);
        QVERIFY(read.ok());
        QCOMPARE(read.record->measurements.back().points.size(), std::size_t{3});
        QCOMPARE(read.record->measurements.back().status, MeasurementRun::Status::Complete);
    }

    // Saves that fail from point 16 to the end: every point stays in memory,
    // the measurement screen keeps saying since when the file lags and why,
    // the program does not end without asking, and once the folder takes the
    // file again every point is saved and the measurement completes.
    void savesThatFailFromPoint16ToTheEndLoseNoPoint() {
        MeasuringPass p;
        std::vector<Sample> samples;
        for (int i = 0; i < 20; ++i) samples.push_back({205.0 + 10 * i, 10.0 + 12 * i});
        p.setSamples(samples);
        p.proceed();
        p.recordAll(std::vector<int>(15, 1));
        QVERIFY(p.waitForPoint(15));
        Pass& pass = p.t->pass();
        pass.waitForSaves();
        QCOMPARE(loadPassFile(pass.filePath()).record->measurements.back().points.size(), std::size_t{15});
        auto* line = child<QLabel>(*p.m, "lblSaveState");
        auto* saveAs = child<QPushButton>(*p.m, "btnSavePassAs");
        QVERIFY(!line->isVisible());

        const QString path = p.blockSaves();
        for (int j = 15; j < 20; ++j) {
            QVERIFY(p.waitForPoint(j));
            p.moveLine(-1);
            child<QPushButton>(*p.m, "Command1")->click();
            if (j == 15) QVERIFY(QTest::qWaitFor([&] { return line->isVisible(); }, 5000));
        }
        QVERIFY(QTest::qWaitFor([&] { return p.loop().state() == State::Saving; }, 5000));
        QVERIFY2(line->text().startsWith(QStringLiteral("Not saved since point 15: ")), qPrintable(line->text()));
        QVERIFY2(line->text().contains(QStringLiteral("Save Pass As")), qPrintable(line->text()));
        QVERIFY(line->isVisible() && saveAs->isVisible() && p.m->isVisible());
        QVERIFY(!p.t.dialogs.messageTexts().contains(kComplete));
        QCOMPARE(p.state().MeasurementDone, 0.0);
        QCOMPARE(pass.currentRun()->points.size(), std::size_t{20});

        // Closing the window asks first; "Cancel" keeps the program.
        const int asked = int(p.t.dialogs.messageTexts().size());
        p.t.dialogs.answerMessage(MessageAnswer::Cancel);
        p.m->close();
        QCOMPARE(p.t.programEnded, 0);
        QCOMPARE(int(p.t.dialogs.messageTexts().size()), asked + 1);
        QVERIFY2(p.t.dialogs.lastMessage().contains(QStringLiteral("16 to 20")), qPrintable(p.t.dialogs.lastMessage()));
        QVERIFY(p.m->isVisible());

        // The folder takes the file again: the retry saves all twenty points.
        QVERIFY(QDir().rmdir(path));
        QVERIFY(p.waitForEnd(15000));
        QVERIFY(!line->isVisible());
        QCOMPARE(p.t.dialogs.lastMessage(), kComplete);
        QCOMPARE(p.state().MeasurementDone, 1.0);
        const PassFileRead read = loadPassFile(path);
        QVERIFY(read.ok());
        const MeasurementRun& saved = read.record->measurements.back();
        QCOMPARE(saved.status, MeasurementRun::Status::Complete);
        QVERIFY(saved.points == pass.currentRun()->points);
        QCOMPARE(saved.points.size(), std::size_t{20});
        // Nothing lags: the program ends without asking.
        p.t.dialogs.clearCalls();
        p.t->endProgram();
        QCOMPARE(p.t.programEnded, 1);
        QVERIFY(p.t.dialogs.calls().empty());
    }

    // "Save Pass As…" takes the pass to another folder while its own cannot
    // take it: everything recorded is saved there, and the measurement goes
    // on saving there.
    void savePassAsTakesThePassToAnotherFolder() {
        MeasuringPass p;
        QVERIFY(p.recordFirstOf(kThreeSamples));
        Pass& pass = p.t->pass();
        const QString path = p.blockSaves();
        child<QPushButton>(*p.m, "Command1")->click();
        QVERIFY(p.waitForPoint(2));
        auto* saveAs = child<QPushButton>(*p.m, "btnSavePassAs");
        QVERIFY(QTest::qWaitFor([&] { return saveAs->isVisible(); }, 5000));

        QTemporaryDir elsewhere;
        const QString moved = elsewhere.filePath(QStringLiteral("anna"));
        p.t.dialogs.answerSave(moved);
        saveAs->click();
        const FileRequest& asked = p.t.dialogs.calls().back().file;
        QCOMPARE(asked.title, QStringLiteral("Save Pass As"));
        QCOMPARE(asked.filter, QStringLiteral("Pass Files (*.wlpass)|*.wlpass|"));
        QCOMPARE(asked.initialName, QFileInfo(path).fileName());
        QCOMPARE(pass.filePath(), moved + QStringLiteral(".wlpass"));
        QVERIFY(!saveAs->isVisible());
        QCOMPARE(loadPassFile(pass.filePath()).record->measurements.back().points.size(), std::size_t{2});
        child<QPushButton>(*p.m, "Command1")->click();
        QVERIFY(p.waitForEnd());
        QCOMPARE(p.t.dialogs.lastMessage(), kComplete);
        const PassFileRead read = loadPassFile(pass.filePath());
        QCOMPARE(read.record->measurements.back().points.size(), std::size_t{3});
        QCOMPARE(read.record->measurements.back().status, MeasurementRun::Status::Complete);
        QVERIFY(QFileInfo(path).isDir());  // the folder in its old place was never a pass file
    }

    void aSampleTheBuoyTableCannotHoldStopsTheMeasurement() {
        MeasuringPass p;
        p.setSamples({{210, 20}, {240, 25}, {270, 30}});
        p.proceed();
        QVERIFY(p.waitForPoint(0));
        child<QPushButton>(*p.m, "Command1")->click();
        QVERIFY(p.waitForPoint(1));
        p.state().BuoySampleCount[1] = 50;  // as if fifty samples had gone to buoy 1
        child<QPushButton>(*p.m, "Command1")->click();
        QCOMPARE(p.loop().state(), State::Idle);
        QVERIFY2(p.t.dialogs.lastMessage().contains(QStringLiteral("already holds 50 samples")) &&
                     p.t.dialogs.lastMessage().contains(QStringLiteral("no file is written")),
                 qPrintable(p.t.dialogs.lastMessage()));
        QCOMPARE(p.state().MeasurementDone, 0.0);
        QVERIFY(!QFile::exists(p.t.path("deviation.txt")));
        QVERIFY(p.frames->isVisible());
    }

    void aLineBeyondTheHorizonCannotBeRecorded() {
        MeasuringPass p;
        p.setSamples({{210, 20}, {240, 60}});
        p.proceed();
        QVERIFY(p.waitForPoint(0));
        // A calibration whose horizon (D = 0) runs through the reference line.
        const Coefficients kept = p.state().TransformCoefficients;
        p.state().TransformCoefficients[5] = -1.0 / child<CanvasLine>(*p.m, "lnHorizPos")->Y1();
        p.m->Timer1_Timer();
        QVERIFY(!p.m->hasMeasuredPoint());
        QVERIFY(child<QLineEdit>(*p.m, "txtDeviation")->text().isEmpty());
        child<QPushButton>(*p.m, "Command1")->click();
        QVERIFY(p.t.dialogs.lastMessage().contains(QStringLiteral("no course position")));
        QCOMPARE(p.loop().state(), State::Waiting);
        QCOMPARE(p.loop().pointIndex(), 0);
        QCOMPARE(p.state().BuoySampleCount[1], 0.0);
        p.state().TransformCoefficients = kept;
        p.m->Timer1_Timer();
        child<QPushButton>(*p.m, "Command1")->click();
        QVERIFY(p.waitForPoint(1));
        QCOMPARE(p.state().BuoySampleCount[1], 1.0);
        child<QPushButton>(*p.m, "btnAbort")->click();
    }

    void realArrowKeysAndTheKeyboardMeasureAPoint() {
        // The program's own key tracker, keys pressed as the operator does.
        test::TestSession t(test::RecordingPlayerAndProgramKeys{});
        Session& session = *t;
        session.start();
        child<QLineEdit>(session.form1(), "txtCapturedFiles")->setText(kVideo);
        child<QPushButton>(session.form1(), "Command1")->click();
        fSelect& frames = session.frameSelection();
        calibrateExactly(session.state);
        child<QLineEdit>(frames, "txtStartFrame")->setText(QStringLiteral(" 200"));
        child<QLineEdit>(frames, "txtLastFrame")->setText(QStringLiteral(" 400"));
        session.state.SampleCount = 2;
        session.state.SampleFrame[1] = 210;
        session.state.SampleDistance[1] = 20;
        session.state.SampleFrame[2] = 240;
        session.state.SampleDistance[2] = 60;
        Measure& m = session.measure();
        child<QPushButton>(frames, "btnGoToMeasure")->click();
        QVERIFY(QTest::qWaitFor([&] { return m.loop().state() == State::Waiting; }, 3000));
        QVERIFY(QTest::qWaitForWindowActive(&m));
        QCOMPARE(QApplication::focusWidget(), child<QPushButton>(m, "Command1"));
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
            QTest::qWait(70);  // a tick in between
        }
        QTRY_COMPARE(child<CanvasLine>(m, "lnMeasure")->X1(), kLineStartX - 45);
        QTRY_COMPARE(child<QLineEdit>(m, "txtDeviation")->text(), QStringLiteral(" .04"));  // (45 - 4) / 1024
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);  // "Record Deviation" has the focus
        QVERIFY(QTest::qWaitFor([&] { return m.loop().pointIndex() == 1 && m.loop().state() == State::Waiting; }, 3000));
        QCOMPARE(session.state.Deviation[1], 0.04);
        child<QPushButton>(m, "btnAbort")->click();
    }

    void theRealPlayerShowsEachMeasuringFrameExactly() {
        // MPEG-4 part 2 with B-frames and a keyframe every 250 frames; the
        // samples cross the keyframe at 251.
        QTemporaryDir videos;
        const QString video = videos.filePath(QStringLiteral("pass.avi"));
        const QString error =
            test::writeCodedVideo(video, test::videoSettings(AviCodec::Mpeg4, {320, 240}, 250, 2), 400);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        ScriptedDialogs playerDialogs;
        test::TestSession t([&](QWidget* parent) -> Player* { return new VideoPlayer(playerDialogs, parent); });
        child<QLineEdit>(t->form1(), "txtCapturedFiles")->setText(video);
        t->form1().show();
        child<QPushButton>(t->form1(), "Command1")->click();
        fSelect& frames = t->frameSelection();
        QCOMPARE(frames.player().frameCount(), 400);
        calibrateExactly(t->state);
        child<QLineEdit>(frames, "txtStartFrame")->setText(QStringLiteral(" 100"));
        child<QLineEdit>(frames, "txtLastFrame")->setText(QStringLiteral(" 398"));
        const std::vector<Sample> samples{{120, 20}, {249, 60}, {250, 61}, {251, 62}, {300, 100}, {398, 140}};
        t->state.SampleCount = static_cast<double>(samples.size());
        for (std::size_t i = 0; i < samples.size(); ++i) {
            t->state.SampleFrame[static_cast<long long>(i) + 1] = samples[i].frame;
            t->state.SampleDistance[static_cast<long long>(i) + 1] = samples[i].distance;
        }
        Measure& m = t->measure();
        child<QPushButton>(frames, "btnGoToMeasure")->click();
        for (std::size_t j = 0; j < samples.size(); ++j) {
            QVERIFY(QTest::qWaitFor(
                [&] { return m.loop().state() == State::Waiting && m.loop().pointIndex() == static_cast<int>(j); },
                5000));
            QCOMPARE(test::frameCodeOf(child<PictureCanvas>(m, "picture")->picture()), static_cast<int>(samples[j].frame));
            QCOMPARE(frames.player().position(), static_cast<int>(samples[j].frame));
            child<QPushButton>(m, "Command1")->click();
        }
        QVERIFY(QTest::qWaitFor([&] { return !m.loop().running(); }, 5000));
        QCOMPARE(t->state.MeasurementDone, 1.0);
        QVERIFY(t.readFile(QStringLiteral("deviation.txt")).contains("loop count debug"));
    }

    // The gate buoys are found again on every frame: a frame on which they
    // moved by a pixel is warned of on the screen, kept with its point in the
    // pass file and listed in the report; the still frames are not.
    void theCameraMovementOfEveryFrameIsShownKeptAndReported() {
        const QSize size(640, 480);
        MeasuringPass p(1500, size);
        const QList<QPair<int, QPointF>> moved{{270, {1, 0}}, {330, {0, -2}}};
        p.player().drawFrame = [&](int frame, QSize shown) {
            QPointF shift;
            for (const auto& [f, by] : moved)
                if (f == frame) shift = by;
            return buoysOnWater(shown, shift);
        };
        p.t->pass().calibration().setSetupPicture(SetupPicture{12, rednessOf(buoysOnWater(size, {}))});
        p.setSamples(kSevenSamples);
        child<QRadioButton>(p.t->form1(), "optShortRecord")->click();
        p.proceed();

        auto* movement = child<QLabel>(*p.m, "lblCameraMovement");
        auto* corrected = child<QLineEdit>(*p.m, "txtDriftCorrected");
        QVERIFY(p.waitForPoint(0));
        QVERIFY2(movement->text().startsWith("Still: 0.0 pixel since the setup frame"), qPrintable(movement->text()));
        QVERIFY(!movement->property("warning").toBool());
        QVERIFY(!corrected->isVisible());
        auto* box = child<QWidget>(*p.m, "frameCameraMovement");
        const QRect still = box->geometry();
        child<QPushButton>(*p.m, "Command1")->click();

        QVERIFY(p.waitForPoint(1));  // frame 270, a pixel to the right
        QVERIFY2(movement->text().startsWith("CAMERA MOVED 1.0 pixel since the setup frame, "),
                 qPrintable(movement->text()));
        QVERIFY(movement->property("warning").toBool());
        // What to do, in the box, which keeps its place and size: it grows over no other control.
        QVERIFY2(movement->text().endsWith("The calibration does not fit this frame. Tick Drift-Corrected "
                                           "Measurement, or take the setup frame again."),
                 qPrintable(movement->text()));
        QCoreApplication::processEvents();
        QCOMPARE(box->geometry(), still);
        QVERIFY(movement->heightForWidth(movement->width()) <= movement->height());
        const auto onWindow = [&](QWidget* w) { return QRect(w->mapTo(p.m, QPoint(0, 0)), w->size()); };
        QVERIFY(!onWindow(box).intersects(onWindow(child<QWidget>(*p.m, "tabOptions"))));
        // What a screen reader reads is what the screen shows.
        QCOMPARE(test::staleAccessibleTexts(*p.m), QStringList());
        if (const QString folder = qEnvironmentVariable("WAKELINE_SCREENSHOTS"); !folder.isEmpty())
            p.m->grab().save(QDir(folder).filePath(QStringLiteral("measure_camera_moved.png")));
        // The drift-corrected deviation is offered beside, for comparison; the
        // deviation recorded stays the calibration's.
        child<QCheckBox>(*p.m, "chkDriftCorrected")->click();
        QVERIFY(corrected->isVisible());
        QVERIFY2(movement->text().endsWith("The drift-corrected deviation shows beside, for comparison."),
                 qPrintable(movement->text()));
        QVERIFY(p.t->pass().driftCorrected());
        const QString deviation = child<QLineEdit>(*p.m, "txtDeviation")->text();
        QVERIFY(!corrected->text().isEmpty());
        QVERIFY2(corrected->text() != deviation, qPrintable(corrected->text() + " = " + deviation));
        child<QPushButton>(*p.m, "Command1")->click();
        QCOMPARE(p.state().Deviation[3], readNumber(deviation.toStdString()));
        for (int j = 2; j < 4; ++j) {
            QVERIFY(p.waitForPoint(j));
            child<QPushButton>(*p.m, "Command1")->click();
        }
        QVERIFY(p.waitForEnd());

        const PassRecord record = p.t->pass().record();
        QCOMPARE(record.calibration.driftReferenceFrame, 12);
        const MeasurementRun& run = record.measurements.at(0);
        QVERIFY(run.driftCorrected);
        QCOMPARE(run.points.size(), std::size_t{4});
        for (const RecordedPoint& point : run.points) {
            QVERIFY2(point.drift && point.drift->found == 4, qPrintable(QString::number(point.frame)));
            QPointF expected;
            for (const auto& [f, by] : moved)
                if (f == point.frame) expected = by;
            QVERIFY2(std::abs(point.drift->shift.x - expected.x()) < 0.05 &&
                         std::abs(point.drift->shift.y - expected.y()) < 0.05,
                     qPrintable(QStringLiteral("frame %1: %2, %3").arg(point.frame).arg(point.drift->shift.x).arg(point.drift->shift.y)));
            QCOMPARE(point.drift->moved(), !expected.isNull());
        }

        const QString report = child<QPlainTextEdit>(p.t->openResults(), "txtResults")->toPlainText();
        QVERIFY2(report.contains("\nCamera movement: over 0.5 pixel on 2 of 4 frames, largest 2 pixels ("),
                 qPrintable(report.mid(report.indexOf("\nUncertainty"))));
        QVERIFY(report.contains("\nFrames moved: 270, 330\n"));
        // Asked for, the drift-corrected measurement follows, labelled.
        QVERIFY(report.contains("\nDrift-corrected measurement, for comparison only (the figures above are the "
                                "measurement):\neach deviation by the calibration moved as its frame shows the gate "
                                "buoys (measured on 4 of 4 points)\n"));
    }

    void proceedToMeasureDuringAMeasurementChangesNothing() {
        MeasuringPass p;
        p.setSamples(kSevenSamples);
        p.proceed();
        QVERIFY(p.waitForPoint(0));
        child<QPushButton>(*p.m, "Command1")->click();
        QVERIFY(p.waitForPoint(1));
        const auto commands = p.player().plays;
        p.proceed();
        QTest::qWait(30);
        QCOMPARE(p.player().plays, commands);
        QCOMPARE(p.loop().pointIndex(), 1);
        QCOMPARE(p.loop().state(), State::Waiting);
        child<QPushButton>(*p.m, "btnAbort")->click();
    }
};

QTEST_MAIN(MeasurementLoopTest)
#include "measurement_loop_test.moc"
