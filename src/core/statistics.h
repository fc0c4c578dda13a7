#pragma once
// Pass statistics: the record-check figures per buoy with their warnings, and
// the full-path figures (best-fit line, residuals, centre-band shares) with the
// text of originalmeasurements.txt. All deviations are in metres; a positive
// deviation lies on the side of larger course x.
#include "core/pass_options.h"
#include "core/pass_state.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace wl {

// ---- record check -------------------------------------------------------------
inline constexpr double kBuoyWarningLimit = 0.20;
// Cumulative limits through buoys 1..6. They depend on the buoy only, never on the line length.
inline constexpr std::array<double, 6> kCumulativeLimits{0.20, 0.28, 0.35, 0.40, 0.45, 0.49};
inline constexpr std::string_view kBuoyWarningText = "WARNING! BUOY DEVIATION EXCEEDS MAXIMUM OF 20 cm";
// "WARNING! CUMULATIVE DEVIATION EXCEEDS MAXIMUM OF 28 cm" for buoy 2, and so on.
std::string cumulativeWarningText(int buoy);

struct BuoyFigures {
    int buoy = 0;                     // 1..6
    int samples = 0;                  // BuoySampleCount
    std::optional<double> deviation;  // D: mean to 3 decimals with the buoy-side sign; none without samples
    double cumulative = 0;            // C: sum of D through this buoy, not rounded (a buoy without samples adds 0)
    bool buoyWarning = false;         // D > 0.20: only towards the buoy warns
    bool cumulativeWarning = false;   // C > the limit of this buoy, strictly
};

// For buoys 1..6 in order. Mean M = sum / count rounded to 3 decimals
// (floor(v * 1000 + 0.5) / 1000); D = -M for buoys 1, 3, 5 going away and for
// buoys 2, 4, 6 coming toward the camera, else D = M, so that a positive D is
// towards the buoy. The mean is rounded from the exact decimal sum of the
// recorded values and the cumulative is summed in whole millimetres, so a
// value exactly at a limit never warns because of binary rounding noise.
std::array<BuoyFigures, 6> recordCheckFigures(const PassState& state, BoatDirection direction);

// ---- full path ----------------------------------------------------------------
inline constexpr double kCenterBand = 0.12;  // closed: exactly +-0.12 is centre

struct FullPathStatistics {
    int frames = 0;                 // N
    double slope = 0, intercept = 0;  // best-fit line y = a + b x over x = 1..N
    double fitMeanDeviation = 0;    // mean |residual|
    double fitMaxDeviation = 0;     // largest |residual|
    double meanFromCenter = 0;      // mean |y|
    double maxFromCenter = 0;       // largest |y|
    // Frame counts as originalmeasurements.txt names them: RIGHT counts y < -0.12,
    // LEFT counts y > 0.12, CENTER counts |y| <= 0.12.
    int rightCount = 0, centerCount = 0, leftCount = 0;
};

// Over the frames of the last every-frame measurement (StartFrame, StartFrame +
// FrameStep, ... <= EndFrame), x_i = i and y_i = Deviation[F_i]. Least squares:
// b = (Sxy - Sx Sy / N) / (Sxx - Sx^2 / N), a = (Sy - b Sx) / N. One frame gives
// the horizontal line through it; no frame gives all zero.
FullPathStatistics fullPathStatistics(const PassState& state);

// Stores the routine's results in the state: FitMeanDeviation, FitMaxDeviation,
// and the three frame counts in LeftShare, CenterShare, RightShare.
void storeFullPathStatistics(PassState& state, const FullPathStatistics& stats);

// The three lines of originalmeasurements.txt (numbers as number text followed
// by one space), or the line "NO FRAMES MEASURED" when N is 0.
std::string originalMeasurementsText(const FullPathStatistics& stats);

// The shares the report prints, whole percentages of framesMeasured: Left counts
// y < -0.12 and Right y > 0.12 coming toward the camera, exchanged going away;
// Center = 100 - Left - Right (never below 0, which two sides rounded up at
// exactly one half each could otherwise give). None when framesMeasured < 1.
struct ReportShares {
    double left = 0, center = 0, right = 0;
};
std::optional<ReportShares> reportShares(const PassState& state, BoatDirection direction);

}  // namespace wl
