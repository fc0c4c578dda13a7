#pragma once
// Two officials' measurements of the same pass compared: the same video, the
// same calibration, the same measuring points, the line placed by each of them.
//
// Per point (matched by its index: the sample, or the frame):
//
//   d = second - first                        metres; shown in cm
//
// Agreement over the n matched points (Bland and Altman):
//
//   mean   m = Σ d / n
//   SD     s = √( Σ (d - m)² / (n - 1) )      0 when n < 2
//   limits of agreement  m - 1.96 s  ..  m + 1.96 s
//   largest: the d of largest |d|, the first of equal ones in plan order
//
// The uncertainty of a difference. Both officials measured the same frame with
// the same calibration at the same reference line, so the calibration, the
// check buoys and any camera movement move both values alike and cancel in d.
// What is left is each official's placement of the line and the rounding of
// each recorded value (core/uncertainty.h):
//
//   u(d)² = u_p(first)² + u_r² + u_p(second)² + u_r²,   U(d) = k · u(d) rounded up to mm
//
// A point whose |d| exceeds U(d) is listed for a second look.
//
// Per buoy (record check): each official's D_b with its U, the figure and the
// uncertainty of the report (the same model, settings, steps and camera
// movement, so the same label gives the same figure on the results screen,
// in the evidence and here), and the difference D_b(second) - D_b(first). The
// calibration, the check buoys, camera movement and the spread of the boat
// over the buoy's samples are the same for both officials and cancel; what
// is left is each one's placement and rounding:
//
//   u(ΔD)² = Σ over the two (u² - c² - k² - m² - s²)   u the figure's standard
//            uncertainty, c calibration, k check, m camera, s spread
//
// Verdicts: each official's overall verdict (core/uncertainty.h). They agree
// when both are "within", both "exceeds", or neither can be decided; where
// they disagree no overall verdict is given.
//
// Plain data in and out; this header does not include the uncertainty model,
// so the pass model may use it beside its own types.
#include "core/pass_options.h"
#include "core/setup_file.h"
#include "core/transform.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace wl {

inline constexpr double kAgreementFactor = 1.96;

// One point as an official recorded it.
struct OfficialPoint {
    int number = 0;       // "Sample Number" as shown
    int index = 0;        // the sample, or the frame on the every-frame method
    double frame = 0;
    double distance = 0;  // metres from the start
    PlanePoint image;     // the measuring line's X, the reference line's Y (twips)
    double deviation = 0; // metres, as recorded
    double courseY = 0;   // of the point measured
    double lineStep = 15.0;     // twips: the measuring line's step when it was recorded
    double cameraEffect = 0.0;  // metres: course x moved by camera movement there; 0 when not measured
};

struct ComparisonInput {
    MeasurementMethod method = MeasurementMethod::FullRecordPath;
    BoatDirection direction = BoatDirection::TowardCamera;
    int frameStep = 1;
    int startFrame = 0, endFrame = 0;   // the every-frame method's frames
    CalibrationValues calibration;      // the calibration both measured with
    // What the figures' uncertainty rests on, as for the report (core/uncertainty.h).
    double markStep = 15.0;             // twips: the gate buoy marks' step
    double surveyUncertainty = 0.02;    // metres, each surveyed coordinate
    double checkRms = 0.0;              // metres: the check buoys' RMS across the course; 0 without a check
    // In any order (a shuffled re-measure records in the order shown).
    std::vector<OfficialPoint> first, second;
};

struct AgreementStatistics {
    int count = 0;
    double mean = 0;
    double sd = 0;
    double largest = 0;        // signed: the difference of largest magnitude
    double largestFrame = 0;   // the frame where it is
    double lower = 0, upper = 0;  // limits of agreement
};

// The statistics of differences given in plan order.
AgreementStatistics agreementOf(const std::vector<double>& differences, const std::vector<double>& frames);

struct PointComparison {
    int number = 0, index = 0;
    double frame = 0, distance = 0;
    int buoy = 0;                    // record check: the buoy the first official's sample counted for
    double first = 0, second = 0;    // metres
    double difference = 0;           // second - first
    std::optional<double> expanded;  // U(d), metres; none where the calibration gives no uncertainty
    bool beyondUncertainty = false;
};

// A figure of one official with its uncertainty, when there is one.
struct OfficialFigure {
    std::optional<double> value;     // none: no samples
    std::optional<double> expanded;  // none: no uncertainty
};

struct BuoyComparison {
    int buoy = 0;
    OfficialFigure first, second;
    std::optional<double> difference;          // second - first
    std::optional<double> differenceExpanded;  // its U
};

enum class VerdictClass { Within, Exceeds, Undecided, None };

struct Comparison {
    bool recordCheck = true;
    std::vector<PointComparison> points;  // in plan order (index)
    int onlyFirst = 0, onlySecond = 0;    // points one official has and the other has not
    AgreementStatistics agreement;
    std::array<BuoyComparison, 6> buoys{};  // record check only
    std::string firstVerdict, secondVerdict;  // the overall line of each; empty on a full path
    VerdictClass firstClass = VerdictClass::None, secondClass = VerdictClass::None;
    bool verdictsAgree() const { return firstClass == secondClass; }
    std::vector<const PointComparison*> beyondUncertainty() const;
};

Comparison compareMeasurements(const ComparisonInput& input);

struct ComparisonNames {
    std::string first;   // empty: "the operator"
    std::string second;
    bool shuffled = false;
};

// The comparison as text, CR LF lines:
//
//   Comparison of Two Officials
//   First official: the operator
//   Second official: Jane Roe (blind re-measure, frames shuffled)
//   Differences are second minus first, in cm
//   <empty>
//   Points compared: 18
//   Mean difference: 0.3 cm
//   Standard deviation: 0.9 cm
//   Largest difference: -2.0 cm at frame 123
//   Limits of agreement (mean ± 1.96 SD): -1.5 cm to 2.1 cm
//   <empty>
//    Buoy     First              Second              Difference (U without the shared calibration)
//       1    12.3 ±  2.4 cm    11.0 ±  2.4 cm    -1.3 ±  1.0 cm
//   <empty>
//   Verdicts
//   First official: Boat path within tolerance
//   Second official: Exceeds tolerance at buoy 3
//   The officials disagree: no overall verdict is given.
//   <empty>
//   Points that differ by more than their uncertainty: 2
//    Point  Frame  Distance   First  Second  Difference       U
//   ...
//   <empty>
//   Every point (U of the difference, without the shared calibration; * beyond it)
//    Point  Frame  Distance   First  Second  Difference       U
//   ...
std::string comparisonText(const Comparison& comparison, const ComparisonNames& names);

}  // namespace wl
