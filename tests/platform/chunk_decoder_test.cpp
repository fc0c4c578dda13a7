// A Motion JPEG decoder is kept from one picture to the next only while the
// pictures' headers are the same: the headers must hold every byte that sets
// the decoder (tables, restart interval, size) and none of the picture data.
#include "platform/chunk_decoder.h"

#include <QBuffer>
#include <QImage>
#include <QtTest>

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
};

QTEST_GUILESS_MAIN(ChunkDecoderTest)
#include "chunk_decoder_test.moc"
