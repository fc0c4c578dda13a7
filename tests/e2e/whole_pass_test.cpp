// Whole passes measured as an operator measures them, on generated passes whose
// true boat path is known. Everything goes through the controls: typed text,
// clicks, the four gate buoys clicked at their true pixels, arrow key presses
// that reach the program's own key tracker and its 50 ms tick, and scripted
// answers to the file dialogs; the frames come from the program's own video
// player. At every point the measuring line is put on the pixel column where
// the calibration the operator made shows the boat's true centre at the point's
// nominal course position.
//
// Then the program replays the pass from its pass file alone: every file it
// wrote while the pass was measured comes out again, byte for byte.
//
// What is checked against the truth:
//   - every recorded deviation lies within HResolution / 2 of its point (the
//     line can only stand on whole pixels) plus 0.005 m (the two decimals);
//   - every figure of the saved report lies within what those bounds allow:
//     per-buoy means and cumulative sums with the buoy-side sign, or the mean
//     and largest deviation from the centre and from the best-fit line;
//   - the files of the pass are complete.
//
// The three passes are rendered on worker threads, one each, while the
// operator works. Under AddressSanitizer they are rendered smaller.
#include "start/form1.h"
#include "calibration/grid_setup.h"
#include "core/accuracy.h"
#include "core/measurement_record.h"
#include "core/number_text.h"
#include "core/pass_options.h"
#include "core/report.h"
#include "core/sample_plan.h"
#include "core/transform.h"
#include "frames/fselect.h"
#include "measure/measure.h"
#include "model/pass.h"
#include "model/line_measurement.h"
#include "model/pass_file.h"
#include "model/video_fingerprint.h"
#include "passgen/pass_generator.h"
#include "platform/canvas.h"
#include "platform/player.h"
#include "results/results.h"
#include "pdf_text.h"
#include "test_session.h"

#include <QToolButton>
#include <QAction>
#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <array>
#include <cmath>
#include <future>
#include <thread>

using namespace wl;
using test::child;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

const QString kComplete = QStringLiteral("Measurement Complete - See Results on Results Screen");
constexpr double kSlack = 1e-9;  // for the floating point arithmetic of the sums

// One pass and how the operator measures it.
struct PassCase {
    const char* name;
    PassSettings settings;
    const char* method;    // object name of the method option
    int lineOption;        // Option1..Option10
    const char* interval;  // object name of the frame interval option
    bool browse;           // the video named with "Browse"; else typed into "File Name"
    int setupFrame;        // a frame on which the boat hides none of the gate buoys: the camera stands low on
                           // the centre line, so while the boat is in the course it covers the far gate
};

PassSettings passSettings(PassDirection direction, int fps, int entrance, int exit, std::uint32_t seed,
                          PassCodec codec, int framesAfterExit = 4) {
    PassSettings s;
    s.direction = direction;
    s.fps = fps;
    // Smaller under the sanitizers, where rendering is several times slower;
    // the frames, the course and the camera stay the same.
    s.size = kSanitized ? QSize(320, 240) : QSize(640, 480);
    s.entranceFrame = entrance;
    s.exitFrame = exit;
    s.frameCount = exit + framesAfterExit;
    s.seed = seed;
    s.codec = codec;
    return s;
}

// The boat covers the 259 m in 16.4 s (57 km/h) and 16.3 s (57 km/h).
const std::array<PassCase, 3> kPasses{{
    {"full record path, coming toward the camera, 25 fps MJPEG",
     passSettings(PassDirection::Toward, 25, 12, 422, 11, PassCodec::Mjpeg), "optRecordPath", 4, "Option11", false, 1},
    {"short record path, going away, 30 fps MPEG-4 with B-frames",
     passSettings(PassDirection::Away, 30, 15, 505, 22, PassCodec::Mpeg4, 40), "optShortRecord", 7, "Option11", true,
     544},
    {"every frame at interval 3, coming toward the camera, 25 fps MJPEG",
     passSettings(PassDirection::Toward, 25, 8, 418, 33, PassCodec::Mjpeg), "optAllFrames", 1, "Option13", false, 1},
}};

// What the operator did at one point, and what the truth says.
struct PointResult {
    int frame = 0;
    int index = 0;            // Deviation[index]
    double truth = 0;         // true x - 1.25 on that frame
    double bound = 0;         // HResolution / 2 + 0.005 at the measured image point
    double recorded = 0;      // Deviation[index] after the record
    double pictureError = 0;  // the error had the line been put on the boat as the picture shows it
};

// The first report line that starts with `label`, or -1.
qsizetype lineStartingWith(const QStringList& lines, const QString& label) {
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(label)) return i;
    return -1;
}

// The figure a report line holds after its label, or NaN.
double figureAfter(const QStringList& lines, const QString& label) {
    const qsizetype i = lineStartingWith(lines, label);
    return i < 0 ? std::nan("") : readNumber(lines[i].mid(label.size()).toStdString());
}

// Least-squares line through (i, y_i), i = 1..N, and the residuals.
std::vector<double> fitResiduals(const std::vector<double>& y) {
    const double n = static_cast<double>(y.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < y.size(); ++i) {
        const double x = static_cast<double>(i + 1);
        sx += x, sy += y[i], sxx += x * x, sxy += x * y[i];
    }
    const double b = (sxy - sx * sy / n) / (sxx - sx * sx / n);
    const double a = (sy - b * sx) / n;
    std::vector<double> r(y.size());
    for (std::size_t i = 0; i < y.size(); ++i) r[i] = y[i] - (a + b * static_cast<double>(i + 1));
    return r;
}

// How far each residual from the best-fit line can move when each y_j moves
// by at most bound_j: sum over j of |(I - H)_ij| bound_j, H the hat matrix of
// the straight line, H_ij = 1/N + (i - m)(j - m) / sum_k (k - m)².
std::vector<double> residualBounds(const std::vector<double>& bounds) {
    const std::size_t n = bounds.size();
    const double m = (static_cast<double>(n) + 1) / 2;
    double sxx = 0;
    for (std::size_t k = 1; k <= n; ++k) sxx += (static_cast<double>(k) - m) * (static_cast<double>(k) - m);
    std::vector<double> out(n, 0.0);
    for (std::size_t i = 1; i <= n; ++i)
        for (std::size_t j = 1; j <= n; ++j) {
            const double h =
                1.0 / static_cast<double>(n) + (static_cast<double>(i) - m) * (static_cast<double>(j) - m) / sxx;
            out[i - 1] += std::abs((i == j ? 1.0 : 0.0) - h) * bounds[j - 1];
        }
    return out;
}

double meanOf(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return sum / static_cast<double>(v.size());
}

double largestOf(const std::vector<double>& v) {
    double m = 0;
    for (double x : v) m = std::max(m, x);
    return m;
}

std::vector<double> absolute(std::vector<double> v) {
    for (double& x : v) x = std::abs(x);
    return v;
}

int countLines(const QByteArray& text) { return static_cast<int>(text.count("\r\n")); }

// Why a figure of the report is not within `bound` of the truth's, or nothing.
QString outside(const char* what, double reported, double fromTruth, double bound) {
    if (!std::isnan(reported) && std::abs(reported - fromTruth) <= bound + kSlack) return {};
    return QStringLiteral("%1: the report says %2, the truth gives %3, allowed %4")
        .arg(QLatin1String(what))
        .arg(reported)
        .arg(fromTruth)
        .arg(bound);
}

#define OPERATE(expr)                               \
    do {                                            \
        const QString why_ = (expr);                \
        QVERIFY2(why_.isEmpty(), qPrintable(why_)); \
    } while (false)
#define WITHIN(...) OPERATE(outside(__VA_ARGS__))

}  // namespace

struct ProgramRun {
    int exitCode = -1;
    QByteArray out, err;
};

// The program itself, run as an official runs it from a shell; its
// configuration folder (where the officials' signing keys are) `configHome`.
ProgramRun runProgram(const QStringList& arguments, const QString& configHome) {
    QProcess p;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    p.setProcessEnvironment(environment);
    p.start(QStringLiteral(WAKELINE_BINARY), arguments);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return {-1, {}, "did not finish"};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

class WholePassTest : public QObject {
    Q_OBJECT

    QTemporaryDir videos_;
    std::array<std::promise<PassGeneration>, 3> made_;
    std::array<std::shared_future<PassGeneration>, 3> passes_;
    std::array<std::thread, 3> renderers_;

    void joinRenderers() {
        for (std::thread& t : renderers_)
            if (t.joinable()) t.join();
    }

    // The operator's hands. Each answers why a control cannot be worked, or
    // nothing when it has been.
    static QString click(QAbstractButton* button) {
        if (!button->isVisible() || !button->isEnabled())
            return QStringLiteral("\"%1\" cannot be clicked").arg(button->text());
        QTest::mouseClick(button, Qt::LeftButton);
        return {};
    }
    static QString choose(QRadioButton* option) {
        if (!option->isVisible() || !option->isEnabled())
            return QStringLiteral("option \"%1\" cannot be chosen").arg(option->text());
        // On the round button itself, at the left.
        QTest::mouseClick(option, Qt::LeftButton, Qt::NoModifier, QPoint(6, option->height() / 2));
        if (!option->isChecked()) return QStringLiteral("a click does not choose \"%1\"").arg(option->text());
        return {};
    }
    static void type(QLineEdit* box, const QString& text) {
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }
    static QString chooseMenu(QWidget& window, const QString& actionName) {
        auto* action = window.findChild<QAction*>(actionName);
        auto* bar = window.findChild<QMenuBar*>();
        if (!action || !bar || bar->actionGeometry(action).isEmpty())
            return QStringLiteral("no menu item %1 on the menu bar").arg(actionName);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(action).center());
        return {};
    }

public:
    ~WholePassTest() override { joinRenderers(); }

private slots:
    void initTestCase() {
        QVERIFY(videos_.isValid());
        for (std::size_t i = 0; i < kPasses.size(); ++i) passes_[i] = made_[i].get_future().share();
        // Each pass is rendered on a thread of its own while the operator works.
        for (std::size_t i = 0; i < kPasses.size(); ++i)
            renderers_[i] = std::thread([this, i] {
                QElapsedTimer clock;
                clock.start();
                PassGeneration g = generatePass(kPasses[i].settings, videos_.filePath(QStringLiteral("pass%1").arg(i)),
                                                QStringLiteral("pass"));
                qInfo("pass %d rendered in %.1f s", int(i) + 1, double(clock.elapsed()) / 1000);
                made_[i].set_value(std::move(g));
            });
    }

    void cleanupTestCase() {
        joinRenderers();
    }

    void aWholePassMeasuredAtTheTrueBoatCentreMatchesTheTruth_data() {
        QTest::addColumn<int>("pass");
        for (int i = 0; i < int(kPasses.size()); ++i) QTest::newRow(kPasses[std::size_t(i)].name) << i;
    }
    void aWholePassMeasuredAtTheTrueBoatCentreMatchesTheTruth() {
        QFETCH(int, pass);
        const PassCase& c = kPasses[std::size_t(pass)];
        const PassGeneration& g = passes_[std::size_t(pass)].get();
        QVERIFY2(g.ok(), qPrintable(g.error));
        const PassTruth& truth = g.truth;
        const bool away = c.settings.direction == PassDirection::Away;
        const BoatDirection direction = away ? BoatDirection::AwayFromCamera : BoatDirection::TowardCamera;
        const bool everyFrame = QLatin1String(c.method) == QLatin1String("optAllFrames");
        QElapsedTimer clock;
        clock.start();

        test::TestSession t{test::ProgramPlayerAndKeys{}};
        t->start();

        // ---- the start screen ----------------------------------------------
        Form1& start = t->form1();
        QVERIFY(QTest::qWaitForWindowExposed(&start));
        type(child<QLineEdit>(start, "txtSkierName"), QStringLiteral("Jane Doe"));
        type(child<QLineEdit>(start, "txtTournament"), QStringLiteral("Spring Classic"));
        type(child<QLineEdit>(start, "txtLocation"), QStringLiteral("Lake Eloise"));
        type(child<QLineEdit>(start, "txtDate"), QStringLiteral("06/14/2026"));
        type(child<QLineEdit>(start, "txtBoat"), QStringLiteral("Malibu TXi"));
        type(child<QLineEdit>(start, "txtDriver"), QStringLiteral("J. Smith"));
        type(child<QLineEdit>(start, "txtOfficial"), QStringLiteral("Ruth Meyer"));
        OPERATE(choose(child<QRadioButton>(start, QStringLiteral("Option%1").arg(c.lineOption))));
        OPERATE(choose(child<QRadioButton>(start, away ? "optAway" : "optTowards")));
        OPERATE(choose(child<QRadioButton>(start, c.method)));
        // The frame interval is the every-frame method's; the record path methods do not offer it.
        QCOMPARE(child<QRadioButton>(start, c.interval)->isEnabled(), everyFrame);
        if (everyFrame) OPERATE(choose(child<QRadioButton>(start, c.interval)));
        if (c.browse) {
            t.dialogs.answerOpen(g.videoPath);
            OPERATE(click(child<QPushButton>(start, "Command2")));
        } else {
            type(child<QLineEdit>(start, "txtCapturedFiles"), g.videoPath);
        }
        QCOMPARE(child<QLineEdit>(start, "txtCapturedFiles")->text(), g.videoPath);
        OPERATE(click(child<QPushButton>(start, "Command1")));  // Next Screen

        // ---- the frame selection window ---------------------------------------
        fSelect& frames = t->frameSelection();
        QVERIFY(frames.isVisible());
        QVERIFY(!start.isVisible());
        QCOMPARE(frames.player().frameCount(), c.settings.frameCount);
        auto* selected = child<QLineEdit>(frames, "Text1");
        // The setup frame: typed one too far, then one step back.
        type(selected, QString::number(c.setupFrame + 1));
        OPERATE(click(child<QPushButton>(frames, "btnBack")));
        QCOMPARE(selected->text(), QString::fromStdString(numberText(c.setupFrame)));
        OPERATE(click(child<QPushButton>(frames, "btnSelectSetup")));
        // The starting frame: one before the entrance gate, then one step on.
        type(selected, QString::number(c.settings.entranceFrame - 1));
        OPERATE(click(child<QPushButton>(frames, "btnForward")));
        OPERATE(click(child<QPushButton>(frames, "btnSelectStart")));
        type(selected, QString::number(c.settings.exitFrame));
        OPERATE(click(child<QPushButton>(frames, "btnSelectLast")));
        QCOMPARE(readNumber(child<QLineEdit>(frames, "txtSetupFrame")->text().toStdString()), double(c.setupFrame));
        QCOMPARE(readNumber(child<QLineEdit>(frames, "txtStartFrame")->text().toStdString()),
                 double(c.settings.entranceFrame));
        QCOMPARE(readNumber(child<QLineEdit>(frames, "txtLastFrame")->text().toStdString()),
                 double(c.settings.exitFrame));
        QVERIFY2(t.dialogs.messageTexts().isEmpty(), qPrintable(t.dialogs.messageTexts().join('\n')));

        // ---- the calibration screen -------------------------------------------
        OPERATE(click(child<QPushButton>(frames, "btnGoToSetup")));
        Grid_Setup& grid = t->gridSetup();
        QVERIFY(grid.isVisible());
        QCOMPARE(child<PictureCanvas>(grid, "picture")->picture().size(), c.settings.size);
        // Gate buoy k by corner: 1 upper right, 2 lower right, 3 upper left, 4 lower left.
        const std::pair<const char*, int> buoys[] = {
            {"upper_left_button", 3}, {"upper_right_button", 1}, {"lower_left_button", 4}, {"lower_right_button", 2}};
        for (const auto& [selector, k] : buoys) {
            const GateBuoyValues& b = truth.gateBuoy(k);
            const QPoint pixel(int(std::lround(b.imageX / 15)), int(std::lround(b.imageY / 15)));
            OPERATE(choose(child<QRadioButton>(grid, selector)));
            OPERATE(click(child<QToolButton>(grid, "btnZoomActual")));  // clicks at 1:1
            QTest::mouseClick(child<PictureCanvas>(grid, "picture"), Qt::LeftButton, Qt::NoModifier, pixel);
            QCOMPARE(t->state.BuoyImageX[k], 15.0 * pixel.x());
            QCOMPARE(t->state.BuoyImageY[k], 15.0 * pixel.y());
        }
        OPERATE(click(child<QPushButton>(grid, "Load")));  // Complete
        QCOMPARE(t->state.SetupValid, 1.0);
        QCOMPARE(grid.stateIconName(), QStringLiteral("face02"));
        // The check against more buoys: the boat guide buoys the picture
        // shows, each chosen in the table and clicked at its true pixel.
        OPERATE(chooseMenu(grid, QStringLiteral("mnuCheckBuoys")));
        auto* checkTable = child<QTableWidget>(grid, "tblCheckBuoys");
        QVERIFY(checkTable->isVisible());
        int checked = 0;
        for (const CourseBuoyTruth& guide : truth.guideBuoys) {
            const QPoint pixel(int(std::lround(guide.imageX / 15)), int(std::lround(guide.imageY / 15)));
            if (!QRect(QPoint(0, 0), c.settings.size).contains(pixel) || checked == 4) continue;
            int row = -1;
            for (int r = 0; r < checkTable->rowCount(); ++r)
                if (std::abs(readNumber(checkTable->item(r, 1)->text().toStdString()) - guide.course.x) < 1e-9 &&
                    std::abs(readNumber(checkTable->item(r, 2)->text().toStdString()) - guide.course.y) < 1e-9)
                    row = r;
            QVERIFY2(row >= 0, "a guide buoy the table does not offer");
            checkTable->scrollToItem(checkTable->item(row, 0));
            QTest::mouseClick(checkTable->viewport(), Qt::LeftButton, Qt::NoModifier,
                              checkTable->visualItemRect(checkTable->item(row, 0)).center());
            QTest::mouseClick(child<PictureCanvas>(grid, "picture"), Qt::LeftButton, Qt::NoModifier, pixel);
            ++checked;
        }
        QVERIFY(checked >= 2);
        const QString checkSummary = child<QLabel>(grid, "lblCheckSummary")->text();
        QVERIFY2(checkSummary.endsWith(QStringLiteral(", none over 10 cm")), qPrintable(checkSummary));
        const Coefficients calibration = t->state.TransformCoefficients;
        OPERATE(chooseMenu(grid, QStringLiteral("gridExit")));
        QVERIFY(!grid.isVisible());
        QVERIFY(frames.isVisible());

        // ---- the measurement ----------------------------------------------------
        Measure& m = t->measure();
        MeasurementLoop& loop = m.loop();
        OPERATE(click(child<QPushButton>(frames, "btnGoToMeasure")));
        QVERIFY(loop.running());
        const std::vector<MeasuringPoint> points = loop.plan().points;
        QVERIFY(!points.empty());
        std::vector<PointResult> results;
        int presses = 0;
        for (std::size_t j = 0; j < points.size(); ++j) {
            const MeasuringPoint& p = points[j];
            QVERIFY2(QTest::qWaitFor(
                         [&] { return loop.state() == MeasurementLoop::State::Waiting && loop.pointIndex() == int(j); },
                         20000),
                     qPrintable(QStringLiteral("point %1 (frame %2) never shown").arg(j + 1).arg(p.frame)));
            QVERIFY(m.isVisible());
            QCOMPARE(child<QLineEdit>(m, "txtFrame")->text(), QString::fromStdString(numberText(p.frame)));
            QCOMPARE(frames.player().position(), int(p.frame));

            // Where the calibration shows the boat's true centre at the
            // point's nominal course position, to the nearest pixel.
            const BoatTruth& boat = truth.frame(int(p.frame));
            const double nominalY = nominalCourseY(p.distance, direction);
            const auto target = courseToImage(calibration, {boat.x, nominalY});
            QVERIFY(target);
            const double column = std::round(target->x / 15);
            // The line stands on a whole pixel, so what is drawn is what is measured.
            const double x1 = child<CanvasLine>(m, "lnMeasure")->X1();
            QVERIFY2(std::fmod(x1, 15.0) == 0, qPrintable(QStringLiteral("the line stands at %1 twips").arg(x1)));
            const int steps = int(column - x1 / 15);
            for (int s = 0; s < std::abs(steps); ++s) {
                const double before = child<CanvasLine>(m, "lnMeasure")->X1();
                QTest::keyClick(&m, steps < 0 ? Qt::Key_Left : Qt::Key_Right);
                ++presses;
                QVERIFY2(QTest::qWaitFor([&] { return child<CanvasLine>(m, "lnMeasure")->X1() != before; }, 2000),
                         "an arrow key press does not move the line");
            }
            QCOMPARE(child<CanvasLine>(m, "lnMeasure")->X1(), 15 * column);

            PointResult r;
            r.frame = int(p.frame);
            r.index = p.index;
            r.truth = boat.deviation;
            const PlanePoint measured{child<CanvasLine>(m, "lnMeasure")->X1(), child<CanvasLine>(m, "lnHorizPos")->Y1()};
            const auto resolution = HResolution(calibration, measured);
            QVERIFY(resolution);
            r.bound = *resolution / 2 + 0.005;
            // The line put on the boat as the picture shows it: the camera's
            // exact view of the boat's centre, on its true course position.
            const auto seen = imageToCourse(calibration, {15 * std::round(boat.imageX / 15), measured.y});
            QVERIFY(seen);
            r.pictureError = std::abs(roundTo(seen->x - 1.25, 2) - boat.deviation);
            OPERATE(click(child<QPushButton>(m, "Command1")));  // Record Deviation
            r.recorded = t->state.Deviation[p.index];
            results.push_back(r);
        }
        QVERIFY(QTest::qWaitFor([&] { return loop.state() == MeasurementLoop::State::Done; }, 20000));
        QCOMPARE(t.dialogs.messageTexts(), QStringList{kComplete});
        QCOMPARE(t->state.MeasurementDone, 1.0);
        QVERIFY(frames.isVisible());
        const double workSeconds = double(clock.elapsed()) / 1000;

        // ---- every recorded deviation against the truth ----------------------------
        double largestError = 0, largestBound = 0, largestPictureError = 0;
        for (const PointResult& r : results) {
            const double error = std::abs(r.recorded - r.truth);
            largestError = std::max(largestError, error);
            largestBound = std::max(largestBound, r.bound);
            largestPictureError = std::max(largestPictureError, r.pictureError);
            QVERIFY2(error <= r.bound + kSlack,
                     qPrintable(QStringLiteral("frame %1: recorded %2, truth %3, error %4 above %5")
                                    .arg(r.frame)
                                    .arg(r.recorded)
                                    .arg(r.truth)
                                    .arg(error)
                                    .arg(r.bound)));
        }
        qInfo("%s: %d points, largest error %.4f m, largest allowed %.4f m (%d key presses, %.1f s)", c.name,
              int(results.size()), largestError, largestBound, presses, workSeconds);
        qInfo("  with the line on the boat's pixel in the picture instead: largest error %.4f m", largestPictureError);

        // ---- the results screen and the saved report ----------------------------
        OPERATE(click(child<QPushButton>(frames, "Command1")));  // Display Results
        Results* shown = t->results();
        QVERIFY(shown && shown->isVisible());
        const QString resultFile = t.path(QStringLiteral("pass result.txt"));
        t.dialogs.answerSave(resultFile);
        OPERATE(click(child<QPushButton>(*shown, "btnSaveResults")));
        QVERIFY2(t.dialogs.errors().isEmpty(), qPrintable(t.dialogs.errors().join('\n')));
        QCOMPARE(t.dialogs.messageTexts(), QStringList{kComplete});

        const QByteArray saved = t.readFile(QStringLiteral("pass result.txt"));
        const QByteArray tail = "\r\n\r\nEnd of Pass Analysis\r\n\r\n";
        QVERIFY2(saved.startsWith("Slalom Pass Results\r\n") && saved.endsWith(tail), saved.right(200).constData());
        const QByteArray report = saved.chopped(tail.size());
        const QStringList lines = QString::fromUtf8(report).split(QStringLiteral("\r\n"));
        for (const char* line : {"Skier Name: Jane Doe", "Tournament: Spring Classic", "Location: Lake Eloise",
                                 "Date: 06/14/2026", "Driver: J. Smith", "Date of Measurement: 12-07-2026"})
            QVERIFY2(lines.contains(QString::fromLatin1(line)), line);
        QVERIFY(lines.contains(QStringLiteral("Line Length: ") +
                               QString::fromStdString(std::string(lineLengthText(c.lineOption)))));
        QVERIFY(lines.contains(away ? QStringLiteral("Boat is going away from camera")
                                    : QStringLiteral("Boat is coming toward the camera")));
        QVERIFY(lines.contains(g.videoPath));
        // The day's result log holds the report and an empty line.
        QCOMPARE(t.readFile(QStringLiteral("ResultLog1207.txt")), report + "\r\n");

        // ---- the uncertainty section after the report's own lines ---------------------
        // It follows every line a reader of the report looks for, and no line
        // of it looks like one of theirs.
        const qsizetype section = lines.indexOf(QStringLiteral("Uncertainty (expanded, coverage factor k = 2, about 95 %)"));
        QVERIFY2(section > 0 && lines[section - 1].isEmpty(), qPrintable(lines.join('\n')));
        for (qsizetype i = section; i < lines.size(); ++i)
            QVERIFY2(!lines[i].startsWith(QStringLiteral("Buoy")) && !lines[i].startsWith(QStringLiteral("Frame ")) &&
                         !lines[i].startsWith(QStringLiteral("Boat is co")),
                     qPrintable(lines[i]));
        const QString checkLine = lines.value(lineStartingWith(lines, QStringLiteral("Check buoys: ")));
        QVERIFY2(checkLine.startsWith(QStringLiteral("Check buoys: %1 clicked, RMS across the course ").arg(checked)) &&
                     checkLine.endsWith(QStringLiteral(" cm, none over 10 cm")),
                 qPrintable(checkLine));
        // The camera stood still: no frame is said to have moved.
        const QString movement = lines.value(lineStartingWith(lines, QStringLiteral("Camera movement: ")));
        QVERIFY2(movement.startsWith(QStringLiteral("Camera movement: none over 0.5 pixel on ")), qPrintable(movement));
        QCOMPARE(lineStartingWith(lines, QStringLiteral("Frames moved: ")), -1);

        // ---- the report's figures against the truth -------------------------------
        std::vector<double> truths, bounds;
        for (const PointResult& r : results) {
            truths.push_back(r.truth);
            bounds.push_back(r.bound);
        }
        constexpr double kRound3 = 0.0005;  // figures shown to three decimals

        if (everyFrame) {
            QCOMPARE(figureAfter(lines, QStringLiteral("Frames Measured: ")), double(results.size()));
            // Every frame's line, and its deviation.
            const QRegularExpression frameLine(
                QStringLiteral("^Frame +(\\d+) +Course Position: \\d+\\.\\d +Deviation: (.*)$"));
            std::size_t listed = 0;
            for (const QString& line : lines) {
                const auto match = frameLine.match(line);
                if (!match.hasMatch()) continue;
                QVERIFY(listed < results.size());
                const PointResult& r = results[listed++];
                QCOMPARE(match.captured(1).toInt(), r.frame);
                WITHIN("frame deviation", readNumber(match.captured(2).toStdString()), r.truth, r.bound);
            }
            QCOMPARE(listed, results.size());
            WITHIN("mean absolute deviation", figureAfter(lines, "Mean Absolute Deviation (from center): "),
                   meanOf(absolute(truths)), meanOf(bounds) + kRound3);
            WITHIN("largest deviation", figureAfter(lines, "Max deviation (from center) of "),
                   largestOf(absolute(truths)), largestOf(bounds));
            const std::vector<double> residualBound = residualBounds(bounds);
            const std::vector<double> truthResiduals = absolute(fitResiduals(truths));
            WITHIN("mean deviation from the best-fit line",
                   figureAfter(lines, "Mean Boat Deviation from best fit line: "), meanOf(truthResiduals),
                   meanOf(residualBound) + kRound3);
            WITHIN("largest deviation from the best-fit line",
                   figureAfter(lines, "Maximum Deviation from best fit line: "), largestOf(truthResiduals),
                   largestOf(residualBound) + kRound3);
            // The shares of frames beyond the 0.12 m band on each side: a frame
            // counts for certain when even its bound keeps it beyond the band,
            // and may count when its bound reaches beyond it. "Left" counts the
            // negative side coming toward the camera, the positive going away.
            int negativeAtLeast = 0, negativeAtMost = 0, positiveAtLeast = 0, positiveAtMost = 0;
            for (const PointResult& r : results) {
                negativeAtLeast += r.truth + r.bound < -0.12;
                negativeAtMost += r.truth - r.bound < -0.12;
                positiveAtLeast += r.truth - r.bound > 0.12;
                positiveAtMost += r.truth + r.bound > 0.12;
            }
            const auto percent = [&](int count) { return std::floor(count * 100.0 / double(results.size()) + 0.5); };
            const QRegularExpression sharesLine(QStringLiteral("^Left: +(\\d+)%  Center: +(\\d+)%  Right: +(\\d+)%$"));
            const auto shares = sharesLine.match(lines.value(lineStartingWith(lines, QStringLiteral("Left: "))));
            QVERIFY(shares.hasMatch());
            const double left = shares.captured(1).toDouble(), right = shares.captured(3).toDouble();
            const double negative = away ? right : left, positive = away ? left : right;
            QVERIFY2(percent(negativeAtLeast) <= negative && negative <= percent(negativeAtMost),
                     qPrintable(shares.captured(0)));
            QVERIFY2(percent(positiveAtLeast) <= positive && positive <= percent(positiveAtMost),
                     qPrintable(shares.captured(0)));
            QCOMPARE(shares.captured(2).toDouble(), 100 - left - right);
        } else {
            // The samples went to the buoys in the order they were recorded,
            // buoy 1 (the first the skier rounds) to buoy 6 in either direction.
            std::array<std::vector<std::size_t>, 7> ofBuoy;
            std::size_t next = 0;
            for (int b = 1; b <= 6; ++b) {
                const int count = int(t->state.BuoySampleCount[b]);
                QVERIFY2(count > 0, qPrintable(QStringLiteral("buoy %1 has no sample").arg(b)));
                for (int k = 1; k <= count; ++k, ++next) {
                    QVERIFY(next < results.size());
                    QCOMPARE(t->state.BuoyDeviation[b][k], results[next].recorded);
                    ofBuoy[std::size_t(b)].push_back(next);
                }
            }
            QCOMPARE(next, results.size());

            double cumulativeTruth = 0, cumulativeBound = 0;
            for (int b = 1; b <= 6; ++b) {
                std::vector<double> buoyTruths, buoyBounds;
                for (std::size_t i : ofBuoy[std::size_t(b)]) {
                    buoyTruths.push_back(results[i].truth);
                    buoyBounds.push_back(results[i].bound);
                }
                // The buoy-side sign, so that + is towards the buoy: the mean
                // turns over at buoys 1, 3, 5 going away, at 2, 4, 6 coming toward.
                const bool turnedOver = away ? b % 2 == 1 : b % 2 == 0;
                const double truthD = (turnedOver ? -1 : 1) * meanOf(buoyTruths);
                const double boundD = meanOf(buoyBounds) + kRound3;
                cumulativeTruth += truthD;
                cumulativeBound += boundD;
                const QString buoy = QStringLiteral("Buoy ") + QString::fromStdString(numberText(b));
                WITHIN("buoy deviation", figureAfter(lines, buoy + " Deviation: "), truthD, boundD);
                WITHIN("cumulative deviation", figureAfter(lines, buoy + " Cumulative Deviation: "), cumulativeTruth,
                       cumulativeBound + kRound3);
                const double limits[] = {0, 0.20, 0.28, 0.35, 0.40, 0.45, 0.49};
                // The uncertainty section's row of the buoy: the truth lies in
                // each interval, and a verdict that is not "indeterminate" is right.
                const QRegularExpression row(QStringLiteral("^ +%1 +(-?\\d+\\.\\d) ± +(\\d+\\.\\d) cm +20 cm +(\\w+) +"
                                                            "(-?\\d+\\.\\d) ± +(\\d+\\.\\d) cm +(\\d+) cm +(\\w+)$")
                                                 .arg(b));
                QRegularExpressionMatch interval;
                for (qsizetype i = section; i < lines.size() && !interval.hasMatch(); ++i) interval = row.match(lines[i]);
                QVERIFY2(interval.hasMatch(), qPrintable(buoy + QStringLiteral(": no row in the uncertainty section")));
                const auto covers = [&](int value, int u, double truthMetres) {
                    return std::abs(interval.captured(value).toDouble() - 100 * truthMetres) <=
                           interval.captured(u).toDouble() + 0.05 + kSlack;
                };
                QVERIFY2(covers(1, 2, truthD), qPrintable(interval.captured(0) + QStringLiteral(" truth %1").arg(truthD)));
                QVERIFY2(covers(4, 5, cumulativeTruth),
                         qPrintable(interval.captured(0) + QStringLiteral(" truth %1").arg(cumulativeTruth)));
                const auto right = [](const QString& verdict, double truthMetres, double limit) {
                    return verdict == QStringLiteral("indeterminate") ||
                           (verdict == QStringLiteral("within")) == (truthMetres <= limit);
                };
                QVERIFY2(right(interval.captured(3), truthD, 0.20), qPrintable(interval.captured(0)));
                QVERIFY2(right(interval.captured(7), cumulativeTruth, limits[b]), qPrintable(interval.captured(0)));
                // The warnings under the buoy's figures, where the truth is
                // clearly on one side of the limit.
                const qsizetype at = lineStartingWith(lines, buoy + " Cumulative Deviation: ");
                QVERIFY(at >= 0);
                const QStringList warnings = lines.mid(at + 1, lines.indexOf(QString(), at) - at - 1);
                const QString buoyWarning = QStringLiteral("WARNING! BUOY DEVIATION EXCEEDS MAXIMUM OF 20 cm");
                const QString cumulativeWarning =
                    QStringLiteral("WARNING! CUMULATIVE DEVIATION EXCEEDS MAXIMUM OF %1 cm")
                        .arg(std::lround(limits[b] * 100));
                if (truthD - boundD > 0.20) QVERIFY2(warnings.contains(buoyWarning), qPrintable(buoy));
                if (truthD + boundD < 0.20) QVERIFY2(!warnings.contains(buoyWarning), qPrintable(buoy));
                if (cumulativeTruth - cumulativeBound > limits[b])
                    QVERIFY2(warnings.contains(cumulativeWarning), qPrintable(buoy));
                if (cumulativeTruth + cumulativeBound < limits[b])
                    QVERIFY2(!warnings.contains(cumulativeWarning), qPrintable(buoy));
                // Each sample's line.
                for (std::size_t k = 0; k < ofBuoy[std::size_t(b)].size(); ++k) {
                    const PointResult& r = results[ofBuoy[std::size_t(b)][k]];
                    const QString label =
                        buoy + " Sample " + QString::fromStdString(numberText(double(k + 1))) + " Deviation ";
                    WITHIN("sample deviation", figureAfter(lines, label), r.truth, r.bound);
                }
            }
        }

        // ---- the files of the pass ------------------------------------------------------
        const QByteArray steps = t.readFile(QStringLiteral("steps.txt"));
        QCOMPARE(countLines(steps), int(t->state.SampleCount));
        QCOMPARE(steps, QByteArray::fromStdString(stepsFileText(t->state)));
        if (everyFrame) {
            const QByteArray boatpath = t.readFile(QStringLiteral("boatpath.txt"));
            QCOMPARE(countLines(boatpath), 3);
            QVERIFY(boatpath.startsWith("Boat Path Deviation\r\nMean Absolute Deviation: "));
            QVERIFY(boatpath.contains(" at frame "));
            QVERIFY(!QFile::exists(t.path(QStringLiteral("deviation.txt"))));
            QCOMPARE(countLines(t.readFile(QStringLiteral("originalmeasurements.txt"))), 3);
        } else {
            const QByteArray deviation = t.readFile(QStringLiteral("deviation.txt"));
            // A line per sample, " ", "loop count debug", a line per sample.
            QCOMPARE(countLines(deviation), 2 * int(results.size()) + 2);
            QVERIFY(deviation.contains("\r\n \r\nloop count debug\r\n"));
            QVERIFY(!QFile::exists(t.path(QStringLiteral("boatpath.txt"))));
        }
        const QByteArray recordLog = t.readFile(QStringLiteral("RecordLog.txt"));
        QCOMPARE(countLines(recordLog), 7);
        QVERIFY(recordLog.contains("Wakeline - Starting Session\r\n12-07-2026  09:41:03\r\n"));
        const QByteArray calibrationLog = t.readFile(QStringLiteral("results_file.txt"));
        QVERIFY2(calibrationLog.contains("New Set-up now in place"), calibrationLog.left(300).constData());

        // ---- the pass file, replayed by the program from the file alone -------------------
        const QStringList passFiles = QDir(t.folder()).entryList({QStringLiteral("*.wlpass")});
        QCOMPARE(passFiles.size(), 1);
        QCOMPARE(passFiles.first(), QStringLiteral("Jane_Doe_2026-12-07_0941.wlpass"));
        const QString passFile = t.path(passFiles.first());
        const PassFileRead read = loadPassFile(passFile);
        QVERIFY2(read.ok(), qPrintable(describe(read.error, passFile)));
        QCOMPARE(read.record->video.sha256, fingerprintFile(g.videoPath).sha256);
        QCOMPARE(read.record->measurements.size(), std::size_t{1});
        QCOMPARE(read.record->measurements[0].points.size(), results.size());
        QCOMPARE(read.record->calibration.driftReferenceFrame, c.setupFrame);
        QCOMPARE(read.record->calibration.checkBuoys, t->pass().calibration().checkBuoys());

        const QString replayed = t.path(QStringLiteral("replayed"));
        // The session keeps the officials' keys here.
        const QString config = t.dir.filePath(QStringLiteral(".config"));
        const ProgramRun replay = runProgram({QStringLiteral("replay"), passFile, QStringLiteral("--out"), replayed}, config);
        QVERIFY2(replay.exitCode == 0 && replay.err.isEmpty(), replay.err.constData());
        const auto sameAsWritten = [&](const QString& written, const QString& again) {
            QFile f(QDir(replayed).filePath(again));
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(again));
            QString difference;
            QVERIFY2(test::sameBytes(f.readAll(), t.readFile(written), &difference),
                     qPrintable(again + QStringLiteral(": ") + difference));
        };
        QStringList outputs{QStringLiteral("steps.txt"), QStringLiteral("ResultLog1207.txt")};
        outputs << (everyFrame ? QStringList{QStringLiteral("boatpath.txt"), QStringLiteral("originalmeasurements.txt")}
                               : QStringList{QStringLiteral("deviation.txt")});
        for (const QString& name : outputs) sameAsWritten(name, name);
        sameAsWritten(QStringLiteral("pass result.txt"), QStringLiteral("result.txt"));
        QFile replayedReport(QDir(replayed).filePath(QStringLiteral("report.txt")));
        QVERIFY(replayedReport.open(QIODevice::ReadOnly));
        QCOMPARE(replayedReport.readAll(), report);
        const ProgramRun printed = runProgram({QStringLiteral("report"), passFile}, config);
        QCOMPARE(printed.exitCode, 0);
        QCOMPARE(printed.out, report);

        // ---- the evidence: the points as CSV, verify, the PDF --------------------------
        const MeasurementRun& run = read.record->measurements[0];
        const QString csv = t.path(QStringLiteral("points.csv"));
        t.dialogs.answerSave(csv);
        OPERATE(click(child<QPushButton>(*shown, "btnExportCsv")));
        QVERIFY2(t.dialogs.errors().isEmpty(), qPrintable(t.dialogs.errors().join('\n')));
        // Read as a spreadsheet reads it: the rows, and the first and last point's values.
        const RecordedPoint& first = run.points.front();
        const RecordedPoint& last = run.points.back();
        const QString check = QStringLiteral(
            "import csv, sys\n"
            "rows = list(csv.DictReader(open(sys.argv[1], newline='', encoding='utf-8')))\n"
            "print(len(rows))\n"
            "for r in (rows[0], rows[-1]):\n"
            "    print(r['Frame'], r['Deviation (m)'], round(float(r['CourseX (m)']), 6), r['Auto-advance'],"
            " round(float(r['Line X (px)']) * 15, 3), r['Uncertainty (m)'] != '')\n");
        QProcess python;
        python.start(QStringLiteral("python3"), {QStringLiteral("-c"), check, csv});
        QVERIFY(python.waitForFinished(30000));
        const auto csvRow = [](const RecordedPoint& p) {
            return QStringLiteral("%1 %2 %3 no %4 True")
                .arg(std::lround(p.frame))
                .arg(p.deviation, 0, 'f', 2)
                .arg(QString::number(std::round(p.course.x * 1e6) / 1e6, 'g', 15))
                .arg(QString::number(std::round(p.line.x * 1000) / 1000, 'g', 15));
        };
        const QString expectedCsv = QStringLiteral("%1\n%2\n%3\n").arg(run.points.size()).arg(csvRow(first), csvRow(last));
        QCOMPARE(QString::fromUtf8(python.readAllStandardOutput()).replace(QStringLiteral(".0 "), QStringLiteral(" ")),
                 QString(expectedCsv).replace(QStringLiteral(".0 "), QStringLiteral(" ")));

        QByteArray forgedOut;
        if (pass == 0) {
            // A forgery that agrees with itself: every point moved onto the centre line, and its course
            // position and deviation computed again from the calibration. Only the signature tells.
            QJsonObject root;
            {
                QFile signedFile(passFile);
                QVERIFY(signedFile.open(QIODevice::ReadOnly));
                root = QJsonDocument::fromJson(signedFile.readAll()).object();
            }
            const Coefficients& coefficients = read.record->calibration.values.coefficients;
            QJsonArray runs = root.value(QStringLiteral("measurements")).toArray();
            QJsonObject run0 = runs[0].toObject();
            QJsonArray forgedPoints = run0.value(QStringLiteral("points")).toArray();
            for (qsizetype i = 0; i < forgedPoints.size(); ++i) {
                QJsonObject point = forgedPoints[i].toObject();
                const auto onCentre = courseToImage(coefficients, {kCentreLineX, point.value(QStringLiteral("courseY")).toDouble()});
                QVERIFY(onCentre);
                const auto centred = measureLine(coefficients, *onCentre);
                QVERIFY(centred);
                point[QStringLiteral("line")] = QJsonObject{{QStringLiteral("x"), onCentre->x}, {QStringLiteral("y"), onCentre->y}};
                point[QStringLiteral("courseX")] = centred->course.x;
                point[QStringLiteral("courseY")] = centred->course.y;
                point[QStringLiteral("deviation")] = centred->deviation;
                forgedPoints[i] = point;
            }
            run0[QStringLiteral("points")] = forgedPoints;
            runs[0] = run0;
            root[QStringLiteral("measurements")] = runs;
            const QByteArray forgery = QJsonDocument(root).toJson();
            const QString forgedPass = t.path(QStringLiteral("forged.wlpass"));
            QFile forged(forgedPass);
            QVERIFY(forged.open(QIODevice::WriteOnly) && forged.write(forgery) == forgery.size());
            forged.close();
            const ProgramRun forgedRun = runProgram({QStringLiteral("verify"), forgedPass}, config);
            QVERIFY2(forgedRun.out.contains("\nCalibration: the coefficients follow from the four gate buoys\n") &&
                         forgedRun.out.contains("recorded deviations and course positions follow from the calibration\n") &&
                         forgedRun.out.contains("\nResults: recomputed from the "),
                     forgedRun.out.constData());
            QCOMPARE(forgedRun.exitCode, 1);
            forgedOut = forgedRun.out;
        }
        const ProgramRun verified = runProgram({QStringLiteral("verify"), passFile}, config);
        QVERIFY2(verified.exitCode == 0, verified.out.constData());
        QCOMPARE(verified.out.count('\n'), 8);
        // Signed with the key of the official who measured, made at the first measurement.
        static const QRegularExpression signedLine(
            QStringLiteral("\nSignature: signed by key ((?:[0-9A-F]{4} ){7}[0-9A-F]{4}) \\(Ruth Meyer\\) on 12-07-2026 "
                           "09:41:03; unchanged since signing\n"));
        const QRegularExpressionMatch signedBy = signedLine.match(QString::fromLocal8Bit(verified.out));
        QVERIFY2(signedBy.hasMatch(), verified.out.constData());
        const QString fingerprint = signedBy.captured(1);
        QVERIFY2(verified.out.contains(("\nVerified: signed by key " + fingerprint +
                                        " (Ruth Meyer); unchanged since signing; the video is the one measured; the "
                                        "deviations follow from the calibration.\nNot known: whether key " +
                                        fingerprint + " is Ruth Meyer's")
                                           .toLocal8Bit()),
                 verified.out.constData());
        if (pass == 0) {
            QVERIFY2(forgedOut.contains(("\nSignature: does not hold: measurements changed after the pass file "
                                             "was signed by key " + fingerprint + " (Ruth Meyer)")
                                                .toLocal8Bit()),
                     forgedOut.constData());
            QVERIFY2(forgedOut.contains("\nNot verified: Signature does not hold.\n"), forgedOut.constData());
        }
        // That key, typed any way, is the one required; another is not.
        const ProgramRun withKey = runProgram(
            {QStringLiteral("verify"), passFile, QStringLiteral("--key"), fingerprint.toLower().remove(' ')}, config);
        QVERIFY2(withKey.exitCode == 0 && withKey.out.contains(("\nKey: " + fingerprint + " signed the measurement, as required\n").toLocal8Bit()),
                 withKey.out.constData());
        const ProgramRun otherKey = runProgram(
            {QStringLiteral("verify"), passFile, QStringLiteral("--key"), QString(32, QLatin1Char('7'))}, config);
        QCOMPARE(otherKey.exitCode, 1);
        QVERIFY2(otherKey.out.contains(("\nKey: 7777 7777 7777 7777 7777 7777 7777 7777 is required for the measurement, "
                                        "but it was signed by key " + fingerprint + " (Ruth Meyer)\n")
                                           .toLocal8Bit()),
                 otherKey.out.constData());
        // A one-byte change of the video, and a changed value in the pass file, are found.
        if (pass == 0) {
            QFile video(g.videoPath);
            QVERIFY(video.open(QIODevice::ReadOnly));
            QByteArray bytes = video.readAll();
            bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 1);
            const QString changedVideo = t.path(QStringLiteral("changed.avi"));
            QFile changed(changedVideo);
            QVERIFY(changed.open(QIODevice::WriteOnly) && changed.write(bytes) == bytes.size());
            changed.close();
            const ProgramRun videoChanged = runProgram({QStringLiteral("verify"), passFile, changedVideo}, config);
            QCOMPARE(videoChanged.exitCode, 1);
            QVERIFY2(videoChanged.out.startsWith("Video: " + changedVideo.toLocal8Bit() + " differs from the pass file"),
                     videoChanged.out.constData());
            QFile original(passFile);
            QVERIFY(original.open(QIODevice::ReadOnly));
            QByteArray json = original.readAll();
            const QByteArray recorded = "\"deviation\": " + QByteArray::number(first.deviation);
            QVERIFY2(json.contains(recorded), recorded.constData());
            json.replace(json.indexOf(recorded), recorded.size(),
                         "\"deviation\": " + QByteArray::number(first.deviation + 0.01, 'f', 2));
            const QString changedPass = t.path(QStringLiteral("changed.wlpass"));
            QFile edited(changedPass);
            QVERIFY(edited.open(QIODevice::WriteOnly) && edited.write(json) == json.size());
            edited.close();
            const ProgramRun passChanged = runProgram({QStringLiteral("verify"), changedPass}, config);
            QCOMPARE(passChanged.exitCode, 1);
            QVERIFY2(passChanged.out.contains("\nPoints: point 1 (frame "), passChanged.out.constData());
            QVERIFY2(passChanged.out.contains(("\nSignature: does not hold: measurements changed after the pass file "
                                               "was signed by key " + fingerprint + " (Ruth Meyer)")
                                                  .toLocal8Bit()),
                     passChanged.out.constData());
        }

        // The evidence PDF of the first pass, from the command line and printed from the results screen.
        if (pass != 0) return;
        const QString evidenceDir = t.path(QStringLiteral("evidence"));
        const ProgramRun evidence =
            runProgram({QStringLiteral("evidence"), passFile, QStringLiteral("--out"), evidenceDir}, config);
        QVERIFY2(evidence.exitCode == 0, evidence.err.constData());
        const QString pdf = QDir(evidenceDir).filePath(QStringLiteral("Jane_Doe_2026-12-07_0941.evidence.pdf"));
        QVERIFY2(QFile::exists(pdf), evidence.out.constData());
        QCOMPARE(QFile(QDir(evidenceDir).filePath(QStringLiteral("Jane_Doe_2026-12-07_0941.points.csv"))).size(),
                 QFile(csv).size());
        const QStringList pages = test::pdfPages(pdf);
        QVERIFY2(pages.size() >= 5, qPrintable(QString::number(pages.size())));
        const QString all = pages.join('\n');
        const QString passSha = fingerprintFile(passFile).sha256;
        const VideoIdentity& video = read.record->video;
        const QRegularExpression officialRow(QStringLiteral("Official +Ruth Meyer\n"));
        const QRegularExpression frameCountRow(QStringLiteral("Frames +%1\n").arg(video.frameCount));
        QVERIFY2(all.contains(officialRow), qPrintable(all));
        QVERIFY2(all.contains(frameCountRow), qPrintable(all));
        QCOMPARE(read.record->measurements.front().official, QStringLiteral("Ruth Meyer"));
        for (int buoy = 1; buoy <= 6; ++buoy)
            QVERIFY2(all.contains(QRegularExpression(QStringLiteral("^ *Buoy %1 *$").arg(buoy),
                                                     QRegularExpression::MultilineOption)),
                     qPrintable(QStringLiteral("the frames of buoy %1").arg(buoy)));
        for (const QString& item :
             {QFileInfo(video.path).fileName(), QStringLiteral("%L1 bytes").arg(video.size),
              QFileInfo(QString::fromStdString(read.record->calibration.fileName)).fileName(),
              QStringLiteral("magnified"), QStringLiteral("Evidence of a measured pass"), QStringLiteral("Jane Doe"),
              QStringLiteral("Uncertainty (expanded, coverage factor k = 2"), QStringLiteral("Slalom Pass Results"),
              QStringLiteral("Deviation graph"), QStringLiteral("toward buoy"), QStringLiteral("course position"),
              QStringLiteral("Calibration"), QStringLiteral("Accuracy check:"), QStringLiteral("Lower left gate buoy"),
              QStringLiteral("Measured frames"), QStringLiteral("Buoy 6"), QStringLiteral("Point 1, frame"),
              read.record->video.sha256, read.record->video.codec, QStringLiteral("25 frames per second"),
              QStringLiteral("Frame audit"), QStringLiteral("no gaps, no duplicates"),
              QStringLiteral("Setup frame"), QStringLiteral("Starting frame"), QStringLiteral("Ending frame"),
              QStringLiteral("Setup file SHA-256"), QStringLiteral("Auto-advance"), QStringLiteral("recorded no point"),
              QStringLiteral("Wakeline Version 20.0"), passSha})
            QVERIFY2(all.contains(item), qPrintable(item));
        // Signed beside it with the same key; its fingerprint on every page.
        QVERIFY2(QFile::exists(pdf + QStringLiteral(".sig")), evidence.out.constData());
        const ProgramRun evidenceVerified =
            runProgram({QStringLiteral("verify"), passFile, QStringLiteral("--evidence"), pdf}, config);
        QVERIFY2(evidenceVerified.exitCode == 0, evidenceVerified.out.constData());
        QVERIFY2(evidenceVerified.out.contains(("\nEvidence: Jane_Doe_2026-12-07_0941.evidence.pdf signed by key " +
                                                fingerprint + " (Ruth Meyer) on ")
                                                   .toLocal8Bit()),
                 evidenceVerified.out.constData());
        {
            // A one-byte change of the PDF is found.
            QFile signedPdf(pdf);
            QVERIFY(signedPdf.open(QIODevice::ReadOnly));
            QByteArray bytes = signedPdf.readAll();
            bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 1);
            const QString changedDir = t.path(QStringLiteral("changed-evidence"));
            QVERIFY(QDir().mkpath(changedDir));
            const QString changedPdf = QDir(changedDir).filePath(QStringLiteral("Jane_Doe_2026-12-07_0941.evidence.pdf"));
            QFile changed(changedPdf);
            QVERIFY(changed.open(QIODevice::WriteOnly) && changed.write(bytes) == bytes.size());
            changed.close();
            QVERIFY(QFile::copy(pdf + QStringLiteral(".sig"), changedPdf + QStringLiteral(".sig")));
            const ProgramRun pdfChanged =
                runProgram({QStringLiteral("verify"), passFile, QStringLiteral("--evidence"), changedPdf}, config);
            QCOMPARE(pdfChanged.exitCode, 1);
            QVERIFY2(pdfChanged.out.contains("\nEvidence: Jane_Doe_2026-12-07_0941.evidence.pdf differs from the PDF signed"),
                     pdfChanged.out.constData());
        }
        for (int i = 0; i < pages.size(); ++i) {
            QVERIFY2(pages[i].contains(QStringLiteral("Signed by key %1 (Ruth Meyer)").arg(fingerprint)), qPrintable(pages[i]));
            QVERIFY2(pages[i].contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages.size())), qPrintable(pages[i]));
            QVERIFY2(pages[i].contains(QStringLiteral("Skier: Jane Doe")), qPrintable(pages[i]));
            QVERIFY2(pages[i].contains(QStringLiteral("Date: 06/14/2026")), qPrintable(pages[i]));
        }
        // A heading never ends a page: it stands on the page of what it heads.
        const QRegularExpression heading(QStringLiteral(
            "^ *(Buoy \\d|Evidence of a measured pass|Uncertainty and verdict|The video, the frames and the files|"
            "Calibration|Deviation graph|Report|Measured frames|Measuring frames flagged by the frame audit:) *$"));
        for (int i = 0; i < pages.size(); ++i) {
            QStringList pageLines = pages[i].split(QLatin1Char('\n'));
            while (!pageLines.isEmpty() &&
                   (pageLines.last().trimmed().isEmpty() || pageLines.last().contains(QStringLiteral("Page %1").arg(i + 1))))
                pageLines.removeLast();  // the foot
            QVERIFY2(!pageLines.isEmpty() && !heading.match(pageLines.last()).hasMatch(),
                     qPrintable(QStringLiteral("page %1 ends with \"%2\"").arg(i + 1).arg(pageLines.value(pageLines.size() - 1))));
        }
        // Rendered, it has as many pages; every picture placed in it, frames and magnified crops, shows something.
        QCOMPARE(test::pdfPageImages(pdf).size(), pages.size());
        const QList<QImage> pictures = test::pdfPictures(pdf);
        QVERIFY2(pictures.size() >= 2 * 6 + 1, qPrintable(QString::number(pictures.size())));
        for (int i = 0; i < pictures.size(); ++i) {
            const int colours = test::distinctColours(pictures[i]);
            QVERIFY2(colours > 300, qPrintable(QStringLiteral("picture %1 of %2 (%3 x %4): %5 colours").arg(i + 1).arg(pictures.size())
                                                   .arg(pictures[i].width()).arg(pictures[i].height()).arg(colours)));
        }
        // The pictures are there: the calibration page and the last page of frames are not blank.
        int calibrationPage = -1;
        for (int i = 0; i < pages.size(); ++i)
            if (pages[i].contains(QStringLiteral("gate buoy marks"))) calibrationPage = i;
        QVERIFY(calibrationPage >= 0);
        QVERIFY(pages.last().contains(QStringLiteral("Point ")));
        for (const int page : {calibrationPage, int(pages.size()) - 1}) {
            const int colours = test::distinctColours(test::pdfPageImage(pdf, page + 1));
            QVERIFY2(colours > 2000, qPrintable(QStringLiteral("page %1: %2 colours").arg(page + 1).arg(colours)));
        }
        // "Print" gives the same pages, through the print dialog (here into a PDF file).
        const QString paper = t.path(QStringLiteral("printed.pdf"));
        t.dialogs.answerPrint([paper](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(paper);
            return true;
        });
        OPERATE(click(child<QPushButton>(*shown, "btnPrint")));
        QVERIFY2(t.dialogs.errors().isEmpty(), qPrintable(t.dialogs.errors().join('\n')));
        QCOMPARE(test::pdfPages(paper).size(), pages.size());
    }
};

QTEST_MAIN(WholePassTest)
#include "whole_pass_test.moc"
