#pragma once
// How far each figure of a pass may be from the truth: the uncertainty of every
// recorded deviation, of each buoy's deviation and cumulative deviation, and of
// the full-path figures; and the verdict against each limit. The reasoning is
// written out in docs/uncertainty.md.
//
// Spaces (core/transform.h): Image in twips (15 to a pixel of the picture),
// Course in metres. A deviation is course x - 1.25, so every term below is an
// uncertainty of course x.
//
// One recorded point P = (X, Y): the measuring line's X and the reference
// line's Y when "Record Deviation" was pressed. Its standard uncertainties:
//
//   placement    u_p = |dx/dX| · s / √3     the line stands within one step s
//                                           (twips) of the boat's centre
//   recording    u_r = r / √12              the value is rounded to r (0.01 m)
//   calibration  u_c = |g|,  g_k = dx/dq_k · u(q_k),  k = 1..16
//                the inputs q: the four marks' X and Y, u = m / √3 (each mark
//                within one mark step m of its buoy), and the four survey x
//                and y, u = the survey uncertainty (0.02 m)
//   check        u_k = RMS of the check buoys' across-course residuals
//   camera       u_m = |x(P) - x'(P)|, x' the drift-corrected calibration
//
// with the Jacobian of the image-to-course map, for D = 1 + c4·X + c5·Y:
//
//        | dx/dX  dx/dY |         1   | c2 - x·c4   c3 - x·c5 |
//        | dy/dX  dy/dY |   =    --- ·| c7 - y·c4   c8 - y·c5 |
//                                 D
//
// and dx/dq_k by central differences of the solve (SolveTransform), one input
// moved at a time. g keeps its signs, so the calibration part of any sum of
// points is |Σ w_i g_i|: the sixteen inputs are shared by every point.
//
// A buoy b with samples i = 1..n and buoy-side sign σ (D_b = σ · mean):
//
//   u(D_b)² = |mean g_i|² + mean(u_p)² + u_r² + mean(u_m)² + u_k² + s²/n + u_3²
//
// the placement, recording and camera parts taken as shared by the buoy's
// samples (they stand on nearly the same pixel), s the samples' standard
// deviation, u_3 = 0.0005 / √3 for the figure shown to three decimals. The
// cumulative C_b = Σ_{j<=b} D_j keeps the calibration correlation and adds the
// other parts of the buoys j <= b in quadrature:
//
//   u(C_b)² = |Σ_j σ_j mean g_ij|² + Σ_j (u(D_j)² - |mean g_ij|²)
//
// Expanded uncertainty U = k · u with k = 2, rounded UP to whole millimetres,
// so a printed interval never claims more than the model allows.
//
// Verdict of a figure v against a limit L, in whole millimetres (the limit
// itself does not exceed, as the report's warnings have it):
//   v + U <= L  within;   v - U > L  exceeds;   otherwise  indeterminate.
//
// Typical use, after the measurement (the screens collect the points):
//
//   const CalibrationUncertainty cal = CalibrationUncertainty::of(workingCalibration(state, ...), settings);
//   const auto figures = recordCheckFigures(state, direction);
//   const RecordCheckUncertainty u = recordCheckUncertainty(figures, samplesByBuoy, direction, cal, settings);
//   report += uncertaintySectionText(u, ...);            // core/uncertainty_report.h
#include "core/pass_options.h"
#include "core/setup_file.h"
#include "core/statistics.h"
#include "core/transform.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wl {

inline constexpr double kDefaultSurveyUncertainty = 0.02;  // metres, each surveyed coordinate
inline constexpr double kCoverageFactor = 2.0;

struct UncertaintySettings {
    double markStep = 15.0;                                // twips: the gate buoy marks' step
    double surveyUncertainty = kDefaultSurveyUncertainty;  // metres: standard uncertainty of each survey coordinate
    double recordingStep = 0.01;                           // metres: recorded deviations are rounded to this
    double checkRms = 0.0;  // metres: RMS across-course residual of the check buoys; 0 without a check
    double coverageFactor = kCoverageFactor;
};

enum class UncertaintyOutcome {
    Ok,
    NoCoursePosition,    // the point lies on the vanishing line: it has no course position
    DegenerateJacobian,  // the calibration squeezes the point's neighbourhood onto a line or a point
    Unsolvable,          // the gate buoys' values have no unique solution: nothing to perturb
    NoSamples,           // a buoy without a recorded sample
};

// ---- the calibration's part --------------------------------------------------------

// The sixteen inputs of a calibration, in this order: gate buoys 1..4 mark X,
// then mark Y, then survey x, then survey y.
inline constexpr int kCalibrationInputs = 16;
using Sensitivity = std::array<double, kCalibrationInputs>;  // metres of course x per input's uncertainty

class CalibrationUncertainty {
public:
    // The thirty-two solves with one input moved by ±h. Unsolvable when the
    // values, or any of their small changes, have no unique solution.
    static CalibrationUncertainty of(const CalibrationValues& values, const UncertaintySettings& settings);

    UncertaintyOutcome outcome() const { return outcome_; }
    // g at an image point; nullopt when the point has no course position in
    // one of the moved calibrations (or the calibration is unsolvable).
    std::optional<Sensitivity> sensitivity(PlanePoint image) const;

private:
    UncertaintyOutcome outcome_ = UncertaintyOutcome::Unsolvable;
    std::array<Coefficients, kCalibrationInputs> plus_{}, minus_{};
    Sensitivity perStep_{};  // u(q_k) / (2 h_k)
};

// ---- one recorded point (MeasuredSample: not the pass file's RecordedPoint) ------------------------------------------------------------

struct MeasuredSample {
    PlanePoint image;           // twips: the measuring line's X, the reference line's Y
    double recorded = 0;        // metres: the deviation as recorded
    double lineStep = 15.0;     // twips: the line's step when the point was recorded
    double cameraEffect = 0.0;  // metres: course x moved by camera movement here; 0 when not measured
};

struct PointUncertainty {
    UncertaintyOutcome outcome = UncertaintyOutcome::Ok;
    PlanePoint course;           // the point's course position
    double placement = 0;        // u_p
    double placementAlong = 0;   // the same step along the course (course y), for the record
    double recording = 0;        // u_r
    double calibration = 0;      // u_c = |g|
    double check = 0;            // u_k
    double camera = 0;           // u_m
    Sensitivity sensitivity{};   // g
    // Everything but the calibration's shared part.
    double localSquared() const { return placement * placement + recording * recording + camera * camera; }
    double standard() const;     // the root sum of squares of the five parts
};

// The Jacobian of the image-to-course map at an image point (course metres
// per twip); nullopt where D = 0 or the result is not finite.
struct Jacobian {
    double xX = 0, xY = 0, yX = 0, yY = 0;  // dx/dX, dx/dY, dy/dX, dy/dY
    double determinant() const { return xX * yY - xY * yX; }
};
std::optional<Jacobian> courseJacobian(const Coefficients& c, PlanePoint image);

PointUncertainty pointUncertainty(const Coefficients& c, const CalibrationUncertainty& calibration,
                                  const MeasuredSample& point, const UncertaintySettings& settings);

// ---- figures and verdicts ----------------------------------------------------------

// A figure of the report with its uncertainty. The parts are standard
// uncertainties (metres); expanded is k · standard rounded up to whole millimetres.
struct FigureUncertainty {
    double value = 0;        // the figure as the report gives it, metres
    double standard = 0;
    double expanded = 0;
    double calibration = 0;  // the shared calibration part
    double placement = 0, recording = 0, camera = 0, check = 0;
    double spread = 0;       // the samples' standard error (buoy deviation only)
};

enum class Verdict { Within, Exceeds, Indeterminate };
std::string_view verdictText(Verdict verdict);  // "within", "exceeds", "indeterminate"

// The decision in whole millimetres: value to the nearest millimetre, U as given
// (already whole millimetres when it comes from a FigureUncertainty).
Verdict verdictFor(double value, double expanded, double limit);

// k · u rounded up to whole millimetres, in metres.
double expandedMillimetres(double standard, double coverageFactor);

// ---- record check ----------------------------------------------------------------------

struct BuoyUncertainty {
    int buoy = 0;
    int samples = 0;
    UncertaintyOutcome outcome = UncertaintyOutcome::Ok;  // of the buoy's own deviation
    UncertaintyOutcome cumulativeOutcome = UncertaintyOutcome::Ok;
    FigureUncertainty deviation;   // D_b
    FigureUncertainty cumulative;  // C_b
    Verdict individual = Verdict::Indeterminate;        // D_b against 0.20 m
    Verdict cumulativeVerdict = Verdict::Indeterminate;  // C_b against the buoy's cumulative limit
};

struct OverallVerdict {
    enum class Kind {
        Within,         // every limit within
        Exceeds,        // a limit exceeded for certain, first at `buoy`
        Undecided,      // an interval straddles a limit, first at `buoy`, with U `expanded`
        NoSamples,      // `buoy` has no sample
        NoUncertainty,  // the calibration gives no uncertainty at `buoy`
    };
    Kind kind = Kind::Within;
    int buoy = 0;
    double expanded = 0;  // metres
    bool operator==(const OverallVerdict&) const = default;
};
// "Boat path within tolerance", "Exceeds tolerance at buoy 3",
// "Cannot be decided at buoy 2: uncertainty ±2.4 cm",
// "Cannot be decided at buoy 4: no samples",
// "Cannot be decided at buoy 1: the calibration gives no uncertainty".
std::string overallVerdictText(const OverallVerdict& verdict);

struct RecordCheckUncertainty {
    std::array<BuoyUncertainty, 6> buoys{};
    OverallVerdict overall;
};

// [b - 1]: buoy b's samples in the order recorded (the values of BuoyDeviation[b]).
using BuoySamples = std::array<std::vector<MeasuredSample>, 6>;

// `figures` are the report's (recordCheckFigures); the samples carry the
// image points those deviations were recorded at.
RecordCheckUncertainty recordCheckUncertainty(const std::array<BuoyFigures, 6>& figures, const BuoySamples& samples,
                                              BoatDirection direction, const Coefficients& c,
                                              const CalibrationUncertainty& calibration,
                                              const UncertaintySettings& settings);

// The overall line from the buoys' verdicts: a certain exceedance anywhere
// decides; otherwise the first buoy that cannot be decided; otherwise within.
OverallVerdict overallVerdict(const std::array<BuoyUncertainty, 6>& buoys);

// ---- full path ---------------------------------------------------------------------

struct FullPathUncertainty {
    UncertaintyOutcome outcome = UncertaintyOutcome::Ok;
    FigureUncertainty fitMean, fitMax;                // from the best-fit line
    FigureUncertainty meanFromCenter, maxFromCenter;  // from the centre line
    int maxFrameIndex = 0;                            // 0-based point of the largest |deviation|
};

// The points of an every-frame measurement in frame order; the figures are
// the report's (fullPathStatistics). Each figure is linearised at the
// measured path: mean |y| has weights sign(y_i) / N, the maximum the weight 1
// at its point, the best-fit figures the same weights passed through I - H
// (H the hat matrix of the straight line). The calibration part is |Σ w_i g_i|;
// the other parts of the points add as Σ |w_i| u_i (they may be correlated
// along the path in either direction).
FullPathUncertainty fullPathUncertainty(const FullPathStatistics& stats, const std::vector<MeasuredSample>& points,
                                        const Coefficients& c, const CalibrationUncertainty& calibration,
                                        const UncertaintySettings& settings);

}  // namespace wl
