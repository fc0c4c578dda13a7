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

}  // namespace

double FrameDrift::pixels() const { return std::hypot(shift.x, shift.y); }

DriftTracker::DriftTracker(const GreyImage& setupFrame, const std::array<PlanePoint, 4>& marks,
                           const DriftSettings& settings)
    : settings_(settings) {
    const int r = settings_.patchRadius;
    for (std::size_t k = 0; k < 4; ++k) {
        Template& t = templates_[k];
        const double px = marks[k].x / settings_.twipsPerPixel, py = marks[k].y / settings_.twipsPerPixel;
        if (!std::isfinite(px) || !std::isfinite(py) || std::fabs(px) > 1e6 || std::fabs(py) > 1e6) continue;
        t.cx = static_cast<int>(std::lround(px));
        t.cy = static_cast<int>(std::lround(py));
        if (!setupFrame.contains(t.cx - r, t.cy - r) || !setupFrame.contains(t.cx + r, t.cy + r)) continue;
        double sum = 0;
        for (int y = -r; y <= r; ++y)
            for (int x = -r; x <= r; ++x) {
                t.values.push_back(setupFrame.at(t.cx + x, t.cy + y));
                sum += t.values.back();
            }
        t.raw = t.values;
        const double mean = sum / static_cast<double>(t.values.size());
        double squares = 0;
        for (float& v : t.values) {
            v = static_cast<float>(v - mean);
            squares += double(v) * v;
        }
        if (std::sqrt(squares / static_cast<double>(t.values.size())) < kLeastPatchDeviation) continue;
        const double length = std::sqrt(squares);
        for (float& v : t.values) v = static_cast<float>(v / length);
        t.usable = true;
    }
}

MarkMatch DriftTracker::match(const Template& t, const GreyImage& frame) const {
    MarkMatch m;
    if (!t.usable) return m;
    const int r = settings_.patchRadius, s = settings_.searchRadius;
    const int side = 2 * s + 1;
    const double count = static_cast<double>(t.values.size());
    std::vector<double> score(static_cast<std::size_t>(side * side), -2.0);
    const auto at = [&](int dx, int dy) -> double& {
        return score[static_cast<std::size_t>((dy + s) * side + (dx + s))];
    };
    int bestX = 0, bestY = 0;
    double best = -2.0;
    for (int dy = -s; dy <= s; ++dy)
        for (int dx = -s; dx <= s; ++dx) {
            const int cx = t.cx + dx, cy = t.cy + dy;
            if (!frame.contains(cx - r, cy - r) || !frame.contains(cx + r, cy + r)) continue;
            double sum = 0, squares = 0, cross = 0;
            std::size_t i = 0;
            for (int y = -r; y <= r; ++y) {
                const float* row = &frame.pixels[static_cast<std::size_t>(cy + y) * frame.width + (cx - r)];
                for (int x = 0; x <= 2 * r; ++x, ++i) {
                    const double v = row[x];
                    sum += v;
                    squares += v * v;
                    cross += v * t.values[i];
                }
            }
            // Σ T'(F - F̄) = Σ T' F, T' having zero mean.
            const double variance = squares - sum * sum / count;
            const double value = variance > 1e-9 ? cross / std::sqrt(variance) : -2.0;
            at(dx, dy) = value;
            if (value > best) best = value, bestX = dx, bestY = dy;
        }
    m.score = best;
    if (best < settings_.minimumScore || std::abs(bestX) == s || std::abs(bestY) == s) return m;
    const auto vertex = [](double minus, double centre, double plus) {
        const double curvature = minus - 2 * centre + plus;
        if (!(curvature < 0)) return 0.0;
        return std::clamp((minus - plus) / (2 * curvature), -0.5, 0.5);
    };
    m.shift = {bestX + vertex(at(bestX - 1, bestY), best, at(bestX + 1, bestY)),
               bestY + vertex(at(bestX, bestY - 1), best, at(bestX, bestY + 1))};
    if (const auto refined = refine(t, frame, m.shift)) m.shift = *refined;
    m.found = true;
    return m;
}

std::optional<PlanePoint> DriftTracker::refine(const Template& t, const GreyImage& frame, PlanePoint start) const {
    const int r = settings_.patchRadius;
    // Bilinear reading; nullopt outside the picture.
    const auto sample = [&](double x, double y) -> std::optional<double> {
        const double fx = std::floor(x), fy = std::floor(y);
        const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
        if (!frame.contains(ix, iy) || !frame.contains(ix + 1, iy + 1)) return std::nullopt;
        const double tx = x - fx, ty = y - fy;
        const double top = frame.at(ix, iy) + (frame.at(ix + 1, iy) - frame.at(ix, iy)) * tx;
        const double bottom = frame.at(ix, iy + 1) + (frame.at(ix + 1, iy + 1) - frame.at(ix, iy + 1)) * tx;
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
                const double px = t.cx + x + d.x, py = t.cy + y + d.y;
                const auto f = sample(px, py);
                const auto fl = sample(px - 1, py), fr = sample(px + 1, py);
                const auto fu = sample(px, py - 1), fd = sample(px, py + 1);
                if (!f || !fl || !fr || !fu || !fd) return std::nullopt;
                const double tp = t.raw[i];
                const std::array<double, 4> j{(*fr - *fl) / 2, (*fd - *fu) / 2, -tp, -1.0};
                const double e = *f - a * tp - b;
                for (std::size_t p = 0; p < 4; ++p) {
                    for (std::size_t q = 0; q < 4; ++q) n[p][q] += j[p] * j[q];
                    n[p][4] -= j[p] * e;
                }
            }
        // Gauss-Jordan with partial pivoting on the 4 x 5 system.
        for (std::size_t c = 0; c < 4; ++c) {
            std::size_t pivot = c;
            for (std::size_t row = c + 1; row < 4; ++row)
                if (std::fabs(n[row][c]) > std::fabs(n[pivot][c])) pivot = row;
            if (std::fabs(n[pivot][c]) < 1e-12) return std::nullopt;
            std::swap(n[c], n[pivot]);
            for (std::size_t row = 0; row < 4; ++row) {
                if (row == c) continue;
                const double f = n[row][c] / n[c][c];
                for (std::size_t k = c; k < 5; ++k) n[row][k] -= f * n[c][k];
            }
        }
        const double stepX = n[0][4] / n[0][0], stepY = n[1][4] / n[1][1];
        d = {d.x + stepX, d.y + stepY};
        a += n[2][4] / n[2][2];
        b += n[3][4] / n[3][3];
        if (!std::isfinite(d.x) || !std::isfinite(d.y) || std::hypot(d.x - start.x, d.y - start.y) > 1.0)
            return std::nullopt;
        converged = std::hypot(stepX, stepY) < 1e-3;
    }
    if (!converged) return std::nullopt;
    return d;
}

FrameDrift DriftTracker::measure(const GreyImage& frame) const {
    FrameDrift d;
    d.threshold = settings_.threshold;
    for (std::size_t k = 0; k < 4; ++k) {
        d.marks[k] = match(templates_[k], frame);
        if (!d.marks[k].found) continue;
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
    auto state = std::make_unique<PassState>();
    const auto solve = [&](bool moved) -> std::optional<Coefficients> {
        for (int k = 1; k <= 4; ++k) {
            const MarkMatch& m = drift.marks[static_cast<std::size_t>(k - 1)];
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
    if (!original || !corrected) return std::nullopt;
    return DriftCorrection{*original, *corrected};
}

std::optional<double> DriftCorrection::effect(PlanePoint image) const {
    const auto before = imageToCourse(original, image);
    const auto after = imageToCourse(corrected, image);
    if (!before || !after) return std::nullopt;
    return after->x - before->x;
}

}  // namespace wl
