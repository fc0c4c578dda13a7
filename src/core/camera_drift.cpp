/*
 * Measures how far the camera picture has moved since setup by tracking the four buoy marks, and
 * turns that into corrected calibration coefficients. The DriftTracker constructor cuts a smoothed
 * template around each mark in the setup frame, normalised to zero mean and unit length. measure
 * matches each template in a later frame by normalised cross-correlation over a search window and
 * refines the best offset to sub-pixel precision. It then drops marks that disagree with the
 * others and averages the rest into a FrameDrift. driftCorrection solves the transform twice, with
 * the buoy image positions unmoved and moved, and DriftCorrection::effect gives the resulting
 * change in course x.
 */
#include "core/camera_drift.h"

#include "core/pass_state.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace wl {
namespace {

// Below this spread of grey levels (on a 0..255 scale) a patch is flat: its
// correlation would be noise.
constexpr double kLeastPatchDeviation = 2.0;
// Limits on the automatically chosen template radius.
constexpr int kSmallestPatch = 6, kLargestPatch = 40;  // radius, pixels

// The square of `half` pixels either side of (cx, cy), smoothed by a Gaussian
// of `sigma` pixels (the picture's edge pixels repeated beyond it); nullopt
// when the square leaves the picture.
std::optional<GreyImage> smoothedSquare(const GreyImage& source, int cx, int cy, int half, double sigma) {
    // Three sigmas on each side. Sigma 2 gives a reach of 6 and a 13-tap kernel. The outer square
    // is wider than the output by that reach.
    const int reach = static_cast<int>(std::ceil(3 * sigma));
    const int outer = half + reach;
    // Only the square itself must lie in the picture. The extra reach beyond it reads clamped edge
    // pixels.
    if (!source.contains(cx - half, cy - half) || !source.contains(cx + half, cy + half)) return std::nullopt;
    const auto at = [&](int x, int y) {
        return source.at(std::clamp(x, 0, source.width - 1), std::clamp(y, 0, source.height - 1));
    };
    std::vector<double> kernel(static_cast<std::size_t>(2 * reach + 1));
    double total = 0;
    for (int i = -reach; i <= reach; ++i) {
        // With sigma 0 the kernel is a single 1, so the square is copied without smoothing.
        const double w = sigma > 0 ? std::exp(-0.5 * i * i / (sigma * sigma)) : (i == 0 ? 1.0 : 0.0);
        kernel[static_cast<std::size_t>(i + reach)] = w;
        total += w;
    }
    // Normalised to sum 1, so smoothing keeps the grey levels' scale.
    for (double& w : kernel) w /= total;
    // Rows first, over the rows the columns will need.
    const int side = 2 * half + 1, tall = 2 * outer + 1;
    // The horizontal pass covers reach extra rows above and below, which the vertical pass needs.
    std::vector<double> rows(static_cast<std::size_t>(side * tall));
    for (int y = 0; y < tall; ++y)
        for (int x = 0; x < side; ++x) {
            double v = 0;
            for (int i = -reach; i <= reach; ++i)
                v += kernel[static_cast<std::size_t>(i + reach)] * at(cx - half + x + i, cy - outer + y);
            rows[static_cast<std::size_t>(y * side + x)] = v;
        }
    GreyImage out;
    out.width = out.height = side;
    out.pixels.resize(static_cast<std::size_t>(side * side));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            double v = 0;
            for (int i = -reach; i <= reach; ++i)
                v += kernel[static_cast<std::size_t>(i + reach)] * rows[static_cast<std::size_t>((y + reach + i) * side + x)];
            out.pixels[static_cast<std::size_t>(y * side + x)] = static_cast<float>(v);
        }
    return out;
}

// A radius of 12 pixels is smoothed with sigma 2.
double smoothingOf(int radius) { return radius / 6.0; }

}  // namespace

// A shift of (3, 4) pixels gives 5.
double FrameDrift::pixels() const { return std::hypot(shift.x, shift.y); }

DriftTracker::DriftTracker(const GreyImage& setupFrame, const std::array<PlanePoint, 4>& marks,
                           const DriftSettings& settings)
    : settings_(settings) {
    for (std::size_t k = 0; k < 4; ++k) {
        Template& t = templates_[k];
        // Marks are held in twips and converted to pixels here.
        const double px = marks[k].x / settings_.twipsPerPixel, py = marks[k].y / settings_.twipsPerPixel;
        // A mark that is non-finite or absurdly far away gets no template.
        if (!std::isfinite(px) || !std::isfinite(py) || std::fabs(px) > 1e6 || std::fabs(py) > 1e6) continue;
        t.cx = static_cast<int>(std::lround(px));
        t.cy = static_cast<int>(std::lround(py));
        // The other buoy of the same gate: 1 and 3 (upper), 2 and 4 (lower).
        const PlanePoint& partner = marks[(k + 2) % 4];
        const double gate = std::hypot(partner.x - marks[k].x, partner.y - marks[k].y) / settings_.twipsPerPixel;
        // An explicit patchRadius wins. Otherwise the radius is a tenth of the gate's width in
        // pixels, clamped to 6..40, so a 250 px gate gives 25.
        t.radius = settings_.patchRadius > 0
                       ? settings_.patchRadius
                       : static_cast<int>(std::lround(std::clamp(std::isfinite(gate) ? gate / 10 : 0.0,
                                                                 double(kSmallestPatch), double(kLargestPatch))));
        // Near the picture's edge the patch shrinks so that the search still fits.
        const int room = std::min({t.cx, t.cy, setupFrame.width - 1 - t.cx, setupFrame.height - 1 - t.cy}) -
                         settings_.searchRadius - 2;
        // Never below 6, so very near an edge the square can still fail to fit, and smoothedSquare
        // then yields no template.
        if (settings_.patchRadius <= 0) t.radius = std::max(kSmallestPatch, std::min(t.radius, room));
        const auto patch = smoothedSquare(setupFrame, t.cx, t.cy, t.radius, smoothingOf(t.radius));
        if (!patch) continue;
        // The unnormalised patch is kept for refine, which fits the frame as a·patch + b.
        t.raw = patch->pixels;
        double sum = 0;
        for (float v : t.raw) sum += v;
        const double mean = sum / static_cast<double>(t.raw.size());
        double squares = 0;
        t.values.clear();
        for (float v : t.raw) {
            t.values.push_back(static_cast<float>(v - mean));
            squares += double(v - mean) * (v - mean);
        }
        // An RMS spread under 2 grey levels leaves the template unusable.
        if (std::sqrt(squares / static_cast<double>(t.values.size())) < kLeastPatchDeviation) continue;
        const double length = std::sqrt(squares);
        // At unit length, cross / sqrt(variance) in match is a correlation in [-1, 1].
        for (float& v : t.values) v = static_cast<float>(v / length);
        t.usable = true;
    }
}

MarkMatch DriftTracker::match(const Template& t, const GreyImage& frame) const {
    MarkMatch m;
    if (!t.usable) return m;
    const int r = t.radius, s = settings_.searchRadius;
    // The frame around the mark, smoothed like the patch, with room for the
    // search and for the refinement's gradients.
    const int half = r + s + 2;
    const auto region = smoothedSquare(frame, t.cx, t.cy, half, smoothingOf(r));
    if (!region) return m;
    const int side = 2 * s + 1;
    const double count = static_cast<double>(t.values.size());
    // -2 lies below any correlation, so unscored cells never win.
    std::vector<double> score(static_cast<std::size_t>(side * side), -2.0);
    const auto at = [&](int dx, int dy) -> double& {
        return score[static_cast<std::size_t>((dy + s) * side + (dx + s))];
    };
    int bestX = 0, bestY = 0;
    double best = -2.0;
    for (int dy = -s; dy <= s; ++dy)
        for (int dx = -s; dx <= s; ++dx) {
            double sum = 0, squares = 0, cross = 0;
            std::size_t i = 0;
            for (int y = -r; y <= r; ++y) {
                // The region's centre index is half. The row for offset dy starts at column half +
                // dx - r.
                const float* row = &region->pixels[static_cast<std::size_t>(half + dy + y) * region->width + (half + dx - r)];
                for (int x = 0; x <= 2 * r; ++x, ++i) {
                    const double v = row[x];
                    sum += v;
                    squares += v * v;
                    cross += v * t.values[i];
                }
            }
            // Σ T'(F - F̄) = Σ T' F, T' having zero mean.
            const double variance = squares - sum * sum / count;
            // A flat frame window scores -2 rather than dividing by zero.
            const double value = variance > 1e-9 ? cross / std::sqrt(variance) : -2.0;
            at(dx, dy) = value;
            // The comparison is strict, so on ties the first offset scanned, the top-most then
            // left-most, is kept.
            if (value > best) best = value, bestX = dx, bestY = dy;
        }
    m.score = best;
    // A peak on the window's border may belong to a better match beyond it, so it is rejected
    // along with scores below minimumScore. The score is still reported.
    if (best < settings_.minimumScore || std::abs(bestX) == s || std::abs(bestY) == s) return m;
    // Vertex of the parabola through three scores, used only when it curves downward. Scores 0.8,
    // 0.9 and 0.85 give (0.8 - 0.85) / (2·(-0.15)) ≈ +0.17, toward the higher neighbour. The
    // result is clamped to ±0.5.
    const auto vertex = [](double minus, double centre, double plus) {
        const double curvature = minus - 2 * centre + plus;
        if (!(curvature < 0)) return 0.0;
        return std::clamp((minus - plus) / (2 * curvature), -0.5, 0.5);
    };
    m.shift = {bestX + vertex(at(bestX - 1, bestY), best, at(bestX + 1, bestY)),
               bestY + vertex(at(bestX, bestY - 1), best, at(bestX, bestY + 1))};
    // If refinement fails, the parabola estimate stands.
    if (const auto refined = refine(t, *region, m.shift)) m.shift = *refined;
    m.found = true;
    return m;
}

// Gauss-Newton fit of the frame around the mark to a·patch + b, with the shift (dx, dy), the gain
// a and the offset b as unknowns.
std::optional<PlanePoint> DriftTracker::refine(const Template& t, const GreyImage& region, PlanePoint start) const {
    const int r = t.radius;
    // Region centre, where the mark's setup position lies.
    const double centre = (region.width - 1) / 2.0;
    // Bilinear reading; nullopt outside the region.
    const auto sample = [&](double x, double y) -> std::optional<double> {
        const double fx = std::floor(x), fy = std::floor(y);
        const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
        // Needs all four surrounding pixels, so the far right and bottom edges count as outside.
        if (!region.contains(ix, iy) || !region.contains(ix + 1, iy + 1)) return std::nullopt;
        const double tx = x - fx, ty = y - fy;
        const double top = region.at(ix, iy) + (region.at(ix + 1, iy) - region.at(ix, iy)) * tx;
        const double bottom = region.at(ix, iy + 1) + (region.at(ix + 1, iy + 1) - region.at(ix, iy + 1)) * tx;
        return top + (bottom - top) * ty;
    };
    PlanePoint d = start;
    double a = 1, b = 0;
    bool converged = false;
    for (int iteration = 0; iteration < 12 && !converged; ++iteration) {
        // Normal equations of the unknowns (dx, dy, a, b).
        std::array<std::array<double, 5>, 4> n{};
        std::size_t i = 0;
        for (int y = -r; y <= r; ++y)
            for (int x = -r; x <= r; ++x, ++i) {
                const double px = centre + x + d.x, py = centre + y + d.y;
                const auto f = sample(px, py);
                const auto fl = sample(px - 1, py), fr = sample(px + 1, py);
                const auto fu = sample(px, py - 1), fd = sample(px, py + 1);
                // Any sample leaving the region abandons the refinement.
                if (!f || !fl || !fr || !fu || !fd) return std::nullopt;
                const double tp = t.raw[i];
                // Central-difference gradient for the shift. The residual's derivative is -patch
                // with respect to a and -1 with respect to b.
                const std::array<double, 4> j{(*fr - *fl) / 2, (*fd - *fu) / 2, -tp, -1.0};
                const double e = *f - a * tp - b;
                for (std::size_t p = 0; p < 4; ++p) {
                    for (std::size_t q = 0; q < 4; ++q) n[p][q] += j[p] * j[q];
                    // Right-hand side -Jᵀe of the normal equations JᵀJ·δ = -Jᵀe.
                    n[p][4] -= j[p] * e;
                }
            }
        // Gauss-Jordan with partial pivoting on the 4 x 5 system.
        for (std::size_t c = 0; c < 4; ++c) {
            std::size_t pivot = c;
            for (std::size_t row = c + 1; row < 4; ++row)
                if (std::fabs(n[row][c]) > std::fabs(n[pivot][c])) pivot = row;
            // A near-singular system, for example a patch with no gradient in one direction, gives
            // up.
            if (std::fabs(n[pivot][c]) < 1e-12) return std::nullopt;
            std::swap(n[c], n[pivot]);
            for (std::size_t row = 0; row < 4; ++row) {
                if (row == c) continue;
                const double f = n[row][c] / n[c][c];
                for (std::size_t k = c; k < 5; ++k) n[row][k] -= f * n[c][k];
            }
        }
        // After the elimination the matrix is diagonal, so each step is its right-hand side
        // divided by its pivot.
        const double stepX = n[0][4] / n[0][0], stepY = n[1][4] / n[1][1];
        d = {d.x + stepX, d.y + stepY};
        a += n[2][4] / n[2][2];
        b += n[3][4] / n[3][3];
        // A shift that wanders more than 1 px from the starting estimate is not trusted.
        if (!std::isfinite(d.x) || !std::isfinite(d.y) || std::hypot(d.x - start.x, d.y - start.y) > 1.0)
            return std::nullopt;
        // Stops when a step is under 0.001 px. If that has not happened within 12 iterations, the
        // result is nullopt.
        converged = std::hypot(stepX, stepY) < 1e-3;
    }
    if (!converged) return std::nullopt;
    return d;
}

FrameDrift DriftTracker::measure(const GreyImage& frame) const {
    FrameDrift d;
    d.threshold = settings_.threshold;
    std::vector<std::size_t> found;
    for (std::size_t k = 0; k < 4; ++k) {
        d.marks[k] = match(templates_[k], frame);
        if (d.marks[k].found) found.push_back(k);
    }
    // A turn of the camera moves the marks alike: a mark that disagrees with
    // the median of the others was pulled by something crossing it.
    if (found.size() >= 3) {
        const auto median = [&](auto of) {
            std::vector<double> v;
            for (std::size_t k : found) v.push_back(of(d.marks[k].shift));
            std::sort(v.begin(), v.end());
            const std::size_t n = v.size();
            // With an even count, the median is the mean of the two middle values.
            return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
        };
        const PlanePoint middle{median([](PlanePoint p) { return p.x; }), median([](PlanePoint p) { return p.y; })};
        std::vector<std::size_t> agreeing;
        for (std::size_t k : found) {
            const PlanePoint s = d.marks[k].shift;
            if (std::hypot(s.x - middle.x, s.y - middle.y) <= settings_.agreement) agreeing.push_back(k);
            else d.marks[k].disagrees = true;
        }
        found = agreeing;
    } else if (found.size() == 2) {
        const PlanePoint a = d.marks[found[0]].shift, b = d.marks[found[1]].shift;
        if (std::hypot(a.x - b.x, a.y - b.y) > 2 * settings_.agreement) {
            d.marks[found[0]].disagrees = d.marks[found[1]].disagrees = true;
            found.clear();
        }
    }
    // Flagged marks are reported as not found.
    for (std::size_t k = 0; k < 4; ++k)
        if (d.marks[k].disagrees) d.marks[k].found = false;
    // Shifts (1, 0), (1.2, 0) and (0.8, 0) average to (1, 0), with largest 1.2.
    for (std::size_t k : found) {
        ++d.found;
        d.shift.x += d.marks[k].shift.x;
        d.shift.y += d.marks[k].shift.y;
        d.largest = std::max(d.largest, std::hypot(d.marks[k].shift.x, d.marks[k].shift.y));
    }
    if (d.found > 0) d.shift = {d.shift.x / d.found, d.shift.y / d.found};
    return d;
}

std::optional<DriftCorrection> driftCorrection(const CalibrationValues& values, const FrameDrift& drift,
                                               double twipsPerPixel) {
    if (!drift.measured()) return std::nullopt;
    // Both solves write the image and survey values of buoys 1 to 4 into this same state.
    auto state = std::make_unique<PassState>();
    const auto solve = [&](bool moved) -> std::optional<Coefficients> {
        for (int k = 1; k <= 4; ++k) {
            const MarkMatch& m = drift.marks[static_cast<std::size_t>(k - 1)];
            // Pixels become twips through twipsPerPixel, so 2 px at 15 gives 30. A mark not found
            // moves by the mean drift.
            const PlanePoint shift = !moved ? PlanePoint{} : m.found ? m.shift : drift.shift;
            state->BuoyImageX[k] = values.buoy(k).imageX + shift.x * twipsPerPixel;
            state->BuoyImageY[k] = values.buoy(k).imageY + shift.y * twipsPerPixel;
            state->BuoySurveyX[k] = values.buoy(k).surveyX;
            state->BuoySurveyY[k] = values.buoy(k).surveyY;
        }
        const TransformSolution s = SolveTransform(*state);
        if (!s.solved()) return std::nullopt;
        return s.coefficients;
    };
    const auto original = solve(false);
    const auto corrected = solve(true);
    // The result is nullopt if either transform cannot be solved.
    if (!original || !corrected) return std::nullopt;
    return DriftCorrection{*original, *corrected};
}

// The change in course x at an image point. A position of 1.20 m before and 1.23 m after gives
// 0.03.
std::optional<double> DriftCorrection::effect(PlanePoint image) const {
    const auto before = imageToCourse(original, image);
    const auto after = imageToCourse(corrected, image);
    if (!before || !after) return std::nullopt;
    return after->x - before->x;
}

}  // namespace wl
