// The pass generator: the video, the truth and the setup data file agree with
// each other, with the camera, and with what the picture shows.
#include "core/setup_file.h"
#include "core/text_file.h"
#include "core/transform.h"
#include "passgen/pass_generator.h"
#include "platform/video_source.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

using namespace wl;

Q_DECLARE_METATYPE(PassSettings)

namespace {

// Small and short, so the tests stay quick also under the sanitizers.
PassSettings smallPass(PassDirection direction, PassCodec codec) {
    PassSettings s;
    s.direction = direction;
    s.codec = codec;
    s.size = QSize(320, 240);
    s.fps = 25;
    s.entranceFrame = 5;
    s.exitFrame = 45;
    s.frameCount = 48;
    s.seed = 7;
    return s;
}

// Whether a pixel within one of (x, y) passes `test`.
template <typename Test>
bool foundNear(const QImage& image, int x, int y, Test test) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint p(x + dx, y + dy);
            if (image.rect().contains(p) && test(image.pixel(p))) return true;
        }
    return false;
}

bool red(QRgb c) { return qRed(c) > 140 && qRed(c) > qGreen(c) + 60 && qRed(c) > qBlue(c) + 60; }
bool yellow(QRgb c) { return qRed(c) > 170 && qGreen(c) > 130 && qBlue(c) < qGreen(c) - 50; }

int nearestPixel(double twips) { return static_cast<int>(std::lround(twips / 15.0)); }

double distanceBetween(PlanePoint a, PlanePoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

std::string readText(const QString& path) {
    std::string text;
    if (readWholeFile(path.toStdString(), text) != FileError::None) return {};
    return text;
}

}  // namespace

class PassGeneratorTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void aGeneratedPassAgreesWithItsTruthAndItsPicture_data() {
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("codec");
        QTest::newRow("toward, MJPEG") << int(PassDirection::Toward) << int(PassCodec::Mjpeg);
        QTest::newRow("away, MPEG-4 with B-frames") << int(PassDirection::Away) << int(PassCodec::Mpeg4);
    }
    void aGeneratedPassAgreesWithItsTruthAndItsPicture() {
        QFETCH(int, direction);
        QFETCH(int, codec);
        const PassSettings s = smallPass(PassDirection(direction), PassCodec(codec));
        const QString folder = dir_.filePath(QStringLiteral("pass%1%2").arg(direction).arg(codec));
        const PassGeneration g = generatePass(s, folder, "run");
        QVERIFY2(g.ok(), qPrintable(g.error));
        QCOMPARE(g.videoPath, folder + "/run.avi");

        // The video: every frame, at the size asked for.
        OpenedVideo opened = openVideoFile(g.videoPath);
        QVERIFY2(opened.source, qPrintable(opened.detail));
        const VideoInfo& info = opened.source->info();
        QCOMPARE(info.frameCount, s.frameCount);
        QCOMPARE(QSize(info.width, info.height), s.size);
        QCOMPARE(info.fps, 25.0);

        // The truth file reads back to the truth, number for number.
        const TruthFileRead read = parseTruthFile(readText(g.truthPath));
        QVERIFY2(read.truth, read.error.c_str());
        QCOMPARE(read.videoName, std::string("run.avi"));
        const PassTruth& t = *read.truth;
        QVERIFY(t.settings == s);
        QVERIFY(t.gateBuoys == g.truth.gateBuoys);
        QVERIFY(t.coefficients == g.truth.coefficients);
        QVERIFY(t.boat == g.truth.boat);
        QCOMPARE(t.speed, g.truth.speed);
        QCOMPARE(t.camera.focal, g.truth.camera.focal);
        QCOMPARE(t.camera.pitch, g.truth.camera.pitch);

        // The setup data file loads, and its coefficients put every gate
        // buoy's image position on its survey position.
        const SetupFileRead setup = readSetupFile(g.setupPath.toStdString());
        QVERIFY(setup.ok());
        QCOMPARE(setup.data->path, g.setupPath.toStdString());
        QCOMPARE(setup.data->values.trailing, (std::array<double, 3>{10, 2, 1}));
        for (int k = 1; k <= 4; ++k) {
            const GateBuoyValues& b = setup.data->values.buoy(k);
            QCOMPARE(b.surveyX, t.gateBuoy(k).surveyX);
            QCOMPARE(b.surveyY, t.gateBuoy(k).surveyY);
            QVERIFY(std::abs(b.imageX - t.gateBuoy(k).imageX) < 1e-9);
            QVERIFY(std::abs(b.imageY - t.gateBuoy(k).imageY) < 1e-9);
            const auto course = imageToCourse(setup.data->values.coefficients, {b.imageX, b.imageY});
            QVERIFY(course);
            QVERIFY2(distanceBetween(*course, {b.surveyX, b.surveyY}) < 1e-6, qPrintable(QString::number(k)));
        }
        // The gate buoys' survey positions by index: 1 upper right, 2 lower
        // right, 3 upper left, 4 lower left; right is right in the picture.
        QCOMPARE(t.gateBuoy(1).surveyY, 0.0);
        QCOMPARE(t.gateBuoy(2).surveyY, -259.0);
        QVERIFY(t.gateBuoy(1).imageX > t.gateBuoy(3).imageX && t.gateBuoy(2).imageX > t.gateBuoy(4).imageX);
        QVERIFY(t.gateBuoy(1).imageY < t.gateBuoy(2).imageY);

        // The boat: on the gates at their frames, within the deviation bound
        // on every frame, its image position the camera's view of its centre.
        const double entranceY = s.direction == PassDirection::Toward ? 0 : -259;
        const double exitY = s.direction == PassDirection::Toward ? -259 : 0;
        QCOMPARE(t.frame(s.entranceFrame).distance, 0.0);
        QCOMPARE(t.frame(s.entranceFrame).y, entranceY);
        QCOMPARE(t.frame(s.exitFrame).distance, 259.0);
        QCOMPARE(t.frame(s.exitFrame).y, exitY);
        for (const BoatTruth& b : t.boat) {
            QVERIFY(std::abs(b.deviation) <= 0.25);
            QCOMPARE(b.x - 1.25, b.deviation);
            const auto course = imageToCourse(t.coefficients, {b.imageX, b.imageY});
            QVERIFY(course && distanceBetween(*course, {b.x, b.y}) < 1e-6);
        }
        QVERIFY(t.frame(2).distance - t.frame(1).distance > 0);
        QVERIFY(std::abs(t.frame(2).distance - t.frame(1).distance - t.speed) < 1e-12);

        // The picture: the red gate buoys and the yellow ball on top of the
        // pylon are where the camera puts them, after compression.
        const int middle = (s.entranceFrame + s.exitFrame) / 2;
        const VideoFrame frame = opened.source->frame(middle);
        QVERIFY(frame.ok());
        for (int k = 1; k <= 4; ++k) {
            const GateBuoyValues& b = t.gateBuoy(k);
            QVERIFY2(foundNear(frame.image, nearestPixel(b.imageX), nearestPixel(b.imageY), red),
                     qPrintable(QStringLiteral("gate buoy %1").arg(k)));
        }
        const BoatTruth& boat = t.frame(middle);
        const auto ball = t.camera.project({boat.x, boat.y, 2.06});
        QVERIFY(ball);
        QVERIFY(foundNear(frame.image, int(std::lround(ball->x())), int(std::lround(ball->y())), yellow));
    }

    // The exact transform of the camera is also what the program's own solve
    // makes of the four gate buoys: both put any water point back in place.
    void theCoefficientsAreTheCamerasAndTheSolveAgrees() {
        const PassTruth t = passTruth(PassSettings{});
        PassState state;
        for (int k = 1; k <= 4; ++k) {
            state.BuoyImageX[k] = t.gateBuoy(k).imageX;
            state.BuoyImageY[k] = t.gateBuoy(k).imageY;
            state.BuoySurveyX[k] = t.gateBuoy(k).surveyX;
            state.BuoySurveyY[k] = t.gateBuoy(k).surveyY;
        }
        QVERIFY(SolveTransform(state).solved());
        for (double x : {-10.0, 0.0, 1.25, 2.5, 12.0})
            for (double y : {-270.0, -259.0, -129.5, -27.0, 0.0, 30.0}) {
                const auto pixel = t.camera.project({x, y, 0});
                QVERIFY(pixel);
                const PlanePoint twips = pixelToTwips(*pixel);
                for (const Coefficients& c : {t.coefficients, state.TransformCoefficients}) {
                    const auto course = imageToCourse(c, twips);
                    QVERIFY(course);
                    QVERIFY2(distanceBetween(*course, {x, y}) < 1e-6,
                             qPrintable(QStringLiteral("%1, %2").arg(x).arg(y)));
                }
            }
    }

    void theDeviationStaysWithinItsBoundAndFollowsTheSeed() {
        double largest = 0;
        for (std::uint32_t seed : {0u, 1u, 2u, 7u, 123456u, 4294967295u}) {
            for (double d = -200; d <= 500; d += 0.37) largest = std::max(largest, std::abs(passDeviation(seed, d)));
            QCOMPARE(passDeviation(seed, 100.0), passDeviation(seed, 100.0));
        }
        QVERIFY(largest <= kMaxDeviation);
        QVERIFY(largest > 0.1);  // a visible curve, not a straight line
        QVERIFY(passDeviation(1, 100.0) != passDeviation(2, 100.0));
    }

    void settingsThatCannotMakeAPassAreRefusedAndWriteNothing_data() {
        QTest::addColumn<PassSettings>("settings");
        QTest::addColumn<QString>("error");
        PassSettings s = smallPass(PassDirection::Toward, PassCodec::Mjpeg);
        PassSettings exitFirst = s;
        exitFirst.exitFrame = exitFirst.entranceFrame;
        PassSettings shortVideo = s;
        shortVideo.frameCount = s.exitFrame - 1;
        PassSettings oddSize = s;
        oddSize.size = QSize(321, 240);
        PassSettings noFps = s;
        noFps.fps = 0;
        PassSettings pastTheCamera = s;
        pastTheCamera.frameCount = 60;  // 15 frames of 6.5 m after the exit gate
        PassSettings startBehindTheCamera = s;
        startBehindTheCamera.direction = PassDirection::Away;
        startBehindTheCamera.entranceFrame = 10;
        startBehindTheCamera.exitFrame = 50;
        startBehindTheCamera.frameCount = 50;
        QTest::newRow("exit not after entrance") << exitFirst << "The exit frame must come after the entrance frame.";
        QTest::newRow("video ends before the exit")
            << shortVideo << "The video must hold the exit frame and at most 100000 frames.";
        QTest::newRow("odd width") << oddSize << "The size must be even numbers from 64 x 48 to 4096 x 4096 pixels.";
        QTest::newRow("no frame rate") << noFps << "The frame rate must be 1 to 240 frames per second.";
        QTest::newRow("toward, runs over the camera") << pastTheCamera << "The boat would come closer than 15 m";
        QTest::newRow("away, starts behind the camera")
            << startBehindTheCamera << "The boat would come closer than 15 m";
    }
    void settingsThatCannotMakeAPassAreRefusedAndWriteNothing() {
        QFETCH(PassSettings, settings);
        QFETCH(QString, error);
        QVERIFY(checkPassSettings(settings).startsWith(error));
        const QString folder = dir_.filePath("refused");
        const PassGeneration g = generatePass(settings, folder, "pass");
        QVERIFY(g.error.startsWith(error));
        QVERIFY(!QFile::exists(folder + "/pass.avi"));
        QVERIFY(!QFile::exists(folder + "/pass.truth.txt"));
        QVERIFY(!QFile::exists(folder + "/pass.ipt"));
    }

    void aDamagedTruthFileIsRefusedWithTheLine_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("error");
        QTest::newRow("not a truth file") << "Wakeline pass truth 1"
                                          << "Something else"
                                          << "line 1: not a Wakeline";
        QTest::newRow("no exit") << "exit 45\r\n"
                                 << ""
                                 << "line 18: no \"exit N\" line before the frames";
        QTest::newRow("a tenth coefficient") << "coefficients "
                                             << "coefficients 1 "
                                             << "line 19: no \"coefficients\" line with 8 numbers";
        QTest::newRow("frame out of order") << "frame 2 "
                                            << "frame 3 "
                                            << "line 20: expected the line of frame 2";
    }
    void aDamagedTruthFileIsRefusedWithTheLine() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, error);
        const PassTruth t = passTruth(smallPass(PassDirection::Toward, PassCodec::Mjpeg));
        const std::string good = truthFileText(t, "pass.avi");
        QVERIFY(parseTruthFile(good).truth);
        std::string bad = good;
        bad.replace(bad.find(from.toStdString()), from.size(), to.toStdString());
        const TruthFileRead r = parseTruthFile(bad);
        QVERIFY(!r.truth);
        QVERIFY2(QString::fromStdString(r.error).startsWith(error), r.error.c_str());
        // A file cut off before its last frame.
        const TruthFileRead cut = parseTruthFile(good.substr(0, good.rfind("frame ")));
        QVERIFY(!cut.truth);
        QCOMPARE(cut.error, std::string("line 66: the file ends before frame 48"));
    }

    void theProgramWritesThePassFromItsOptionsAndRefusesBadOnes() {
        const QString folder = dir_.filePath("program");
        QProcess p;
        p.start(WAKELINE_PASSGEN_BINARY,
                {"--direction", "away", "--size", "160x120", "--entrance-frame", "3", "--exit-frame", "43", "--frames",
                 "44", "--seed", "3", "--codec", "mpeg4", "--out", folder, "--name", "cli"});
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitCode(), 0);
        const TruthFileRead read = parseTruthFile(readText(folder + "/cli.truth.txt"));
        QVERIFY2(read.truth, read.error.c_str());
        QVERIFY(read.truth->settings.direction == PassDirection::Away);
        QVERIFY(read.truth->settings.codec == PassCodec::Mpeg4);
        QCOMPARE(read.truth->settings.size, QSize(160, 120));
        QCOMPARE(read.truth->settings.frameCount, 44);
        QCOMPARE(read.truth->settings.seed, 3u);
        QVERIFY(QFile::exists(folder + "/cli.avi") && QFile::exists(folder + "/cli.ipt"));

        for (const QStringList& args : {QStringList{"--direction", "sideways"}, QStringList{"--size", "640"},
                                        QStringList{"--fps", "abc"}, QStringList{"--exit-frame", "10"}}) {
            p.start(WAKELINE_PASSGEN_BINARY, args + QStringList{"--out", dir_.filePath("bad")});
            QVERIFY(p.waitForFinished(120000));
            QCOMPARE(p.exitCode(), 2);
            QVERIFY(!QFile::exists(dir_.filePath("bad/pass.avi")));
        }
    }
};

QTEST_MAIN(PassGeneratorTest)
#include "passgen_test.moc"
