#pragma once
// The camera of a generated pass: a true pinhole, so the water plane reaches
// the picture through one exact plane projective map.
//
// Spaces
//   Course  metres: x across the course (right-hand gate buoys at x = 0,
//           left-hand ones at x = 2.5, as seen from the camera), y along it
//           (far gate y = 0, near gate y = -259), z up from the water.
//   Pixel   the picture's pixels: pixel (i, j) has its centre at (i, j), x to
//           the right, y downward. QPainter draws pixel (i, j) over the square
//           from (i, j) to (i + 1, j + 1), so a pixel position p is drawn at
//           p + (0.5, 0.5).
//   Twips   15 x pixel, the screens' image frame at zoom 100: a click on
//           pixel (i, j) gives (15i, 15j), and a line at twips X is drawn on
//           pixel column X / 15.
//
// The camera stands on the course centre line (x = 1.25) behind the near gate,
// `height` above the water, and looks down the course (+y) with its optical
// axis tilted down by `pitch`; it has no roll and no yaw. Course x grows to
// the LEFT in the picture. With the axes
//
//        right   r = (-1, 0, 0)
//        down    d = (0, -sin p, -cos p)
//        ahead   f = (0, cos p, -sin p)
//
// a course point P seen from the camera position C gives
//
//        q = P - C,   u = cx + F (r.q) / (f.q),   v = cy + F (d.q) / (f.q)
//
// and for a point on the water (z = 0) this is the plane projective map
//
//        (u w, v w, w) = M (x, y, 1),   M = K R A,
//
//        K = | F 0 cx |    R = | r |    A = | 1 0 -Cx |
//            | 0 F cy |        | d |        | 0 1 -Cy |
//            | 0 0 1  |        | f |        | 0 0 -Cz |
#include "core/transform.h"

#include <QPointF>
#include <QSize>
#include <array>
#include <optional>

namespace wl {

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

// A 3 x 3 matrix acting on homogeneous plane points (x, y, 1).
struct Homography {
    std::array<std::array<double, 3>, 3> m{};
    // nullopt when the point maps to infinity.
    std::optional<PlanePoint> apply(PlanePoint p) const;
    Homography inverse() const;  // the adjugate over the determinant
    Homography times(const Homography& other) const;
};

struct PinholeCamera {
    QSize size;             // the picture, pixels
    Vec3 position;          // course metres
    double pitch = 0;       // radians, downward tilt of the optical axis
    double focal = 0;       // pixels
    double cx = 0, cy = 0;  // principal point, pixel position

    // The distance of p in front of the camera along its optical axis (f.q).
    double depth(Vec3 p) const;
    // The pixel position of p; nullopt when p is not in front of the camera.
    std::optional<QPointF> project(Vec3 p) const;
    // The water plane (course x, y) to pixel positions, and to twips.
    Homography waterToPixel() const;
    Homography waterToTwips() const;
    // The course point on the water seen at a pixel position; nullopt at or
    // above the horizon.
    std::optional<PlanePoint> pixelToWater(QPointF pixel) const;
    // The pixel row of the horizon (the water's vanishing line).
    double horizonRow() const;
};

// The camera of every generated pass, scaled with the picture: on the course
// centre line 50 m behind the near gate, 4 m above the water (a camera on a
// small tower), focal length 4 x the picture width (a telephoto: 2560 px for
// 640 x 480, a horizontal field of 14.25 degrees), principal point at the
// picture's centre, pitched down so that the horizon lies a quarter of the way
// down the picture. For 640 x 480 the far gate is 21 px wide at row 153 and
// the near gate 128 px wide at row 325; the lowest row shows the water 28 m in
// front of the camera.
inline constexpr double kCameraBehindNearGate = 50.0;
inline constexpr double kCameraHeight = 4.0;
inline constexpr double kFocalPerWidth = 4.0;
inline constexpr double kHorizonFraction = 0.25;
PinholeCamera passCamera(QSize size);

// The image (twips) to course transform of the camera in the system's
// coefficient order c1..c8 (core/transform.h), from the camera model itself.
Coefficients imageToCourseCoefficients(const PinholeCamera& camera);

inline constexpr double kTwipsPerPixelOfPass = 15.0;
inline PlanePoint pixelToTwips(QPointF p) { return {p.x() * kTwipsPerPixelOfPass, p.y() * kTwipsPerPixelOfPass}; }

}  // namespace wl
