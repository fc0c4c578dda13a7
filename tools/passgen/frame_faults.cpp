/*
 * Checks and draws the recording faults the pass generator puts into a video. checkFrameFaults
 * limits how many faults a video of a given length may have. planFaults draws distinct frames from
 * a seeded random stream, gives the first ones drawn to duplicates and the rest to drops, and
 * sorts both lists. recordedAs then looks up a frame in the sorted lists to say how it is
 * recorded.
 */
#include "passgen/frame_faults.h"

#include "passgen/pass_random.h"

#include <algorithm>

namespace wl {

namespace {
// A fixed stream key, so that the fault draws for a seed are their own sequence within passrandom.
constexpr std::uint64_t kFaultStream = 0xFA17;
}

QString checkFrameFaults(const FrameFaults& faults, int frameCount) {
    if (faults.duplicates < 0 || faults.drops < 0) return QStringLiteral("The number of faulty frames cannot be negative.");
    // The cap is half the frames left after the six excluded ones: 1000 frames allow at most (1000
    // - 6) / 2 = 497 faults in all.
    if (faults.duplicates + faults.drops > std::max(0, frameCount - 6) / 2)
        return QStringLiteral("At most one frame in two, the first two and the last four left out, can be made faulty.");
    return {};
}

FaultPlan planFaults(const FrameFaults& faults, std::uint32_t seed, int frameCount) {
    // Distinct frames from 3 .. frameCount - 4, drawn one after another.
    std::vector<int> chosen;
    const int wanted = faults.duplicates + faults.drops;
    const int span = frameCount - 6;
    for (std::int64_t i = 0; static_cast<int>(chosen.size()) < wanted && span > 0; ++i) {
        // Draw i maps to 3 + unit * span, truncated: with span 994, a unit of 0.5 gives frame 500.
        // A repeated frame is skipped and i moves on, so draws go on until enough distinct frames
        // are found.
        const int frame = 3 + static_cast<int>(passrandom::unit(seed, kFaultStream, i) * span);
        if (std::find(chosen.begin(), chosen.end(), frame) == chosen.end()) chosen.push_back(frame);
    }
    FaultPlan plan;
    // The first `duplicates` frames drawn become duplicates and all the later ones drops.
    plan.duplicated.assign(chosen.begin(), chosen.begin() + std::min<std::ptrdiff_t>(faults.duplicates, static_cast<std::ptrdiff_t>(chosen.size())));
    plan.dropped.assign(chosen.begin() + static_cast<std::ptrdiff_t>(plan.duplicated.size()), chosen.end());
    // Both lists are sorted because recordedAs looks frames up in them with binary_search.
    std::sort(plan.duplicated.begin(), plan.duplicated.end());
    std::sort(plan.dropped.begin(), plan.dropped.end());
    return plan;
}

Recorded recordedAs(const FaultPlan& plan, int frame) {
    if (std::binary_search(plan.duplicated.begin(), plan.duplicated.end(), frame)) return Recorded::Repeat;
    if (std::binary_search(plan.dropped.begin(), plan.dropped.end(), frame)) return Recorded::Drop;
    return Recorded::Picture;
}

}  // namespace wl
