#pragma once
// Where the loupe of a picture goes: one of the four corners of the window
// that shows the picture, chosen so that it covers none of what the official
// looks at next (the line or mark being placed and whatever the screen names:
// the boat, the other gate buoys). It stays in its corner while that corner
// is clear, so it does not jump about as the line moves; when no corner is
// clear, the one that covers least.
#include <QPoint>
#include <QRectF>
#include <QSize>
#include <vector>

namespace wl {

enum class LoupeCorner { TopRight, TopLeft, BottomRight, BottomLeft };

// The top left of a loupe of `side` pixels in `corner` of a viewport, `inset` pixels in.
QPoint loupeTopLeft(QSize viewport, int side, LoupeCorner corner, int inset = 4);

// `clear`: rectangles of the viewport (widget pixels) the loupe should not
// cover, each with `margin` pixels around it.
LoupeCorner chooseLoupeCorner(QSize viewport, int side, const std::vector<QRectF>& clear, int margin,
                              LoupeCorner current);

}  // namespace wl
