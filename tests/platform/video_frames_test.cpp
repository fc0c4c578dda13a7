// Every frame the video source gives is the picture a plain sequential decode
// gives for that frame, bit for bit: at narrow and odd widths, and with every
// GOP structure (B-frames, open GOPs, a keyframe close to the end), whatever
// order the frames are visited in.
#include "platform/video_source.h"
#include "sequential_decode.h"
#include "test_videos.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace wl;
using namespace wl::test;

namespace {

const TestVideo kVideos[] = {
    // Narrow and odd widths, where the scaler writes past the end of a tight picture buffer.
    {"raw 2x6", videoSettings(AviCodec::Raw, QSize(2, 6)), 5},
    {"raw 3x5", videoSettings(AviCodec::Raw, QSize(3, 5)), 5},
    {"raw 5x4", videoSettings(AviCodec::Raw, QSize(5, 4)), 5},
    {"raw 7x7", videoSettings(AviCodec::Raw, QSize(7, 7)), 5},
    {"raw 11x3", videoSettings(AviCodec::Raw, QSize(11, 3)), 5},
    {"raw 12x2", videoSettings(AviCodec::Raw, QSize(12, 2)), 5},
    {"raw 26x9", videoSettings(AviCodec::Raw, QSize(26, 9)), 5},
    {"raw 33x17", videoSettings(AviCodec::Raw, QSize(33, 17)), 5},
    {"mpeg4 2x2", videoSettings(AviCodec::Mpeg4, QSize(2, 2), 4), 9},
    {"mpeg4 4x6", videoSettings(AviCodec::Mpeg4, QSize(4, 6), 4), 9},
    {"mpeg4 6x4", videoSettings(AviCodec::Mpeg4, QSize(6, 4), 4), 9},
    {"mpeg4 10x10", videoSettings(AviCodec::Mpeg4, QSize(10, 10), 4), 9},
    {"mpeg4 12x8", videoSettings(AviCodec::Mpeg4, QSize(12, 8), 4), 9},
    {"mpeg4 26x18", videoSettings(AviCodec::Mpeg4, QSize(26, 18), 4), 9},
    {"mpeg4 1080x8", videoSettings(AviCodec::Mpeg4, QSize(1080, 8), 4), 9},
    {"mjpeg 9x9", videoSettings(AviCodec::Mjpeg, QSize(9, 9)), 5},
    {"mjpeg 26x7", videoSettings(AviCodec::Mjpeg, QSize(26, 7)), 5},
    {"mjpeg 722x10", videoSettings(AviCodec::Mjpeg, QSize(722, 10)), 5},
    {"ffv1 13x5", videoSettings(AviCodec::Ffv1, QSize(13, 5)), 5},
    // GOP structures.
    {"h264 B-frames one GOP", videoSettings(AviCodec::H264, QSize(64, 48), 250, 3, false), 50},
    {"h264 B-frames keyframe near the end", videoSettings(AviCodec::H264, QSize(64, 48), 48, 3, false), 50},
    {"h264 B-frames open GOP", videoSettings(AviCodec::H264, QSize(64, 48), 20, 3, true), 50},
    {"h264 no B-frames", videoSettings(AviCodec::H264, QSize(64, 48), 24, 0, false), 50},
    {"mpeg4 B-frames closed GOP", videoSettings(AviCodec::Mpeg4, QSize(64, 48), 12, 2, false), 50},
    {"mpeg4 B-frames open GOP", videoSettings(AviCodec::Mpeg4, QSize(64, 48), 12, 2, true), 50},
    {"mpeg4 B-frames keyframe near the end", videoSettings(AviCodec::Mpeg4, QSize(64, 48), 49, 2, true), 50},
    {"mpeg2 B-frames open GOP", videoSettings(AviCodec::Mpeg2, QSize(64, 48), 15, 2, true), 50},
};

}  // namespace

class VideoFramesTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void everyFrameIsThePlainDecodesPicture_data() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(std::size(kVideos)); ++i) QTest::newRow(kVideos[i].name) << i;
    }
    void everyFrameIsThePlainDecodesPicture() {
        QFETCH(int, index);
        const TestVideo& v = kVideos[index];
        const QString file = dir_.filePath(fileNameOf(v.name));
        const QString written = writeCodedVideo(file, v.settings, v.frames);
        QVERIFY2(written.isEmpty(), qPrintable(written));
        QString error;
        const std::vector<QImage> reference = decodeEveryFrame(file, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(int(reference.size()), v.frames);

        const int last = v.frames;
        auto compare = [&](VideoSource& source, int n, const QString& how) {
            const VideoFrame f = source.frame(n);
            QVERIFY2(f.ok(), qPrintable(QStringLiteral("%1: frame %2: %3").arg(how).arg(n).arg(describeVideoError(f.error, {}, f.detail))));
            QVERIFY2(f.image == reference[std::size_t(n - 1)],
                     qPrintable(QStringLiteral("%1: frame %2 is not the plain decode's").arg(how).arg(n)));
        };
        // The visiting orders, each from a freshly opened file and all in turn on one.
        const QList<int> order{1, last, 1, (last + 1) / 2, last - 1};
        OpenedVideo walk = openVideoFile(file);
        QVERIFY2(walk.source, qPrintable(describeVideoError(walk.error, file, walk.detail)));
        QCOMPARE(walk.source->info().frameCount, v.frames);
        for (int n : order) {
            OpenedVideo fresh = openVideoFile(file);
            QVERIFY(fresh.source);
            compare(*fresh.source, n, QStringLiteral("fresh"));
            compare(*walk.source, n, QStringLiteral("in the order 1, last, 1, middle, last - 1"));
        }
        // Then every frame, backwards from the last and forwards again.
        for (int n = last; n >= 1; --n) compare(*walk.source, n, QStringLiteral("backwards"));
        for (int n = 1; n <= last; ++n) compare(*walk.source, n, QStringLiteral("forwards"));
        // With a cache that keeps only the frame asked for, every visit
        // decodes again, while the worker still finishes the visit before.
        VideoSourceOptions forgetful;
        forgetful.cacheBytes = 1;
        OpenedVideo bare = openVideoFile(file, forgetful);
        QVERIFY(bare.source);
        for (int round = 0; round < 3; ++round)
            for (int n : {1, last, 1, (last + 1) / 2, last - 1, last, last, last - 1, (last + 1) / 2, 1, last, 1})
                compare(*bare.source, n, QStringLiteral("nothing kept"));
    }
};

QTEST_GUILESS_MAIN(VideoFramesTest)
#include "video_frames_test.moc"
