// The video source gives frame N exactly, for every codec: random positions,
// every step back and forward across keyframes, the first and the last frame;
// and clear errors for files it cannot use.
#include "platform/video_source.h"
#include "platform/picture_conversion.h"
#include "test_videos.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>
#include <cstring>
#include <map>
#include <memory>

using namespace wl;
using namespace wl::test;

namespace {

const QSize kSmall(160, 120);

// FFV1 whose pictures between keyframes go on from the coder states of the one before.
AviWriterSettings ffv1WithKeyframesEvery(int interval) {
    AviWriterSettings s = videoSettings(AviCodec::Ffv1, kSmall);
    s.ffv1KeyframeInterval = interval;
    return s;
}

// Every codec the source is checked with: keyframe interval, B-frames, open GOP.
const TestVideo kVideos[] = {
    {"mjpeg", videoSettings(AviCodec::Mjpeg, kSmall), 40},
    {"mpeg4 B-frames open GOP 250", videoSettings(AviCodec::Mpeg4, kSmall, 250, 2, true), 520},
    {"mpeg4 B-frames closed GOP 60", videoSettings(AviCodec::Mpeg4, kSmall, 60, 3, false), 130},
    {"h264 B-frames GOP 100", videoSettings(AviCodec::H264, kSmall, 100, 3, false), 230},
    {"h264 B-frames open GOP 50", videoSettings(AviCodec::H264, kSmall, 50, 3, true), 130},
    {"mpeg2 B-frames GOP 30", videoSettings(AviCodec::Mpeg2, kSmall, 30, 2, true), 70},
    {"msmpeg4v2 GOP 25", videoSettings(AviCodec::MsMpeg4v2, kSmall, 25), 60},
    {"msmpeg4v3 GOP 25", videoSettings(AviCodec::MsMpeg4v3, kSmall, 25), 60},
    {"ffv1", videoSettings(AviCodec::Ffv1, kSmall), 30},
    {"ffv1 keyframe every 5", ffv1WithKeyframesEvery(5), 30},
    {"huffyuv", videoSettings(AviCodec::HuffYuv, kSmall), 20},
    {"utvideo", videoSettings(AviCodec::UtVideo, kSmall), 20},
    {"raw", videoSettings(AviCodec::Raw, kSmall), 20},
    {"dv", videoSettings(AviCodec::Dv, QSize(720, 576)), 12},
    {"h264 MP4 B-frames GOP 50", mp4Settings(AviCodec::H264, kSmall, 50, 3, false), 130},
    {"h264 MP4 B-frames open GOP 40", mp4Settings(AviCodec::H264, kSmall, 40, 2, true), 100},
    {"mpeg4 MP4 B-frames GOP 30", mp4Settings(AviCodec::Mpeg4, kSmall, 30, 2, false), 70},
    {"mjpeg MP4", mp4Settings(AviCodec::Mjpeg, kSmall), 20},
};

}  // namespace

class VideoSourceTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString path(const QString& name) const { return dir_.filePath(name); }

    // Frame n of the source carries the code n.
    static void expectFrame(VideoSource& source, int n, const char* how) {
        const VideoFrame f = source.frame(n);
        QVERIFY2(f.ok(), qPrintable(QStringLiteral("%1 frame %2: %3").arg(how).arg(n).arg(f.detail)));
        QCOMPARE(f.image.size(), QSize(source.info().width, source.info().height));
        const int code = frameCodeOf(f.image);
        if (code != n) QFAIL(qPrintable(QStringLiteral("%1 frame %2 shows frame %3").arg(how).arg(n).arg(code)));
    }

    // Every frame of a file reached straight after opening, stepping forward
    // from the first frame and stepping back from the last, with nothing kept
    // in between: the same picture, or the same error, every time.
    static void expectTheSameByEveryRoute(const QString& file) {
        VideoSourceOptions options;
        options.cacheBytes = 1;
        options.decoderThreads = 1;
        auto reach = [&](int n, int from) -> VideoFrame {
            OpenedVideo v = openVideoFile(file, options);
            if (!v.source) return {};
            const int step = from <= n ? 1 : -1;
            for (int m = from; m != n; m += step) v.source->decode(m);
            return v.source->frame(n);
        };
        OpenedVideo v = openVideoFile(file, options);
        if (!v.source) return;
        const int last = v.source->info().frameCount;
        v.source.reset();
        for (int n = 1; n <= last; ++n) {
            const VideoFrame straight = reach(n, n);
            for (const int from : {1, last}) {
                const VideoFrame f = reach(n, from);
                const QString at = QStringLiteral("frame %1 reached from frame %2").arg(n).arg(from);
                QVERIFY2(f.error == straight.error,
                         qPrintable(at + QStringLiteral(": error %1, straight %2").arg(int(f.error)).arg(int(straight.error))));
                QVERIFY2(f.image == straight.image, qPrintable(at + " is another picture than straight"));
            }
        }
    }

    std::unique_ptr<VideoSource> open(const QString& name, VideoSourceOptions options = {}) {
        OpenedVideo v = openVideoFile(path(name), options);
        if (!v.source) qWarning("%s: %s", qPrintable(name), qPrintable(describeVideoError(v.error, name, v.detail)));
        return std::move(v.source);
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        for (const TestVideo& v : kVideos) {
            const QString error = writeCodedVideo(path(fileNameOf(v.name)), v.settings, v.frames);
            QVERIFY2(error.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(v.name, error)));
        }
    }

    void everyCodecGivesTheExactFrame_data() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(std::size(kVideos)); ++i) QTest::newRow(kVideos[i].name) << i;
    }
    void everyCodecGivesTheExactFrame() {
        QFETCH(int, index);
        const TestVideo& v = kVideos[index];
        const QString file = fileNameOf(v.name);
        auto source = open(file);
        QVERIFY(source);
        QCOMPARE(source->info().frameCount, v.frames);
        QCOMPARE(source->info().width, v.settings.size.width());
        QCOMPARE(source->info().height, v.settings.size.height());
        QVERIFY(qAbs(source->info().fps - double(v.settings.fpsNumerator) / v.settings.fpsDenominator) < 1e-6);
        QVERIFY(!source->info().codecName.isEmpty());

        // First, last, and random positions in a random order.
        expectFrame(*source, 1, "first");
        expectFrame(*source, v.frames, "last");
        QRandomGenerator random(20260101u + index);
        for (int i = 0; i < 30; ++i) expectFrame(*source, 1 + int(random.bounded(v.frames)), "random");
        expectFrame(*source, 1, "first again");
        expectFrame(*source, v.frames, "last again");

        // Every step back and forward across each keyframe, from a fresh source
        // each time so that nothing of the other side is decoded yet.
        const int interval = v.settings.keyframeInterval;
        const bool inter = v.settings.codec == AviCodec::Mpeg4 || v.settings.codec == AviCodec::H264 ||
                           v.settings.codec == AviCodec::Mpeg2 || v.settings.codec == AviCodec::MsMpeg4v2 ||
                           v.settings.codec == AviCodec::MsMpeg4v3;
        QList<int> keyframes;
        if (inter)
            for (int k = 1 + interval; k <= v.frames; k += interval) keyframes << k;
        else
            keyframes << v.frames / 2;
        for (int k : keyframes) {
            auto back = open(file);
            for (int n = qMin(v.frames, k + 4); n >= qMax(1, k - 5); --n) expectFrame(*back, n, "step back");
            auto forward = open(file);
            for (int n = qMax(1, k - 5); n <= qMin(v.frames, k + 4); ++n) expectFrame(*forward, n, "step forward");
        }
        // A long walk back through a whole GOP and forward again.
        auto walk = open(file);
        const int end = qMin(v.frames, (keyframes.isEmpty() ? v.frames : keyframes.last()) + 2);
        for (int n = end; n >= qMax(1, end - interval - 4); --n) expectFrame(*walk, n, "walk back");
        for (int n = qMax(1, end - interval - 4); n <= v.frames; ++n) expectFrame(*walk, n, "walk forward");
    }

    // Stepping forward after a far frame, or after a run of steps back, goes
    // on from the frame before: it never decodes the GOP again from its
    // keyframe for every step. Counted in packets decoded, at an operator's
    // pace (the worker has time for its background work between steps).
    void stepsForwardAfterAFarFrameGoOnFromTheFrameBefore_data() {
        QTest::addColumn<int>("codec");
        QTest::addColumn<bool>("stepsBack");
        for (const AviCodec codec : {AviCodec::H264, AviCodec::Mpeg4})
            for (const bool back : {false, true})
                QTest::addRow("%s, %s", qPrintable(aviCodecName(codec)), back ? "after steps back" : "after a far frame")
                    << int(codec) << back;
    }
    void stepsForwardAfterAFarFrameGoOnFromTheFrameBefore() {
        QFETCH(int, codec);
        QFETCH(bool, stepsBack);
        // Pictures large enough that decoding half a GOP takes longer than
        // the pause between two steps.
        constexpr int kGop = 100, kFrames = 250;
        const auto c = static_cast<AviCodec>(codec);
        const QString name = QStringLiteral("steps-%1.avi").arg(aviCodecName(c));
        if (!QFileInfo::exists(path(name)))
            QCOMPARE(writeCodedVideo(path(name), videoSettings(c, QSize(640, 480), kGop, 2, false), kFrames), QString());
        const int far = kFrames - 5, start = kGop + kGop / 2;
        auto source = open(name);
        QVERIFY(source);
        expectFrame(*source, far, "far");
        if (stepsBack)
            for (int n = far - 1; n >= far - 30; --n) {
                expectFrame(*source, n, "step back");
                QTest::qWait(10);
            }
        expectFrame(*source, start, "back to");
        const std::uint64_t before = source->packetsDecoded();
        constexpr int kSteps = 20;
        for (int n = start + 1; n <= start + kSteps; ++n) {
            QTest::qWait(20);
            expectFrame(*source, n, "step forward");
        }
        const std::uint64_t packets = source->packetsDecoded() - before;
        // The frames stepped to, those read ahead, and those the decoder holds back.
        QVERIFY2(packets <= kSteps + 16, qPrintable(QStringLiteral("%1 packets for %2 steps").arg(packets).arg(kSteps)));
    }

    void aSmallCacheStillGivesTheExactFrame_data() {
        QTest::addColumn<int>("index");
        for (int i : {0, 1}) QTest::newRow(kVideos[i].name) << i;
    }
    void aSmallCacheStillGivesTheExactFrame() {
        // Room for a few 160 x 120 pictures: frames are evicted and decoded again.
        QFETCH(int, index);
        VideoSourceOptions options;
        options.cacheBytes = 12 * (160 * 120 * 3 / 2 + 4096);
        const int last = kVideos[index].frames;
        auto source = open(fileNameOf(kVideos[index].name), options);
        QVERIFY(source);
        const int from = qMin(262, last), to = qMax(1, from - 32);
        for (int n = from; n >= to; --n) expectFrame(*source, n, "small cache back");
        QRandomGenerator random(7);
        for (int i = 0; i < 15; ++i) expectFrame(*source, 1 + int(random.bounded(last)), "small cache random");
        for (int n = to + 10; n <= from; ++n) expectFrame(*source, n, "small cache forward");
    }

    void theCacheCapCountsWhatTheDecodersKeepToo_data() {
        QTest::addColumn<int>("index");
        for (int i : {0, 3, 4}) QTest::newRow(kVideos[i].name) << i;
    }
    void theCacheCapCountsWhatTheDecodersKeepToo() {
        // A cap with room for 40 converted 160 x 120 pictures: once the
        // decoders' buffers, the pictures on their way and the spare buffers
        // are counted, the cache keeps fewer, and the whole stays in the cap.
        QFETCH(int, index);
        const std::size_t image = 160 * 120 * 4;
        VideoSourceOptions options;
        options.cacheBytes = 40 * image;
        auto source = open(fileNameOf(kVideos[index].name), options);
        QVERIFY(source);
        const std::size_t spares = ff::PictureConverter::spareStoreBytes(image);
        QVERIFY(source->memoryBytes() > spares);
        const int last = qMin(kVideos[index].frames, 90);
        auto kept = [&](int n) {
            const std::size_t bytes = source->memoryBytes();
            return bytes <= options.cacheBytes
                       ? QString()
                       : QStringLiteral("frame %1: %2 bytes kept, cap %3").arg(n).arg(bytes).arg(options.cacheBytes);
        };
        for (int n = 1; n <= last; ++n) {
            expectFrame(*source, n, "forward");
            QVERIFY2(kept(n).isEmpty(), qPrintable(kept(n)));
        }
        QTest::qWait(100);  // the reading ahead
        QVERIFY2(kept(last).isEmpty(), qPrintable(kept(last)));
        const int back = qMax(1, last - 50);
        for (int n = last - 1; n >= back; --n) {
            expectFrame(*source, n, "back");
            QVERIFY2(kept(n).isEmpty(), qPrintable(kept(n)));
        }
        QTest::qWait(100);
        QVERIFY2(kept(back).isEmpty(), qPrintable(kept(back)));
    }

    void prefetchedFramesAreTheRightOnes_data() {
        QTest::addColumn<int>("index");
        for (int i : {0, 3, 4}) QTest::newRow(kVideos[i].name) << i;
    }
    void prefetchedFramesAreTheRightOnes() {
        QFETCH(int, index);
        const int last = kVideos[index].frames;
        auto source = open(fileNameOf(kVideos[index].name));
        QVERIFY(source);
        for (int n : {last * 3 / 4, last / 5, last - 1}) source->prefetch(n);
        source->prefetch(last / 2 + 2, last / 2);  // a measuring frame and the two after it
        QTest::qWait(100);
        for (int n : {last * 3 / 4, last * 3 / 4 - 1, last / 5, last / 5 + 1, last - 1, last, last / 2 + 2,
                      last / 2 + 1, last / 2})
            expectFrame(*source, n, "after prefetch");
        source->prefetch(0);
        source->prefetch(100000);
        source->prefetch(-5, 0);
        source->prefetch(last + 1, last + 40);
    }

    void aFrameDecodedWithoutItsPictureShowsLater() {
        for (int index : {0, 1}) {
            auto source = open(fileNameOf(kVideos[index].name));
            QVERIFY(source);
            const int last = kVideos[index].frames;
            for (int n : {last / 2, 3, last}) {
                QVERIFY(source->decode(n).ok());
                expectFrame(*source, n, "decoded, then shown");
            }
            const FrameStatus outside = source->decode(last + 1);
            QCOMPARE(outside.error, VideoError::FrameOutOfRange);
            QCOMPARE(outside.detail, QString::number(last + 1));
        }
    }

    // A frame shown again is the image converted the first time (the same
    // memory), and a dropped frame shows the picture before it, whichever of
    // the two is shown first.
    void aFrameShownAgainIsTheImageKept_data() {
        QTest::addColumn<int>("codec");
        QTest::addColumn<bool>("droppedFirst");
        for (const AviCodec codec : {AviCodec::Mjpeg, AviCodec::Dv, AviCodec::Ffv1, AviCodec::Raw, AviCodec::Mpeg4})
            for (const bool droppedFirst : {false, true})
                QTest::addRow("%s, %s shown first", qPrintable(aviCodecName(codec)), droppedFirst ? "dropped frame" : "its picture")
                    << int(codec) << droppedFirst;
    }
    void aFrameShownAgainIsTheImageKept() {
        QFETCH(int, codec);
        QFETCH(bool, droppedFirst);
        const auto c = static_cast<AviCodec>(codec);
        const QString name = QStringLiteral("dropped-%1.avi").arg(aviCodecName(c));
        if (!QFileInfo::exists(path(name)))
            QCOMPARE(writeFaultyCodedVideo(path(name), videoSettings(c, c == AviCodec::Dv ? QSize(720, 480) : kSmall, 4),
                                           12, {7}, {}),
                     QString());
        auto source = open(name);
        QVERIFY(source);
        const int order[] = {droppedFirst ? 7 : 6, droppedFirst ? 6 : 7};
        QImage shown[2];
        for (int i = 0; i < 2; ++i) {
            const VideoFrame f = source->frame(order[i]);
            QVERIFY2(f.ok(), qPrintable(f.detail));
            QCOMPARE(frameCodeOf(f.image), 6);
            shown[i] = f.image;
        }
        QCOMPARE(shown[0], shown[1]);
        for (int i = 0; i < 2; ++i) {
            const VideoFrame again = source->frame(order[i]);
            QVERIFY(again.ok());
            QCOMPARE(static_cast<const QImage&>(again.image).constBits(), static_cast<const QImage&>(shown[i]).constBits());
        }
        expectFrame(*source, 8, "after the dropped frame");
    }

    void framesOutsideTheVideoAreRefused() {
        auto source = open(fileNameOf(kVideos[0].name));
        QVERIFY(source);
        for (int n : {0, -1, 41, 100000}) {
            const VideoFrame f = source->frame(n);
            QCOMPARE(f.error, VideoError::FrameOutOfRange);
            QVERIFY(f.image.isNull());
            QCOMPARE(describeVideoError(f.error, {}, f.detail), QStringLiteral("Frame %1 is not in the video.").arg(n));
        }
        expectFrame(*source, 40, "after refusals");
    }

    void filesThatCannotBeOpenedGiveAClearError_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");  // empty name: no such file
        QTest::addColumn<int>("error");
        QTest::newRow("missing") << "missing.avi" << QByteArray() << int(VideoError::FileNotFound);
        QTest::newRow("empty") << "empty.avi" << QByteArray("") << int(VideoError::UnknownFormat);
        QTest::newRow("text") << "notes.avi" << QByteArray("This is not a video.\r\n") << int(VideoError::UnknownFormat);
        QTest::newRow("folder") << "folder.avi" << QByteArray("/") << int(VideoError::NotReadable);
        QTest::newRow("riff header only") << "header.avi" << QByteArray("RIFF\x10\0\0\0AVI LIST", 16)
                                          << int(VideoError::UnknownFormat);
    }
    void filesThatCannotBeOpenedGiveAClearError() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(int, error);
        const QString p = path(name);
        if (content == "/") QVERIFY(QDir().mkpath(p));
        else if (!content.isNull()) {
            QFile f(p);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        const OpenedVideo v = openVideoFile(p);
        QVERIFY(!v.source);
        if (int(v.error) != error && !(error == int(VideoError::UnknownFormat) && v.error == VideoError::NoFrames))
            QFAIL(qPrintable(QStringLiteral("error %1: %2").arg(int(v.error)).arg(describeVideoError(v.error, p, v.detail))));
        const QString text = describeVideoError(v.error, p, v.detail);
        QVERIFY2(text.contains(p), qPrintable(text));
        QVERIFY(text.endsWith('.'));
    }

    void unreadableFileIsReported() {
        if (geteuid() == 0) QSKIP("root reads every file");
        const QString p = path("locked.avi");
        QVERIFY(QFile::copy(path(fileNameOf(kVideos[0].name)), p));
        QFile::setPermissions(p, QFileDevice::WriteOwner);
        const OpenedVideo v = openVideoFile(p);
        QVERIFY(!v.source);
        QCOMPARE(v.error, VideoError::NotReadable);
    }

    void whatIsNotAFileIsRefusedAtOnce_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("words");
        QTest::newRow("named pipe") << "fifo" << "it is a named pipe, not a file";
        QTest::newRow("device") << "/dev/null" << "it is a device, not a file";
        QTest::newRow("folder") << "folder" << "it is a folder";
    }
    void whatIsNotAFileIsRefusedAtOnce() {
        QFETCH(QString, kind);
        QFETCH(QString, words);
        QString p = kind;
        if (kind == "fifo") {
            // Opening a named pipe for reading waits for a writer that never comes.
            p = path("pipe.avi");
            QVERIFY(mkfifo(QFile::encodeName(p).constData(), 0600) == 0);
        } else if (kind == "folder") {
            p = path("a folder.avi");
            QVERIFY(QDir().mkpath(p));
        }
        const OpenedVideo v = openVideoFile(p);
        QVERIFY(!v.source);
        QCOMPARE(v.error, VideoError::NotReadable);
        QCOMPARE(describeVideoError(v.error, p, v.detail), QStringLiteral("The video %1 cannot be read (%2).").arg(p, words));
    }

    void aReadErrorIsReported() {
        // A regular file whose reading fails: this process's memory at address 0.
        const OpenedVideo v = openVideoFile(QStringLiteral("/proc/self/mem"));
        QVERIFY(!v.source);
        QCOMPARE(v.error, VideoError::NotReadable);
        QVERIFY2(v.detail.contains("Input/output error"), qPrintable(v.detail));
    }

    void waitsOnTheDecoderEndInTime() {
        // A frame far from its keyframe takes far longer than a millisecond to
        // decode: the wait ends with TimedOut, the decoding is broken off, and
        // nothing wrong is kept.
        const QString file = path("long_gop.avi");
        QVERIFY(writeCodedVideo(file, videoSettings(AviCodec::Mpeg4, QSize(320, 240), 300, 2, false), 300).isEmpty());
        VideoSourceOptions quick;
        quick.frameLimit = std::chrono::milliseconds(1);
        auto source = open("long_gop.avi", quick);
        QVERIFY(source);
        const VideoFrame f = source->frame(290);
        QCOMPARE(f.error, VideoError::TimedOut);
        QVERIFY(f.image.isNull());
        QCOMPARE(describeVideoError(f.error, "v.avi", f.detail),
                 QStringLiteral("The video v.avi did not answer in time (frame 290 took more than 0.001 seconds); the "
                                "disk or network it is on may not be responding."));
        // Decoded in the background, the frame comes right.
        VideoFrame later = f;
        for (int i = 1; i <= 10 && !later.ok(); ++i) {
            source->prefetch(290);
            QTest::qWait(200 * i);  // asking before it is decoded breaks it off again
            later = source->frame(290);
        }
        QVERIFY2(later.ok(), qPrintable(later.detail));
        QCOMPARE(frameCodeOf(later.image), 290);
        expectFrame(*source, 1, "after a time-out");

        // Opening ends in time too.
        VideoSourceOptions impatient;
        impatient.openLimit = std::chrono::milliseconds(0);
        const OpenedVideo v = openVideoFile(file, impatient);
        QVERIFY(!v.source);
        QCOMPARE(v.error, VideoError::TimedOut);
        QCOMPARE(v.detail, QStringLiteral("opening it took more than 0 seconds"));
    }

    // With a stall limit, a frame that takes longer to decode than the frame
    // limit comes all the same: only a read that stops ends the wait.
    void aStallLimitWaitsForAFrameAsLongAsDecodingGoesOn() {
        const QString file = path("long_decode.avi");
        QVERIFY(writeCodedVideo(file, videoSettings(AviCodec::H264, QSize(640, 480), 400, 2, false), 400).isEmpty());
        VideoSourceOptions options;
        options.frameLimit = std::chrono::milliseconds(1);
        options.stallLimit = std::chrono::seconds(5);
        auto source = open("long_decode.avi", options);
        QVERIFY(source);
        expectFrame(*source, 395, "after a long decode");
        expectFrame(*source, 3, "back at the start");
    }

    void truncatedFilesGiveRightFramesOrErrors_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("kept");
        for (int i : {0, 1, 3})
            for (double kept : {0.001, 0.02, 0.5, 0.97}) {
                const QByteArray row = QByteArray(kVideos[i].name) + " kept " + QByteArray::number(kept);
                QTest::newRow(row.constData()) << i << kept;
            }
    }
    void truncatedFilesGiveRightFramesOrErrors() {
        QFETCH(int, index);
        QFETCH(double, kept);
        const QString from = path(fileNameOf(kVideos[index].name));
        const QString to = path(QStringLiteral("cut_%1_%2.avi").arg(index).arg(kept));
        QVERIFY(writeTruncatedCopy(from, to, qint64(QFileInfo(from).size() * kept)));
        OpenedVideo v = openVideoFile(to);
        if (!v.source) {
            QVERIFY(v.error == VideoError::UnknownFormat || v.error == VideoError::NoFrames ||
                    v.error == VideoError::NoVideoStream);
            QVERIFY(!describeVideoError(v.error, to, v.detail).isEmpty());
            return;
        }
        const int count = v.source->info().frameCount;
        QVERIFY(count >= 1 && count <= kVideos[index].frames);
        int good = 0;
        for (int n = count; n >= 1; n -= qMax(1, count / 40)) {
            const VideoFrame f = v.source->frame(n);
            if (f.ok()) {
                QCOMPARE(frameCodeOf(f.image), n);
                ++good;
            } else {
                QCOMPARE(f.error, VideoError::DecodeFailed);
            }
        }
        QVERIFY(good > 0);
    }

    void damagedFilesNeverShowAnotherFrame_data() {
        QTest::addColumn<int>("index");
        for (int i : {0, 1, 3, 4, 8}) QTest::newRow(kVideos[i].name) << i;
    }
    void damagedFilesNeverShowAnotherFrame() {
        QFETCH(int, index);
        const TestVideo& video = kVideos[index];
        const QString damaged = path(QStringLiteral("damaged_%1.avi").arg(index));
        QVERIFY(writeDamagedCopy(path(fileNameOf(video.name)), damaged, 99u + index));
        OpenedVideo v = openVideoFile(damaged);
        QVERIFY2(v.source, qPrintable(describeVideoError(v.error, damaged, v.detail)));
        // A damaged chunk header may lose a frame, never renumber the others.
        const int count = v.source->info().frameCount;
        QVERIFY(count <= video.frames && count >= video.frames - 6);
        int shown = 0;
        for (int n = 1; n <= count; n += 3) {
            const VideoFrame f = v.source->frame(n);
            if (!f.ok()) {
                QCOMPARE(f.error, VideoError::DecodeFailed);
                continue;
            }
            const int code = frameCodeOf(f.image);
            // A damaged picture may lose its code, but never carry another frame's.
            if (code != -1 && code != n) QFAIL(qPrintable(QStringLiteral("frame %1 shows frame %2").arg(n).arg(code)));
            ++shown;
        }
        // Damage spoils the pictures that refer to it, up to the next keyframe.
        QVERIFY2(shown >= count / 30, qPrintable(QString::number(shown)));
    }

    // Damaged files the video fuzzer found (tests/fuzz/regressions/video): a
    // frame read again, with nothing kept in between, gave an error once and a
    // picture the other time, or another picture, or a picture of another size.
    // Among them a raw MPEG-4 stream (.m4v) whose first pictures come before
    // its stream header and whose times, made up by the demuxer, go back: a
    // seek by time landed at another packet depending on what had been read,
    // so that frame 2 was one picture or another by the timing of the work
    // ahead. And a HuffYUV file whose first picture's data ends too soon: the
    // decoder made the rest of it up from memory it never wrote, so that the
    // picture changed from one visit to the next (it is damage now, and the
    // file has no first picture to show). Each file is read through several
    // times, from a new source each time, and every visit of a frame must
    // agree with all the others.
    void damagedFramesReadAgainAreTheSame_data() {
        QTest::addColumn<QString>("file");
        const QDir found(QStringLiteral(WAKELINE_TEST_DATA "/../fuzz/regressions/video"));
        const QStringList files =
            found.entryList({QStringLiteral("*.avi"), QStringLiteral("*.m4v")}, QDir::Files, QDir::Name);
        QVERIFY2(files.size() >= 4, qPrintable(found.path()));
        for (const QString& f : files) QTest::newRow(qPrintable(f)) << found.filePath(f);
    }
    void damagedFramesReadAgainAreTheSame() {
        QFETCH(QString, file);
        VideoSourceOptions options;
        options.cacheBytes = 1;  // keeps only the frame asked for: every visit decodes again
        options.decoderThreads = 1;
        OpenedVideo v = openVideoFile(file, options);
        if (!v.source) {
            // A file whose first picture is of another size has no frame to show.
            QCOMPARE(v.error, VideoError::NoFrames);
            return;
        }
        const VideoInfo info = v.source->info();
        v.source.reset();
        const int last = info.frameCount;
        QVERIFY(last >= 2);
        // The fuzzer's order: first, last, first, middle, last - 1, and one
        // frame the file's first bytes choose; then every frame both ways.
        QFile bytes(file);
        QVERIFY(bytes.open(QIODevice::ReadOnly));
        unsigned pick = 0;
        for (char c : bytes.read(64)) pick = pick * 31 + static_cast<unsigned char>(c);
        QList<int> visits{1, last, 1, (last + 1) / 2, last - 1, 1 + static_cast<int>(pick % unsigned(last))};
        for (int n = 1; n <= last; ++n) visits << n;
        for (int n = last; n >= 1; --n) visits << n;
        std::map<int, VideoFrame> seen;
        constexpr int kRounds = 8;  // the route to a frame may depend on the timing of the work ahead
        for (int round = 0; round < kRounds; ++round) {
            v = openVideoFile(file, options);
            QVERIFY(v.source);
            QCOMPARE(v.source->info().frameCount, last);
            for (int n : visits) {
                const VideoFrame f = v.source->frame(n);
                const QString at = QStringLiteral("frame %1").arg(n);
                if (f.ok()) {
                    QVERIFY2(f.image.size() == QSize(info.width, info.height), qPrintable(at));
                } else {
                    QVERIFY2(f.error == VideoError::DecodeFailed, qPrintable(at + ": " + f.detail));
                    QVERIFY(f.image.isNull());
                }
                const auto [it, first] = seen.try_emplace(n, f);
                if (first) continue;
                QVERIFY2(it->second.error == f.error, qPrintable(at + " read again: another error or none"));
                QVERIFY2(it->second.image == f.image, qPrintable(at + " read again is another picture"));
            }
        }
    }

    // The same damaged files, each frame reached by every route the decoder
    // can take to it: straight after opening (from its own keyframe), stepping
    // forward from the first frame (the decoder continued through the damage
    // and the keyframes after it), and stepping back from the last. A frame's
    // picture, or its error, is the same whichever route decoded it.
    void damagedFramesAreTheSameByEveryRoute_data() { damagedFramesReadAgainAreTheSame_data(); }
    void damagedFramesAreTheSameByEveryRoute() {
        QFETCH(QString, file);
        expectTheSameByEveryRoute(file);
    }

    // Motion JPEG whose third picture lacks its quantisation tables (the
    // segment is renamed to one that decoders skip): decoded after the second,
    // with a decoder that kept that picture's tables, it would be the right
    // picture; decoded alone it is another.
    void aMotionJpegPictureWithoutItsTablesIsTheSameByEveryRoute() {
        const QString file = path(QStringLiteral("mjpeg-without-tables.avi"));
        QVERIFY(writeCodedVideo(file, videoSettings(AviCodec::Mjpeg, kSmall), 6).isEmpty());
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        qsizetype at = -1;
        for (int picture = 1; picture <= 3; ++picture) at = bytes.indexOf(QByteArray("\xFF\xD8\xFF", 3), at + 1);
        const qsizetype tables = bytes.indexOf(QByteArray("\xFF\xDB", 2), at);
        QVERIFY(at > 0 && tables > at && tables < at + 200);
        bytes[tables + 1] = char(0xE5);
        QVERIFY(f.seek(0) && f.write(bytes) == bytes.size());
        f.close();
        expectTheSameByEveryRoute(file);
    }

    // FFV1 with a keyframe every five pictures, whose index calls every chunk
    // a keyframe: the pictures in between go on from the coder states of the
    // picture before, so that decoded alone each would be another picture.
    // Where every chunk is a keyframe, such a picture is damage, by every route.
    void anFfv1PictureThatIsNoKeyframeWhereEveryChunkIsOneIsDamage() {
        const QString file = path(QStringLiteral("ffv1-every-chunk-key.avi"));
        QVERIFY(writeCodedVideo(file, ffv1WithKeyframesEvery(5), 8).isEmpty());
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        const qsizetype index = bytes.lastIndexOf("idx1");
        QVERIFY(index > 0);
        quint32 size = 0;
        std::memcpy(&size, bytes.constData() + index + 4, 4);
        int entries = 0;
        for (qsizetype e = index + 8; e + 16 <= index + 8 + qsizetype(size); e += 16, ++entries)
            bytes[e + 4] = char(bytes[e + 4] | 0x10);  // AVIIF_KEYFRAME
        QCOMPARE(entries, 8);
        QVERIFY(f.seek(0) && f.write(bytes) == bytes.size());
        f.close();

        auto source = open(QFileInfo(file).fileName());
        QVERIFY(source);
        for (const int key : {1, 6}) expectFrame(*source, key, "keyframe");
        for (const int between : {2, 5, 7}) QCOMPARE(source->frame(between).error, VideoError::DecodeFailed);
        source.reset();
        expectTheSameByEveryRoute(file);
    }
};

QTEST_GUILESS_MAIN(VideoSourceTest)
#include "video_source_test.moc"
