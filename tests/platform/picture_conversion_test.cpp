// Decoded pictures become the right RGB picture at every width, narrow and odd
// ones included, where the scaler writes whole blocks of pixels past the end
// of each row and the video code's own conversion converts 16 pixels at a
// time: every pixel is checked against the conversion formula, and the video
// code's conversion for every Y, U and V.
#include "platform/picture_conversion.h"
#include "platform/yuv_to_rgb.h"

#include <QtTest>
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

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

// One row of the pixel test per entry. The YUV entries cover chroma halved both ways (420), halved
// across only (422), quartered across (411) and not subsampled (444). The packed and planar RGB
// entries leave the range unspecified, and greyPicture does not read it for them.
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
    // An empty Frame comes back when the buffer cannot be allocated, and callers check for that
    // with QVERIFY(f).
    ff::Frame f = ff::makeFrame();
    f->format = l.format;
    f->width = width;
    f->height = height;
    f->color_range = l.range;
    if (av_frame_get_buffer(f.get(), 0) < 0) return {};
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(l.format);
    // For RGB formats, each channel gets the same level, so the picture is grey. Planar RGB has
    // three planes of one byte per pixel. Packed RGB has comp[0].step bytes per pixel, 3 for bgr24
    // and 4 for 0rgb, and every byte is set, the unused one included.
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
    // Limited range maps the level 0..255 onto 16..235 with rounding. For example, g = 220 gives
    // 16 + (220 * 219 + 127) / 255 = 16 + 189 = 205. Full range stores the level as it is.
    const bool full = l.range == AVCOL_RANGE_JPEG;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int g = level(x, y);
            f->data[0][y * f->linesize[0] + x] = static_cast<uint8_t>(full ? g : 16 + (g * 219 + 127) / 255);
        }
    // The chroma plane size is rounded up. Width 5 gives cw 3 in 420 and 422, and 2 in 411. Only
    // those cw bytes of each row are set to 128, which is no colour, so the picture stays grey.
    const int cw = AV_CEIL_RSHIFT(width, d->log2_chroma_w), ch = AV_CEIL_RSHIFT(height, d->log2_chroma_h);
    for (int p = 1; p <= 2; ++p)
        for (int y = 0; y < ch; ++y) std::memset(f->data[p] + y * f->linesize[p], 128, static_cast<std::size_t>(cw));
    return f;
}

// The exact conversion: each channel is the luma term plus its colour term.
struct Formula {
    // kr and kb are the luma weights of BT.709 or BT.601, and kg is what is left of 1. Limited
    // range stretches 219 luma steps and 224 chroma steps to 255.
    double kr, kb, kg, lumaScale, chromaScale, yOffset;
    Formula(bool fullRange, bool bt709)
        : kr(bt709 ? 0.2126 : 0.299), kb(bt709 ? 0.0722 : 0.114), kg(1 - kr - kb),
          lumaScale(fullRange ? 1.0 : 255.0 / 219.0), chromaScale(fullRange ? 1.0 : 255.0 / 224.0),
          yOffset(fullRange ? 0 : 16) {}
    // In limited range, y = 16 gives 0 and y = 235 gives 255.0.
    double luma(int y) const { return lumaScale * (y - yOffset); }
    // For BT.601 in full range this is 1.402 per step of V away from 128.
    double toR(int v) const { return 2 * (1 - kr) * chromaScale * (v - 128); }
    double toG(int u, int v) const {
        return -(2 * kb * (1 - kb) / kg * chromaScale * (u - 128) + 2 * kr * (1 - kr) / kg * chromaScale * (v - 128));
    }
    // For BT.601 in full range this is 1.772 per step of U away from 128.
    double toB(int u) const { return 2 * (1 - kb) * chromaScale * (u - 128); }
    // A channel's value rounded to a level.
    static int level(double value) { return value <= 0 ? 0 : value >= 255 ? 255 : static_cast<int>(value + 0.5); }
};

// The exact conversion, rounded: R, G, B.
std::array<int, 3> formula(int y, int u, int v, bool fullRange, bool bt709) {
    const Formula f(fullRange, bt709);
    const double l = f.luma(y);
    return {Formula::level(l + f.toR(v)), Formula::level(l + f.toG(u, v)), Formula::level(l + f.toB(u))};
}

// Whether every channel of `px` is within one level of the formula; a message when not.
QString offByMoreThanOne(QRgb px, int y, int u, int v, bool fullRange, bool bt709) {
    // A pixel also fails when its alpha is not 255. The empty string means every channel is within
    // one level.
    const auto want = formula(y, u, v, fullRange, bt709);
    const int got[3] = {qRed(px), qGreen(px), qBlue(px)};
    for (int i = 0; i < 3; ++i)
        if (std::abs(got[i] - want[i]) > 1 || qAlpha(px) != 255)
            return QStringLiteral("Y %1 U %2 V %3 (%4 range, %5) gives %6 %7 %8 %9, not %10 %11 %12")
                .arg(y).arg(u).arg(v).arg(fullRange ? "full" : "limited").arg(bt709 ? "BT.709" : "BT.601")
                .arg(got[0]).arg(got[1]).arg(got[2]).arg(qAlpha(px)).arg(want[0]).arg(want[1]).arg(want[2]);
    return {};
}

// Colour that changes from pixel to pixel and from sample to sample.
int lumaAt(int x, int y) { return (x * 53 + y * 29) % 256; }
// U and V use different multipliers and offsets, so the two samples differ at the same place.
// Every value wraps modulo 256.
int chromaAt(int plane, int x, int y) { return (x * (plane == 1 ? 71 : 43) + y * 97 + plane * 60) % 256; }

}  // namespace

class PictureConversionTest : public QObject {
    Q_OBJECT

private slots:
    // Each row passes an index into kLayouts, named by its layout.
    void everyPixelIsRightAtEveryWidth_data() {
        QTest::addColumn<int>("layout");
        for (int i = 0; i < int(std::size(kLayouts)); ++i) QTest::newRow(kLayouts[i].name) << i;
    }
    void everyPixelIsRightAtEveryWidth() {
        QFETCH(int, layout);
        const Layout& l = kLayouts[layout];
        // One converter serves every size in turn, so nothing it keeps from one size may spoil the
        // next.
        ff::PictureConverter converter;
        QList<QSize> sizes;
        // Widths 1 to 40 with heights cycling through 1..5, so width 7 gets height 3. The larger
        // sizes add odd and wide widths.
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
                    // Two levels of slack allow for limited-range rounding in greyPicture followed
                    // by the conversion's own rounding.
                    if (std::abs(qRed(px) - g) > 2 || std::abs(qGreen(px) - g) > 2 || std::abs(qBlue(px) - g) > 2)
                        QFAIL(qPrintable(QStringLiteral("%1 x %2: pixel %3, %4 is %5 %6 %7, not %8")
                                             .arg(size.width()).arg(size.height()).arg(x).arg(y)
                                             .arg(qRed(px)).arg(qGreen(px)).arg(qBlue(px)).arg(g)));
                }
        }
    }

    // 16.7 million colours, in rows of 256 that share their colour samples,
    // by the vector code (where the processor has it) and by the plain code.
    void everyColourIsWithinALevelOfTheFormulaAndTheSameByEveryCode() {
        // The 256 Y values run 0..255 and share 128 U and 128 V samples. Every sample is set to
        // the same value, so each row tests one U, V pair against every Y.
        std::vector<uint8_t> y(256), u(128), v(128);
        for (int i = 0; i < 256; ++i) y[i] = static_cast<uint8_t>(i);
        // fast is filled by row() and plain by plainRow(). They are compared as whole rows.
        std::vector<uint32_t> fast(256), plain(256);
        for (const bool fullRange : {false, true})
            for (const bool bt709 : {false, true}) {
                // The formula's terms, for a loop fast enough without optimisation.
                const Formula exactly(fullRange, bt709);
                // The luma terms depend only on range and matrix, so they are computed once for
                // each of the four combinations.
                double l[256];
                for (int i = 0; i < 256; ++i) l[i] = exactly.luma(i);
                const ff::YuvToRgb convert(fullRange, bt709);
                // Counts pixels that match the rounded formula exactly and have alpha 255. It is
                // checked against 98% of all 256^3 pixels.
                int exact = 0;
                for (int cu = 0; cu < 256; ++cu)
                    for (int cv = 0; cv < 256; ++cv) {
                        std::fill(u.begin(), u.end(), static_cast<uint8_t>(cu));
                        std::fill(v.begin(), v.end(), static_cast<uint8_t>(cv));
                        convert.row(y.data(), u.data(), v.data(), fast.data(), 256, 1);
                        convert.plainRow(y.data(), u.data(), v.data(), plain.data(), 256, 1);
                        // The two paths must agree bit for bit, alpha included, for every pair.
                        if (fast != plain) QFAIL(qPrintable(QStringLiteral("U %1 V %2: the vector code differs").arg(cu).arg(cv)));
                        const double toR = exactly.toR(cv), toG = exactly.toG(cu, cv), toB = exactly.toB(cu);
                        for (int i = 0; i < 256; ++i) {
                            const uint32_t px = fast[i];
                            // Pixels are read as 0xAARRGGBB: red in bits 16 to 23, green in 8 to
                            // 15, blue in 0 to 7, and alpha above them.
                            const int dr = static_cast<int>(px >> 16 & 255) - Formula::level(l[i] + toR);
                            const int dg = static_cast<int>(px >> 8 & 255) - Formula::level(l[i] + toG);
                            const int db = static_cast<int>(px & 255) - Formula::level(l[i] + toB);
                            if (dr == 0 && dg == 0 && db == 0 && px >> 24 == 255) {
                                ++exact;
                                continue;
                            }
                            // A pixel that is not exact still passes when every channel is within
                            // one level and alpha is 255.
                            const QString wrong = offByMoreThanOne(px, i, cu, cv, fullRange, bt709);
                            if (!wrong.isEmpty()) QFAIL(qPrintable(wrong));
                        }
                    }
                // Nearly all exact: a level off only next to a half.
                QVERIFY2(exact > 256 * 256 * 256 * 0.98, qPrintable(QString::number(exact)));
            }
        // The result does not depend on this, because row() was already compared with plainRow().
        qInfo("vector code %s", ff::YuvToRgb::vectorsAvailable() ? "used" : "not available on this processor");
    }

    // Each pixel takes the colour samples of its own place, at widths and
    // heights that leave a sample covering fewer pixels at the edges.
    void colourPicturesAreRightAtEveryWidth_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("colorspace");
        QTest::addColumn<bool>("bt709");
        // Unspecified, BT470BG and SMPTE170M colour spaces are all expected to convert by BT.601.
        // Only the BT709 row expects BT.709.
        QTest::newRow("yuv420p") << int(AV_PIX_FMT_YUV420P) << int(AVCOL_SPC_UNSPECIFIED) << false;
        QTest::newRow("yuvj420p") << int(AV_PIX_FMT_YUVJ420P) << int(AVCOL_SPC_BT470BG) << false;
        QTest::newRow("yuv422p bt709") << int(AV_PIX_FMT_YUV422P) << int(AVCOL_SPC_BT709) << true;
        QTest::newRow("yuvj422p") << int(AV_PIX_FMT_YUVJ422P) << int(AVCOL_SPC_UNSPECIFIED) << false;
        QTest::newRow("yuv411p") << int(AV_PIX_FMT_YUV411P) << int(AVCOL_SPC_SMPTE170M) << false;
    }
    void colourPicturesAreRightAtEveryWidth() {
        QFETCH(int, format);
        QFETCH(int, colorspace);
        QFETCH(bool, bt709);
        const auto pixFmt = static_cast<AVPixelFormat>(format);
        // Full range is taken from the J formats alone, and the frame's color_range below is set
        // to match.
        const bool fullRange = pixFmt == AV_PIX_FMT_YUVJ420P || pixFmt == AV_PIX_FMT_YUVJ422P;
        const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(pixFmt);
        ff::PictureConverter converter;
        QList<QSize> sizes;
        for (int w = 1; w <= 40; ++w) sizes << QSize(w, 1 + w % 5);
        // 481 is an odd height, so the last chroma row of yuv420p covers a single picture row.
        sizes << QSize(722, 481) << QSize(1919, 3);
        for (const QSize size : sizes) {
            ff::Frame f = ff::makeFrame();
            f->format = format;
            f->width = size.width();
            f->height = size.height();
            f->color_range = fullRange ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
            f->colorspace = static_cast<AVColorSpace>(colorspace);
            QVERIFY(av_frame_get_buffer(f.get(), 0) >= 0);
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x) f->data[0][y * f->linesize[0] + x] = static_cast<uint8_t>(lumaAt(x, y));
            const int cw = AV_CEIL_RSHIFT(size.width(), d->log2_chroma_w), ch = AV_CEIL_RSHIFT(size.height(), d->log2_chroma_h);
            for (int p = 1; p <= 2; ++p)
                for (int y = 0; y < ch; ++y)
                    for (int x = 0; x < cw; ++x) f->data[p][y * f->linesize[p] + x] = static_cast<uint8_t>(chromaAt(p, x, y));
            const QImage image = converter.toImage(f.get());
            QCOMPARE(image.size(), size);
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x) {
                    // The expected sample is the one whose area holds the pixel, with no blending
                    // between neighbours. In yuv411p, x = 7 reads cx = 1; in 420, y = 5 reads cy =
                    // 2.
                    const int cx = x >> d->log2_chroma_w, cy = y >> d->log2_chroma_h;
                    const QString wrong = offByMoreThanOne(image.pixel(x, y), lumaAt(x, y), chromaAt(1, cx, cy),
                                                           chromaAt(2, cx, cy), fullRange, bt709);
                    if (!wrong.isEmpty())
                        QFAIL(qPrintable(QStringLiteral("%1 x %2, pixel %3, %4: ").arg(size.width()).arg(size.height())
                                             .arg(x).arg(y) + wrong));
                }
        }
    }

    // The converter and the frame are destroyed before the image is read, so the image must hold
    // its own pixels. (32, 8) is the last pixel.
    void thePictureOutlivesTheConverterAndTheFrame() {
        QImage image;
        {
            ff::PictureConverter converter;
            const ff::Frame f = greyPicture(kLayouts[0], 33, 9);
            image = converter.toImage(f.get());
        }
        QCOMPARE(image.size(), QSize(33, 9));
        QVERIFY(std::abs(qRed(image.pixel(32, 8)) - level(32, 8)) <= 2);
        // setPixel on the copy must not change image, which is checked at (0, 0).
        QImage copy = image;
        copy.setPixel(0, 0, qRgb(1, 2, 3));  // detaches: the shared picture stays as it was
        QVERIFY(std::abs(qRed(image.pixel(0, 0)) - level(0, 0)) <= 2);
    }

    // The converter must not fail on out-of-range values in these fields; each value must still
    // give a grey 16 x 8 picture.
    void colourFieldsBeyondTheirNamedValuesAreReadAsUnknown() {
        ff::PictureConverter converter;
        const ff::Frame f = greyPicture(kLayouts[0], 16, 8);
        // These ints are copied into the enum fields with memcpy, because they lie outside the
        // named values.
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
        // Neither a null frame nor a frame with no format, size or buffers can be converted, and
        // each gives a null image.
        QVERIFY(converter.toImage(nullptr).isNull());
        ff::Frame empty = ff::makeFrame();
        QVERIFY(converter.toImage(empty.get()).isNull());
    }
};

// Runs the test slots without a GUI application.
QTEST_GUILESS_MAIN(PictureConversionTest)
#include "picture_conversion_test.moc"
