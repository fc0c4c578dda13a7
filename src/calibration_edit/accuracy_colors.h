#pragma once
// Background colours of the accuracy labels by level code, so that the weak
// part of the course shows at a glance. The text stays black; the colours are
// light and saturated enough to stand out from blue, green or grey water and
// to keep black text readable:
//   R   green   #7ee081   at most 0.10 m of course per pixel
//   L   yellow  #ffe066   at most 0.15 m
//   C   orange  #ffa94d   at most 0.20 m
//   NH  red     #ff6b6b   more, or no resolution at all
#include <QColor>
#include <string_view>

namespace wl {

inline QColor accuracyLevelColor(std::string_view level) {
    if (level == "R") return QColor(0x7e, 0xe0, 0x81);
    if (level == "L") return QColor(0xff, 0xe0, 0x66);
    if (level == "C") return QColor(0xff, 0xa9, 0x4d);
    return QColor(0xff, 0x6b, 0x6b);
}

}  // namespace wl
