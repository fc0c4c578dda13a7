// The video source gives frame N exactly, for every codec: random positions,
// every step back and forward across keyframes, the first and the last frame;
// and clear errors for files it cannot use.
#include "platform/video_source.h"
#include "test_videos.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>
#include <memory>

using namespace wl;
using namespace wl::test;

namespace {

// Every codec the source is checked with: keyframe interval, B-frames, open GOP.
const auto& kVideos = kEveryCodec;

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

    std::unique_ptr<VideoSource> open(const QString& name, VideoSourceOptions options = {}) {
        OpenedVideo v = openVideoFile(path(name), options);
        if (!v.source) qWarning("%s: %s", qPrintable(name), qPrintable(describeVideoError(v.error, name, v.detail)));
        return std::move(v.source);
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        const QString error = writeEveryCodecVideo(dir_.path());
        QVERIFY2(error.isEmpty(), qPrintable(error));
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

    void aSmallCacheStillGivesTheExactFrame() {
        // Room for a dozen 160 x 120 pictures: frames are evicted and decoded again.
        VideoSourceOptions options;
        options.cacheBytes = 12 * (160 * 120 * 3 / 2 + 4096);
        const QString file = fileNameOf(kVideos[1].name);
        auto source = open(file, options);
        QVERIFY(source);
        for (int n = 262; n >= 230; --n) expectFrame(*source, n, "small cache back");
        QRandomGenerator random(7);
        for (int i = 0; i < 15; ++i) expectFrame(*source, 1 + int(random.bounded(520)), "small cache random");
        for (int n = 240; n <= 270; ++n) expectFrame(*source, n, "small cache forward");
    }

    void prefetchedFramesAreTheRightOnes() {
        auto source = open(fileNameOf(kVideos[3].name));
        QVERIFY(source);
        for (int n : {150, 40, 199}) source->prefetch(n);
        QTest::qWait(100);
        for (int n : {150, 149, 40, 41, 199, 200, 201}) expectFrame(*source, n, "after prefetch");
        source->prefetch(0);
        source->prefetch(100000);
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
};

QTEST_GUILESS_MAIN(VideoSourceTest)
#include "video_source_test.moc"
