/*
 * Computes the record-path sample plan. leadDistance gives the boat's lead from the line length.
 * buildSamplePlan turns that lead into one frame window per buoy and one sample per frame in each
 * window. steps_calculation copies an accepted plan into the pass state, and stepsFileText writes
 * the state's plan as text. Every refusal is returned before anything is allocated or any state is
 * touched.
 */
#include "core/sample_plan.h"

#include "core/text_file.h"

#include <cmath>

namespace wl {

double leadDistance(double lineLength) {
    // The test is written as a negation so that a NaN line length is refused as well.
    if (!(lineLength > kBuoyOffset)) return std::nan("");
    const double a = kBuoyOffset / lineLength;
    // theta's sine is a, so the result equals the square root of L² − 11.5². For L 12.5 that is
    // √(156.25 − 132.25) = √24 ≈ 4.899 m.
    const double theta = std::atan(a / std::sqrt(1.0 - a * a));
    return kBuoyOffset / std::tan(theta);
}

std::variant<SamplePlan, PlanRefusal> buildSamplePlan(double lineLength, double startFrame, double runFrames) {
    const double d = leadDistance(lineLength);
    if (!std::isfinite(d)) return PlanRefusal{PlanRefusal::Reason::NoLeadDistance};

    struct Window {
        double b, f0, f1;
    };
    Window windows[kBuoyCount];
    double total = 0;
    for (int i = 0; i < kBuoyCount; ++i) {
        // With L 12.5, start 1 and 259 run frames, buoy 1 has b = 31.899. That gives f0 = 1 +
        // floor(27.899) = 28 and f1 = 1 + floor(31.899) = 32, so the buoy gets 5 samples.
        const double b = kFirstBuoyStation + kBuoySpacing * i + d;
        const double f0 = startFrame + std::floor((b - kSampleWindow) * runFrames / kCourseLength);
        const double f1 = startFrame + std::floor(b * runFrames / kCourseLength);
        // A window must span at least one frame step, or its distances divide by zero.
        if (!std::isfinite(f0) || !std::isfinite(f1) || !(f1 > f0))
            return PlanRefusal{PlanRefusal::Reason::WindowTooShort};
        windows[i] = {b, f0, f1};
        total += f1 - f0 + 1;
    }
    // Counted before anything is allocated: a far-off ending frame can ask for millions.
    if (total > kMaxSamples) return PlanRefusal{PlanRefusal::Reason::TooManySamples, total};

    SamplePlan plan;
    plan.frame.reserve(static_cast<std::size_t>(total));
    plan.distance.reserve(static_cast<std::size_t>(total));
    for (const Window& w : windows) {
        const double steps = w.f1 - w.f0;
        // m runs from 0 to steps inclusive, so a window holds steps + 1 samples. Their distances
        // rise evenly from b − 4 at f0 to exactly b at f1.
        for (double m = 0; m <= steps; ++m) {
            plan.frame.push_back(w.f0 + m);
            plan.distance.push_back((w.b - kSampleWindow) + kSampleWindow * m / steps);
        }
    }
    return plan;
}

std::optional<PlanRefusal> steps_calculation(PassState& state, double startFrame) {
    auto built = buildSamplePlan(state.LineLength, startFrame, state.RunFrames);
    if (auto* refusal = std::get_if<PlanRefusal>(&built)) return *refusal;
    const auto& plan = std::get<SamplePlan>(built);
    for (std::size_t i = 0; i < plan.count(); ++i) {
        // Plan entry i goes to table slot i + 1, so samples are numbered from 1 and slot 0 is
        // never written.
        const auto k = static_cast<long long>(i) + 1;
        state.SampleFrame[k] = plan.frame[i];
        state.SampleDistance[k] = plan.distance[i];
    }
    state.SampleCount = static_cast<double>(plan.count());
    return std::nullopt;
}

std::string stepsFileText(const PassState& state) {
    TextLines text;
    const auto count = static_cast<long long>(state.SampleCount);
    // The loop runs k from 1 to the truncated SampleCount and writes three print-zone fields per
    // line.
    for (long long k = 1; k <= count; ++k) {
        PrintZoneLine line;
        line.number(static_cast<double>(k)).number(state.SampleFrame[k]).number(state.SampleDistance[k]);
        text.line(line.str());
    }
    return text.str();
}

}  // namespace wl
