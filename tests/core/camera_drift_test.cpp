// Finding the gate buoy marks again in a frame whose camera moved: pictures
// drawn from a smooth scene shifted by known fractions of a pixel.
#include "core/camera_drift.h"

#include "core/pass_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace wl {
namespace {

// Marks of the worked example, twips: UR, LR, UL, LL.
const std::array<PlanePoint, 4> kMarks{{{7200, 3000}, {9000, 6500}, {6000, 3000}, {3000, 6500}}};

// A scene: gentle ripples and, at each mark, a buoy (a dark ball standing on
// the mark with a light rim). `shift`: where the camera moved the picture.
GreyImage scene(PlanePoint shift, double noise = 0, unsigned seed = 1) {
    GreyImage g;
    g.width = 800;
    g.height = 520;
    g.pixels.resize(static_cast<std::size_t>(g.width * g.height));
    std::uint32_t state = seed * 2654435761u + 1;
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
            const double u = x - shift.x, v = y - shift.y;
            double value = 110 + 12 * std::sin(0.37 * u + 0.11 * v) + 9 * std::cos(0.23 * v - 0.19 * u);
            for (std::size_t k = 0; k < 4; ++k) {
                // A ball a twentieth of its gate wide, standing on the mark.
                const PlanePoint& m = kMarks[k];
                const PlanePoint& partner = kMarks[(k + 2) % 4];
                const double size = std::hypot(m.x - partner.x, m.y - partner.y) / 15 / 20;
                const double bx = m.x / 15, by = m.y / 15 - size;
                const double r2 = (u - bx) * (u - bx) + (v - by) * (v - by);
                if (r2 > 36 * size * size) continue;
                value += -70 * std::exp(-r2 / (2 * size * size)) + 25 * std::exp(-r2 / (8 * size * size));
            }
            state = state * 1664525u + 1013904223u;
            value += noise * ((state >> 8) / 16777216.0 - 0.5) * 2;
            g.pixels[static_cast<std::size_t>(y * g.width + x)] = static_cast<float>(value);
        }
    return g;
}

TEST(CameraDrift, FindsEveryMarkToAFewHundredthsOfAPixel) {
    const DriftTracker tracker(scene({0, 0}), kMarks);
    for (int k = 1; k <= 4; ++k) EXPECT_TRUE(tracker.usable(k));
    const PlanePoint shifts[] = {{0, 0}, {0.3, -0.7}, {1, 0}, {0, 1}, {-0.5, 0.5}, {-2.4, 1.6}, {4.2, -3.9}};
    for (const PlanePoint& s : shifts) {
        SCOPED_TRACE(testing::Message() << "shift " << s.x << ", " << s.y);
        const FrameDrift d = tracker.measure(scene(s, 4.0, 7));
        EXPECT_EQ(d.found, 4);
        for (const MarkMatch& m : d.marks) {
            EXPECT_TRUE(m.found);
            EXPECT_NEAR(m.shift.x, s.x, 0.08);
            EXPECT_NEAR(m.shift.y, s.y, 0.08);
        }
        EXPECT_NEAR(d.pixels(), std::hypot(s.x, s.y), 0.1);
        EXPECT_EQ(d.moved(), std::hypot(s.x, s.y) > 0.5);
    }
}

TEST(CameraDrift, ANoisyStillFrameIsNotAMove) {
    const DriftTracker tracker(scene({0, 0}, 4.0, 1), kMarks);
    for (unsigned seed = 2; seed < 12; ++seed) {
        const FrameDrift d = tracker.measure(scene({0, 0}, 6.0, seed));
        EXPECT_EQ(d.found, 4);
        EXPECT_LT(d.pixels(), 0.1) << "seed " << seed;
        EXPECT_FALSE(d.moved());
    }
}

TEST(CameraDrift, HiddenFlatAndFarMarksAreLeftOut) {
    const DriftTracker tracker(scene({0, 0}), kMarks);
    // Something covers buoy 2 in the frame: its patch no longer matches.
    GreyImage covered = scene({1, 0});
    for (int y = 410; y <= 460; ++y)
        for (int x = 580; x <= 620; ++x) covered.pixels[static_cast<std::size_t>(y * covered.width + x)] = 240.0f;
    FrameDrift d = tracker.measure(covered);
    EXPECT_FALSE(d.marks[1].found);
    EXPECT_EQ(d.found, 3);
    EXPECT_NEAR(d.shift.x, 1.0, 0.1);
    // Moved further than the search reaches: nothing found, nothing measured.
    d = tracker.measure(scene({9, 0}));
    EXPECT_EQ(d.found, 0);
    EXPECT_FALSE(d.measured());
    EXPECT_FALSE(d.moved());
    // A mark so close to the edge that its patch leaves the picture, and a
    // picture without contrast: no patch to match.
    std::array<PlanePoint, 4> edge = kMarks;
    edge[0] = {15 * 3, 15 * 200};
    EXPECT_FALSE(DriftTracker(scene({0, 0}), edge).usable(1));
    GreyImage flat = scene({0, 0});
    std::fill(flat.pixels.begin(), flat.pixels.end(), 128.0f);
    const DriftTracker blind(flat, kMarks);
    for (int k = 1; k <= 4; ++k) EXPECT_FALSE(blind.usable(k));
    EXPECT_EQ(blind.measure(scene({0, 0})).found, 0);
}

TEST(CameraDrift, TheCorrectedCalibrationFollowsTheCamera) {
    CalibrationValues values;
    const PlanePoint survey[4] = {{0, 0}, {0, -259}, {2.5, 0}, {2.5, -259}};
    for (int k = 1; k <= 4; ++k)
        values.buoy(k) = {kMarks[k - 1].x, kMarks[k - 1].y, survey[k - 1].x, survey[k - 1].y};
    FrameDrift d;
    d.found = 4;
    for (MarkMatch& m : d.marks) {
        m.found = true;
        m.shift = {1.0, -0.5};
    }
    d.shift = {1.0, -0.5};
    const auto c = driftCorrection(values, d);
    ASSERT_TRUE(c);
    // A point seen 1 px right and 0.5 px up is where the original calibration
    // saw the point without the move.
    const PlanePoint p{6600, 6000};
    const auto before = imageToCourse(c->original, p);
    const auto after = imageToCourse(c->corrected, {p.x + 15, p.y - 7.5});
    ASSERT_TRUE(before && after);
    EXPECT_NEAR(after->x, before->x, 1e-9);
    EXPECT_NEAR(after->y, before->y, 1e-6);
    // The effect at the point: the course x difference the move makes there.
    const auto moved = imageToCourse(c->original, {p.x - 15, p.y + 7.5});
    EXPECT_NEAR(*c->effect(p), moved->x - before->x, 1e-9);
    // No movement: no effect, to the last bit.
    for (MarkMatch& m : d.marks) m.shift = {0, 0};
    d.shift = {0, 0};
    EXPECT_EQ(*driftCorrection(values, d)->effect(p), 0.0);
    // A mark not found moves by the mean of the others.
    d.marks[2].found = false;
    d.marks[2].shift = {50, 50};
    EXPECT_EQ(*driftCorrection(values, d)->effect(p), 0.0);
    // Fewer than two marks: no correction.
    d.found = 1;
    EXPECT_FALSE(driftCorrection(values, d));
}

}  // namespace
}  // namespace wl
