// How close to the truth the measuring line lands, on small generated passes
// whose true boat path is known: coming toward the camera and going away,
// MJPEG and MPEG-4 with B-frames. The frames come from the program's own video
// player; the calibration is made from the gate buoys where the generator put
// them. At every measuring point the line is put, with the mouse at 2x zoom,
// on the quarter pixel nearest to where the calibration shows the boat's true
// centre on the reference line, and recorded.
//
// Checked: each recorded deviation lies within a quarter of the local ground
// resolution (HResolution, metres per pixel across) plus 0.005 m (the two
// decimals) of the truth, and each point keeps the quarter-pixel step.
// Printed: the largest error on the water as a share of the ground resolution,
// for the lines the screen recorded (quarter pixels, about 1/8), and for lines
// put on the nearest whole pixel (about 1/2) and on the finest step, 1/64
// pixel (32x zoom), worked out from the same targets.
#include "core/accuracy.h"
#include "core/measurement_record.h"
#include "core/transform.h"
#include "frames/fselect.h"
#include "gate_marks.h"
#include "measure/measure.h"
#include "model/pass.h"
#include "model/pass_record.h"
#include "passgen/pass_generator.h"
#include "platform/canvas.h"
#include "platform/player.h"
#include "start/form1.h"
#include "test_session.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <algorithm>
#include <cmath>

using namespace wl;
using test::child;

namespace {

struct AccuracyCase {
    const char* name;
    PassDirection direction;
    PassCodec codec;
    std::uint32_t seed;
};

const AccuracyCase kCases[] = {
    {"coming toward the camera, MJPEG", PassDirection::Toward, PassCodec::Mjpeg, 5},
    {"coming toward the camera, MPEG-4", PassDirection::Toward, PassCodec::Mpeg4, 6},
    {"going away, MJPEG", PassDirection::Away, PassCodec::Mjpeg, 7},
    {"going away, MPEG-4", PassDirection::Away, PassCodec::Mpeg4, 8},
};

constexpr double kQuarterPixel = 15.0 / 4;
constexpr double kFinestStep = 15.0 / 64;

// The largest error on the water, as a share of the ground resolution, of
// lines on each step.
struct Shares {
    double whole = 0, quarter = 0, finest = 0;
};
Shares overall;

}  // namespace

class PlacementAccuracyTest : public QObject {
    Q_OBJECT

private slots:
    void cleanupTestCase() {
        std::printf("largest error on the water / ground resolution, all passes: whole pixels %.3f, "
                    "quarter pixels %.3f, 1/64 pixel %.3f\n",
                    overall.whole, overall.quarter, overall.finest);
    }

    void theLineLandsWithinAQuarterOfTheGroundResolution_data() {
        QTest::addColumn<int>("which");
        for (int i = 0; i < int(std::size(kCases)); ++i) QTest::newRow(kCases[i].name) << i;
    }
    void theLineLandsWithinAQuarterOfTheGroundResolution() {
        QFETCH(int, which);
        const AccuracyCase& c = kCases[which];
        PassSettings settings;
        settings.direction = c.direction;
        settings.codec = c.codec;
        settings.seed = c.seed;
        settings.size = QSize(320, 240);
        settings.entranceFrame = 2;
        settings.exitFrame = 104;  // a measurement spans more than 100 frames
        settings.frameCount = 106;
        QTemporaryDir dir;
        // Only the measuring frames (every sixth from the entrance) are drawn,
        // with the two after each that the player passes on its way.
        const auto measuring = [&](int n) { return n >= 2 && (n - 2) % 6 <= 2; };
        const PassGeneration g = generatePass(settings, dir.path(), QStringLiteral("pass"), {}, measuring);
        QVERIFY2(g.ok(), qPrintable(g.error));
        const PassTruth& truth = g.truth;

        test::TestSession t{test::ProgramPlayerAndKeys{}};
        t->start();
        Form1& start = t->form1();
        child<QRadioButton>(start, c.direction == PassDirection::Away ? "optAway" : "optTowards")->click();
        child<QRadioButton>(start, "optAllFrames")->click();
        child<QRadioButton>(start, "Option14")->click();  // every sixth frame
        child<QLineEdit>(start, "txtCapturedFiles")->setText(g.videoPath);
        child<QPushButton>(start, "Command1")->click();
        fSelect& frames = t->frameSelection();
        QCOMPARE(frames.player().frameCount(), settings.frameCount);
        for (int k = 1; k <= 4; ++k) {
            const GateBuoyValues& b = truth.gateBuoy(k);
            test::setGateBuoy(t->state, GateBuoy(k), b.imageX, b.imageY, b.surveyX, b.surveyY);
        }
        QVERIFY(SolveTransform(t->state).solved());
        t->state.SetupValid = 1;
        const Coefficients calibration = t->state.TransformCoefficients;
        auto* selected = child<QLineEdit>(frames, "Text1");
        selected->setText(QString::number(settings.entranceFrame));
        child<QPushButton>(frames, "btnSelectStart")->click();
        selected->setText(QString::number(settings.exitFrame));
        child<QPushButton>(frames, "btnSelectLast")->click();

        Measure& m = t->measure();
        MeasurementLoop& loop = m.loop();
        child<QPushButton>(frames, "btnGoToMeasure")->click();
        QVERIFY2(loop.running(), qPrintable(t.dialogs.messageTexts().join('\n')));
        const std::vector<MeasuringPoint> points = loop.plan().points;
        QVERIFY(points.size() >= 15);
        const BoatDirection direction =
            c.direction == PassDirection::Away ? BoatDirection::AwayFromCamera : BoatDirection::TowardCamera;
        Shares shares;
        for (std::size_t j = 0; j < points.size(); ++j) {
            const MeasuringPoint& p = points[j];
            QVERIFY2(QTest::qWaitFor(
                         [&] { return loop.state() == MeasurementLoop::State::Waiting && loop.pointIndex() == int(j); },
                         10000),
                     qPrintable(QStringLiteral("point %1 (frame %2) never shown").arg(j + 1).arg(p.frame)));
            QCOMPARE(frames.player().position(), int(p.frame));
            if (j == 0) {
                child<QToolButton>(m, "btnZoomActual")->click();
                child<QToolButton>(m, "btnZoomIn")->click();  // 1.5
                child<QToolButton>(m, "btnZoomIn")->click();  // 2: quarter pixels
                QCOMPARE(child<PictureCanvas>(m, "picture")->zoom(), 2.0);
            }
            // Where the calibration shows the boat's true centre on the reference line.
            const BoatTruth& boat = truth.frame(int(p.frame));
            const double rowY = child<CanvasLine>(m, "lnHorizPos")->Y1();
            const auto target = courseToImage(calibration, {boat.x, nominalCourseY(p.distance, direction)});
            QVERIFY(target);
            const auto resolution = HResolution(calibration, {target->x, rowY});
            QVERIFY(resolution && *resolution > 0);
            auto share = [&](double step) {
                const auto placed = imageToCourse(calibration, {std::round(target->x / step) * step, rowY});
                return placed ? std::abs(placed->x - boat.x) / *resolution : HUGE_VAL;
            };
            shares.whole = std::max(shares.whole, share(15));
            shares.finest = std::max(shares.finest, share(kFinestStep));

            m.moveLineTo(target->x);
            QCOMPARE(child<CanvasLine>(m, "lnMeasure")->X1(), std::round(target->x / kQuarterPixel) * kQuarterPixel);
            child<QPushButton>(m, "Command1")->click();
            const RecordedPoint& recorded = t->pass().currentRun()->points.back();
            QCOMPARE(recorded.lineStep, kQuarterPixel);
            // The error on the water of the line as the screen recorded it.
            const auto placed = imageToCourse(calibration, recorded.line);
            QVERIFY(placed);
            shares.quarter = std::max(shares.quarter, std::abs(placed->x - boat.x) / *resolution);
            const double error = std::abs(recorded.deviation - boat.deviation);
            const double allowed = *resolution / 4 + 0.005;
            QVERIFY2(error <= allowed + 1e-9,
                     qPrintable(QStringLiteral("frame %1: recorded %2, true %3, allowed %4 (resolution %5 m)")
                                    .arg(p.frame)
                                    .arg(recorded.deviation)
                                    .arg(boat.deviation)
                                    .arg(allowed)
                                    .arg(*resolution)));
        }
        QVERIFY(QTest::qWaitFor([&] { return loop.state() == MeasurementLoop::State::Done; }, 10000));
        std::printf("%s: %zu points, largest error / ground resolution: whole pixels %.3f, quarter pixels %.3f, "
                    "1/64 pixel %.3f\n",
                    c.name, points.size(), shares.whole, shares.quarter, shares.finest);
        overall.whole = std::max(overall.whole, shares.whole);
        overall.quarter = std::max(overall.quarter, shares.quarter);
        overall.finest = std::max(overall.finest, shares.finest);
        QVERIFY(shares.quarter <= 0.25);
    }
};

QTEST_MAIN(PlacementAccuracyTest)
#include "placement_accuracy_test.moc"
