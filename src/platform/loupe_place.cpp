/*
 * Places a square loupe in a corner of a viewport and picks that corner. chooseLoupeCorner scores
 * each corner by the area where the loupe, at the default inset, overlaps the rectangles to keep
 * clear, each widened by the margin and cut to the viewport.
 */
#include "platform/loupe_place.h"

#include <array>

namespace wl {

QPoint loupeTopLeft(QSize viewport, int side, LoupeCorner corner, int inset) {
    const bool right = corner == LoupeCorner::TopRight || corner == LoupeCorner::BottomRight;
    const bool bottom = corner == LoupeCorner::BottomRight || corner == LoupeCorner::BottomLeft;
    // For example, a viewport of 800x600, side 200, inset 4 and BottomRight give (800-200-4,
    // 600-200-4) = (596, 396).
    return {right ? viewport.width() - side - inset : inset, bottom ? viewport.height() - side - inset : inset};
}

LoupeCorner chooseLoupeCorner(QSize viewport, int side, const std::vector<QRectF>& clear, int margin,
                              LoupeCorner current) {
    const QRectF shown(QPointF(0, 0), QSizeF(viewport));
    const auto covered = [&](LoupeCorner corner) {
        const QRectF loupe(QPointF(loupeTopLeft(viewport, side, corner)), QSizeF(side, side));
        double area = 0;
        for (const QRectF& r : clear) {
            const QRectF around = r.normalized().adjusted(-margin, -margin, margin, margin).intersected(shown);
            const QRectF both = loupe.intersected(around);
            if (!both.isEmpty()) area += both.width() * both.height();
        }
        return area;
    };
    double least = covered(current);
    // A current corner with no overlap is kept. Otherwise only a strictly smaller area replaces
    // it, so ties favour the current corner, then the earlier one in the list.
    if (least == 0) return current;
    LoupeCorner best = current;
    for (const LoupeCorner c : std::array{LoupeCorner::TopRight, LoupeCorner::TopLeft, LoupeCorner::BottomRight,
                                          LoupeCorner::BottomLeft}) {
        const double area = covered(c);
        if (area < least) {
            least = area;
            best = c;
        }
    }
    return best;
}

}  // namespace wl
