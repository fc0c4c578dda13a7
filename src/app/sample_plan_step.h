#pragma once
// Rebuilding the record-path sample plan from the screens: the line length and
// RunFrames of the pass state and the starting frame of the frame selection
// window.
namespace wl {

class Session;

// Runs steps_calculation for the current frames and writes steps.txt into the
// application folder. Returns true when the plan was built; false, with the
// operator told why, when it was refused (the previous plan then stays in
// place). A steps.txt that cannot be written is reported but keeps the new
// plan: the file is a listing for the official, the measurement uses the plan.
bool runStepsCalculation(Session& session);

}  // namespace wl
