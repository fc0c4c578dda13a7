/*
 * Turns a Qt image into one float per pixel, row after row, each the redness of that pixel in an
 * RGB32 copy of the image.
 */
#include "platform/grey_picture.h"

#include <algorithm>

namespace wl {

GreyImage rednessOf(const QImage& image) {
    GreyImage g;
    if (image.isNull()) return g;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    g.width = rgb.width();
    g.height = rgb.height();
    g.pixels.resize(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height));
    for (int y = 0; y < g.height; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        float* out = g.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(g.width);
        // For example, R 200, G 100, B 60 gives 200 - 80 = 120, and white gives 0; greener or
        // bluer pixels would go negative and are clamped to 0.
        for (int x = 0; x < g.width; ++x)
            out[x] = static_cast<float>(std::max(0.0, qRed(line[x]) - 0.5 * (qGreen(line[x]) + qBlue(line[x]))));
    }
    return g;
}

}  // namespace wl
