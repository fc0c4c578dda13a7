#pragma once
// Draws the frames of a generated pass as its camera sees them: sky with
// clouds, hills and a wooded shore far behind the course, the lake with
// moving ripples that fade into sky reflection toward the horizon, the buoys
// of the course (gate buoys red, boat guide buoys yellow, skier buoys orange)
// floating at their course positions, the tow boat at its true position with
// its pylon, its wake and prop wash, and a skier swinging round the skier
// buoys on the rope.
//
// Everything that stands on the water is placed through the pass camera
// (pinhole_camera.h), so a point of the course appears exactly where the
// truth says: the pylon's foot is the boat's centre, a buoy meets the water at
// its survey position. The picture of a frame depends only on the truth and
// the frame number.
#include "passgen/pass_truth.h"

#include <QImage>
#include <memory>

namespace wl {

class PassRenderer {
public:
    explicit PassRenderer(const PassTruth& truth);
    ~PassRenderer();
    PassRenderer(const PassRenderer&) = delete;
    PassRenderer& operator=(const PassRenderer&) = delete;

    // Frame n (1 .. frameCount) at the pass's size, Format_RGB32.
    QImage frame(int n) const;

private:
    struct Scene;
    std::unique_ptr<Scene> scene_;
};

}  // namespace wl
