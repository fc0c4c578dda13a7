/*
 * Estimates the uncertainty of deviation figures and turns each figure into a verdict against its
 * limit. CalibrationUncertainty::of re-solves the transform with each calibration input moved up
 * and down, and keeps the moved coefficient sets. sensitivity then maps an image point through
 * every pair to get a central difference of course x. pointUncertainty adds local parts
 * (placement, recording, check, camera) to that calibration part. recordCheckUncertainty averages
 * points per buoy and carries a signed cumulative through buoys 1..6, and fullPathUncertainty
 * weights the points linearly. verdictFor compares value ± expanded in whole millimetres.
 */
#include "core/uncertainty.h"

#include "core/number_text.h"
#include "core/pass_state.h"

#include <cmath>
#include <memory>

namespace wl {
namespace {

// How far an input is moved for its central difference: a twentieth of a
// pixel for a mark, a millimetre for a survey coordinate. Small against the
// uncertainties (a pixel, two centimetres), large against the solve's rounding.
constexpr double kMarkDelta = 0.75;      // twips
constexpr double kSurveyDelta = 0.001;   // metres
// A value rounded to three decimals is off by at most ±0.0005, spread uniformly; its standard
// uncertainty is that half-width over √3, about 0.000289.
constexpr double kRound3 = 0.0005 / 1.7320508075688772;  // a figure shown to three decimals: 0.0005 / √3

// A uniform error of half-width a has standard deviation a/√3; one of full width w has w/√12. The
// code uses the first for mark and line steps and the second for the recording step.
const double kSqrt3 = std::sqrt(3.0);
const double kSqrt12 = std::sqrt(12.0);

// Root-sum-square of the components: independent inputs, each already scaled to its own standard
// uncertainty, combine in quadrature.
double norm(const Sensitivity& g) {
    double s = 0;
    for (double v : g) s += v * v;
    return std::sqrt(s);
}

// Adds w·g component by component, so signed sensitivities can be summed across points before the
// norm is taken. Errors from one shared calibration input can then cancel or reinforce.
void addScaled(Sensitivity& into, const Sensitivity& g, double w) {
    for (std::size_t k = 0; k < g.size(); ++k) into[k] += w * g[k];
}

double squared(double v) { return v * v; }

// Input k of a calibration: gate buoy (k % 4) + 1, coordinate k / 4 (mark X,
// mark Y, survey x, survey y).
template <typename Values>  // CalibrationValues, const or not
auto& input(Values& v, int k) {
    // Example: k = 13 gives buoy 13 % 4 + 1 = 2 and coordinate 13 / 4 = 3, its survey y. Indices
    // 0..7 are therefore marks and 8 upward are survey coordinates, which matches the k < 8 test
    // in of.
    auto& b = v.buoy(k % 4 + 1);
    switch (k / 4) {
        case 0: return b.imageX;
        case 1: return b.imageY;
        case 2: return b.surveyX;
        default: return b.surveyY;
    }
}

// Uses scratch rather than the caller's state, so the TransformCoefficients that SolveTransform
// writes on success land there. Any outcome other than Solved becomes nullopt.
std::optional<Coefficients> solved(PassState& scratch, const CalibrationValues& v) {
    for (int k = 1; k <= 4; ++k) {
        scratch.BuoyImageX[k] = v.buoy(k).imageX;
        scratch.BuoyImageY[k] = v.buoy(k).imageY;
        scratch.BuoySurveyX[k] = v.buoy(k).surveyX;
        scratch.BuoySurveyY[k] = v.buoy(k).surveyY;
    }
    const TransformSolution s = SolveTransform(scratch);
    if (!s.solved()) return std::nullopt;
    return s.coefficients;
}

// A positive deviation is towards the buoy after this sign: -1 for buoys 1, 3,
// 5 going away from the camera and for buoys 2, 4, 6 coming toward it (the
// report's buoy-side rule, core/statistics.h).
double buoySide(int buoy, BoatDirection direction) {
    // Example: buoy 3 going away gives odd = true and negated = true, so -1. Buoy 4 going away
    // gives +1. Buoy 3 coming toward the camera gives +1.
    const bool odd = buoy % 2 == 1;
    const bool negated = direction == BoatDirection::AwayFromCamera ? odd : !odd;
    return negated ? -1.0 : 1.0;
}

// Zero counts as positive, so a point exactly on the reference line still gets weight +1.
double signOf(double v) { return v < 0 ? -1.0 : 1.0; }

// The six parts add in quadrature together with extraSquared, a variance the caller passes already
// squared (the rounding terms). The expanded figure is then rounded up to the millimetre.
FigureUncertainty finished(FigureUncertainty f, double extraSquared, double coverageFactor) {
    f.standard = std::sqrt(squared(f.calibration) + squared(f.placement) + squared(f.recording) +
                           squared(f.camera) + squared(f.check) + squared(f.spread) + extraSquared);
    f.expanded = expandedMillimetres(f.standard, coverageFactor);
    return f;
}

// A figure that is the linear combination Σ w_i y_i of the points (to first
// order): the calibration part keeps the signs, the others add in magnitude.
FigureUncertainty linearFigure(double value, const std::vector<double>& w, const std::vector<PointUncertainty>& u,
                               const UncertaintySettings& settings) {
    // spread is never set here, so it stays 0. The placement, recording, camera and check parts
    // add |w|-weighted, in the worst case, as if fully correlated.
    FigureUncertainty f;
    f.value = value;
    Sensitivity g{};
    for (std::size_t i = 0; i < w.size(); ++i) {
        addScaled(g, u[i].sensitivity, w[i]);
        const double a = std::fabs(w[i]);
        f.placement += a * u[i].placement;
        f.recording += a * u[i].recording;
        f.camera += a * u[i].camera;
        f.check += a * u[i].check;
    }
    f.calibration = norm(g);
    return finished(f, squared(kRound3), settings.coverageFactor);
}

}  // namespace

// ---- calibration -----------------------------------------------------------------------

CalibrationUncertainty CalibrationUncertainty::of(const CalibrationValues& values, const UncertaintySettings& s) {
    CalibrationUncertainty u;
    // A separate PassState takes every moved solve, which keeps the real calibration state
    // untouched.
    auto scratch = std::make_unique<PassState>();
    for (int k = 0; k < kCalibrationInputs; ++k) {
        const bool mark = k < 8;
        const double h = mark ? kMarkDelta : kSurveyDelta;
        // Marks use a uniform ±markStep (÷√3); survey coordinates use surveyUncertainty directly
        // as a standard uncertainty.
        const double standard = mark ? s.markStep / kSqrt3 : s.surveyUncertainty;
        // moved restarts from values for each k, so both solves below differ from the original
        // only in input k, by +h and -h.
        CalibrationValues moved = values;
        input(moved, k) = input(values, k) + h;
        const auto plus = solved(*scratch, moved);
        input(moved, k) = input(values, k) - h;
        const auto minus = solved(*scratch, moved);
        // One unsolvable moved layout abandons the whole estimate. outcome_ then stays as
        // constructed rather than Ok, and sensitivity refuses to answer.
        if (!plus || !minus) return u;  // Unsolvable
        u.plus_[static_cast<std::size_t>(k)] = *plus;
        u.minus_[static_cast<std::size_t>(k)] = *minus;
        // Dividing by 2h turns a later difference (plus − minus) into derivative × standard
        // uncertainty. Example: markStep 15 gives standard 15/√3 ≈ 8.66 and perStep ≈ 8.66 / 1.5 ≈
        // 5.77.
        u.perStep_[static_cast<std::size_t>(k)] = standard / (2 * h);
    }
    u.outcome_ = UncertaintyOutcome::Ok;
    return u;
}

std::optional<Sensitivity> CalibrationUncertainty::sensitivity(PlanePoint image) const {
    if (outcome_ != UncertaintyOutcome::Ok) return std::nullopt;
    Sensitivity g{};
    for (std::size_t k = 0; k < g.size(); ++k) {
        const auto plus = imageToCourse(plus_[k], image);
        const auto minus = imageToCourse(minus_[k], image);
        if (!plus || !minus) return std::nullopt;
        // Only course x, across the course, is differenced. Each g[k] is the x shift one standard
        // uncertainty of input k causes at this image point.
        g[k] = (plus->x - minus->x) * perStep_[k];
        if (!std::isfinite(g[k])) return std::nullopt;
    }
    return g;
}

// ---- one point -------------------------------------------------------------------------

double PointUncertainty::standard() const {
    // The point's total: local parts from localSquared plus the calibration and check parts, in
    // quadrature.
    return std::sqrt(localSquared() + calibration * calibration + check * check);
}

std::optional<Jacobian> courseJacobian(const Coefficients& c, PlanePoint image) {
    const auto course = imageToCourse(c, image);
    if (!course) return std::nullopt;
    const double D = imageDenominator(c, image);
    // Quotient rule on x = N/D: ∂x/∂X = (c2·D − N·c4)/D² = (c2 − x·c4)/D, and likewise for the
    // other three. Reusing the mapped x and y avoids recomputing the numerators.
    const Jacobian j{(c[2] - course->x * c[4]) / D, (c[3] - course->x * c[5]) / D, (c[7] - course->y * c[4]) / D,
                     (c[8] - course->y * c[5]) / D};
    if (!std::isfinite(j.xX) || !std::isfinite(j.xY) || !std::isfinite(j.yX) || !std::isfinite(j.yY))
        return std::nullopt;
    return j;
}

PointUncertainty pointUncertainty(const Coefficients& c, const CalibrationUncertainty& calibration,
                                  const PointReading& point, const UncertaintySettings& settings) {
    PointUncertainty u;
    const auto course = imageToCourse(c, point.image);
    const auto j = courseJacobian(c, point.image);
    if (!course || !j) {
        u.outcome = UncertaintyOutcome::NoCoursePosition;
        return u;
    }
    u.course = *course;
    const double det = j->determinant();
    // A zero or non-finite determinant means the map is locally flat or blown up at this point, so
    // no step there has a meaningful course size.
    if (det == 0.0 || !std::isfinite(det)) {
        u.outcome = UncertaintyOutcome::DegenerateJacobian;
        return u;
    }
    // Placement is a uniform ±lineStep in image X. |∂x/∂X| carries it across the course, and
    // |∂y/∂X| along it.
    u.placement = std::fabs(j->xX) * point.lineStep / kSqrt3;
    u.placementAlong = std::fabs(j->yX) * point.lineStep / kSqrt3;
    u.recording = settings.recordingStep / kSqrt12;
    u.check = settings.checkRms;
    u.camera = std::fabs(point.cameraEffect);
    // The local parts are already filled in here, so a caller still has them when only the
    // calibration outcome fails.
    if (calibration.outcome() != UncertaintyOutcome::Ok) {
        u.outcome = calibration.outcome();
        return u;
    }
    const auto g = calibration.sensitivity(point.image);
    if (!g) {
        u.outcome = UncertaintyOutcome::NoCoursePosition;
        return u;
    }
    u.sensitivity = *g;
    u.calibration = norm(*g);
    return u;
}

// ---- verdicts ----------------------------------------------------------------------------

std::string_view verdictText(Verdict verdict) {
    switch (verdict) {
        case Verdict::Within: return "within";
        case Verdict::Exceeds: return "exceeds";
        case Verdict::Indeterminate: break;
    }
    return "indeterminate";
}

double expandedMillimetres(double standard, double coverageFactor) {
    // The 1e-6 keeps an exact 24 mm, computed as 24.000000000004, from becoming 25.
    return std::ceil(coverageFactor * standard * 1000.0 - 1e-6) / 1000.0;
}

Verdict verdictFor(double value, double expanded, double limit) {
    // A figure read from a damaged file can be anything; one that is not a
    // number or is beyond any course (a million metres) decides nothing.
    constexpr double kLargest = 1e6;
    for (const double x : {value, expanded, limit})
        if (!(std::abs(x) <= kLargest)) return Verdict::Indeterminate;
    // Whole millimetres make the comparisons exact integer tests. The 1e6 bound above keeps
    // llround in range, and the negated test also catches NaN.
    const long long v = std::llround(value * 1000.0);
    const long long u = std::llround(expanded * 1000.0);
    const long long l = std::llround(limit * 1000.0);
    // Example: limit 0.150, value 0.130, expanded 0.023. Then 153 > 150, so not Within, and 107 ≤
    // 150, so not Exceeds: Indeterminate.
    if (v + u <= l) return Verdict::Within;
    if (v - u > l) return Verdict::Exceeds;
    return Verdict::Indeterminate;
}

std::string overallVerdictText(const OverallVerdict& v) {
    const std::string buoy = std::to_string(v.buoy);
    switch (v.kind) {
        case OverallVerdict::Kind::Within: return "Boat path within tolerance";
        case OverallVerdict::Kind::Exceeds: return "Exceeds tolerance at buoy " + buoy;
        case OverallVerdict::Kind::Undecided:
            return "Cannot be decided at buoy " + buoy + ": uncertainty \u00b1" + formatFixed(v.expanded * 100, 1, 1) +
                   " cm";
        case OverallVerdict::Kind::NoSamples: return "Cannot be decided at buoy " + buoy + ": no samples";
        case OverallVerdict::Kind::NoUncertainty:
            return "Cannot be decided at buoy " + buoy + ": the calibration gives no uncertainty";
    }
    // Reached only for a kind outside the listed enumerators.
    return {};
}

OverallVerdict overallVerdict(const std::array<BuoyUncertainty, 6>& buoys) {
    // The first pass lets an Exceeds at any buoy win over an undecided or failed buoy earlier in
    // the order.
    for (const BuoyUncertainty& b : buoys) {
        const bool individual = b.outcome == UncertaintyOutcome::Ok && b.individual == Verdict::Exceeds;
        const bool cumulative = b.cumulativeOutcome == UncertaintyOutcome::Ok && b.cumulativeVerdict == Verdict::Exceeds;
        if (individual || cumulative) return {OverallVerdict::Kind::Exceeds, b.buoy, 0};
    }
    for (const BuoyUncertainty& b : buoys) {
        if (b.outcome == UncertaintyOutcome::NoSamples) return {OverallVerdict::Kind::NoSamples, b.buoy, 0};
        if (b.outcome != UncertaintyOutcome::Ok) return {OverallVerdict::Kind::NoUncertainty, b.buoy, 0};
        if (b.individual == Verdict::Indeterminate)
            return {OverallVerdict::Kind::Undecided, b.buoy, b.deviation.expanded};
        // A cumulative that cannot be computed follows from an earlier buoy, already answered.
        if (b.cumulativeVerdict == Verdict::Indeterminate)
            return {OverallVerdict::Kind::Undecided, b.buoy, b.cumulative.expanded};
    }
    // A default-constructed verdict is returned only when every buoy is Ok and decided both ways.
    return {};
}

// ---- record check ------------------------------------------------------------------------

RecordCheckUncertainty recordCheckUncertainty(const std::array<BuoyFigures, 6>& figures, const BuoySamples& samples,
                                              BoatDirection direction, const Coefficients& c,
                                              const CalibrationUncertainty& calibration,
                                              const UncertaintySettings& settings) {
    RecordCheckUncertainty r;
    Sensitivity cumulativeG{};
    double placement2 = 0, recording2 = 0, camera2 = 0, check2 = 0, spread2 = 0, round2 = 0;
    UncertaintyOutcome cumulativeOutcome = UncertaintyOutcome::Ok;
    for (int b = 1; b <= 6; ++b) {
        const std::size_t at = static_cast<std::size_t>(b - 1);
        BuoyUncertainty& u = r.buoys[at];
        const std::vector<PointReading>& points = samples[at];
        u.buoy = b;
        u.samples = static_cast<int>(points.size());
        // A buoy with no points or no deviation figure is NoSamples, and its point loop breaks at
        // once.
        u.outcome = points.empty() || !figures[at].deviation ? UncertaintyOutcome::NoSamples : UncertaintyOutcome::Ok;

        Sensitivity g{};
        FigureUncertainty& d = u.deviation;
        d.value = figures[at].deviation.value_or(0.0);
        const double n = static_cast<double>(points.size());
        double mean = 0;
        for (const PointReading& p : points) {
            if (u.outcome != UncertaintyOutcome::Ok) break;
            const PointUncertainty pu = pointUncertainty(c, calibration, p, settings);
            if (pu.outcome != UncertaintyOutcome::Ok) {
                u.outcome = pu.outcome;
                break;
            }
            // The deviation is the mean of the points, so each point weighs 1/n. Signed
            // sensitivities and placement and camera add linearly; recording and check are the
            // same for every point and are taken once.
            addScaled(g, pu.sensitivity, 1.0 / n);
            d.placement += pu.placement / n;
            d.camera += pu.camera / n;
            d.recording = pu.recording;
            d.check = pu.check;
            mean += p.recorded / n;
        }
        if (u.outcome == UncertaintyOutcome::Ok) {
            double ss = 0;
            for (const PointReading& p : points) ss += squared(p.recorded - mean);
            // Standard error of the mean: sample deviation over √n. Example: 0.10 and 0.12 give
            // mean 0.11, ss 0.0002, sd 0.01414, then 0.01. A single point gives 0.
            d.spread = points.size() > 1 ? std::sqrt(ss / (n - 1)) / std::sqrt(n) : 0.0;
            d.calibration = norm(g);
            d = finished(d, squared(kRound3), settings.coverageFactor);
            u.individual = verdictFor(d.value, d.expanded, kBuoyWarningLimit);
        }

        // The cumulative: the calibration part keeps its signs through the sum.
        if (cumulativeOutcome == UncertaintyOutcome::Ok) cumulativeOutcome = u.outcome;
        // cumulativeOutcome latches the first failed buoy, and every later buoy inherits it with
        // no cumulative verdict.
        u.cumulativeOutcome = cumulativeOutcome;
        FigureUncertainty& cu = u.cumulative;
        cu.value = figures[at].cumulative;
        if (cumulativeOutcome == UncertaintyOutcome::Ok) {
            // Calibration sensitivities add with the buoy's side sign; the other parts add in
            // quadrature across buoys. Each buoy adds one rounding variance, since every deviation
            // was rounded.
            addScaled(cumulativeG, g, buoySide(b, direction));
            placement2 += squared(d.placement);
            recording2 += squared(d.recording);
            camera2 += squared(d.camera);
            check2 += squared(d.check);
            spread2 += squared(d.spread);
            round2 += squared(kRound3);
            cu.calibration = norm(cumulativeG);
            cu.placement = std::sqrt(placement2);
            cu.recording = std::sqrt(recording2);
            cu.camera = std::sqrt(camera2);
            cu.check = std::sqrt(check2);
            cu.spread = std::sqrt(spread2);
            cu = finished(cu, round2, settings.coverageFactor);
            u.cumulativeVerdict = verdictFor(cu.value, cu.expanded, kCumulativeLimits[at]);
        }
    }
    r.overall = overallVerdict(r.buoys);
    return r;
}

// ---- full path ---------------------------------------------------------------------------

FullPathUncertainty fullPathUncertainty(const FullPathStatistics& stats, const std::vector<PointReading>& points,
                                        const Coefficients& c, const CalibrationUncertainty& calibration,
                                        const UncertaintySettings& settings) {
    FullPathUncertainty r;
    const std::size_t n = points.size();
    if (n == 0) {
        r.outcome = UncertaintyOutcome::NoSamples;
        return r;
    }
    std::vector<PointUncertainty> u;
    u.reserve(n);
    // One point without an uncertainty makes the whole path's figures unavailable.
    for (const PointReading& p : points) {
        u.push_back(pointUncertainty(c, calibration, p, settings));
        if (u.back().outcome != UncertaintyOutcome::Ok) {
            r.outcome = u.back().outcome;
            return r;
        }
    }
    const double count = static_cast<double>(n);

    // From the centre line.
    std::vector<double> w(n, 0.0);
    std::size_t largest = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // The mean distance from the centre line is mean |y_i|, whose derivative is sign(y_i)/n.
        // On ties the strict > keeps the first largest point.
        w[i] = signOf(points[i].recorded) / count;
        if (std::fabs(points[i].recorded) > std::fabs(points[largest].recorded)) largest = i;
    }
    r.meanFromCenter = linearFigure(stats.meanFromCenter, w, u, settings);
    std::vector<double> at(n, 0.0);
    at[largest] = signOf(points[largest].recorded);
    r.maxFromCenter = linearFigure(stats.maxFromCenter, at, u, settings);
    r.maxFrameIndex = static_cast<int>(largest);

    // From the best-fit line over x_i = i + 1: a weight vector v on the
    // residuals is a weight (I - H) v on the deviations, with
    // (H v)_i = mean(v) + (x_i - m) Σ_j (x_j - m) v_j / Sxx.
    const double m = (count + 1) / 2;
    double sxx = 0;
    for (std::size_t i = 0; i < n; ++i) sxx += squared(static_cast<double>(i + 1) - m);
    const auto throughFit = [&](const std::vector<double>& v) {
        double mean = 0, along = 0;
        for (std::size_t j = 0; j < n; ++j) {
            mean += v[j] / count;
            along += (static_cast<double>(j + 1) - m) * v[j];
        }
        std::vector<double> out(n);
        for (std::size_t i = 0; i < n; ++i)
            out[i] = v[i] - mean - (sxx > 0 ? (static_cast<double>(i + 1) - m) * along / sxx : 0.0);
        return out;
    };
    std::vector<double> residual(n);
    std::size_t largestResidual = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Residuals come from the intercept and slope already in stats, so the sign pattern
        // matches the figures being qualified.
        residual[i] = points[i].recorded - (stats.intercept + stats.slope * static_cast<double>(i + 1));
        if (std::fabs(residual[i]) > std::fabs(residual[largestResidual])) largestResidual = i;
    }
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = signOf(residual[i]) / count;
    r.fitMean = linearFigure(stats.fitMeanDeviation, throughFit(v), u, settings);
    std::vector<double> e(n, 0.0);
    e[largestResidual] = signOf(residual[largestResidual]);
    r.fitMax = linearFigure(stats.fitMaxDeviation, throughFit(e), u, settings);
    return r;
}

}  // namespace wl
