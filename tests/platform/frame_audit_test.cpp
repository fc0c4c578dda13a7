// The frame-integrity audit finds every dropped and duplicated frame, numbered
// as the video source numbers frames (checked picture by picture through the
// frames' own codes), reports nothing on clean videos of every codec, finds
// gaps and a variable rate from presentation times, runs in the background
// with progress and cancelling, and gives a clear result for files that are
// not videos.
#include "platform/ffmpeg_handles.h"
#include "platform/frame_audit.h"
#include "platform/frame_check_record.h"
#include "platform/video_cache.h"
#include "platform/video_source.h"
#include "test_videos.h"

#include <QDir>
#include <QFutureWatcher>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <map>
#include <sys/stat.h>

using namespace wl;
using namespace wl::test;

Q_DECLARE_METATYPE(QList<int>)
Q_DECLARE_METATYPE(FrameAuditResult)

namespace {

// The code that frame n shows when the frames in `faulty` repeat the picture before them.
int shownCode(int n, const QList<int>& faulty) { return faulty.contains(n) ? shownCode(n - 1, faulty) : n; }

// A picture converted by `sws` into a frame of `format` for an encoder; none when out of memory.
ff::Frame encoderFrame(const QImage& picture, AVPixelFormat format, SwsContext* sws) {
    ff::Frame frame = ff::makeFrame();
    frame->format = format;
    frame->width = picture.width();
    frame->height = picture.height();
    if (av_frame_get_buffer(frame.get(), 0) < 0) return {};
    const uint8_t* src[4] = {picture.constBits(), nullptr, nullptr, nullptr};
    const int stride[4] = {int(picture.bytesPerLine()), 0, 0, 0};
    sws_scale(sws, src, stride, 0, picture.height(), frame->data, frame->linesize);
    return frame;
}

// Writes coded MJPEG pictures into a Matroska file with the given times (ms):
// a container with presentation times, as phones and action cameras record.
QString writeTimedVideo(const QString& path, const QList<int>& times, int statedFps) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    AVFormatContext* raw = nullptr;
    if (!codec || avformat_alloc_output_context2(&raw, nullptr, "matroska", path.toUtf8().constData()) < 0)
        return "cannot set up Matroska";
    ff::Output out(raw);
    ff::Codec encoder(avcodec_alloc_context3(codec));
    const QSize size(160, 120);
    encoder->width = size.width();
    encoder->height = size.height();
    encoder->pix_fmt = AV_PIX_FMT_YUVJ420P;
    encoder->time_base = {1, 1000};
    encoder->flags |= AV_CODEC_FLAG_QSCALE;
    encoder->global_quality = FF_QP2LAMBDA * 3;
    if (avcodec_open2(encoder.get(), codec, nullptr) < 0) return "cannot open the MJPEG encoder";
    AVStream* st = avformat_new_stream(out.get(), nullptr);
    st->time_base = {1, 1000};
    st->avg_frame_rate = {statedFps, 1};
    avcodec_parameters_from_context(st->codecpar, encoder.get());
    if (avio_open(&out->pb, path.toUtf8().constData(), AVIO_FLAG_WRITE) < 0) return "cannot create the file";
    if (avformat_write_header(out.get(), nullptr) < 0) return "cannot write the header";
    ff::Sws sws(sws_getContext(size.width(), size.height(), AV_PIX_FMT_RGB32, size.width(), size.height(),
                               AV_PIX_FMT_YUVJ420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
    ff::Packet packet = ff::makePacket();
    for (int i = 0; i < times.size(); ++i) {
        ff::Frame frame = encoderFrame(frameWithCode(i + 1, size), AV_PIX_FMT_YUVJ420P, sws.get());
        if (!frame) return "out of memory";
        frame->pts = times[i];
        if (avcodec_send_frame(encoder.get(), frame.get()) < 0) return "cannot encode";
        while (avcodec_receive_packet(encoder.get(), packet.get()) == 0) {
            av_packet_rescale_ts(packet.get(), encoder->time_base, st->time_base);
            packet->stream_index = st->index;
            if (av_interleaved_write_frame(out.get(), packet.get()) < 0) return "cannot write";
        }
    }
    if (av_write_trailer(out.get()) < 0) return "cannot complete the file";
    avio_closep(&out->pb);
    return {};
}

// Writes coded pictures `first` .. `first + frames - 1` as a raw MPEG-4 stream
// with B-frames, headers first: a stream of its own, whose times start at 0.
QString writeRawMpeg4(const QString& path, int first, int frames) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    AVFormatContext* raw = nullptr;
    if (!codec || avformat_alloc_output_context2(&raw, nullptr, "m4v", path.toUtf8().constData()) < 0)
        return "cannot set up a raw MPEG-4 stream";
    ff::Output out(raw);
    ff::Codec encoder(avcodec_alloc_context3(codec));
    const QSize size(160, 120);
    encoder->width = size.width();
    encoder->height = size.height();
    encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    encoder->time_base = {1, 25};
    encoder->max_b_frames = 2;
    encoder->gop_size = 12;
    encoder->flags |= AV_CODEC_FLAG_QSCALE;
    encoder->global_quality = FF_QP2LAMBDA * 3;
    if (avcodec_open2(encoder.get(), codec, nullptr) < 0) return "cannot open the MPEG-4 encoder";
    AVStream* st = avformat_new_stream(out.get(), nullptr);
    st->time_base = encoder->time_base;
    avcodec_parameters_from_context(st->codecpar, encoder.get());
    if (avio_open(&out->pb, path.toUtf8().constData(), AVIO_FLAG_WRITE) < 0) return "cannot create the file";
    if (avformat_write_header(out.get(), nullptr) < 0) return "cannot write the header";
    ff::Sws sws(sws_getContext(size.width(), size.height(), AV_PIX_FMT_RGB32, size.width(), size.height(),
                               AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
    ff::Packet packet = ff::makePacket();
    for (int i = 0; i <= frames; ++i) {
        ff::Frame frame;
        if (i < frames) {
            frame = encoderFrame(frameWithCode(first + i, size), AV_PIX_FMT_YUV420P, sws.get());
            if (!frame) return "out of memory";
            frame->pts = i;
        }
        if (avcodec_send_frame(encoder.get(), frame.get()) < 0) return "cannot encode";
        while (avcodec_receive_packet(encoder.get(), packet.get()) == 0) {
            av_packet_rescale_ts(packet.get(), encoder->time_base, st->time_base);
            packet->stream_index = st->index;
            if (av_write_frame(out.get(), packet.get()) < 0) return "cannot write";
        }
    }
    if (av_write_trailer(out.get()) < 0) return "cannot complete the file";
    avio_closep(&out->pb);
    return {};
}

QList<int> evenTimes(int frames, int step) {
    QList<int> times;
    for (int i = 0; i < frames; ++i) times << i * step;
    return times;
}

}  // namespace

class FrameAuditTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString path(const QString& name) const { return dir_.filePath(name); }

    // The audit's findings against the faults written, and against what the
    // video source shows for every frame. (With B-frames the source does not
    // yet show a dropped frame, nor, after one, the last frames: see
    // theVideoSourceShowsADroppedFrameOfABFrameVideo.)
    static void expectFindings(const QString& file, int frames, const QList<int>& dropped, const QList<int>& duplicated,
                               bool bFrames = false) {
        const FrameAuditResult r = auditFrames(file);
        QCOMPARE(r.outcome, AuditOutcome::Complete);
        QCOMPARE(r.frames, frames);
        QCOMPARE(r.statedFrames, frames);
        QCOMPARE(r.audited, frames);
        QCOMPARE(r.decoded, frames - int(dropped.size()));
        QVERIFY(r.undecodable.empty());
        QCOMPARE(QList<int>(r.duplicates.begin(), r.duplicates.end()), duplicated);
        QList<int> missing;
        for (const FrameGap& g : r.gaps) {
            QCOMPARE(g.missing, g.firstAfter - g.lastBefore - 1);
            for (int n = g.lastBefore + 1; n < g.firstAfter; ++n) missing << n;
        }
        QCOMPARE(missing, dropped);
        QCOMPARE(r.clean(), dropped.isEmpty() && duplicated.isEmpty());

        OpenedVideo opened = openVideoFile(file);
        QVERIFY(opened.source);
        QCOMPARE(opened.source->info().frameCount, frames);
        const QList<int> faulty = dropped + duplicated;
        for (int n = 1; n <= frames; ++n) {
            const VideoFrame f = opened.source->frame(n);
            const bool sourceMisses = bFrames && !dropped.isEmpty() && (dropped.contains(n) || n > frames - 4);
            QVERIFY2(f.ok() || sourceMisses, qPrintable(QStringLiteral("frame %1").arg(n)));
            if (f.ok()) QCOMPARE(frameCodeOf(f.image), shownCode(n, faulty));
            const FrameFlags flags = r.flagsOf(n);
            QCOMPARE(flags.missing, dropped.contains(n));
            QCOMPARE(flags.duplicate, duplicated.contains(n));
            QCOMPARE(flags.missingBefore > 0, dropped.contains(n - 1) && !dropped.contains(n));
            QCOMPARE(flags.any(), !describeFrameFlags(n, flags).isEmpty());
        }
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        qputenv("XDG_CACHE_HOME", QFile::encodeName(dir_.filePath("cache")));
        const QString error = writeEveryCodecVideo(dir_.path());
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void everyCodecsCleanVideoHasNoFindings_data() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(std::size(kEveryCodec)); ++i) QTest::newRow(kEveryCodec[i].name) << i;
    }
    void everyCodecsCleanVideoHasNoFindings() {
        QFETCH(int, index);
        const TestVideo& v = kEveryCodec[index];
        expectFindings(path(fileNameOf(v.name)), v.frames, {}, {});
        const FrameAuditResult r = auditFrames(path(fileNameOf(v.name)));
        QCOMPARE(auditSummary(r), QStringLiteral("%1 frames, no gaps, no duplicates").arg(v.frames));
        QVERIFY(qAbs(r.rate.stated - 30.0) < 1e-9 || v.settings.codec == AviCodec::Dv);
        QVERIFY(!r.rate.fromTimes && !r.rate.variable);
    }

    void everyDroppedAndDuplicatedFrameIsFound_data() {
        QTest::addColumn<int>("codec");
        QTest::addColumn<int>("keyframeInterval");
        QTest::addColumn<int>("bFrames");
        QTest::addColumn<bool>("openGop");
        QTest::addColumn<int>("frames");
        QTest::addColumn<QList<int>>("dropped");
        QTest::addColumn<QList<int>>("duplicated");
        // Single faults, a run of two drops, a duplicate after a drop and a
        // drop after a duplicate, faults beside keyframes and near both ends.
        // With B-frames, drops keep away from the second frame (the encoder
        // then starts its decode times two frames early, which adds a frame
        // time at the end) and from the last frames, which the decoder gives
        // after the last packet (a drop there is found, but its place among
        // them is not known).
        const QList<int> dropped{3, 20, 31, 32, 44, 55};
        const QList<int> duplicated{10, 25, 26, 45, 50};
        QTest::newRow("mjpeg") << int(AviCodec::Mjpeg) << 250 << 0 << true << 60 << dropped << duplicated;
        QTest::newRow("mpeg4 B-frames open GOP 25")
            << int(AviCodec::Mpeg4) << 25 << 2 << true << 60 << dropped << duplicated;
        QTest::newRow("mpeg4 B-frames closed GOP 12")
            << int(AviCodec::Mpeg4) << 12 << 3 << false << 60 << dropped << duplicated;
        QTest::newRow("mpeg4 P-frames only") << int(AviCodec::Mpeg4) << 250 << 0 << true << 60 << dropped << duplicated;
        // x264 takes its first decode times from the first pictures' times: its drops start later.
        QTest::newRow("h264 B-frames open GOP 20")
            << int(AviCodec::H264) << 20 << 3 << true << 60 << QList<int>{8, 20, 31, 32, 44, 55} << duplicated;
        QTest::newRow("ffv1 lossless") << int(AviCodec::Ffv1) << 250 << 0 << true << 60 << dropped << duplicated;
        QTest::newRow("mpeg4, only drops") << int(AviCodec::Mpeg4) << 25 << 2 << true << 40 << QList<int>{7, 8, 9}
                                           << QList<int>{};
        QTest::newRow("mjpeg, only duplicates") << int(AviCodec::Mjpeg) << 250 << 0 << true << 40 << QList<int>{}
                                                << QList<int>{2, 3, 39};
        QTest::newRow("mjpeg, the last but one dropped")
            << int(AviCodec::Mjpeg) << 250 << 0 << true << 40 << QList<int>{39} << QList<int>{38};
    }
    void everyDroppedAndDuplicatedFrameIsFound() {
        QFETCH(int, codec);
        QFETCH(int, keyframeInterval);
        QFETCH(int, bFrames);
        QFETCH(bool, openGop);
        QFETCH(int, frames);
        QFETCH(QList<int>, dropped);
        QFETCH(QList<int>, duplicated);
        const QString file = path(QStringLiteral("faulty_%1_%2_%3.avi").arg(codec).arg(keyframeInterval).arg(frames));
        const QString error = writeFaultyCodedVideo(
            file, videoSettings(AviCodec(codec), QSize(160, 120), keyframeInterval, bFrames, openGop), frames, dropped,
            duplicated);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        expectFindings(file, frames, dropped, duplicated, bFrames > 0 || codec == int(AviCodec::H264));
    }

    // A player shows a dropped frame as the picture before it. The video
    // source does so for every codec without B-frames; with B-frames it finds
    // the empty chunk one decoder delay off. The frames after the gap are
    // still all there.
    void theVideoSourceShowsADroppedFrameOfABFrameVideo() {
        const QString file = path("dropped_b_frames.avi");
        QVERIFY(writeFaultyCodedVideo(file, videoSettings(AviCodec::Mpeg4, QSize(160, 120), 25, 2), 40, {7, 8, 9}, {})
                    .isEmpty());
        QCOMPARE(auditSummary(auditFrames(file)), QStringLiteral("40 frames, 1 gap (frames 7-9 missing), no duplicates"));
        OpenedVideo opened = openVideoFile(file);
        QVERIFY(opened.source);
        QCOMPARE(frameCodeOf(opened.source->frame(8).image), 6);
        QEXPECT_FAIL("", "video_source.cpp: hasPacketFor() looks for the empty chunk without the decoder's delay", Continue);
        QCOMPARE(frameCodeOf(opened.source->frame(7).image), 6);
        QCOMPARE(frameCodeOf(opened.source->frame(40).image), 40);
    }

    // A still scene: every frame nearly the same as the one before (camera
    // noise only). None is a duplicate; a picture repeated byte for byte is.
    void aStillSceneIsNoRunOfDuplicates() {
        const QSize size(320, 240);
        const QString file = path("still.avi");
        QString error;
        auto writer = AviWriter::create(file, videoSettings(AviCodec::Mjpeg, size), &error);
        QVERIFY2(writer, qPrintable(error));
        const QImage scene = frameWithCode(7, size);
        QRandomGenerator random(5);
        QImage noisy;
        for (int n = 1; n <= 30; ++n) {
            if (n != 20) {  // frame 20 repeats frame 19
                noisy = scene;
                for (int y = 0; y < size.height(); ++y) {
                    auto* line = reinterpret_cast<QRgb*>(noisy.scanLine(y));
                    for (int x = 0; x < size.width(); ++x) {
                        const int d = int(random.bounded(7)) - 3;
                        line[x] = qRgb(qBound(0, qRed(line[x]) + d, 255), qBound(0, qGreen(line[x]) + d, 255),
                                       qBound(0, qBlue(line[x]) + d, 255));
                    }
                }
            }
            QVERIFY(writer->write(noisy));
        }
        QVERIFY(writer->finish());
        QCOMPARE(auditSummary(auditFrames(file)), QStringLiteral("30 frames, no gaps, 1 duplicate (frame 20)"));
    }

    void theSummaryNamesFewFaultsAndCountsMany() {
        const QString few = path("few.avi");
        QVERIFY(writeFaultyCodedVideo(few, videoSettings(AviCodec::Mjpeg, QSize(96, 64)), 30, {12}, {20, 21}).isEmpty());
        QCOMPARE(auditSummary(auditFrames(few)), QStringLiteral("30 frames, 1 gap (frame 12 missing), 2 duplicates (frames 20, 21)"));
        const QString run = path("run.avi");
        QVERIFY(writeFaultyCodedVideo(run, videoSettings(AviCodec::Mjpeg, QSize(96, 64)), 30, {5, 6, 7}, {}).isEmpty());
        QCOMPARE(auditSummary(auditFrames(run)), QStringLiteral("30 frames, 1 gap (frames 5-7 missing), no duplicates"));
        const QString many = path("many.avi");
        QVERIFY(writeFaultyCodedVideo(many, videoSettings(AviCodec::Mjpeg, QSize(96, 64)), 30, {3, 9, 10, 15},
                                      {5, 17, 18, 25})
                    .isEmpty());
        QCOMPARE(auditSummary(auditFrames(many)), QStringLiteral("30 frames, 3 gaps (4 frames missing), 4 duplicates"));
    }

    void theWordsOfEveryKindOfResult_data() {
        QTest::addColumn<FrameAuditResult>("result");
        QTest::addColumn<QString>("summary");
        FrameAuditResult clean;
        clean.outcome = AuditOutcome::Complete;
        clean.frames = clean.statedFrames = clean.decoded = clean.audited = 1500;
        QTest::newRow("clean") << clean << "1500 frames, no gaps, no duplicates";
        FrameAuditResult one = clean;
        one.frames = one.statedFrames = 1;
        QTest::newRow("one frame") << one << "1 frame, no gaps, no duplicates";
        FrameAuditResult damaged = clean;
        damaged.undecodable = {720, 721};
        damaged.duplicates = {4, 80, 81, 82};
        QTest::newRow("damaged") << damaged << "1500 frames, no gaps, 4 duplicates, 2 frames cannot be decoded (720, 721)";
        FrameAuditResult cut = clean;
        cut.frames = 900;
        QTest::newRow("cut off") << cut << "900 frames, no gaps, no duplicates; the file states 1500 frames";
        FrameAuditResult timed = clean;
        timed.gaps = {{301, 302, 1}};
        timed.rate = {25, true, 24.8, 25.2, true};
        QTest::newRow("times") << timed
                               << "1500 frames, 1 gap (1 frame missing before frame 302), no duplicates; variable frame "
                                  "rate (24.8 to 25.2 fps)";
        FrameAuditResult stopped;
        stopped.outcome = AuditOutcome::Cancelled;
        stopped.frames = 1500;
        stopped.audited = 300;
        QTest::newRow("cancelled") << stopped << "Frame check stopped after 300 of 1500 frames";
        FrameAuditResult failed;
        failed.error = VideoError::UnknownFormat;
        QTest::newRow("failed") << failed << "The video notes.txt is not a video file that Wakeline can read.";
    }
    void theWordsOfEveryKindOfResult() {
        QFETCH(FrameAuditResult, result);
        QFETCH(QString, summary);
        QCOMPARE(auditSummary(result, "notes.txt"), summary);
    }

    void aFlaggedFrameIsDescribedInOneSentenceEach() {
        FrameAuditResult r;
        r.outcome = AuditOutcome::Complete;
        r.frames = 100;
        r.gaps = {{40, 42, 1}, {60, 61, 2}};
        r.duplicates = {42, 70};
        r.undecodable = {77};
        QCOMPARE(describeFrameFlags(41, r.flagsOf(41)),
                 "Frame 41 has no picture of its own (a dropped frame): it shows the picture of the frame before it.");
        QCOMPARE(describeFrameFlags(42, r.flagsOf(42)),
                 "Frame 42 follows a gap of 1 missing frame. Frame 42 repeats the picture of frame 41 (a duplicated frame).");
        QCOMPARE(describeFrameFlags(61, r.flagsOf(61)), "Frame 61 follows a gap of 2 missing frames.");
        QCOMPARE(describeFrameFlags(70, r.flagsOf(70)), "Frame 70 repeats the picture of frame 69 (a duplicated frame).");
        QCOMPARE(describeFrameFlags(77, r.flagsOf(77)), "Frame 77 cannot be decoded.");
        for (const int n : {1, 40, 43, 60, 62, 100}) QVERIFY(!r.flagsOf(n).any());
    }

    // ---- containers with presentation times ----

    void timesShowGapsAndAVariableRate_data() {
        QTest::addColumn<QList<int>>("times");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QList<int>>("afterGaps");
        QTest::newRow("steady") << evenTimes(30, 40) << "30 frames, no gaps, no duplicates" << QList<int>{};
        QList<int> gaps = evenTimes(30, 40);
        for (int i = 10; i < 30; ++i) gaps[i] += 40;   // one frame missing before the 11th picture
        for (int i = 20; i < 30; ++i) gaps[i] += 80;   // two more before the 21st
        QTest::newRow("gaps") << gaps << "30 frames, 2 gaps (3 frames missing), no duplicates" << QList<int>{11, 21};
        QList<int> jitter;
        for (int i = 0, t = 0; i < 30; ++i, t += i % 2 ? 36 : 44) jitter << t;
        QTest::newRow("variable") << jitter
                                  << "30 frames, no gaps, no duplicates; variable frame rate (22.7 to 27.8 fps)"
                                  << QList<int>{};
    }
    void timesShowGapsAndAVariableRate() {
        QFETCH(QList<int>, times);
        QFETCH(QString, summary);
        QFETCH(QList<int>, afterGaps);
        const QString file = path(QStringLiteral("timed_%1.mkv").arg(QTest::currentDataTag()));
        const QString error = writeTimedVideo(file, times, 25);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const FrameAuditResult r = auditFrames(file);
        QCOMPARE(auditSummary(r), summary);
        QVERIFY(r.rate.fromTimes);
        QCOMPARE(r.rate.stated, 25.0);
        QList<int> after;
        for (const FrameGap& g : r.gaps) {
            QCOMPARE(g.firstAfter, g.lastBefore + 1);  // missing frames have no numbers here
            after << g.firstAfter;
        }
        QCOMPARE(after, afterGaps);
        // The numbers are the video source's: frame n is the n-th picture.
        OpenedVideo opened = openVideoFile(file);
        QVERIFY(opened.source);
        QCOMPARE(opened.source->info().frameCount, r.frames);
        for (int n = 1; n <= r.frames; ++n) {
            QCOMPARE(frameCodeOf(opened.source->frame(n).image), n);
            QCOMPARE(r.flagsOf(n).missingBefore > 0, afterGaps.contains(n));
        }
    }

    // Two raw MPEG-4 streams one after the other, as a recorder that starts
    // its stream again writes them: the demuxer makes its decode times up
    // from the headers, and they go back where the second stream begins. The
    // frame check and the player number such a stream alike, by the order
    // of its packets, and give the same picture for every frame.
    void aStreamWhoseDecodeTimesGoBackIsNumberedAsThePlayerNumbersIt() {
        const QString first = path("first.m4v"), second = path("second.m4v"), file = path("restarted.m4v");
        QCOMPARE(writeRawMpeg4(first, 1, 30), QString());
        QCOMPARE(writeRawMpeg4(second, 31, 30), QString());
        {
            QFile out(file), a(first), b(second);
            QVERIFY(out.open(QIODevice::WriteOnly) && a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
            out.write(a.readAll() + b.readAll());
        }
        std::map<int, QImage> checked;
        const FrameAuditResult r = auditFrames(file, {}, nullptr, [&](int n, const QImage& picture) {
            QVERIFY2(!checked.count(n), qPrintable(QStringLiteral("frame %1 twice").arg(n)));
            checked[n] = picture;
        });
        QCOMPARE(auditSummary(r), QStringLiteral("60 frames, no gaps, no duplicates"));
        QCOMPARE(int(checked.size()), 60);
        OpenedVideo opened = openVideoFile(file);
        QVERIFY(opened.source);
        QCOMPARE(opened.source->info().frameCount, r.frames);
        for (int n = 1; n <= r.frames; ++n) {
            const VideoFrame f = opened.source->frame(n);
            QVERIFY2(f.ok(), qPrintable(QStringLiteral("frame %1").arg(n)));
            QCOMPARE(frameCodeOf(f.image), n);
            QVERIFY2(f.image == checked[n], qPrintable(QStringLiteral("frame %1 is another picture in the check").arg(n)));
        }
    }

    // ---- in the background ----

    void theBackgroundAuditReportsProgressAndKeepsTheWindowResponsive() {
        const TestVideo& v = kEveryCodec[1];  // 520 frames of MPEG-4
        const QString file = path(fileNameOf(v.name));
        QFutureWatcher<FrameAuditResult> watcher;
        QSignalSpy progress(&watcher, &QFutureWatcherBase::progressValueChanged);
        QSignalSpy finished(&watcher, &QFutureWatcherBase::finished);
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(0);
        watcher.setFuture(startFrameAudit(file));
        QVERIFY(finished.wait(60000));
        QVERIFY(ticks > 0);  // the event loop ran while the audit worked
        QVERIFY(!progress.isEmpty());
        QCOMPARE(watcher.progressMaximum(), v.frames);
        QCOMPARE(watcher.progressValue(), v.frames);
        QVERIFY(!watcher.isCanceled());
        const FrameAuditResult r = watcher.result();
        QCOMPARE(auditSummary(r), auditSummary(auditFrames(file)));
        QVERIFY(r.clean());
    }

    void cancellingStopsTheAuditSoon() {
        // A copy of its own: a file checked before is not checked again.
        const QString file = path("cancelled.avi");
        QVERIFY(QFile::copy(path(fileNameOf(kEveryCodec[1].name)), file));
        QFutureWatcher<FrameAuditResult> watcher;
        QSignalSpy finished(&watcher, &QFutureWatcherBase::finished);
        QObject::connect(&watcher, &QFutureWatcherBase::progressValueChanged, &watcher, [&](int done) {
            if (done > 0) watcher.cancel();
        });
        watcher.setFuture(startFrameAudit(file));
        QVERIFY(finished.wait(60000));
        QVERIFY(watcher.isCanceled());
        QCOMPARE(watcher.future().resultCount(), 0);
        QVERIFY(watcher.progressValue() < kEveryCodec[1].frames);

        // On the calling thread: the outcome says how far it came.
        std::atomic<bool> cancel{false};
        const FrameAuditResult r = auditFrames(file, [&](int done, int) { cancel = done >= 100; }, &cancel);
        QCOMPARE(r.outcome, AuditOutcome::Cancelled);
        QCOMPARE(auditSummary(r), QStringLiteral("Frame check stopped after 100 of 520 frames"));
    }

    // A file is checked once: the result is kept in the cache with the
    // frame index, and a second check of the file as it is gives it at once,
    // in the background too. A changed file, or a damaged entry, is checked
    // again.
    void aFileIsCheckedOnce() {
        const QString file = path("once.avi");
        QCOMPARE(writeFaultyCodedVideo(file, videoSettings(AviCodec::Mpeg4, QSize(160, 120), 25, 2), 60, {20}, {30}),
                 QString());
        int calls = 0;
        const FrameAuditResult first = auditFrames(file, [&](int, int) { ++calls; });
        QVERIFY(calls > 50);
        QCOMPARE(auditSummary(first), QStringLiteral("60 frames, 1 gap (frame 20 missing), 1 duplicate (frame 30)"));
        const auto same = [&](const FrameAuditResult& r) {
            QCOMPARE(r.outcome, AuditOutcome::Complete);
            QCOMPARE(auditSummary(r), auditSummary(first));
            QCOMPARE(r.decoded, first.decoded);
            QCOMPARE(r.statedFrames, first.statedFrames);
            QCOMPARE(r.rate.stated, first.rate.stated);
            for (int n = 1; n <= first.frames; ++n) QCOMPARE(r.flagsOf(n).any(), first.flagsOf(n).any());
        };
        calls = 0;
        same(auditFrames(file, [&](int, int) { ++calls; }));
        QCOMPARE(calls, 1);
        QFutureWatcher<FrameAuditResult> watcher;
        QSignalSpy finished(&watcher, &QFutureWatcherBase::finished);
        watcher.setFuture(startFrameAudit(file));
        QVERIFY(finished.wait(60000));
        same(watcher.result());
        QCOMPARE(watcher.progressValue(), first.frames);

        // The entry damaged: checked again, with the same result.
        const QStringList entries = QDir(videoCacheFolder()).entryList({QStringLiteral("*.check")}, QDir::Files);
        QVERIFY(!entries.isEmpty());
        for (const QString& name : entries) {
            QFile entry(QDir(videoCacheFolder()).filePath(name));
            QVERIFY(entry.open(QIODevice::ReadWrite));
            QByteArray bytes = entry.readAll();
            bytes[bytes.size() - 5] = char(bytes[bytes.size() - 5] ^ 0x10);
            QVERIFY(entry.seek(0) && entry.write(bytes) == bytes.size());
        }
        calls = 0;
        same(auditFrames(file, [&](int, int) { ++calls; }));
        QVERIFY(calls > 50);
    }

    // The result's bytes round-trip, and damaged or hostile bytes give none.
    void theCheckedResultRoundTripsThroughItsBytes() {
        FrameAuditResult r;
        r.outcome = AuditOutcome::Complete;
        r.statedFrames = 1510;
        r.frames = r.audited = 1500;
        r.decoded = 1490;
        r.duplicates = {640, 641};
        r.gaps = {{300, 304, 3}};
        r.undecodable = {1, 720, 1500};
        r.rate = {29.97, true, 24.8, 25.2, true};
        const std::string bytes = encodeFrameCheck(r);
        const std::optional<FrameAuditResult> back = decodeFrameCheck(bytes);
        QVERIFY(back);
        QCOMPARE(auditSummary(*back), auditSummary(r));
        QCOMPARE(back->decoded, r.decoded);
        QCOMPARE(back->duplicates, r.duplicates);
        QCOMPARE(back->undecodable, r.undecodable);
        QCOMPARE(back->rate.slowest, r.rate.slowest);
        for (std::size_t n = 0; n < bytes.size(); ++n) QVERIFY(!decodeFrameCheck(std::string_view(bytes).substr(0, n)));
        // A frame number past the frames, and a count of 2^40 entries.
        FrameAuditResult outside = r;
        outside.undecodable = {1501};
        QVERIFY(!decodeFrameCheck(encodeFrameCheck(outside)));
        // Gaps out of order, or one that ends before it begins.
        for (const std::vector<FrameGap>& gaps : {std::vector<FrameGap>{{300, 304, 3}, {100, 102, 1}},
                                                  std::vector<FrameGap>{{304, 300, 3}},
                                                  std::vector<FrameGap>{{300, 304, 0}}}) {
            FrameAuditResult wrong = r;
            wrong.gaps = gaps;
            QVERIFY(!decodeFrameCheck(encodeFrameCheck(wrong)));
        }
        std::string huge = bytes;
        huge[5 + 24 + 5] = '\x01';  // the duplicates' count, high byte
        QVERIFY(!decodeFrameCheck(huge));
        QRandomGenerator random(3);
        for (int i = 0; i < 3000; ++i) {
            std::string b = bytes;
            b[std::size_t(random.bounded(int(b.size())))] = char(random.bounded(256));
            if (const auto d = decodeFrameCheck(b)) QVERIFY(d->frames >= 1 && d->decoded <= d->frames);
        }
    }

    // ---- bad input ----

    void filesThatAreNoVideosGiveAClearResult_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");  // null: make nothing
        QTest::addColumn<int>("error");
        QTest::newRow("missing") << "missing.avi" << QByteArray() << int(VideoError::FileNotFound);
        QTest::newRow("empty") << "empty.avi" << QByteArray("") << int(VideoError::UnknownFormat);
        QTest::newRow("text") << "notes.avi" << QByteArray("not a video\r\n") << int(VideoError::UnknownFormat);
        QTest::newRow("riff header only") << "header.avi" << QByteArray("RIFF\x10\0\0\0AVI LIST", 16)
                                          << int(VideoError::UnknownFormat);
    }
    void filesThatAreNoVideosGiveAClearResult() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(int, error);
        if (!content.isNull()) {
            QFile f(path(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        const FrameAuditResult r = auditFrames(path(name));
        QCOMPARE(r.outcome, AuditOutcome::Failed);
        QCOMPARE(int(r.error), error);
        QCOMPARE(auditSummary(r, path(name)), describeVideoError(VideoError(error), path(name), r.detail));
        QVERIFY(!r.flagsOf(1).any());
    }

    void aFolderOrANamedPipeIsRefusedWithoutWaiting() {
        QCOMPARE(auditFrames(dir_.path()).error, VideoError::NotReadable);
        const QString pipe = path("pipe.avi");
        QCOMPARE(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
        QCOMPARE(auditFrames(pipe).error, VideoError::NotReadable);  // never opened: no writer would come
    }

    void truncatedVideosSayWhatIsMissing_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("kept");
        for (int i : {0, 1, 3})
            for (double kept : {0.001, 0.02, 0.5, 0.97}) {
                const QByteArray row = QByteArray(kEveryCodec[i].name) + " kept " + QByteArray::number(kept);
                QTest::newRow(row.constData()) << i << kept;
            }
    }
    // A cut-off copy is audited as far as it goes, and says that frames are
    // missing at the end (or, when only the index at the end is lost, that
    // nothing is).
    void truncatedVideosSayWhatIsMissing() {
        QFETCH(int, index);
        QFETCH(double, kept);
        const TestVideo& v = kEveryCodec[index];
        const QString from = path(fileNameOf(v.name));
        const QString to = path(QStringLiteral("cut_%1_%2.avi").arg(index).arg(kept));
        QVERIFY(writeTruncatedCopy(from, to, qint64(QFileInfo(from).size() * kept)));
        const FrameAuditResult r = auditFrames(to);
        const QString summary = auditSummary(r, to);
        QVERIFY(!summary.isEmpty() && !summary.contains('\n'));
        OpenedVideo opened = openVideoFile(to);
        if (r.outcome == AuditOutcome::Failed) {
            QVERIFY(!opened.source);  // what the audit cannot use, the player cannot open either
            return;
        }
        QCOMPARE(r.outcome, AuditOutcome::Complete);
        QVERIFY(r.duplicates.empty() && r.gaps.empty());
        if (r.clean()) {
            QCOMPARE(r.frames, v.frames);  // only the index at the end was lost
        } else {
            QVERIFY2(summary.contains(QStringLiteral("the file states %1 frames").arg(v.frames)) ||
                         summary.contains(QStringLiteral("cannot be decoded")),
                     qPrintable(summary));
        }
        QVERIFY(opened.source);
        QCOMPARE(opened.source->info().frameCount, r.frames);
        for (int n = 1; n <= r.frames; ++n) {
            if (r.flagsOf(n).undecodable) continue;
            const VideoFrame f = opened.source->frame(n);
            if (f.ok()) QCOMPARE(frameCodeOf(f.image), n);
        }
    }

    void damagedVideosAreAuditedToTheEnd_data() {
        QTest::addColumn<int>("index");
        for (int i : {0, 1, 3, 8}) QTest::newRow(kEveryCodec[i].name) << i;
    }
    void damagedVideosAreAuditedToTheEnd() {
        QFETCH(int, index);
        const TestVideo& v = kEveryCodec[index];
        const QString damaged = path(QStringLiteral("damaged_%1.avi").arg(index));
        QVERIFY(writeDamagedCopy(path(fileNameOf(v.name)), damaged, 99u + index));
        const FrameAuditResult r = auditFrames(damaged);
        QCOMPARE(r.outcome, AuditOutcome::Complete);
        QVERIFY(r.frames <= v.frames && r.frames >= v.frames - 6);
        QCOMPARE(r.decoded + int(r.undecodable.size()) + r.missingFrames(), r.frames);
    }
};

QTEST_GUILESS_MAIN(FrameAuditTest)
#include "frame_audit_test.moc"
