// The pass generator: the video, the truth and the setup data file agree with
// each other, with the camera, and with what the picture shows.
#include "core/grid_check.h"
#include "core/number_text.h"
#include "core/setup_file.h"
#include "core/text_file.h"
#include "core/transform.h"
#include "passgen/pass_generator.h"
#include "passgen/pass_renderer.h"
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

        // The guide and skier buoys: where the camera puts the standard positions.
        QCOMPARE(t.guideBuoys.size(), std::size_t(12));
        QCOMPARE(t.skierBuoys.size(), std::size_t(6));
        QCOMPARE(t.guideBuoys[0].course, (PlanePoint{0.1, -27}));
        QCOMPARE(t.guideBuoys[11].course, (PlanePoint{2.4, -232}));
        QCOMPARE(t.skierBuoys[0].course, (PlanePoint{12.75, -27}));
        QCOMPARE(t.skierBuoys[1].course, (PlanePoint{-10.25, -68}));
        QVERIFY(t.guideBuoys == g.truth.guideBuoys && t.skierBuoys == g.truth.skierBuoys);
        for (const CourseBuoyTruth& b : t.guideBuoys) {
            const auto course = imageToCourse(t.coefficients, {b.imageX, b.imageY});
            QVERIFY(course && distanceBetween(*course, b.course) < 1e-6);
        }

        // The picture: the red gate buoys and the yellow guide buoys where the
        // camera puts them, after compression, on the frame where the boat is
        // furthest beyond the far gate (nearer, it hides the far gate from the
        // camera on the centre line); and the yellow ball on top of the pylon.
        const int beyond = s.direction == PassDirection::Toward ? 1 : s.frameCount;
        const VideoFrame still = opened.source->frame(beyond);
        QVERIFY(still.ok());
        for (int k = 1; k <= 4; ++k) {
            const GateBuoyValues& b = t.gateBuoy(k);
            QVERIFY2(foundNear(still.image, nearestPixel(b.imageX), nearestPixel(b.imageY), red),
                     qPrintable(QStringLiteral("gate buoy %1").arg(k)));
        }
        // The near guide buoys, large enough to be seen after compression at this size.
        for (const std::size_t k : {std::size_t(5), std::size_t(11)}) {
            const CourseBuoyTruth& b = t.guideBuoys[k];
            QVERIFY2(foundNear(still.image, nearestPixel(b.imageX), nearestPixel(b.imageY) - 2, yellow),
                     qPrintable(QStringLiteral("guide buoy %1").arg(k + 1)));
        }
        const int middle = (s.entranceFrame + s.exitFrame) / 2;
        const VideoFrame frame = opened.source->frame(middle);
        QVERIFY(frame.ok());
        const BoatTruth& boat = t.frame(middle);
        const auto ball = t.camera.project({boat.x, boat.y, 2.06});
        QVERIFY(ball);
        QVERIFY(foundNear(frame.image, int(std::lround(ball->x())), int(std::lround(ball->y())), yellow));
    }

    // The exact transform of the camera is also what the program's own solve
    // makes of the four gate buoys: both put any water point back in place.
    void theCoefficientsAreTheCamerasAndTheSolveAgrees_data() {
        QTest::addColumn<int>("lens");
        QTest::newRow("standard") << int(PassLens::Standard);
        QTest::newRow("wide") << int(PassLens::Wide);
    }
    void theCoefficientsAreTheCamerasAndTheSolveAgrees() {
        QFETCH(int, lens);
        PassSettings settings;
        settings.lens = PassLens(lens);
        const PassTruth t = passTruth(settings);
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

        // The swing points to each buoy in turn: buoy 1 on the side of larger
        // x coming toward the camera, of smaller x going away.
        for (PassDirection direction : {PassDirection::Toward, PassDirection::Away}) {
            PassSettings s;
            s.direction = direction;
            s.buoySwing = 0.3;
            const double toBuoy1 = direction == PassDirection::Toward ? 1 : -1;
            for (int b = 1; b <= 6; ++b) {
                const double d = 27 + 41 * (b - 1);
                const double towardBuoy = (b % 2 == 1 ? 1 : -1) * toBuoy1;
                QCOMPARE(boatDeviation(s, d) - passDeviation(s.seed, d), towardBuoy * 0.3);
            }
            QCOMPARE(boatDeviation(s, 0.0), passDeviation(s.seed, 0.0));  // faded out at the gates
            QCOMPARE(boatDeviation(s, 259.0), passDeviation(s.seed, 259.0));
        }
    }

    // The default camera frames the course as a record asks: the far gate at
    // least 1/6 of the frame's width, so loading its setup file gives no
    // back-ratio warning; the wide camera's does.
    void theStandardCameraMeetsTheBackRatioRuleAndTheWideOneDoesNot() {
        for (PassLens lens : {PassLens::Standard, PassLens::Wide}) {
            PassSettings s;
            s.lens = lens;
            const PassTruth t = passTruth(s);
            // The official clicks whole pixels: the marks as the screen stores them.
            const auto field = [&](int k) { return numberText(15 * std::round(t.gateBuoy(k).imageX / 15)); };
            const GridCheck check = grid_check(field(2), field(4), field(1), field(3), plainNumberText(s.size.width()));
            QVERIFY(check.measured);
            QCOMPARE(!check.warning, lens == PassLens::Standard);
            if (lens == PassLens::Standard) QVERIFY(check.backRatio >= kMinimumBackRatio);
            // Both gates lie inside the picture.
            for (int k = 1; k <= 4; ++k) {
                QVERIFY(t.gateBuoy(k).imageX > 0 && t.gateBuoy(k).imageX < 15 * (s.size.width() - 1));
                QVERIFY(t.gateBuoy(k).imageY > 0 && t.gateBuoy(k).imageY < 15 * (s.size.height() - 1));
            }
        }
    }

    // Every pass the generator makes shows its four gate buoys, whatever the
    // picture's shape and size, with either camera and on every frame, shaken
    // or not: far enough inside the picture for the official to click them.
    // Settings whose shake would take a buoy out of the picture are refused.
    void everyPassShowsItsFourGateBuoys_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("lens");
        for (QSize size : {QSize(64, 48), QSize(320, 240), QSize(640, 480), QSize(720, 480), QSize(720, 576),
                           QSize(1280, 720), QSize(1920, 1080), QSize(2560, 1080), QSize(3840, 2160), QSize(4096, 4096),
                           QSize(480, 640), QSize(1080, 1920), QSize(4096, 48)})
            for (PassLens lens : {PassLens::Standard, PassLens::Wide})
                QTest::newRow(qPrintable(QStringLiteral("%1x%2 %3").arg(size.width()).arg(size.height())
                                             .arg(lens == PassLens::Standard ? "standard" : "wide")))
                    << size << int(lens);
    }
    void everyPassShowsItsFourGateBuoys() {
        QFETCH(QSize, size);
        QFETCH(int, lens);
        constexpr double kMargin = 4;  // pixels between a buoy's centre and the picture's edge
        for (const double shake : {0.0, 2.0, 20.0}) {
            PassSettings s;
            s.size = size;
            s.lens = PassLens(lens);
            s.shakePixels = shake;
            s.shakeShare = 1;
            const QString refused = checkPassSettings(s);
            if (!refused.isEmpty()) {
                // Only a shake can be too much for a picture, never the picture alone.
                QVERIFY2(shake > 0 && refused.contains(QStringLiteral("shake")), qPrintable(refused));
                continue;
            }
            const PassTruth t = passTruth(s);
            for (int n = 1; n <= s.frameCount; n += 7)
                for (int k = 1; k <= 4; ++k) {
                    const GateBuoyValues& b = t.gateBuoy(k);
                    const auto at = t.imageOf(n, {b.surveyX, b.surveyY});
                    QVERIFY(at);
                    const QPointF pixel(at->x / 15, at->y / 15);
                    QVERIFY2(pixel.x() >= kMargin && pixel.y() >= kMargin && pixel.x() <= size.width() - 1 - kMargin &&
                                 pixel.y() <= size.height() - 1 - kMargin,
                             qPrintable(QStringLiteral("shake %1, frame %2: gate buoy %3 at %4, %5")
                                            .arg(shake).arg(n).arg(k).arg(pixel.x()).arg(pixel.y())));
                }
        }
        // The sizes the README and the issue name, without shake, are never refused.
        PassSettings plain;
        plain.size = size;
        plain.lens = PassLens(lens);
        QVERIFY(checkPassSettings(plain).isEmpty());
    }

    // A shaken frame is the still picture moved by the frame's shake.
    void aShakenFrameIsTheStillPictureMoved() {
        PassSettings s = smallPass(PassDirection::Toward, PassCodec::Mjpeg);
        s.size = QSize(640, 480);
        PassTruth t = passTruth(s);
        const QImage still = PassRenderer(t).frame(1);
        t.boat[0].shakeX = 5;
        t.boat[0].shakeY = -3;
        const QImage moved = PassRenderer(t).frame(1);
        // A turn of 5 pixels in 29440 moves the middle of the picture as one.
        int differing = 0, compared = 0;
        for (int y = 180; y < 300; y += 3)
            for (int x = 240; x < 400; x += 3, ++compared) {
                const QRgb a = still.pixel(x, y), b = moved.pixel(x + 5, y - 3);
                if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 6)
                    ++differing;
            }
        QVERIFY2(differing * 100 < compared, qPrintable(QStringLiteral("%1 of %2").arg(differing).arg(compared)));
        QVERIFY(still != moved);
        // The truth's image positions of a shaken frame follow the shake.
        s.shakePixels = 2;
        s.shakeShare = 1;
        t = passTruth(s);
        for (int n = 1; n <= s.frameCount; ++n) {
            const BoatTruth& b = t.frame(n);
            QVERIFY(b.shaken());
            QVERIFY(std::abs(std::hypot(b.shakeX, b.shakeY) - 2) < 1e-12);
            const PlanePoint centre = t.imageOf(n, {1.25, -129.5}).value();
            const PlanePoint stillCentre = t.imageOf(n, {1.25, -129.5}).value();
            QCOMPARE(centre, stillCentre);
            const auto unshaken = t.camera.waterToTwips().apply({b.x, b.y}).value();
            QVERIFY(std::abs(b.imageX - unshaken.x - 15 * b.shakeX) < 15 * 0.05);
            QVERIFY(std::abs(b.imageY - unshaken.y - 15 * b.shakeY) < 15 * 0.05);
        }
        // Half the frames of a pass with the default share.
        s.shakeShare = 0.5;
        s.frameCount = 400;
        s.exitFrame = 380;
        s.entranceFrame = 20;
        int shaken = 0;
        for (const BoatTruth& b : passTruth(s).boat) shaken += b.shaken();
        QVERIFY(shaken > 160 && shaken < 240);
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
        // Frames of 6.475 m enough to bring the boat within 15 m of the camera
        // beyond the near gate.
        const int tooMany =
            int(std::ceil((lensSettings(PassLens::Standard).behindNearGate - 15) / (259.0 / 40))) + 1;
        PassSettings pastTheCamera = s;
        pastTheCamera.frameCount = s.exitFrame + tooMany;
        PassSettings startBehindTheCamera = s;
        startBehindTheCamera.direction = PassDirection::Away;
        startBehindTheCamera.entranceFrame = 1 + tooMany;
        startBehindTheCamera.exitFrame = startBehindTheCamera.entranceFrame + 40;
        startBehindTheCamera.frameCount = startBehindTheCamera.exitFrame;
        PassSettings tooMuchShake = s;
        tooMuchShake.shakePixels = 20.5;
        PassSettings tooMuchSwing = s;
        tooMuchSwing.buoySwing = 1.5;
        QTest::newRow("exit not after entrance") << exitFirst << "The exit frame must come after the entrance frame.";
        QTest::newRow("video ends before the exit")
            << shortVideo << "The video must hold the exit frame and at most 100000 frames.";
        QTest::newRow("odd width") << oddSize << "The size must be even numbers from 64 x 48 to 4096 x 4096 pixels.";
        QTest::newRow("no frame rate") << noFps << "The frame rate must be 1 to 240 frames per second.";
        QTest::newRow("toward, runs over the camera") << pastTheCamera << "The boat would come closer than 15 m";
        QTest::newRow("away, starts behind the camera")
            << startBehindTheCamera << "The boat would come closer than 15 m";
        QTest::newRow("shake over 20 pixels") << tooMuchShake << "The shake must be 0 to 20 pixels.";
        QTest::newRow("swing over 1 m") << tooMuchSwing << "The swing toward the buoys must be 0 to 1 m.";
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
        QTest::newRow("not a truth file") << "Wakeline pass truth 2"
                                          << "Something else"
                                          << "line 1: not a Wakeline";
        QTest::newRow("no exit") << "exit 45\r\n"
                                 << ""
                                 << "line 39: no \"exit N\" line before the frames";
        QTest::newRow("no lens") << "lens standard\r\n"
                                 << ""
                                 << "line 39: no \"lens standard|wide\" line before the frames";
        QTest::newRow("a guide buoy out of order") << "guide 3 "
                                                   << "guide 4 "
                                                   << "line 40: guide line 3 is not \"guide 3 X Y x y\"";
        QTest::newRow("a skier buoy missing") << "skier 6 "
                                              << "skierbuoy 6 "
                                              << "line 40: no 6 \"skier\" lines before the frames";
        QTest::newRow("a tenth coefficient") << "coefficients "
                                             << "coefficients 1 "
                                             << "line 40: no \"coefficients\" line with 8 numbers";
        QTest::newRow("frame out of order") << "frame 2 "
                                            << "frame 3 "
                                            << "line 41: expected the line of frame 2";
        QTest::newRow("a frame without its shake") << " 0 0\r\nframe 5 "
                                                   << "\r\nframe 5 "
                                                   << "line 43: expected the line of frame 4";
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
        QCOMPARE(cut.error, std::string("line 87: the file ends before frame 48"));
    }

    void theProgramWritesThePassFromItsOptionsAndRefusesBadOnes() {
        const QString folder = dir_.filePath("program");
        QProcess p;
        p.start(WAKELINE_PASSGEN_BINARY,
                {"--direction", "away", "--size", "160x120", "--entrance-frame", "3", "--exit-frame", "43", "--frames",
                 "44", "--seed", "3", "--codec", "mpeg4", "--camera", "wide", "--swing", "0.25", "--shake", "1.5",
                 "--shake-share", "0.25", "--out", folder, "--name", "cli"});
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitCode(), 0);
        const TruthFileRead read = parseTruthFile(readText(folder + "/cli.truth.txt"));
        QVERIFY2(read.truth, read.error.c_str());
        QVERIFY(read.truth->settings.direction == PassDirection::Away);
        QVERIFY(read.truth->settings.codec == PassCodec::Mpeg4);
        QCOMPARE(read.truth->settings.size, QSize(160, 120));
        QCOMPARE(read.truth->settings.frameCount, 44);
        QCOMPARE(read.truth->settings.seed, 3u);
        QVERIFY(read.truth->settings.lens == PassLens::Wide);
        QCOMPARE(read.truth->settings.buoySwing, 0.25);
        QCOMPARE(read.truth->settings.shakePixels, 1.5);
        QCOMPARE(read.truth->settings.shakeShare, 0.25);
        // The setup file's description is one field for every reader of the
        // format, including one that splits lines at commas.
        const SetupFileRead setup = readSetupFile((folder + "/cli.ipt").toStdString());
        QVERIFY(setup.ok());
        QCOMPARE(setup.data->description,
                 std::string("Generated pass camera 50 m behind the near gate and 4 m above the water with a focal "
                             "length of 640 px"));
        QVERIFY(setup.data->description.find_first_of(",\"") == std::string::npos);
        QVERIFY(QFile::exists(folder + "/cli.avi") && QFile::exists(folder + "/cli.ipt"));

        for (const QStringList& args :
             {QStringList{"--direction", "sideways"}, QStringList{"--size", "640"}, QStringList{"--fps", "abc"},
              QStringList{"--exit-frame", "10"}, QStringList{"--camera", "fisheye"}, QStringList{"--shake", "21"},
              QStringList{"--swing", "-0.1"}, QStringList{"--shake-share", "x"}}) {
            p.start(WAKELINE_PASSGEN_BINARY, args + QStringList{"--out", dir_.filePath("bad")});
            QVERIFY(p.waitForFinished(120000));
            QCOMPARE(p.exitCode(), 2);
            QVERIFY(!QFile::exists(dir_.filePath("bad/pass.avi")));
        }
    }
};

QTEST_MAIN(PassGeneratorTest)
#include "passgen_test.moc"
