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

// The two cameras of the generated passes, scaled with the picture. Each stands
// on the course centre line behind the near gate, its principal point at the
// picture's centre, pitched down so that the horizon lies at a given share of
// the picture's height. The focal length is a multiple of the framing width:
// the picture's width, or for a picture wider than 4:3 the width of a 4:3
// picture of its height (framingWidth), so that a wide picture (1280 x 720,
// 1920 x 1080) frames the course as a 4:3 one does, with more water to each
// side, and every pass shows its four gate buoys.
//
// Standard: 150 m behind the near gate, 2 m above the water, focal length 46 x
// the framing width (a long telephoto: a horizontal field of 1.25 degrees at
// 4:3), horizon 5 % of the way down. It frames the course as the back-ratio
// rule of the calibration screen asks for a record: at 640 x 480 the far gate
// is 180 px wide on row 168, 28 % of the frame's width (the rule asks for
// 1/6), and the near gate 491 px wide on row 417, 87 % of the way down.
//
// Wide: 50 m behind the near gate, 4 m above the water, focal length 4 x the
// framing width (14.25 degrees at 4:3), horizon a quarter of the way down. At
// 640 x 480 the far gate is 21 px wide on row 153 (back ratio 3 %: the
// calibration screen warns) and the near gate 128 px wide on row 325.
enum class PassLens { Standard, Wide };

struct LensSettings {
    double behindNearGate;  // metres
    double height;          // metres above the water
    double focalPerWidth;   // focal length / picture width
    double horizonFraction; // the horizon's row / picture height
};
LensSettings lensSettings(PassLens lens);

// min(width, height x 4 / 3), pixels.
double framingWidth(QSize size);
PinholeCamera passCamera(QSize size, PassLens lens = PassLens::Standard);

// Camera shake: the camera turned (panned and tilted about its own centre) so
// that the picture moves by (dx, dy) pixels at the principal point. A turn
// about the centre moves every point of the picture by one homography,
// whatever its distance:
//
//        p' ~ K M K^-1 p,   M = Ry(a) Rx(-b),   a = atan(dx / F),
//                                               b = atan(dy cos a / F)
//
// so the principal ray (0, 0, 1) goes to (F tan a, F tan b / cos a) = (dx, dy).
// Maps pixel positions of the still camera to those of the turned one.
Homography shakeHomography(const PinholeCamera& camera, double dx, double dy);

// The image (twips) to course transform of the camera in the system's
// coefficient order c1..c8 (core/transform.h), from the camera model itself.
Coefficients imageToCourseCoefficients(const PinholeCamera& camera);

inline constexpr double kTwipsPerPixelOfPass = 15.0;
inline PlanePoint pixelToTwips(QPointF p) { return {p.x() * kTwipsPerPixelOfPass, p.y() * kTwipsPerPixelOfPass}; }

}  // namespace wl
