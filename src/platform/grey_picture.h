#pragma once
// Pictures as the camera movement matching reads them (core/camera_drift.h):
// one grey level per pixel, row after row.
//
// Redness, max(0, R - (G + B) / 2), makes the red gate buoys stand out: the
// water, the white boat and the foam are near 0, so the ripples and the wake,
// which change from frame to frame, do not pull the match.
#include "core/camera_drift.h"

#include <QImage>

namespace wl {

// The redness of every pixel; an empty picture for a null image.
GreyImage rednessOf(const QImage& image);

}  // namespace wl
