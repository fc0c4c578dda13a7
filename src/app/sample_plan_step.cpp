#include "app/sample_plan_step.h"

namespace wl {

bool runStepsCalculation(Session&) { return true; }

}  // namespace wl
