// Decoded pictures become the right RGB picture at every width, narrow and odd
// ones included, where the scaler writes whole blocks of pixels past the end
// of each row: every pixel is checked against the conversion formula.
#include "platform/picture_conversion.h"

#include <QtTest>
#include <cstring>

extern "C" {
#include <libavutil/pixdesc.h>
}
#include <cmath>

using namespace wl;

namespace {

struct Layout {
    const char* name;
    AVPixelFormat format;
    AVColorRange range;
};

const Layout kLayouts[] = {
    {"yuv420p", AV_PIX_FMT_YUV420P, AVCOL_RANGE_MPEG},   // MPEG-4, H.264, MPEG-2
    {"yuvj420p", AV_PIX_FMT_YUVJ420P, AVCOL_RANGE_JPEG}, // MJPEG
    {"yuvj422p", AV_PIX_FMT_YUVJ422P, AVCOL_RANGE_JPEG}, // MJPEG from cameras
    {"yuv411p", AV_PIX_FMT_YUV411P, AVCOL_RANGE_MPEG},   // DV
    {"yuv444p", AV_PIX_FMT_YUV444P, AVCOL_RANGE_MPEG},
    {"bgr24", AV_PIX_FMT_BGR24, AVCOL_RANGE_UNSPECIFIED},  // uncompressed
    {"0rgb", AV_PIX_FMT_0RGB32, AVCOL_RANGE_UNSPECIFIED},  // FFV1
    {"gbrp", AV_PIX_FMT_GBRP, AVCOL_RANGE_UNSPECIFIED},    // Ut Video
};

// A value for each pixel that differs from its neighbours.
int level(int x, int y) { return 20 + (x * 37 + y * 101) % 200; }

// A grey picture with the levels as its brightness, in the given layout.
ff::Frame greyPicture(const Layout& l, int width, int height) {
    ff::Frame f = ff::makeFrame();
    f->format = l.format;
    f->width = width;
    f->height = height;
    f->color_range = l.range;
    if (av_frame_get_buffer(f.get(), 0) < 0) return {};
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(l.format);
    if (d->flags & AV_PIX_FMT_FLAG_RGB) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const auto v = static_cast<uint8_t>(level(x, y));
                if (d->flags & AV_PIX_FMT_FLAG_PLANAR) {
                    for (int p = 0; p < 3; ++p) f->data[p][y * f->linesize[p] + x] = v;
                } else {
                    const int step = d->comp[0].step;
                    uint8_t* px = f->data[0] + y * f->linesize[0] + x * step;
                    for (int c = 0; c < step; ++c) px[c] = v;
                }
            }
        return f;
    }
    const bool full = l.range == AVCOL_RANGE_JPEG;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int g = level(x, y);
            f->data[0][y * f->linesize[0] + x] = static_cast<uint8_t>(full ? g : 16 + (g * 219 + 127) / 255);
        }
    const int cw = AV_CEIL_RSHIFT(width, d->log2_chroma_w), ch = AV_CEIL_RSHIFT(height, d->log2_chroma_h);
    for (int p = 1; p <= 2; ++p)
        for (int y = 0; y < ch; ++y) std::memset(f->data[p] + y * f->linesize[p], 128, static_cast<std::size_t>(cw));
    return f;
}

}  // namespace

class PictureConversionTest : public QObject {
    Q_OBJECT

private slots:
    void everyPixelIsRightAtEveryWidth_data() {
        QTest::addColumn<int>("layout");
        for (int i = 0; i < int(std::size(kLayouts)); ++i) QTest::newRow(kLayouts[i].name) << i;
    }
    void everyPixelIsRightAtEveryWidth() {
        QFETCH(int, layout);
        const Layout& l = kLayouts[layout];
        ff::PictureConverter converter;
        QList<QSize> sizes;
        for (int w = 1; w <= 40; ++w) sizes << QSize(w, 1 + w % 5);
        sizes << QSize(722, 480) << QSize(1080, 7) << QSize(1366, 768) << QSize(1919, 3);
        for (const QSize size : sizes) {
            const ff::Frame f = greyPicture(l, size.width(), size.height());
            QVERIFY(f);
            const QImage image = converter.toImage(f.get());
            QCOMPARE(image.size(), size);
            QCOMPARE(image.format(), QImage::Format_RGB32);
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x) {
                    const QRgb px = image.pixel(x, y);
                    const int g = level(x, y);
                    if (std::abs(qRed(px) - g) > 2 || std::abs(qGreen(px) - g) > 2 || std::abs(qBlue(px) - g) > 2)
                        QFAIL(qPrintable(QStringLiteral("%1 x %2: pixel %3, %4 is %5 %6 %7, not %8")
                                             .arg(size.width()).arg(size.height()).arg(x).arg(y)
                                             .arg(qRed(px)).arg(qGreen(px)).arg(qBlue(px)).arg(g)));
                }
        }
    }

    void thePictureOutlivesTheConverterAndTheFrame() {
        QImage image;
        {
            ff::PictureConverter converter;
            const ff::Frame f = greyPicture(kLayouts[0], 33, 9);
            image = converter.toImage(f.get());
        }
        QCOMPARE(image.size(), QSize(33, 9));
        QVERIFY(std::abs(qRed(image.pixel(32, 8)) - level(32, 8)) <= 2);
        QImage copy = image;
        copy.setPixel(0, 0, qRgb(1, 2, 3));  // detaches: the shared picture stays as it was
        QVERIFY(std::abs(qRed(image.pixel(0, 0)) - level(0, 0)) <= 2);
    }

    void colourFieldsBeyondTheirNamedValuesAreReadAsUnknown() {
        ff::PictureConverter converter;
        const ff::Frame f = greyPicture(kLayouts[0], 16, 8);
        const int damaged[] = {19, 255, -1};
        for (const int value : damaged) {
            std::memcpy(&f->colorspace, &value, sizeof value);
            std::memcpy(&f->color_range, &value, sizeof value);
            const QImage image = converter.toImage(f.get());
            QCOMPARE(image.size(), QSize(16, 8));
            QVERIFY(std::abs(qRed(image.pixel(3, 2)) - level(3, 2)) <= 2);
        }
    }

    void picturesThatCannotBeConvertedGiveANullImage() {
        ff::PictureConverter converter;
        QVERIFY(converter.toImage(nullptr).isNull());
        ff::Frame empty = ff::makeFrame();
        QVERIFY(converter.toImage(empty.get()).isNull());
    }
};

QTEST_GUILESS_MAIN(PictureConversionTest)
#include "picture_conversion_test.moc"
