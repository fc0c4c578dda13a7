#pragma once
// Generates a slalom pass with a known boat path: the video and, beside it,
// the truth file and a setup data file for its camera.
//
//   PassSettings s;                         // 640 x 480, 25 fps, coming toward the camera, ...
//   s.direction = PassDirection::Away;
//   const PassGeneration g = generatePass(s, "/tmp/pass", "pass");
//   if (!g.ok()) ... g.error says why ...
//   g.truth.frame(40).deviation, g.truth.gateBuoy(1).imageX, g.truth.coefficients, ...
//
// writes /tmp/pass/pass.avi, pass.truth.txt and pass.ipt (layouts in
// pass_truth.h and core/setup_file.h). Each file appears under its name only
// when complete.
#include "passgen/frame_faults.h"
#include "passgen/pass_renderer.h"
#include "passgen/pass_truth.h"

#include <QString>
#include <functional>

namespace wl {

struct PassGeneration {
    QString error;    // empty on success
    PassTruth truth;  // what the files hold
    QString videoPath, truthPath, setupPath;
    FaultPlan faults;  // the frames recorded faulty
    bool ok() const { return error.isEmpty(); }
};

// Called after each frame is written: (frames done, frames in all).
using PassProgress = std::function<void(int, int)>;
// Which frames are drawn; a frame that is not repeats the last one drawn (the
// first frame is always drawn). For programs that look at a few frames of
// many passes; the truth is the whole pass's either way.
using PassFramesDrawn = std::function<bool(int)>;

// Creates `folder` when missing and writes NAME.avi, NAME.truth.txt and
// NAME.ipt into it (MJPEG, or MPEG-4 part 2 with a keyframe every 250 frames
// and up to 2 B-frames in a row), with the recording faults asked for
// (frame_faults.h; their frames are drawn from the settings' seed).
PassGeneration generatePass(const PassSettings& settings, const QString& folder, const QString& name,
                            const PassProgress& progress = {}, const PassFramesDrawn& drawn = {},
                            const FrameFaults& faults = {});

// Frame n of the pass as the generator draws it, before compression.
QImage renderPassFrame(const PassSettings& settings, int n);

}  // namespace wl
