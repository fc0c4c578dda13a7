#pragma once
// Is the video file named in a pass file still the one that was measured? A
// missing file or one of another size differs at once; otherwise its SHA-256
// decides (the size alone when the pass file has no SHA-256 yet).
#include "model/pass_record.h"
#include "model/video_fingerprint.h"

#include <QString>
#include <optional>

namespace wl {

enum class VideoCheck {
    Unchecked,  // nothing was asked
    Checking,   // the SHA-256 is being computed
    Same,       // the video measured
    Missing,    // no file by that name
    Differs,    // another file (size or SHA-256)
};

// The answer that needs no hashing, or nothing when the SHA-256 must decide.
std::optional<VideoCheck> quickVideoCheck(const VideoIdentity& measured);
VideoCheck compareVideo(const VideoIdentity& measured, const FileFingerprint& found);

// The words that mark results and refusals: "the video differs from the one
// measured", "the video /passes/a.avi is missing"; empty for Same and Unchecked.
QString videoCheckNote(VideoCheck check, const VideoIdentity& measured);

}  // namespace wl
