// A Motion JPEG decoder is kept from one picture to the next only while the
// pictures' headers are the same: the headers must hold every byte that sets
// the decoder (tables, restart interval, size) and none of the picture data.
// Where they differ, the next picture gets a decoder in its opening state,
// which may be made ready beforehand on another thread.
#include "platform/chunk_decoder.h"

#include "test_videos.h"
#include "platform/video_file.h"
#include "platform/video_source.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>
#include <thread>

using namespace wl;

namespace {

std::string headersOf(const QByteArray& jpeg) {
    std::string out;
    jpegHeaders(reinterpret_cast<const std::uint8_t*>(jpeg.constData()), static_cast<std::size_t>(jpeg.size()), &out);
    return out;
}

QByteArray jpegOf(const QImage& image, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPG", quality)) return {};
    return bytes;
}

// The stream of a test video and where each of its pictures lies, from the demuxer.
struct Chunks {
    ff::Input input;
    const AVCodec* codec = nullptr;
    int stream = -1;
    std::vector<std::pair<std::int64_t, int>> at;  // position, size
};

Chunks chunksOf(const QString& file) {
    Chunks c;
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, QFile::encodeName(file).constData(), nullptr, nullptr) != 0) return c;
    c.input.reset(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0) return c;
    c.stream = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, &c.codec, 0);
    if (c.stream < 0) return c;
    for (ff::Packet p = ff::makePacket(); av_read_frame(raw, p.get()) >= 0; av_packet_unref(p.get()))
        if (p->stream_index == c.stream) c.at.emplace_back(p->pos, p->size);
    return c;
}

QImage pattern(int seed) {
    QImage image(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb((x * seed) & 255, (y * 7 + seed) & 255, (x ^ y) & 255));
    return image;
}

}  // namespace

class ChunkDecoderTest : public QObject {
    Q_OBJECT

private slots:
    void picturesWithTheSameTablesHaveTheSameHeaders() {
        const QByteArray a = jpegOf(pattern(3), 80), b = jpegOf(pattern(11), 80), c = jpegOf(pattern(3), 40);
        if (a.isEmpty()) QSKIP("no JPEG writer in this Qt");
        QVERIFY(a != b);
        QCOMPARE(headersOf(a), headersOf(b));
        QVERIFY(headersOf(a).size() < static_cast<std::size_t>(a.size()));
        QVERIFY(headersOf(a) != headersOf(c));  // other quantisation tables
        QVERIFY(headersOf(jpegOf(pattern(3).scaled(32, 24), 80)) != headersOf(a));  // another size
    }

    void pictureDataIsLeftOut_data() {
        QTest::addColumn<QByteArray>("jpeg");
        QTest::addColumn<QByteArray>("headers");
        const QByteArray soi("\xFF\xD8", 2), eoi("\xFF\xD9", 2);
        const QByteArray dqt("\xFF\xDB\x00\x04\x01\x02", 6), dri("\xFF\xDD\x00\x04\x00\x08", 6);
        const QByteArray sos("\xFF\xDA\x00\x03\x01", 5);
        // Stuffed bytes and restart markers belong to the picture data.
        const QByteArray data("\x12\xFF\x00\x34\xFF\xD0\x56\xFF\xFF\xD7\x00", 11);
        QTest::newRow("tables, restart interval, data") << soi + dqt + dri + sos + data + eoi << soi + dqt + dri + sos + eoi;
        QTest::newRow("two fields") << soi + dqt + sos + data + eoi + soi + dri + sos + data + eoi
                                    << soi + dqt + sos + eoi + soi + dri + sos + eoi;
        // A segment longer than what is left ends with the picture.
        QTest::newRow("cut off segment") << soi + QByteArray("\xFF\xDB\x01\x00\x07", 5) << soi + QByteArray("\xFF\xDB\x01\x00\x07", 5);
        QTest::newRow("cut off length") << soi + QByteArray("\xFF\xDB\x01", 3) << soi + QByteArray("\xFF\xDB\x01", 3);
        QTest::newRow("no markers") << QByteArray("\x01\x02\x03", 3) << QByteArray();
    }
    void pictureDataIsLeftOut() {
        QFETCH(QByteArray, jpeg);
        QFETCH(QByteArray, headers);
        QCOMPARE(QByteArray::fromStdString(headersOf(jpeg)), headers);
    }

    // FFmpeg's Motion JPEG encoder writes tables of its own into every
    // picture, so that each picture is decoded by a new decoder. One made
    // ready beforehand, on another thread, gives the same pictures as one
    // opened for the picture, and reports the same damage: a picture whose
    // decoder logs errors (its data overwritten in the middle) is none.
    void aDecoderMadeReadyBeforehandIsANewOne() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("tables.avi"));
        QVERIFY(test::writeCodedVideo(file, test::videoSettings(AviCodec::Mjpeg, {160, 120}), 5).isEmpty());

        const Chunks c = chunksOf(file);
        QVERIFY(c.codec);
        const auto& chunks = c.at;
        QCOMPARE(chunks.size(), std::size_t{5});

        QFile bytes(file);
        QVERIFY(bytes.open(QIODevice::ReadWrite));
        for (std::size_t i = 1; i < chunks.size(); ++i) {
            QVERIFY(bytes.seek(chunks[i - 1].first));
            const QByteArray before = bytes.read(chunks[i - 1].second);
            QVERIFY(bytes.seek(chunks[i].first));
            QVERIFY2(headersOf(bytes.read(chunks[i].second)) != headersOf(before), "pictures with the same tables");
        }
        // The third picture's data, past its headers, overwritten.
        const auto [at, size] = chunks[2];
        QVERIFY(bytes.seek(at + size / 2));
        QVERIFY(bytes.write(QByteArray(size / 4, '\x5a')) == size / 4);
        bytes.close();

        VideoError error{};
        QString detail;
        const std::shared_ptr<VideoFile> video = VideoFile::open(file, &error, &detail);
        QVERIFY(video);
        const auto opened = ChunkDecoder::create(video, c.input->streams[c.stream], c.codec, 1);
        const auto readied = ChunkDecoder::create(video, c.input->streams[c.stream], c.codec, 1);
        QVERIFY(opened && readied);
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            std::thread([&] { readied->readyFreshDecoder(); }).join();
            const ff::Frame a = opened->decode(chunks[i].first, chunks[i].second);
            const ff::Frame b = readied->decode(chunks[i].first, chunks[i].second);
            const QString what = QStringLiteral("picture %1").arg(i + 1);
            QVERIFY2(bool(a) == (i != 2), qPrintable(what));
            QVERIFY2(bool(b) == (i != 2), qPrintable(what));
            if (a) QVERIFY2(ff::samePlanes(a.get(), b.get()), qPrintable(what));
        }
    }

    // A HuffYUV decoder whose picture's data ends too soon stops decoding
    // without a word and fills the rest of the picture from scratch rows it
    // never wrote, so that a new decoder gave a different picture each time.
    // Such a picture is damage, every time, by every decoder; a whole one
    // decodes as before.
    void aHuffyuvPictureCutShortIsDamageEveryTime() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("huffyuv.avi"));
        QVERIFY(test::writeCodedVideo(file, test::videoSettings(AviCodec::HuffYuv, {160, 120}), 3).isEmpty());
        const Chunks c = chunksOf(file);
        QVERIFY(c.codec);
        QCOMPARE(c.at.size(), std::size_t{3});
        VideoError error{};
        QString detail;
        const std::shared_ptr<VideoFile> video = VideoFile::open(file, &error, &detail);
        QVERIFY(video);
        const auto [at, size] = c.at[1];
        ff::Frame whole;
        for (int round = 0; round < 4; ++round) {
            const auto decoder = ChunkDecoder::create(video, c.input->streams[c.stream], c.codec, 1);
            QVERIFY(decoder);
            for (const int cut : {size / 2, size - 40, 12}) {
                const ff::Frame f = decoder->decode(at, cut);
                QVERIFY2(!f, qPrintable(QStringLiteral("round %1: %2 of %3 bytes gave a picture").arg(round).arg(cut).arg(size)));
            }
            const ff::Frame f = decoder->decode(at, size);
            QVERIFY(f);
            if (!whole) whole = ff::refFrame(f.get());
            QVERIFY(ff::samePlanes(whole.get(), f.get()));
        }
    }
};

QTEST_GUILESS_MAIN(ChunkDecoderTest)
#include "chunk_decoder_test.moc"
