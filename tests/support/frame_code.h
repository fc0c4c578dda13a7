#pragma once
// Test pictures that carry their own frame number in large black and white
// blocks, which survive every codec: two rows of eight blocks over the upper
// two thirds (twelve bits of the number and a four-bit check), and a moving
// pattern below so that inter-frame codecs see motion.
#include <QColor>
#include <QImage>
#include <QPainter>

namespace wl::test {

inline int frameCodeCheck(int number) { return (number * 7 + 5) & 15; }

inline QImage frameWithCode(int number, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(90, 110, 140));
    QPainter p(&image);
    const int codeHeight = size.height() * 2 / 3;
    const int bits = (number & 0xfff) | (frameCodeCheck(number) << 12);
    for (int i = 0; i < 16; ++i) {
        const int col = i % 8, row = i / 8;
        const QRect block(col * size.width() / 8, row * codeHeight / 2, size.width() / 8 + 1, codeHeight / 2 + 1);
        p.fillRect(block, (bits >> i) & 1 ? QColor(235, 235, 235) : QColor(16, 16, 16));
    }
    // Moving stripes and a travelling square below the code.
    const int top = codeHeight, h = size.height() - codeHeight;
    for (int x = 0; x < size.width(); x += 8)
        p.fillRect(QRect(x, top, 4, h), QColor((x * 3 + number * 5) % 200 + 30, 120, (x + number * 11) % 180 + 40));
    p.fillRect(QRect((number * 3) % qMax(1, size.width() - h / 2), top + h / 4, h / 2, h / 2), QColor(250, 200, 40));
    return image;
}

// The number a picture made by frameWithCode carries (at any size), or -1
// when the blocks do not form a valid code.
inline int frameCodeOf(const QImage& picture) {
    if (picture.isNull()) return -1;
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const int w = image.width(), codeHeight = image.height() * 2 / 3;
    int bits = 0;
    for (int i = 0; i < 16; ++i) {
        const int col = i % 8, row = i / 8;
        const int x0 = col * w / 8, y0 = row * codeHeight / 2;
        const int bw = w / 8, bh = codeHeight / 2;
        long sum = 0, n = 0;
        for (int y = y0 + bh / 4; y < y0 + bh * 3 / 4; ++y)
            for (int x = x0 + bw / 4; x < x0 + bw * 3 / 4; ++x) {
                sum += qGray(image.pixel(x, y));
                ++n;
            }
        if (n == 0) return -1;
        if (sum / n > 128) bits |= 1 << i;
    }
    const int number = bits & 0xfff;
    return (bits >> 12) == frameCodeCheck(number) ? number : -1;
}

}  // namespace wl::test
