// A calibration belongs to the frames it was made on: it keeps their frame
// size and their video. Another frame size makes the setup "Not OK" and is
// not measured, whether or not the setup screen is visited; another video of
// the same size (a setup file kept for a later pass) is measured, and the
// camera movement check compares its frames with the frame the calibration
// was made on, so it says whether the camera stood where it did. The back
// ratio of a loaded setup file is taken against the width of the frame, not
// of the official's screen.
#include "calibration/grid_setup.h"
#include "buoy_pictures.h"
#include "calibration_helpers.h"
#include "core/grid_check.h"
#include "core/setup_file.h"
#include "frames/fselect.h"
#include "measure/measure.h"
#include "model/measurement_loop.h"
#include "model/pass_file.h"
#include "recording_player.h"
#include "start/form1.h"

#include <QAction>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QtTest>
#include <cmath>

using namespace wl;
using test::child;
using State = MeasurementLoop::State;

namespace {

const QSize kHd{1280, 720}, kFullHd{1920, 1080};
const QString kLeaveQuestion = QStringLiteral("Do you want to leave the grid setup with the grid setup not complete?");

// Water with the four gate buoys as red discs where the calibration's marks
// are clicked (test::kMarkPixels), moved by `shift` pixels as a camera that
// stands elsewhere shows them.
QImage buoysOnWater(QSize size, QPointF shift) {
    const auto twips = [](QPoint pixel) { return QPointF(pixel) * 15; };
    const test::MarkPixels& m = test::kMarkPixels;
    return test::buoysOnWater(size, {twips(m[0]), twips(m[1]), twips(m[2]), twips(m[3])}, shift, 6);
}

// The video named on the start screen by typing, and "Next Screen": the
// player opens it at `size`, its gate buoys moved by `shift`.
fSelect& nameVideo(test::TestSession& t, const QString& video, QSize size, QPointF shift = {}) {
    t.player().setVideo(490, size);
    t.player().drawFrame = [shift](int, QSize shown) { return buoysOnWater(shown, shift); };
    return test::openFrameSelection(t, video);
}

void selectFrames(fSelect& f) {
    auto* selected = child<QLineEdit>(f, "Text1");
    selected->setText(QStringLiteral("1"));
    child<QPushButton>(f, "btnSelectSetup")->click();
    selected->setText(QStringLiteral(" 100"));
    child<QPushButton>(f, "btnSelectStart")->click();
    selected->setText(QStringLiteral(" 400"));
    child<QPushButton>(f, "btnSelectLast")->click();
}

// Pass A: its setup frame calibrated by clicks on its gate buoys; back on the
// start screen afterwards.
void calibrateOn(test::TestSession& t, const QString& video, QSize size) {
    fSelect& f = nameVideo(t, video, size);
    selectFrames(f);
    child<QPushButton>(f, "btnGoToSetup")->click();
    Grid_Setup& g = t->gridSetup();
    test::calibrate(g);
    QCOMPARE(g.stateIconName(), QStringLiteral("face02"));
    child<QAction>(g, "gridExit")->trigger();
    child<QPushButton>(f, "cmdExit")->click();
}

bool waitForPoint(MeasurementLoop& loop, int index) {
    return QTest::qWaitFor([&] { return loop.state() == State::Waiting && loop.pointIndex() == index; }, 5000);
}

}  // namespace

class CalibrationVideoTest : public QObject {
    Q_OBJECT

private slots:
    void anotherFrameSizeIsNotOkAndIsNotMeasured() {
        test::TestSession t(test::OnScreen{{1366, 768}});
        calibrateOn(t, QStringLiteral("/passes/a.avi"), kHd);

        // Pass B, of another frame size, straight to the measurement.
        fSelect& f = nameVideo(t, QStringLiteral("/passes/b.avi"), kFullHd);
        t.dialogs.clearCalls();
        child<QPushButton>(f, "btnGoToMeasure")->click();
        QVERIFY(!t->measurement().running());
        QVERIFY(!t->measure().isVisible());
        const QString refusal = t.dialogs.lastMessage();
        for (const char* part : {"1280 x 720", "a.avi", "1920 x 1080", "b.avi"})
            QVERIFY2(refusal.contains(QLatin1String(part)), qPrintable(refusal));

        // The setup screen says so.
        child<QPushButton>(f, "btnGoToSetup")->click();
        Grid_Setup& g = t->gridSetup();
        QVERIFY(g.isVisible());
        QCOMPARE(g.stateIconName(), QStringLiteral("msgbox03"));
        QCOMPARE(child<QLabel>(g, "lblSetupState")->text(), QStringLiteral("Not OK"));
        const QString bar = child<QLabel>(g, "lblStalePicture")->text();
        QVERIFY2(child<QWidget>(g, "stalePictureBar")->isVisible() && bar.contains(QStringLiteral("1280 x 720")) &&
                     bar.contains(QStringLiteral("1920 x 1080")),
                 qPrintable(bar));
        // Leaving asks, as for any setup that is not complete.
        t.dialogs.answerMessage(MessageAnswer::Yes);
        child<QAction>(g, "gridExit")->trigger();
        QCOMPARE(t.dialogs.lastMessage(), kLeaveQuestion);
        t.dialogs.clearCalls();
        child<QPushButton>(f, "btnGoToMeasure")->click();
        QVERIFY(!t->measurement().running());
        QVERIFY(t.dialogs.lastMessage().contains(QStringLiteral("1920 x 1080")));

        // Pass A again: its calibration fits.
        child<QPushButton>(f, "cmdExit")->click();
        nameVideo(t, QStringLiteral("/passes/a.avi"), kHd);
        child<QPushButton>(f, "btnGoToSetup")->click();
        QCOMPARE(g.stateIconName(), QStringLiteral("face02"));
        QVERIFY(!child<QWidget>(g, "stalePictureBar")->isVisible());
        child<QAction>(g, "gridExit")->trigger();
        t.dialogs.clearCalls();
        child<QPushButton>(f, "btnGoToMeasure")->click();
        QVERIFY(waitForPoint(t->measurement(), 0));
        QVERIFY(t.dialogs.messageTexts().isEmpty());
        t->measurement().answer(MeasurementLoop::Answer::Abort);
    }

    // A setup kept for a later pass: the video differs, the frame size does
    // not. The camera movement check compares each frame with the frame the
    // calibration was made on, so it tells a camera that stood where it did
    // from one that did not; the pass file keeps both videos.
    void anotherVideoOfTheSameSizeIsMeasuredAndTheCameraCheckSaysWhetherItStayed() {
        test::TestSession t(test::OnScreen{{1366, 768}});
        calibrateOn(t, QStringLiteral("/passes/a.avi"), kHd);

        // Pass B: the camera where it stood.
        fSelect& f = nameVideo(t, QStringLiteral("/passes/b.avi"), kHd);
        t.dialogs.clearCalls();
        child<QPushButton>(f, "btnGoToMeasure")->click();
        Measure& m = t->measure();
        QVERIFY(waitForPoint(m.loop(), 0));
        QVERIFY2(t.dialogs.messageTexts().isEmpty(), qPrintable(t.dialogs.messageTexts().join(" | ")));
        auto* movement = child<QLabel>(m, "lblCameraMovement");
        QVERIFY2(movement->text().startsWith(QStringLiteral("Still: 0.0 pixel since ")), qPrintable(movement->text()));
        QVERIFY2(movement->text().contains(QStringLiteral("a.avi")), qPrintable(movement->text()));
        child<QPushButton>(m, "Command1")->click();
        QVERIFY(waitForPoint(m.loop(), 1));
        t->pass().waitForSaves();
        const PassFileRead read = loadPassFile(t->pass().filePath());
        QVERIFY2(read.ok(), qPrintable(describe(read.error, t->pass().filePath())));
        QCOMPARE(read.record->video.path, QStringLiteral("/passes/b.avi"));
        QCOMPARE(read.record->measurements.front().points.size(), std::size_t{1});
        // The pass file names the frames the calibration was made on.
        QFile file(t->pass().filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
        const QJsonObject calibration = json.value(QStringLiteral("calibration")).toObject();
        QCOMPARE(calibration.value(QStringLiteral("frameWidth")).toInt(), 1280);
        QCOMPARE(calibration.value(QStringLiteral("frameHeight")).toInt(), 720);
        QCOMPARE(calibration.value(QStringLiteral("madeOnVideo")).toObject().value(QStringLiteral("path")).toString(),
                 QStringLiteral("/passes/a.avi"));
        QCOMPARE(json.value(QStringLiteral("video")).toObject().value(QStringLiteral("width")).toInt(), 1280);
        const RecordedPoint& first = read.record->measurements.front().points.front();
        QVERIFY(first.drift && first.drift->measured() && !first.drift->moved());
        t.dialogs.answerMessage(MessageAnswer::Yes);
        m.loop().answer(MeasurementLoop::Answer::Abort);
        QVERIFY(!m.loop().running());

        // Pass C: the camera three pixels to the side.
        child<QPushButton>(f, "cmdExit")->click();
        nameVideo(t, QStringLiteral("/passes/c.avi"), kHd, {3, 0});
        child<QPushButton>(f, "btnGoToMeasure")->click();
        QVERIFY(waitForPoint(m.loop(), 0));
        QVERIFY2(movement->text().startsWith(QStringLiteral("CAMERA MOVED 3.0 pixels since ")),
                 qPrintable(movement->text()));
        QVERIFY(movement->property("warning").toBool());
        m.loop().answer(MeasurementLoop::Answer::Abort);

        // The setup screen of pass C says it before any measuring.
        child<QPushButton>(f, "btnGoToSetup")->click();
        Grid_Setup& g = t->gridSetup();
        const QString bar = child<QLabel>(g, "lblStalePicture")->text();
        QVERIFY2(child<QWidget>(g, "stalePictureBar")->isVisible() && bar.contains(QStringLiteral("a.avi")) &&
                     bar.contains(QStringLiteral("3.0 pixels")),
                 qPrintable(bar));
        QCOMPARE(g.stateIconName(), QStringLiteral("face02"));
    }

    // The rule is about the camera's framing: the far gate's width as a share
    // of the frame's width, whatever screen the official has.
    void theBackRatioIsTakenAgainstTheFrameWidth_data() {
        QTest::addColumn<int>("farGate");  // pixels
        QTest::addColumn<QString>("warning");
        QTest::newRow("180 of 640: none") << 180 << QString();
        QTest::newRow("100 of 640: 15 %") << 100 << QStringLiteral("Warning - back ratio is  15% where  16% minimum is required");
    }
    void theBackRatioIsTakenAgainstTheFrameWidth() {
        QFETCH(int, farGate);
        QFETCH(QString, warning);
        test::TestSession t(test::OnScreen{{1366, 768}});
        fSelect& f = nameVideo(t, QStringLiteral("/passes/demo.avi"), {640, 480});
        selectFrames(f);
        child<QPushButton>(f, "btnGoToSetup")->click();
        Grid_Setup& g = t->gridSetup();

        SetupData data;
        data.path = "/setups/demo.ipt";
        data.description = "demo";
        const double left = 320 - farGate / 2.0, right = 320 + farGate / 2.0;
        data.values.buoy(1) = {right * 15, 168 * 15, 0, 0};
        data.values.buoy(2) = {565 * 15, 417 * 15, 0, -259};
        data.values.buoy(3) = {left * 15, 168 * 15, 2.5, 0};
        data.values.buoy(4) = {75 * 15, 417 * 15, 2.5, -259};
        data.values.coefficients = test::coefficientsOf(data.values);
        const QString path = t.path(QStringLiteral("demo.ipt"));
        QCOMPARE(writeSetupFile(path.toStdString(), data), FileError::None);

        t.dialogs.clearCalls();
        t.dialogs.answerOpen(path);
        child<QAction>(g, "gridLoad")->trigger();
        QCOMPARE(t.dialogs.messageTexts(), warning.isEmpty() ? QStringList{} : QStringList{warning});
        QCOMPARE(g.stateIconName(), QStringLiteral("face02"));
        QVERIFY(std::abs(t->state.BackRatio - farGate * 100.0 / 640) < 1e-9);
    }
};

QTEST_MAIN(CalibrationVideoTest)
#include "calibration_video_test.moc"
