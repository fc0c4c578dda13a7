/*
 * Plans and records a deviation measurement of one pass. planMeasurement picks the every-frame or
 * record-path planner, which fills a MeasurementPlan with points in visiting order or with a
 * refusal, and leaves the state untouched. startMeasurement then resets the per-buoy counters, and
 * recordPoint stores each answered point. On a record path it files the answer into the buoy
 * tables chosen by the band rule, carrying CurrentBuoy from one call to the next. summariseFrames,
 * deviationFileText and boatPathFileText read the filled state back out.
 */
#include "core/measurement_record.h"

#include "core/number_text.h"
#include "core/text_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace wl {
namespace {

struct Band {
    double from, to;  // both ends belong to the band
};
// bandOf returns the index of the first band that holds a position, plus one, so band numbers
// follow the order of this array.
constexpr std::array<Band, 6> kBands{{{5, 47}, {48, 88}, {89, 129}, {130, 170}, {171, 211}, {212, 252}}};

using DeviationTable = decltype(PassState::Deviation);
using BuoyTable = Indexed<double, 0, kMaxBuoySamples>;  // one buoy of BuoyDeviation, BuoyPosition

// A count held in a double table entry, as a whole number within 0..last.
int countOf(double stored, int last) {
    // The negated comparison sends NaN to 0 as well as zero and negative counts.
    if (!(stored > 0)) return 0;
    // Fractions are dropped and large values clamp: with last 51, 3.7 gives 3 and 80 gives 51.
    return static_cast<int>(std::min(std::floor(stored), static_cast<double>(last)));
}

std::string methodCaption(MeasurementMethod m) {
    switch (m) {
        case MeasurementMethod::FullRecordPath: return "\"Full Record Path\"";
        case MeasurementMethod::ShortRecordPath: return "\"Short Record Path\"";
        case MeasurementMethod::EveryFrame: return "\"Full  Path Every Frame\"";
    }
    // Reached only for a value outside the three enumerators, which gets an empty caption.
    return {};
}

// The sample points of a record path with the given step.
std::vector<MeasuringPoint> samplePoints(const PassState& state, long long sampleCount, int step) {
    // Each point uses sample i for both its number and its index, and takes its frame and distance
    // from SampleFrame and SampleDistance at i. The caller keeps sampleCount within kMaxSamples so
    // these reads stay inside the tables.
    std::vector<MeasuringPoint> points;
    for (int i : sampleSequence(sampleCount, step))
        points.push_back({i, i, state.SampleFrame[i], state.SampleDistance[i]});
    return points;
}

// The buoy of each sample when every sample is recorded at its nominal position.
std::vector<int> nominalBuoys(const std::vector<MeasuringPoint>& points, BoatDirection direction) {
    std::vector<int> buoys;
    buoys.reserve(points.size());
    // current starts at 0 and carries forward, so a nominal position in no band inherits the
    // previous sample's buoy, the same way recordPoint uses CurrentBuoy.
    int current = 0;
    for (const MeasuringPoint& p : points) {
        // Example: toward the camera, distance 30 gives y -30, position 30, band 1, buoy 1. Going
        // away, distance 30 gives y -229, position 229, band 6, buoy 7 - 6 = 1.
        current = buoyOf(std::fabs(nominalCourseY(p.distance, direction)), direction, current);
        buoys.push_back(current);
    }
    return buoys;
}

// Samples per buoy (0..6) when every sample is recorded at its nominal position.
std::array<int, 7> predictedBuoyCounts(const std::vector<MeasuringPoint>& points, BoatDirection direction) {
    std::array<int, 7> counts{};
    // buoyOf yields 0 (the start value) or 1..6, so every buoy fits one of the seven slots.
    for (int buoy : nominalBuoys(points, direction)) ++counts[static_cast<std::size_t>(buoy)];
    return counts;
}

std::string tooManyForOneBuoy(int buoy, int count) {
    const std::string most = std::to_string(kMaxBuoySamples);
    if (buoy == 0)
        return std::to_string(count) + " samples lie before the first buoy area, but at most " + most +
               " samples can be recorded there.";
    return "Buoy " + std::to_string(buoy) + " would get " + std::to_string(count) + " samples, but at most " + most +
           " samples can be recorded for one buoy.";
}

void planRecordPath(const PassState& state, MeasurementPlan& plan) {
    // Short Record Path visits every second sample; the other record method visits every sample.
    const int step = plan.method == MeasurementMethod::ShortRecordPath ? 2 : 1;
    plan.frameStep = static_cast<std::int16_t>(step);
    // A non-finite count becomes 0 and is refused below as empty; a fractional count is floored,
    // so 12.9 plans 12 samples.
    const double count = std::isfinite(state.SampleCount) ? std::floor(state.SampleCount) : 0.0;
    // This limit is checked before any point is built, so no sample index passes kMaxSamples.
    if (count > kMaxSamples) {
        plan.refusal = "The sample plan has " + plainNumberText(count) + " samples, but at most " +
                       std::to_string(kMaxSamples) + " can be measured. Choose a shorter stretch of video.";
        return;
    }
    if (count < 1) {
        plan.refusal = "The sample plan is empty, so there is nothing to measure. "
                       "Select the starting and ending frames again.";
        return;
    }
    plan.points = samplePoints(state, static_cast<long long>(count), step);
    const auto counts = predictedBuoyCounts(plan.points, plan.direction);
    // max_element returns the first of equal maxima, so a tie reports the lowest-numbered buoy.
    const auto fullest = std::max_element(counts.begin(), counts.end());
    if (*fullest <= kMaxBuoySamples) return;
    plan.refusal = tooManyForOneBuoy(static_cast<int>(fullest - counts.begin()), *fullest);
    // Only Full Record Path gets the suggestion, and only when a step-2 plan would fit every buoy.
    // For example, 80 predicted samples on one buoy may fall to 40 at step 2.
    if (plan.method == MeasurementMethod::FullRecordPath) {
        const auto halved = predictedBuoyCounts(samplePoints(state, static_cast<long long>(count), 2), plan.direction);
        if (*std::max_element(halved.begin(), halved.end()) <= kMaxBuoySamples)
            plan.refusal += " Choose " + methodCaption(MeasurementMethod::ShortRecordPath) +
                            " to measure every second sample.";
    }
    // A refused plan carries no points, so a loop cannot visit them by mistake.
    plan.points.clear();
}

void planEveryFrame(const PassState& state, const MeasurementRequest& request, MeasurementPlan& plan) {
    // Trims spaces and tabs so the message quotes the operator's text without padding; all-blank
    // text quotes as empty. It returns void, so "return outOfRange(...)" both sets the refusal and
    // leaves.
    const auto outOfRange = [&](const char* which, std::string_view text) {
        const auto first = text.find_first_not_of(" \t");
        text = first == std::string_view::npos ? std::string_view{} : text.substr(first, text.find_last_not_of(" \t") - first + 1);
        plan.refusal = "The every-frame method can measure frames 0 to " + std::to_string(kMaxSamples) +
                       " only, but the " + which + " frame is " + std::string(text) + ". Use " +
                       methodCaption(MeasurementMethod::FullRecordPath) + " or " +
                       methodCaption(MeasurementMethod::ShortRecordPath) + " for this stretch of video.";
    };
    // Reading is lenient: empty or non-numeric text becomes frame 0, and halves round to even.
    // Only values beyond 16 bits or non-finite values give nullopt.
    const auto start = frameNumberFromText(request.startFrameText);
    const auto end = frameNumberFromText(request.endFrameText);
    // Only the start must be a table index here. The end is tested against the last frame actually
    // visited, which may lie below it: start 1494, end 1501, step 6 visits 1494 and 1500 only.
    if (!start || !DeviationTable::contains(*start)) return outOfRange("starting", request.startFrameText);
    if (!end) return outOfRange("ending", request.endFrameText);

    // A selected interval overrides the state's FrameStep. The upper bound comes from storing the
    // step in the 16-bit plan.frameStep.
    const int step = request.frameInterval ? *request.frameInterval : state.FrameStep;
    if (step < 1 || step > std::numeric_limits<std::int16_t>::max()) {
        plan.refusal = "No frame interval is selected. Choose 1, 2, 3 or 6 under \"Frame Interval\".";
        return;
    }
    const std::vector<int> frames = frameSequence(*start, *end, step);
    // With step at least 1, the sequence is empty only when the end lies before the start.
    if (frames.empty()) {
        plan.refusal = "The ending frame comes before the starting frame, so there is nothing to measure.";
        return;
    }
    if (!DeviationTable::contains(frames.back())) return outOfRange("ending", request.endFrameText);

    plan.startFrame = *start;
    plan.endFrame = *end;
    plan.frameStep = static_cast<std::int16_t>(step);
    int n = 0;
    // Points are numbered 1, 2, ... in visiting order, and the frame F serves as both the
    // Deviation index and the frame to show.
    for (int f : frames) plan.points.push_back({++n, f, static_cast<double>(f), frameDistance(f, *start, *end)});
}

}  // namespace

// Comparisons with NaN are false, so NaN lies in no band and gives 0.
int bandOf(double position) {
    for (std::size_t i = 0; i < kBands.size(); ++i)
        if (position >= kBands[i].from && position <= kBands[i].to) return static_cast<int>(i) + 1;
    return 0;
}

int buoyOf(double position, BoatDirection direction, int currentBuoy) {
    const int band = bandOf(position);
    if (band == 0) return currentBuoy;
    // Going away, the numbering is reversed: band 6 is buoy 1 and band 1 is buoy 6.
    return direction == BoatDirection::TowardCamera ? band : 7 - band;
}

std::vector<int> sampleSequence(long long sampleCount, int sampleStep) {
    std::vector<int> samples;
    // The guard keeps a zero or negative step from looping forever; sampleSequence(5, 2) gives 1,
    // 3, 5.
    if (sampleStep < 1) return samples;
    for (long long i = 1; i <= sampleCount; i += sampleStep) samples.push_back(static_cast<int>(i));
    return samples;
}

std::vector<int> frameSequence(int startFrame, int endFrame, int frameStep) {
    std::vector<int> frames;
    if (frameStep < 1) return frames;
    // The long long counter keeps f += step from overflowing when endFrame is near the int
    // maximum; frameSequence(100, 110, 3) gives 100, 103, 106, 109.
    for (long long f = startFrame; f <= endFrame; f += frameStep) frames.push_back(static_cast<int>(f));
    return frames;
}

std::vector<int> measuredFrames(const PassState& state) {
    std::vector<int> frames = frameSequence(state.StartFrame, state.EndFrame, state.FrameStep);
    // Callers can then index Deviation with every returned frame directly.
    std::erase_if(frames, [](int f) { return !DeviationTable::contains(f); });
    return frames;
}

double frameDistance(int frame, int startFrame, int endFrame) {
    // span counts frames inclusively; it is 0 only when end is start - 1, so the guard avoids a
    // division by zero. Start 0, end 9, frame 5 gives 5 / 10 * 259 = 129.5.
    const double span = static_cast<double>(endFrame) - startFrame + 1;
    if (span == 0) return 0;
    return (static_cast<double>(frame) - startFrame) / span * kCourseLength;
}

double frameCoursePosition(int frame, int startFrame, int endFrame) {
    const double span = static_cast<double>(endFrame) - startFrame + 1;
    if (span == 0) return 0;
    // Multiplying before dividing can round the last bit differently from frameDistance, so the
    // two functions are not interchangeable.
    return (static_cast<double>(frame) - startFrame) * kCourseLength / span;
}

std::vector<int> plannedBuoys(const MeasurementPlan& plan) {
    // The every-frame method has no buoys: one 0 per point.
    if (plan.everyFrame()) return std::vector<int>(plan.points.size(), 0);
    return nominalBuoys(plan.points, plan.direction);
}

double nominalCourseY(double distance, BoatDirection direction) {
    return direction == BoatDirection::TowardCamera ? -distance : distance - kCourseLength;
}

MeasurementPlan planMeasurement(const PassState& state, const MeasurementRequest& request) {
    MeasurementPlan plan;
    plan.method = request.method;
    plan.direction = request.direction;
    if (plan.everyFrame()) planEveryFrame(state, request, plan);
    else planRecordPath(state, plan);
    // Both planners may leave points behind a refusal; clearing here guarantees that a refused
    // plan is empty.
    if (!plan.canMeasure()) plan.points.clear();
    return plan;
}

void startMeasurement(PassState& state, const MeasurementPlan& plan) {
    // On a record path this is the sample step (1 or 2), not a frame interval.
    state.FrameStep = plan.frameStep;
    if (plan.everyFrame()) {
        state.StartFrame = plan.startFrame;
        state.EndFrame = plan.endFrame;
    }
    // Buoys 0..6 are all reset. CurrentBuoy returns to 0 so that a first sample in no band counts
    // as before the first buoy area.
    for (long long b = 0; b <= 6; ++b) state.BuoySampleCount[b] = 0;
    state.CurrentBuoy = 0;
}

RecordResult recordPoint(PassState& state, const MeasurementPlan& plan, const MeasuringPoint& point,
                         double deviation, double measuredCourseY) {
    RecordResult result;
    // The checks run before any write, so a refused point leaves the state unchanged.
    if (!DeviationTable::contains(point.index)) {
        result.refusal = (plan.everyFrame() ? "Frame " : "Sample ") + std::to_string(point.index) +
                         " lies outside the table of deviations (0 to " + std::to_string(kMaxSamples) + ").";
        return result;
    }
    if (plan.everyFrame()) {
        // The every-frame method stores only Deviation and leaves the buoy tables alone.
        state.Deviation[point.index] = deviation;
        result.recorded = true;
        return result;
    }
    const double position = std::fabs(measuredCourseY);
    // The buoy comes from the measured course y, not the nominal one; a position in no band stays
    // on CurrentBuoy.
    const int buoy = buoyOf(position, plan.direction, state.CurrentBuoy);
    // k is the next slot, so slot 0 of a buoy stays unused. The clamp at kMaxBuoySamples + 1 makes
    // an oversized stored count yield an out-of-range k that is refused: a count of 50 gives k 51.
    const int k = countOf(state.BuoySampleCount[buoy], kMaxBuoySamples + 1) + 1;
    result.buoy = buoy;
    if (!BuoyTable::contains(k)) {
        const std::string most = std::to_string(kMaxBuoySamples);
        result.refusal = buoy == 0 ? "Already " + most + " samples lie before the first buoy area, the most that can be recorded there."
                                   : "Buoy " + std::to_string(buoy) + " already holds " + most +
                                         " samples, the most that can be recorded for one buoy.";
        return result;
    }
    state.Deviation[point.index] = deviation;
    // CurrentBuoy moves only when a sample is actually stored.
    state.CurrentBuoy = static_cast<std::int16_t>(buoy);
    state.BuoySampleCount[buoy] = k;
    state.BuoyDeviation[buoy][k] = deviation;
    state.BuoyPosition[buoy][k] = position;
    result.recorded = true;
    return result;
}

void summariseFrames(PassState& state, const MeasurementPlan& plan) {
    int n = 0;
    double sum = 0, largest = 0;
    int largestFrame = 0;
    for (const MeasuringPoint& p : plan.points) {
        if (!DeviationTable::contains(p.index)) continue;
        const double a = std::fabs(state.Deviation[p.index]);
        // The n == 0 test makes the first frame the initial maximum even when its deviation is 0.
        // Absolute deviations 2, 5, 5 at frames 10, 11, 12 give maximum 5 at frame 11 and mean 4.
        if (n == 0 || a > largest) {
            largest = a;
            largestFrame = p.index;
        }
        sum += a;
        ++n;
    }
    state.FramesMeasured = static_cast<std::int16_t>(n);
    // With no frames in the table, mean, maximum and frame all stay 0.
    state.MeanAbsDeviation = n > 0 ? sum / n : 0;
    state.MaxAbsDeviation = largest;
    state.MaxDeviationFrame = static_cast<std::int16_t>(largestFrame);
}

std::string deviationFileText(const PassState& state, const MeasurementPlan& plan,
                              std::span<const std::int16_t> loopCounts) {
    TextLines text;
    // Buoy 0 samples are not written. Clamping the count to kMaxBuoySamples keeps every read
    // within the buoy tables.
    for (int b = 1; b <= 6; ++b) {
        const int count = countOf(state.BuoySampleCount[b], kMaxBuoySamples);
        for (int k = 1; k <= count; ++k)
            text.line("Buoy " + numberText(b) + " Sample " + numberText(k) + " Deviation " +
                      numberText(state.BuoyDeviation[b][k]) + " Boat pos: " + numberText(state.BuoyPosition[b][k]));
    }
    text.line(" ").line("loop count debug");
    for (std::size_t j = 0; j < plan.points.size(); ++j) {
        const double loopCount = j < loopCounts.size() ? loopCounts[j] : 0;
        text.line(PrintZoneLine().number(plan.points[j].frame).number(loopCount).str());
    }
    return text.str();
}

std::string boatPathFileText(const PassState& state) {
    return TextLines()
        .line("Boat Path Deviation")
        .line("Mean Absolute Deviation: " + numberText(state.MeanAbsDeviation))
        .line("Max deviation of " + numberText(state.MaxAbsDeviation) + " at frame " +
              numberText(state.MaxDeviationFrame))
        .str();
}

}  // namespace wl
