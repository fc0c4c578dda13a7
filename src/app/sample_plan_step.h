#pragma once
// Rebuilding the record-path sample plan from the screens: the line length of
// the pass state and the starting frame of the frame selection window.
namespace wl {

class Session;

// Runs steps_calculation for the current frames and writes steps.txt. Returns
// false, with the operator told why, when the plan is refused (the previous
// plan then stays in place) or steps.txt could not be written.
bool runStepsCalculation(Session& session);

}  // namespace wl
