/*
 * Derives the per-buoy record-check figures and the full-path line-fit figures from a PassState,
 * and formats them as text. The record check averages each buoy's samples, rounding to whole
 * millimetres with exact integer arithmetic where it can, flips the sign by buoy and direction,
 * and accumulates the cumulative in millimetres so limit comparisons are exact. fullPathStatistics
 * fits a least-squares line to the measured frames and counts frames inside and beyond the centre
 * band; storeFullPathStatistics and originalMeasurementsText take that result, while reportShares
 * recounts directly from the state.
 */
#include "core/statistics.h"

#include "core/measurement_record.h"
#include "core/number_text.h"
#include "core/text_file.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace wl {
namespace {

// Whole thousandths of a metre (millimetres) held exactly.
using Thousandths = long long;

// A two-decimal reading times 1e9 lies within a rounding hair of a whole number, and llround
// recovers that number exactly.
constexpr long long kUnitsPerMetre = 1'000'000'000;  // recorded values are summed in nanometres
// Keeps each scaled term at most 1e15, below 2^53, where a double still holds every integer
// exactly.
constexpr double kLargestExactValue = 1e6;            // metres; beyond this the sum could overflow

// Rounds toward negative infinity: floorDiv(-7, 2) is -4, where -7 / 2 gives -3.
long long floorDiv(long long a, long long b) {  // b > 0
    long long q = a / b;
    if (a % b != 0 && a < 0) --q;
    return q;
}

Thousandths saturatedThousandths(long double v) {
    constexpr long double limit = 1e15L;
    // The clamp to plus or minus 1e15 keeps the cast in range, so an infinite mean saturates.
    return static_cast<Thousandths>(std::clamp(std::floor(v * 1000.0L + 0.5L), -limit, limit));
}

// floor(mean * 1000 + 0.5) of the recorded values. The values are two-decimal
// readings; summing them as exact decimals keeps a mean of exactly x.xxx5 from
// rounding down because its binary sum fell a hair short.
Thousandths roundedMeanThousandths(const PassState& state, int buoy, int count) {
    bool exact = true;
    long long units = 0;
    for (int k = 1; k <= count; ++k) {
        const double v = state.BuoyDeviation[buoy][k];
        if (!std::isfinite(v) || std::fabs(v) > kLargestExactValue) {
            exact = false;
            break;
        }
        units += std::llround(v * static_cast<double>(kUnitsPerMetre));
    }
    if (exact) {
        const long long perThousandth = kUnitsPerMetre / 1000;  // units in one thousandth
        // floor(units / (count * perThousandth) + 1/2)
        return floorDiv(2 * units + count * perThousandth, 2 * count * perThousandth);
    }
    long double sum = 0;
    // Reached when a value is not finite or exceeds 1e6 m: plain long double averaging, then
    // saturated rounding.
    for (int k = 1; k <= count; ++k) sum += state.BuoyDeviation[buoy][k];
    return saturatedThousandths(sum / count);
}

Thousandths limitThousandths(int buoy) {
    // Limits in millimetres, e.g. 0.28 m gives 280; buoy must be 1..6.
    return std::llround(kCumulativeLimits[static_cast<std::size_t>(buoy - 1)] * 1000.0);
}

// Buoys whose deviation is negated so that a positive value means towards the buoy.
bool buoySideIsNegated(int buoy, BoatDirection direction) {
    // Going away, buoys 1, 3, 5 are negated; for any other direction value, buoys 2, 4, 6.
    const bool odd = buoy % 2 == 1;
    return direction == BoatDirection::AwayFromCamera ? odd : !odd;
}

int sampleCountOf(const PassState& state, int buoy) {
    const double stored = state.BuoySampleCount[buoy];
    // The negated test also turns a NaN count into 0 samples; fractions are dropped and the count
    // is capped at kMaxBuoySamples.
    if (!(stored > 0)) return 0;
    return static_cast<int>(std::min(std::floor(stored), static_cast<double>(kMaxBuoySamples)));
}

std::vector<double> measuredDeviations(const PassState& state) {
    std::vector<double> y;
    // The position in this list, not the frame number, becomes x in the fit.
    for (int f : measuredFrames(state)) y.push_back(state.Deviation[f]);
    return y;
}

// Rounds half up: 1 of 8 frames is 12.5 and gives 13; total must not be zero.
double wholePercent(double count, double total) { return std::floor(count * 100.0 / total + 0.5); }

// A number followed by one space, the way the file lists its values.
std::string field(double v) { return numberText(v) + " "; }

}  // namespace

std::string cumulativeWarningText(int buoy) {
    if (buoy < 1 || buoy > 6) return {};
    // Millimetres divided by 10 in integers: 280 prints as 28.
    return "WARNING! CUMULATIVE DEVIATION EXCEEDS MAXIMUM OF " + std::to_string(limitThousandths(buoy) / 10) + " cm";
}

std::array<BuoyFigures, 6> recordCheckFigures(const PassState& state, BoatDirection direction) {
    std::array<BuoyFigures, 6> figures{};
    Thousandths cumulative = 0;
    for (int b = 1; b <= 6; ++b) {
        BuoyFigures& f = figures[static_cast<std::size_t>(b - 1)];
        f.buoy = b;
        f.samples = sampleCountOf(state, b);
        // A buoy without samples keeps no deviation and adds nothing, but still carries the
        // running cumulative and its warning.
        if (f.samples > 0) {
            const Thousandths mean = roundedMeanThousandths(state, b, f.samples);
            const Thousandths d = buoySideIsNegated(b, direction) ? -mean : mean;
            f.deviation = static_cast<double>(d) / 1000.0;
            // Only a positive D warns: 201 mm does, exactly 200 does not, and -300 does not.
            f.buoyWarning = d > std::llround(kBuoyWarningLimit * 1000.0);
            cumulative += d;
        }
        f.cumulative = static_cast<double>(cumulative) / 1000.0;
        // A cumulative of exactly 280 mm at buoy 2 does not warn.
        f.cumulativeWarning = cumulative > limitThousandths(b);
    }
    return figures;
}

FullPathStatistics fullPathStatistics(const PassState& state) {
    FullPathStatistics s;
    const std::vector<double> y = measuredDeviations(state);
    s.frames = static_cast<int>(y.size());
    if (y.empty()) return s;
    const double n = static_cast<double>(y.size());

    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < y.size(); ++i) {
        const double x = static_cast<double>(i + 1);
        sx += x;
        sy += y[i];
        sxx += x * x;
        sxy += x * y[i];
    }
    // One frame would make the denominator 1 - 1 = 0, so the slope is forced to 0. Example: y =
    // 0.1, 0.3 at x = 1, 2 give Sx 3, Sy 0.4, Sxx 5, Sxy 0.7, slope 0.1 / 0.5 = 0.2, intercept
    // (0.4 - 0.6) / 2 = -0.1.
    s.slope = y.size() >= 2 ? (sxy - sx * sy / n) / (sxx - sx * sx / n) : 0.0;
    s.intercept = (sy - s.slope * sx) / n;

    double sumResidual = 0, sumFromCenter = 0;
    for (std::size_t i = 0; i < y.size(); ++i) {
        const double r = std::fabs(y[i] - (s.intercept + s.slope * static_cast<double>(i + 1)));
        if (r > s.fitMaxDeviation) s.fitMaxDeviation = r;
        if (std::fabs(y[i]) > s.maxFromCenter) s.maxFromCenter = std::fabs(y[i]);
        sumResidual += r;
        sumFromCenter += std::fabs(y[i]);
        // Negative y counts as RIGHT and positive as LEFT, as the file labels them.
        if (y[i] < -kCenterBand) ++s.rightCount;
        if (y[i] > kCenterBand) ++s.leftCount;
        if (std::fabs(y[i]) <= kCenterBand) ++s.centerCount;
    }
    s.fitMeanDeviation = sumResidual / n;
    s.meanFromCenter = sumFromCenter / n;
    return s;
}

void storeFullPathStatistics(PassState& state, const FullPathStatistics& stats) {
    state.FitMeanDeviation = stats.fitMeanDeviation;
    state.FitMaxDeviation = stats.fitMaxDeviation;
    // The share fields receive raw frame counts, not percentages.
    state.LeftShare = stats.leftCount;
    state.CenterShare = stats.centerCount;
    state.RightShare = stats.rightCount;
}

std::string originalMeasurementsText(const FullPathStatistics& s) {
    // Also keeps wholePercent from dividing by zero frames.
    if (s.frames < 1) return TextLines().line("NO FRAMES MEASURED").str();
    const double n = s.frames;
    return TextLines()
        .line("MEAN ABSOLUTE DEVIATION = " + field(roundTo(s.fitMeanDeviation, 3)) + " M" +
              "   MAXIMUM DEVIATION = " + field(roundTo(s.fitMaxDeviation, 3)) + " M")
        .line("DRIVER DEVIATION OFF CENTER = " + field(roundTo(s.meanFromCenter, 3)) + " M  MAX DEVIATION = " +
              field(roundTo(s.maxFromCenter, 3)) + " M")
        .line("RIGHT= " + field(wholePercent(s.rightCount, n)) + "%  " + "CENTER= " +
              field(wholePercent(s.centerCount, n)) + "%  " + "LEFT= " + field(wholePercent(s.leftCount, n)) + "%")
        .str();
}

std::optional<ReportShares> reportShares(const PassState& state, BoatDirection direction) {
    if (state.FramesMeasured < 1) return std::nullopt;
    double negative = 0, positive = 0;
    for (double y : measuredDeviations(state)) {
        if (y < -kCenterBand) ++negative;
        if (y > kCenterBand) ++positive;
    }
    ReportShares shares;
    // Percentages use state.FramesMeasured as the total, not the number of listed deviations.
    shares.left = wholePercent(negative, state.FramesMeasured);
    shares.right = wholePercent(positive, state.FramesMeasured);
    // Centre is a remainder, not a count: sides of 12.5% and 87.5% round to 13 and 88, and the sum
    // 101 would leave -1, so it becomes 0.
    shares.center = std::max(0.0, 100.0 - shares.left - shares.right);
    // Negative y is Left toward the camera; going away the two sides trade places.
    if (direction == BoatDirection::AwayFromCamera) std::swap(shares.left, shares.right);
    return shares;
}

}  // namespace wl
