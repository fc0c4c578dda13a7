#pragma once
// What the measurement loop records, and in which order it visits the pass.
//
// The loop itself (player, capture, the Measure screen, waiting for answers)
// lives with the screens; everything here is plain data: which points a method
// visits, whether the tables can hold them, where a recorded deviation goes,
// the every-frame summary and the texts of deviation.txt and boatpath.txt.
//
// A loop uses it like this:
//
//   MeasurementPlan plan = planMeasurement(state, request);
//   if (!plan.canMeasure()) { tell(plan.refusal); return; }   // nothing changed yet
//   state.MeasurementDone = 0;
//   startMeasurement(state, plan);
//   for (const MeasuringPoint& point : plan.points) {
//       ... show point.frame, wait for the answer ...
//       RecordResult r = recordPoint(state, plan, point, deviationShown, measuredCourseY);
//   }
//   every-frame: summariseFrames(state, plan); append boatPathFileText(state)
//   record path: write deviationFileText(state, plan, loopCounts)
#include "core/pass_options.h"
#include "core/pass_state.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace wl {

// ---- buoy bands ---------------------------------------------------------------
// The boat position p (metres from the y = 0 end, |CourseY|) falls in one of six
// closed bands: 5..47 band 1, 48..88 band 2, 89..129 band 3, 130..170 band 4,
// 171..211 band 5, 212..252 band 6. Positions below 5, above 252 or in a gap
// (47 < p < 48) lie in no band: bandOf gives 0.
int bandOf(double position);

// The buoy a recorded sample belongs to: the band coming toward the camera,
// 7 - band going away; a position in no band keeps the buoy of the previous
// recorded sample (currentBuoy, 0 before the first one).
int buoyOf(double position, BoatDirection direction, int currentBuoy);

// ---- visiting order -----------------------------------------------------------
// Samples 1, 1 + step, ... up to sampleCount. Empty when step < 1.
std::vector<int> sampleSequence(long long sampleCount, int sampleStep);

// Frames start, start + step, ... up to the last one not above end. Empty when
// step < 1 or end < start.
std::vector<int> frameSequence(int startFrame, int endFrame, int frameStep);

// The frames of the last every-frame measurement (StartFrame, EndFrame,
// FrameStep of the state), without any frame that has no Deviation entry.
std::vector<int> measuredFrames(const PassState& state);

// Distance from the start of an every-frame point, as the loop shows it:
// (F - start) / (end - start + 1) * 259. Frame 100 of 100..358 is at 0, 358 at 258.
double frameDistance(int frame, int startFrame, int endFrame);

// Course position of a frame as the report lists it and the graph plots it:
// (F - start) * 259 / (end - start + 1). Same value, in the order of operations
// those texts have always used.
double frameCoursePosition(int frame, int startFrame, int endFrame);

// Position rule: the course y of the point at distance d from the start,
// -d coming toward the camera, d - 259 going away. Its course x is 1.25.
double nominalCourseY(double distance, BoatDirection direction);

// ---- the plan -----------------------------------------------------------------
struct MeasurementRequest {
    MeasurementMethod method = MeasurementMethod::FullRecordPath;
    BoatDirection direction = BoatDirection::TowardCamera;
    // Every-frame method: the frame texts of the frame selection window
    // (txtStartFrame, txtLastFrame) and the selected frame interval (1, 2, 3 or
    // 6); with no interval selected the state's FrameStep is kept.
    std::string startFrameText, endFrameText;
    std::optional<int> frameInterval;
};

struct MeasuringPoint {
    int number = 0;         // shown in txtSample: the sample i, or n + 1 in the every-frame method
    int index = 0;          // Deviation[index]: the sample i, or the frame F
    double frame = 0;       // frame to show
    double distance = 0;    // metres from the start, shown in txtDistance
};

struct MeasurementPlan {
    MeasurementMethod method = MeasurementMethod::FullRecordPath;
    BoatDirection direction = BoatDirection::TowardCamera;
    std::int16_t frameStep = 0;                 // becomes FrameStep (sample step 1 or 2 on a record path)
    std::int16_t startFrame = 0, endFrame = 0;  // every-frame method: become StartFrame, EndFrame
    std::vector<MeasuringPoint> points;         // in visiting order
    std::string refusal;                        // why the pass cannot be measured; empty when it can

    bool canMeasure() const { return refusal.empty(); }
    bool everyFrame() const { return method == MeasurementMethod::EveryFrame; }
};

// Inspects the pass before the loop starts and lists its points. Refused, with
// a message for the operator, when the tables cannot hold the measurement:
// a sample index above 1500, a frame outside 0..1500, more than 50 samples for
// one buoy (predicted from the samples' nominal positions), no frame interval,
// or nothing to measure. The state is not changed.
MeasurementPlan planMeasurement(const PassState& state, const MeasurementRequest& request);

// The buoy each point of the plan belongs to, in its order: on a record path
// the buoy its sample goes to when recorded at its nominal position (0 before
// the first buoy area); 0 for every point of the every-frame method.
std::vector<int> plannedBuoys(const MeasurementPlan& plan);

// Prepares the state for a measurement by this plan: FrameStep (and StartFrame,
// EndFrame for every frame), the per-buoy counts of buoys 0..6 to 0 and
// CurrentBuoy to 0, so that a new measurement never adds to an earlier one's
// tables. MeasurementDone is the loop's.
void startMeasurement(PassState& state, const MeasurementPlan& plan);

// ---- recording ----------------------------------------------------------------
struct RecordResult {
    bool recorded = false;
    int buoy = 0;            // record path: the buoy the sample went to
    std::string refusal;     // why nothing was stored; empty when recorded
};

// Stores the deviation of one point. Record path: Deviation[i], then the buoy
// of p = |measuredCourseY| by the band rule, CurrentBuoy, BuoySampleCount,
// BuoyDeviation and BuoyPosition. Every frame: Deviation[F]. A point the tables
// cannot hold (a 51st sample for one buoy, an index outside 0..1500) is refused
// and nothing at all is stored.
RecordResult recordPoint(PassState& state, const MeasurementPlan& plan, const MeasuringPoint& point,
                         double deviation, double measuredCourseY);

// ---- the every-frame summary and the files --------------------------------------
// FramesMeasured, MeanAbsDeviation, MaxAbsDeviation and MaxDeviationFrame over
// the plan's frames; a later frame takes the maximum only when strictly larger,
// so the first of equal maxima is kept (all zero: the first frame).
void summariseFrames(PassState& state, const MeasurementPlan& plan);

// deviation.txt of a record path: the samples of buoys 1..6, a line " ", the
// line "loop count debug", then each visited sample's frame and loop count in
// print zones. loopCounts[j] belongs to plan.points[j] (missing counts read 0).
std::string deviationFileText(const PassState& state, const MeasurementPlan& plan,
                              std::span<const std::int16_t> loopCounts);

// The three lines that the every-frame method appends to boatpath.txt.
std::string boatPathFileText(const PassState& state);

}  // namespace wl
