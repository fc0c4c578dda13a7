#pragma once
// Camera movement between the setup frame and a measuring frame: the four
// gate buoy marks are found again in the measuring frame by matching a small
// patch of the setup frame around each, and the calibration can be re-solved
// on the marks where the frame shows them.
//
// Spaces
//   Pixel   the picture's pixels, pixel (i, j) centred at (i, j), x to the
//           right, y downward (a mark at twips (X, Y) is at pixel (X, Y) / 15).
//   Image   twips, as everywhere else (core/transform.h).
//
// Matching, for each mark at pixel m (rounded to the nearest pixel):
//   T       the setup frame's (2r + 1)² patch centred on m. Its radius r
//           follows the buoy's size in the picture: a tenth of the width of the
//           mark's gate (the distance to the other mark of that gate), from 6
//           to 40 pixels, so that the patch holds the whole buoy, whose outline
//           does not change, and little of the water around it, which does;
//           less near the picture's edge, so that the search still fits
//           (patchRadius > 0 fixes r instead). A patch with no contrast, or one
//           that leaves the picture, cannot be matched and its mark is never
//           found. Patch and frame are both smoothed by a Gaussian of r / 6
//           pixels: the buoy, a blob of about that size, stays; the ripples of
//           the water, finer and different in every frame, fade.
//   score   the zero-mean normalised cross-correlation of T with the frame's
//           patch centred on m + (dx, dy), for every whole (dx, dy) within
//           searchRadius:
//                  Σ (T - T̄)(F - F̄)
//             s = ---------------------        (1 = the same picture)
//                  |T - T̄| · |F - F̄|
//   peak    the best whole offset, then a parabola through the scores at
//           offsets -1, 0, +1 in x and in y for the fraction:
//                  δ = (s₋ - s₊) / (2 (s₋ - 2 s₀ + s₊))
//   refine  a parabola leans toward the whole pixel by up to a tenth of a
//           pixel, so the shift d is then refined by Gauss-Newton steps on
//                  Σ_p (F(p + d) - a·T(p) - b)²
//           (a and b allow for a change of light), F read between pixels by
//           bilinear interpolation; the refinement is kept when it converges
//           within a pixel of the parabola's answer.
//   found   when the best score is at least minimumScore and the peak is not
//           on the edge of the search window (the mark may lie beyond it).
//           A mark hidden by the boat or its spray scores low and is left out.
//
// A turn of the camera (pan or tilt) moves the four marks alike. With three or
// four marks found, a mark whose shift lies more than `agreement` from their
// median is left out (something crossed it: the skier's vest, the rope); two
// marks that differ by more than twice that leave the frame unmeasured, as
// there is no telling which is right. A roll of the camera moves the marks
// differently and may leave frames unmeasured.
//
// The frame's drift is the mean shift of the marks kept (at least two are
// needed for a measurement); the camera moved when its length exceeds the
// threshold (half a pixel).
//
// The grey levels are the caller's choice: a channel in which the gate buoys
// stand out from the water works best, such as redness, max(0, R - (G + B) / 2),
// for red buoys. Water, white hull and foam are then near 0, and the ripples
// and the wake, which change from frame to frame, do not pull the match. The drift-corrected calibration solves the
// transform again with each found mark moved by its own shift and each other
// mark by the mean shift, so it follows a turn of the camera as well as a pan.
//
//   DriftTracker tracker(greyOf(setupFrame), marksInTwips);
//   const FrameDrift d = tracker.measure(greyOf(frame));
//   if (d.measured() && d.moved()) ... warn: d.pixels() ...
//   const auto correction = driftCorrection(calibration, d);
//   const auto effect = correction->effect(point);  // metres of course x
#include "core/setup_file.h"
#include "core/transform.h"

#include <array>
#include <optional>
#include <vector>

namespace wl {

// A grey-level picture, row after row.
struct GreyImage {
    int width = 0, height = 0;
    std::vector<float> pixels;  // width · height values
    float at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

inline constexpr double kDriftThresholdPixels = 0.5;

struct DriftSettings {
    int patchRadius = 0;        // pixels; 0: a tenth of the gate's width, 6 to 40
    int searchRadius = 6;       // pixels
    double minimumScore = 0.95;  // a weaker match is not taken as the mark
    double agreement = 0.5;      // pixels: how far a mark may lie from the others' median
    double threshold = kDriftThresholdPixels;
    double twipsPerPixel = 15;
};

struct MarkMatch {
    bool found = false;      // matched, and agreeing with the other marks
    bool disagrees = false;  // matched, but left out: it moved unlike the others
    PlanePoint shift;  // pixels, where the mark is in the frame minus where it was
    double score = 0;  // the best correlation
};

struct FrameDrift {
    std::array<MarkMatch, 4> marks{};  // [k - 1] is gate buoy k
    int found = 0;
    PlanePoint shift;     // mean shift of the found marks, pixels
    double largest = 0;   // the largest found mark's shift, pixels
    double threshold = kDriftThresholdPixels;

    bool measured() const { return found >= 2; }
    double pixels() const;  // the length of the mean shift
    bool moved() const { return measured() && pixels() > threshold; }
};

class DriftTracker {
public:
    // marks: the four gate buoy marks in twips, [k - 1] is gate buoy k.
    DriftTracker(const GreyImage& setupFrame, const std::array<PlanePoint, 4>& marks,
                 const DriftSettings& settings = {});

    FrameDrift measure(const GreyImage& frame) const;
    // Whether mark k's patch could be taken from the setup frame.
    bool usable(int k) const { return templates_[static_cast<std::size_t>(k - 1)].usable; }

private:
    struct Template {
        bool usable = false;
        int cx = 0, cy = 0;         // the mark's pixel
        int radius = 0;             // of the patch, pixels
        std::vector<float> values;  // zero mean, unit length
        std::vector<float> raw;     // the setup frame's grey levels, smoothed
    };
    std::optional<PlanePoint> refine(const Template& t, const GreyImage& region, PlanePoint start) const;
    MarkMatch match(const Template& t, const GreyImage& frame) const;

    DriftSettings settings_;
    std::array<Template, 4> templates_{};
};

// The calibration solved on the marks as placed and re-solved on the marks
// moved as the frame shows them (the survey as it is). Both come from the same
// solve, so with no movement they agree to the last bit.
struct DriftCorrection {
    Coefficients original, corrected;
    // Course x at an image point by the corrected calibration minus by the
    // original: how far the camera's movement moves a deviation measured
    // there; nullopt where either has no course position.
    std::optional<double> effect(PlanePoint image) const;
};

// nullopt when the drift was not measured or either set of marks has no
// unique solution.
std::optional<DriftCorrection> driftCorrection(const CalibrationValues& values, const FrameDrift& drift,
                                               double twipsPerPixel = 15);

}  // namespace wl
