/*
 * Implements the pass camera's geometry on a plain 3 x 3 homography with apply, adjugate inverse
 * and product. Each projection rebuilds the pitched axes from `pitch`, so a changed pitch takes
 * effect at once. The water map is composed as K·R·A and scaled to twips. Its inverse serves both
 * pixelToWater and the image-to-course coefficients. passCamera builds a camera from the lens
 * settings and picture size, and shakeHomography maps that still camera's pixels to a turned
 * one's.
 */
#include "passgen/pinhole_camera.h"

#include <cmath>

namespace wl {

std::optional<PlanePoint> Homography::apply(PlanePoint p) const {
    const double w = m[2][0] * p.x + m[2][1] * p.y + m[2][2];
    // w = 0 puts the point on the line the map sends to infinity (for the water map, the horizon);
    // the finiteness test below catches a tiny w that overflows.
    if (w == 0.0) return std::nullopt;
    const PlanePoint r{(m[0][0] * p.x + m[0][1] * p.y + m[0][2]) / w, (m[1][0] * p.x + m[1][1] * p.y + m[1][2]) / w};
    if (!std::isfinite(r.x) || !std::isfinite(r.y)) return std::nullopt;
    return r;
}

Homography Homography::inverse() const {
    const auto& a = m;
    Homography adj;
    adj.m[0][0] = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    adj.m[0][1] = a[0][2] * a[2][1] - a[0][1] * a[2][2];
    adj.m[0][2] = a[0][1] * a[1][2] - a[0][2] * a[1][1];
    adj.m[1][0] = a[1][2] * a[2][0] - a[1][0] * a[2][2];
    adj.m[1][1] = a[0][0] * a[2][2] - a[0][2] * a[2][0];
    adj.m[1][2] = a[0][2] * a[1][0] - a[0][0] * a[1][2];
    adj.m[2][0] = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    adj.m[2][1] = a[0][1] * a[2][0] - a[0][0] * a[2][1];
    adj.m[2][2] = a[0][0] * a[1][1] - a[0][1] * a[1][0];
    // Cofactor expansion along the first row: a's first row dotted with the adjugate's first
    // column; dividing the adjugate by it gives the inverse.
    const double det = a[0][0] * adj.m[0][0] + a[0][1] * adj.m[1][0] + a[0][2] * adj.m[2][0];
    for (auto& row : adj.m)
        for (double& v : row) v /= det;
    return adj;
}

// this × other: on a point, `other` acts first, so k.times(r).times(shift) shifts, then rotates,
// then scales.
Homography Homography::times(const Homography& other) const {
    Homography r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0;
            for (int k = 0; k < 3; ++k) s += m[i][k] * other.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

namespace {

struct Axes {
    Vec3 right, down, ahead;
};

Axes axesOf(double pitch) {
    const double s = std::sin(pitch), c = std::cos(pitch);
    // right is -x because course x grows to the left in the picture; at pitch 0, down is (0, 0,
    // -1) and ahead is (0, 1, 0).
    return {{-1, 0, 0}, {0, -s, -c}, {0, c, -s}};
}

double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

double PinholeCamera::depth(Vec3 p) const {
    const Vec3 q{p.x - position.x, p.y - position.y, p.z - position.z};
    return dot(axesOf(pitch).ahead, q);
}

std::optional<QPointF> PinholeCamera::project(Vec3 p) const {
    const Axes a = axesOf(pitch);
    const Vec3 q{p.x - position.x, p.y - position.y, p.z - position.z};
    const double z = dot(a.ahead, q);
    // The negated test also rejects NaN; points behind the camera or within 1e-6 m of its plane
    // give nullopt.
    if (!(z > 1e-6)) return std::nullopt;
    return QPointF(cx + focal * dot(a.right, q) / z, cy + focal * dot(a.down, q) / z);
}

Homography PinholeCamera::waterToPixel() const {
    const Axes a = axesOf(pitch);
    const Homography k{{{{focal, 0, cx}, {0, focal, cy}, {0, 0, 1}}}};
    const Homography r{
        {{{a.right.x, a.right.y, a.right.z}, {a.down.x, a.down.y, a.down.z}, {a.ahead.x, a.ahead.y, a.ahead.z}}}};
    // With z = 0 on the water, (x, y, 1) becomes (x - Cx, y - Cy, -Cz), which is P - C.
    const Homography shift{{{{1, 0, -position.x}, {0, 1, -position.y}, {0, 0, -position.z}}}};
    return k.times(r).times(shift);
}

Homography PinholeCamera::waterToTwips() const {
    const Homography scale{{{{kTwipsPerPixelOfPass, 0, 0}, {0, kTwipsPerPixelOfPass, 0}, {0, 0, 1}}}};
    return scale.times(waterToPixel());
}

std::optional<PlanePoint> PinholeCamera::pixelToWater(QPointF pixel) const {
    // Rows at or above the horizon have no water point; without this test the inverse would return
    // a point behind the camera.
    if (pixel.y() <= horizonRow()) return std::nullopt;
    return waterToPixel().inverse().apply({pixel.x(), pixel.y()});
}

double PinholeCamera::horizonRow() const { return cy - focal * std::tan(pitch); }

LensSettings lensSettings(PassLens lens) {
    if (lens == PassLens::Wide) return {50.0, 4.0, 4.0, 0.25};
    return {150.0, 2.0, 46.0, 0.05};
}

// 1280 x 720 gives min(1280, 960) = 960, the width of a 4:3 picture 720 high.
double framingWidth(QSize size) { return std::min(double(size.width()), size.height() * 4.0 / 3.0); }

PinholeCamera passCamera(QSize size, PassLens lens) {
    const LensSettings l = lensSettings(lens);
    PinholeCamera c;
    c.size = size;
    c.focal = l.focalPerWidth * framingWidth(size);
    c.cx = (size.width() - 1) / 2.0;
    c.cy = (size.height() - 1) / 2.0;
    c.position = {1.25, -259.0 - l.behindNearGate, l.height};
    // Standard lens at 640 x 480: focal 46 × 640 = 29440 and cy 239.5, so the pitch is atan(215.5
    // / 29440), and horizonRow gives 239.5 - 215.5 = 24, which is 0.05 × 480.
    c.pitch = std::atan((c.cy - l.horizonFraction * size.height()) / c.focal);
    return c;
}

Homography shakeHomography(const PinholeCamera& camera, double dx, double dy) {
    const double f = camera.focal;
    const double a = std::atan(dx / f);
    // Dividing by cos a makes the principal ray land at F tan b / cos a = dy.
    const double b = std::atan(dy * std::cos(a) / f);
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    const Homography ry{{{{ca, 0, sa}, {0, 1, 0}, {-sa, 0, ca}}}};
    const Homography rx{{{{1, 0, 0}, {0, cb, sb}, {0, -sb, cb}}}};  // Rx(-b)
    const Homography k{{{{f, 0, camera.cx}, {0, f, camera.cy}, {0, 0, 1}}}};
    return k.times(ry).times(rx).times(k.inverse());
}

Coefficients imageToCourseCoefficients(const PinholeCamera& camera) {
    Homography h = camera.waterToTwips().inverse();
    // Scaling by h[2][2] makes the denominator's constant 1: course x = (c1 + c2 X + c3 Y) / (1 +
    // c4 X + c5 Y), and y has the same form with c6..c8.
    const double n = h.m[2][2];
    for (auto& row : h.m)
        for (double& v : row) v = v / n + 0.0;  // + 0.0: no negative zeros in files
    Coefficients c;
    c[1] = h.m[0][2];
    c[2] = h.m[0][0];
    c[3] = h.m[0][1];
    c[4] = h.m[2][0];
    c[5] = h.m[2][1];
    c[6] = h.m[1][2];
    c[7] = h.m[1][0];
    c[8] = h.m[1][1];
    return c;
}

}  // namespace wl
