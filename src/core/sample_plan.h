#pragma once
// The record-path sample plan: which frames are measured at each of the six
// slalom buoys, and how far down the course the boat is on each of them.
//
// Course model: 259 m from the entrance gate (distance 0, the starting frame)
// to the exit gate (distance 259, the ending frame); buoys at 27 m and then
// every 41 m, each 11.5 m to the side of the centre line; the boat runs at
// constant speed, so distance maps linearly onto frames.
//
//   a  = 11.5 / L                      L the effective line length (> 11.5)
//   θ  = arctan(a / √(1 − a²))         the angle whose sine is a
//   D  = 11.5 / tan θ                  = √(L² − 11.5²), the boat's lead on the skier
//   B  = station + D                   boat distance when the skier is on the buoy's line
//   F0 = start + Int((B − 4) · N / 259)
//   F1 = start + Int(B · N / 259)      N = RunFrames, Int = floor
//
// Buoy after buoy, every frame F0 + m (m = 0 .. F1 − F0) is one sample at
// distance (B − 4) + 4·m / (F1 − F0): the last 4 m of boat travel before B.
// Samples are numbered from 1 across all buoys.
#include "core/pass_options.h"
#include "core/pass_state.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace wl {

// kCourseLength (259 m, entrance gate to exit gate) is in core/pass_options.h.
inline constexpr double kFirstBuoyStation = 27.0;
inline constexpr double kBuoySpacing = 41.0;
inline constexpr double kBuoyOffset = 11.5;      // metres to the side of the centre line
inline constexpr double kSampleWindow = 4.0;     // metres of boat travel sampled per buoy
inline constexpr int kBuoyCount = 6;

// D for a line length; NaN when the line is not longer than the buoy offset.
double leadDistance(double lineLength);

struct SamplePlan {
    std::vector<double> frame;     // frame[i] is sample i + 1
    std::vector<double> distance;  // metres from the entrance gate
    std::size_t count() const { return frame.size(); }
};

// Why a plan cannot be built. The plan in the pass state is then left as it was.
struct PlanRefusal {
    enum class Reason {
        NoLeadDistance,  // the line length is 11.5 m or less
        WindowTooShort,  // a buoy's window spans no frame step (too few frames from start to end)
        TooManySamples,  // more samples than the tables hold (kMaxSamples)
    };
    Reason reason;
    double sampleCount = 0;  // for TooManySamples: how many the plan would need
};

std::variant<SamplePlan, PlanRefusal> buildSamplePlan(double lineLength, double startFrame, double runFrames);

// steps_calculation: builds the plan for the state's LineLength and RunFrames
// from `startFrame` and, when it can be built, makes it the state's plan
// (SampleCount, SampleFrame[1..], SampleDistance[1..]); entries of a longer
// earlier plan beyond the new count stay in the tables. A refused plan leaves
// the state untouched and is returned.
std::optional<PlanRefusal> steps_calculation(PassState& state, double startFrame);

// The text of steps.txt for the state's plan: one CR LF line per sample k with
// the print-zone fields k, SampleFrame[k], SampleDistance[k].
std::string stepsFileText(const PassState& state);

}  // namespace wl
