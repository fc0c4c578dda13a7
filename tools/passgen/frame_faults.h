#pragma once
// Recording faults that the pass generator can put into its video, as a
// camera or a recorder makes them, for checking the frame-integrity audit:
//
//   - a dropped frame: the recorder misses frame n and, to keep time, writes
//     an empty chunk in its place in the AVI file (players show the picture
//     of frame n - 1 again); frame n + 1 is recorded on time;
//   - a duplicated frame: the camera delivers the picture of frame n - 1 once
//     more in place of frame n, and the encoder codes it again (an MPEG-4
//     copy is nearly, an MJPEG copy exactly, the same picture); frame n + 1 is
//     recorded on time.
// Either way every other frame keeps its time, so the truth file's frame n
// is still where the boat was at frame n's time, also on a faulty frame.
//
//   FaultPlan plan = planFaults({2, 1}, settings.seed, settings.frameCount);
//   plan.duplicated == {113, 402}, plan.dropped == {275}
//   recordedAs(plan, 113) == Recorded::Repeat
//
// The frames are drawn from the seed, from frame 3 to the fourth frame before
// the last, never the same frame twice: a drop of the last frame would leave
// no trace; with B-frames, a drop of the second frame makes the encoder start
// its decode times two frames early (the file gets a frame time more at its
// end), and a drop among the last frames, which the decoder gives after the
// last packet, is found without its exact place.
#include <QString>
#include <cstdint>
#include <vector>

namespace wl {

struct FrameFaults {
    int duplicates = 0;  // frames recorded as a copy of the frame before
    int drops = 0;       // frames left as an empty chunk
    bool any() const { return duplicates > 0 || drops > 0; }
};

struct FaultPlan {
    std::vector<int> duplicated;  // ascending video frame numbers
    std::vector<int> dropped;     // ascending video frame numbers
};

enum class Recorded { Picture, Repeat, Drop };

// Empty when the faults fit a video of `frameCount` frames, else why not.
QString checkFrameFaults(const FrameFaults& faults, int frameCount);
// The faulty frames (the faults must pass checkFrameFaults).
FaultPlan planFaults(const FrameFaults& faults, std::uint32_t seed, int frameCount);
Recorded recordedAs(const FaultPlan& plan, int frame);

}  // namespace wl
