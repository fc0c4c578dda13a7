// Odd and broken videos through `wakeline --export-frame`: each gives the
// right frame, or one line on standard error and a non-zero exit, in bounded
// time. The test command runs this table under AddressSanitizer and
// UndefinedBehaviorSanitizer too.
#include "platform/ffmpeg_handles.h"
#include "test_videos.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace wl;
using namespace wl::test;

namespace {

constexpr int kFrames = 40;  // MPEG-4 with B-frames, a keyframe every 10 frames

// Gives an empty array when the file cannot be opened. The later index search then fails its
// check.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when the file opens and every byte is written.
bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The AVI's index chunk: its offset, and its payload's size.
std::pair<qsizetype, quint32> indexChunk(const QByteArray& avi) {
    // The last "idx1" is taken because the index chunk follows the movie data. The 8-byte chunk
    // header holds the tag and then the payload size, so a tag that leaves no room for the size
    // gives {-1, 0}.
    const qsizetype at = avi.lastIndexOf("idx1");
    if (at < 0 || at + 8 > avi.size()) return {-1, 0};
    quint32 size = 0;
    std::memcpy(&size, avi.constData() + at + 4, 4);
    return {at, size};
}

// The packets of `from` in a new AVI, packet k in slot places[k]: the places in
// between are dropped frames (empty chunks), as a variable-rate capture writes them.
QString remuxIntoSlots(const QString& from, const QString& to, const QList<int>& places) {
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, from.toUtf8().constData(), nullptr, nullptr) < 0) return "cannot read " + from;
    ff::Input in(raw);
    AVFormatContext* o = nullptr;
    if (avformat_alloc_output_context2(&o, nullptr, "avi", to.toUtf8().constData()) < 0) return "no avi muxer";
    ff::Output out(o);
    AVStream* s = avformat_new_stream(o, nullptr);
    avcodec_parameters_copy(s->codecpar, raw->streams[0]->codecpar);
    // A zero tag lets the AVI muxer choose its own tag for the copied codec.
    s->codecpar->codec_tag = 0;
    s->time_base = raw->streams[0]->time_base;
    if (avio_open(&o->pb, to.toUtf8().constData(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(o, nullptr) < 0)
        return "cannot write " + to;
    ff::Packet p = ff::makePacket();
    for (int k = 0; k < places.size() && av_read_frame(raw, p.get()) >= 0; ++k) {
        // Places start at 1 and timestamps at 0. With places {1, 2, 3, 6, ...}, packet 4 gets
        // timestamp 5, so no packet fills timestamps 3 and 4. The loop ends when either the places
        // or the packets run out.
        p->pts = p->dts = places[k] - 1;
        p->stream_index = 0;
        const int r = av_write_frame(o, p.get());
        // The packet is reset whether or not the write worked, so the next av_read_frame fills a
        // clean packet.
        av_packet_unref(p.get());
        if (r < 0) return "cannot write a packet";
    }
    return av_write_trailer(o) < 0 ? QStringLiteral("cannot finish") : QString();
}

// An AVI holding one stream of sound and no pictures.
QString writeAudioOnly(const QString& to) {
    AVFormatContext* o = nullptr;
    if (avformat_alloc_output_context2(&o, nullptr, "avi", to.toUtf8().constData()) < 0) return "no avi muxer";
    ff::Output out(o);
    AVStream* s = avformat_new_stream(o, nullptr);
    s->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
    s->codecpar->codec_id = AV_CODEC_ID_PCM_S16LE;
    s->codecpar->sample_rate = 8000;
    av_channel_layout_default(&s->codecpar->ch_layout, 1);
    s->codecpar->bits_per_coded_sample = 16;
    s->codecpar->block_align = 2;
    s->time_base = {1, 8000};
    if (avio_open(&o->pb, to.toUtf8().constData(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(o, nullptr) < 0)
        return "cannot write " + to;
    ff::Packet p = ff::makePacket();
    // Ten packets of silence: 1600 bytes at 2 bytes per sample is 800 samples each. Timestamps
    // step by 800 in the 1/8000 time base, so each packet is 0.1 s long.
    for (int k = 0; k < 10; ++k) {
        if (av_new_packet(p.get(), 1600) < 0) return "out of memory";
        std::memset(p->data, 0, 1600);
        p->pts = p->dts = k * 800;
        p->stream_index = 0;
        const int r = av_write_frame(o, p.get());
        av_packet_unref(p.get());
        if (r < 0) return "cannot write a packet";
    }
    return av_write_trailer(o) < 0 ? QStringLiteral("cannot finish") : QString();
}

// Frame needs exit 0 and a picture carrying the code. Message needs a one-line failure. Either
// accepts both outcomes, and each outcome is still checked in its own branch.
enum class Expect { Frame, Message, Either };

struct OddVideo {
    QString name;
    QString video;   // the path given to the program
    int frame;       // the frame asked for
    Expect expect;
    int code;        // the frame number the picture carries, when a frame comes
    QString words;   // a part of the message, when a message comes
};

}  // namespace

// initTestCase builds every file and fills videos_. The data function then makes one row per
// entry, and the test runs the program on that row's video.
class OddVideosTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString good_;  // MPEG-4, B-frames, 40 frames
    QList<OddVideo> videos_;

    QString at(const QString& name) const { return dir_.filePath(name); }
    // The default code 0 and empty words mean no frame code is expected and the message wording is
    // not checked.
    void add(const QString& name, const QString& video, int frame, Expect expect, int code = 0, const QString& words = {}) {
        videos_ << OddVideo{name, video, frame, expect, code, words};
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        good_ = at("good.avi");
        QCOMPARE(writeCodedVideo(good_, videoSettings(AviCodec::Mpeg4, QSize(160, 120), 10, 2), kFrames), QString());
        const QByteArray avi = readAll(good_);

        for (const int percent : {1, 50, 99}) {
            const QString cut = at(QStringLiteral("cut %1.avi").arg(percent));
            // Keeps the first percent of the bytes. For example, a 100000-byte file cut at 50 %
            // keeps 50000 bytes. At 1 % even the first frame must be refused.
            QVERIFY(writeAll(cut, avi.left(avi.size() * percent / 100)));
            add(QStringLiteral("cut to %1 %, first frame").arg(percent), cut, 1, percent == 1 ? Expect::Message : Expect::Frame, 1);
            add(QStringLiteral("cut to %1 %, last frame").arg(percent), cut, kFrames, percent == 1 ? Expect::Message : Expect::Either, kFrames);
        }
        // This reuses the 50 % cut: frame 35 lies in the lost half and must be refused.
        add("cut to 50 %, a frame in the lost half", at("cut 50.avi"), 35, Expect::Message, 0, "is not in the video");

        const auto [index, indexSize] = indexChunk(avi);
        QVERIFY(index > 0);
        QByteArray noIndex = avi;
        // JUNK is the AVI name for filler that readers skip. The size field and every offset stay
        // as they were, so frames must be found without the index.
        noIndex.replace(index, 4, "JUNK");
        QVERIFY(writeAll(at("no index.avi"), noIndex));
        add("index removed, last frame", at("no index.avi"), kFrames, Expect::Frame, kFrames);
        add("index removed, middle frame", at("no index.avi"), 23, Expect::Frame, 23);
        QByteArray zeroIndex = avi;
        // The tag and the size stay, but every index entry becomes zero.
        std::memset(zeroIndex.data() + index + 8, 0, indexSize);
        QVERIFY(writeAll(at("zero index.avi"), zeroIndex));
        add("index zeroed, last frame", at("zero index.avi"), kFrames, Expect::Either, kFrames);
        add("index zeroed, middle frame", at("zero index.avi"), 23, Expect::Either, 23);

        QByteArray unknown = avi;
        QVERIFY(unknown.contains("FMP4"));
        // Every occurrence is replaced by four other bytes, so the file keeps its length and
        // layout.
        unknown.replace("FMP4", "QQQ9");
        QVERIFY(writeAll(at("wrong fourcc.avi"), unknown));
        add("a fourcc that no decoder knows", at("wrong fourcc.avi"), 1, Expect::Message, 0, "uses a compression that Wakeline cannot decode");

        QCOMPARE(writeCodedVideo(at("no frames.avi"), videoSettings(AviCodec::Mjpeg, QSize(64, 48)), 0), QString());
        add("no frames", at("no frames.avi"), 1, Expect::Message);
        QCOMPARE(writeCodedVideo(at("one frame.avi"), videoSettings(AviCodec::Mpeg4, QSize(64, 48)), 1), QString());
        add("one frame", at("one frame.avi"), 1, Expect::Frame, 1);
        add("one frame, frame 2", at("one frame.avi"), 2, Expect::Message, 0, "which has frames 1 to 1");

        QCOMPARE(writeCodedVideo(at("16x16.avi"), videoSettings(AviCodec::Ffv1, QSize(16, 16)), 3), QString());
        add("16 x 16", at("16x16.avi"), 3, Expect::Frame, 3);
        QCOMPARE(writeCodedVideo(at("huge.avi"), videoSettings(AviCodec::Mjpeg, QSize(4096, 3072)), 2), QString());
        add("4096 x 3072", at("huge.avi"), 2, Expect::Frame, 2);

        // Dropped frames: places 4, 5 and 9 hold nothing and show the frame before them.
        const QList<int> places{1, 2, 3, 6, 7, 8, 10, 11};
        // One frame is written for each of the eight places, and remuxing spreads them over slots
        // 1 to 11. Frame 5 falls in a dropped place, so it shows packet 3, which carries code 3.
        // Place 10 holds packet 7, so frame 10 carries code 7.
        QCOMPARE(writeCodedVideo(at("steady.avi"), videoSettings(AviCodec::Mjpeg, QSize(64, 48)), int(places.size())), QString());
        QCOMPARE(remuxIntoSlots(at("steady.avi"), at("variable rate.avi"), places), QString());
        add("variable frame rate, a dropped frame", at("variable rate.avi"), 5, Expect::Frame, 3);
        add("variable frame rate, after the drops", at("variable rate.avi"), 10, Expect::Frame, 7);

        QCOMPARE(writeAudioOnly(at("sound only.avi")), QString());
        add("sound only", at("sound only.avi"), 1, Expect::Message, 0, "contains no pictures");

        QVERIFY(frameWithCode(1, QSize(64, 48)).save(at("picture.png")));
        QVERIFY(QFile::rename(at("picture.png"), at("picture.avi")));
        // Either, because a reader may still decode a single picture from the file.
        add("a PNG picture named .avi", at("picture.avi"), 1, Expect::Either, 1);

        QVERIFY(writeAll(at("empty.avi"), {}));
        add("an empty file", at("empty.avi"), 1, Expect::Message, 0, "is not a video file that Wakeline can read");
        QVERIFY(QDir().mkpath(at("folder.avi")));
        add("a folder", at("folder.avi"), 1, Expect::Message, 0, "cannot be read (it is a folder)");
        // Opening a FIFO for reading waits for a writer, which is one reason each run is bounded
        // in time.
        QVERIFY(mkfifo(QFile::encodeName(at("pipe.avi")).constData(), 0600) == 0);
        add("a named pipe", at("pipe.avi"), 1, Expect::Message, 0, "cannot be read (it is a named pipe, not a file)");
        QVERIFY(QFile::copy(good_, at("locked.avi")));
        // Empty permissions remove every right to read the copy.
        QVERIFY(QFile::setPermissions(at("locked.avi"), QFileDevice::Permissions()));
        // Permissions do not stop the superuser, who gets the frame.
        if (geteuid() == 0) add("unreadable by permissions (run as root)", at("locked.avi"), 5, Expect::Frame, 5);
        else add("unreadable by permissions", at("locked.avi"), 5, Expect::Message, 0, "cannot be read (Permission denied)");
        // The expected message shows that reading /proc/self/mem from its start fails with an
        // input/output error.
        add("a read error", "/proc/self/mem", 1, Expect::Message, 0, "cannot be read (Input/output error)");

        // This checks that spaces and letters beyond ASCII in the argument reach the program
        // intact, using frame 17 of the good video.
        const QString odd = at(QStringLiteral("a folder with spaces/Überfahrt Ålesund è 水上スキー.avi"));
        QVERIFY(QDir().mkpath(QFileInfo(odd).absolutePath()));
        QVERIFY(QFile::copy(good_, odd));
        add("spaces and letters beyond ASCII in the path", odd, 17, Expect::Frame, 17);
    }

    void everyOddVideoGivesTheFrameOrOneLine_data() {
        QTest::addColumn<int>("row");
        // Each row carries only its index into videos_.
        for (int i = 0; i < videos_.size(); ++i) QTest::newRow(qPrintable(videos_[i].name)) << i;
    }
    void everyOddVideoGivesTheFrameOrOneLine() {
        QFETCH(int, row);
        const OddVideo& v = videos_[row];
        const QString out = at("frame.png");
        // Removes the last row's output, so that both the picture read on success and the
        // not-exists check on failure belong to this run.
        QFile::remove(out);
        QProcess program;
        program.start(QStringLiteral(WAKELINE_BINARY), {"--export-frame", v.video, QString::number(v.frame), out});
        // Bounded: a file that hangs the reading would keep the program here.
        if (!program.waitForFinished(60000)) {
            // The process is killed and then waited for, so that none is left running before the
            // test fails.
            program.kill();
            program.waitForFinished();
            QFAIL("the program did not end within 60 seconds");
        }
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
        if (program.exitCode() == 0) {
            QVERIFY2(v.expect != Expect::Message, qPrintable("a frame came where a message was expected"));
            QVERIFY2(errors.isEmpty(), qPrintable(errors));
            QCOMPARE(frameCodeOf(QImage(out)), v.code);
        } else {
            QVERIFY2(v.expect != Expect::Frame, qPrintable(errors));
            // Every failure must exit with 1, print exactly one line that ends in a newline, and
            // write no picture.
            QCOMPARE(program.exitCode(), 1);
            QVERIFY2(errors.startsWith("wakeline: ") && errors.count('\n') == 1 && errors.endsWith('\n'), qPrintable(errors));
            if (!v.words.isEmpty()) QVERIFY2(errors.contains(v.words), qPrintable(errors));
            QVERIFY(!QFile::exists(out));
        }
    }
};

// The test has no windows: it only runs the program and reads the pictures it writes.
QTEST_GUILESS_MAIN(OddVideosTest)
#include "odd_videos_test.moc"
