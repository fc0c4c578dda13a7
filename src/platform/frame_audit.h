#pragma once
// The frame-integrity audit of a video file: does the file hold one picture
// for every frame, each once, at a steady rate? A dropped or duplicated frame
// shifts every measuring point after it, so the official needs to know.
//
// The audit decodes every picture once, in order, and finds:
//   - missing frames (gaps): places in the video's time line that hold no
//     picture. A recorder that misses a frame writes an empty chunk into an
//     AVI file to keep time, and the player shows the picture before it again;
//     in a file with presentation times the step from one picture to the next
//     is more than one frame long;
//   - duplicated frames: a picture the same as the one before it, byte for
//     byte, or nearly so while the video moves: a copy that the encoder coded
//     again, as MPEG-4 does with a repeated picture (frame_audit.cpp gives
//     the rule: MPEG-4 copies are found; H.264 copies differ more and are
//     mostly not, nor is any copy while the picture stands still);
//   - frames whose data is damaged and gives no picture;
//   - the frame count the container states against the frames found;
//   - the frame rate the stream states, and, where the file has presentation
//     times, whether the steps between pictures vary.
// A picture that is the first after a gap, or a duplicate, is flagged when it
// is measured (flagsOf). Frames are numbered exactly as VideoSource numbers
// them: frame 1 is the first picture shown, an empty AVI chunk is a frame of
// its own (showing the picture before it).
//
// On a worker thread, with progress and cancelling:
//
//   QFutureWatcher<FrameAuditResult> watcher;   // progressValueChanged(frames done), finished()
//   watcher.setFuture(startFrameAudit(path));   // progressMaximum(): the frames expected
//   ... watcher.cancel() ...
//   const FrameAuditResult r = watcher.result();
//   label->setText(auditSummary(r));           // "1500 frames, no gaps, no duplicates"
//   if (r.flagsOf(frame).any()) ... describeFrameFlags(frame, r.flagsOf(frame)) ...
//
// or on the calling thread: auditFrames(path).
#include "platform/video_source.h"  // VideoError, describeVideoError

#include <QFuture>
#include <QImage>
#include <QString>
#include <atomic>
#include <functional>
#include <vector>

namespace wl {

enum class AuditOutcome {
    Complete,   // every picture was looked at
    Cancelled,  // stopped on request; the counts cover the frames looked at
    Failed,     // the file cannot be used as a video: see error
};

// Frames with no picture between two that have one.
struct FrameGap {
    int lastBefore = 0;  // the last frame with its own picture before the gap
    int firstAfter = 0;  // the first frame with its own picture after it
    int missing = 0;     // frame times without a picture (AVI: the frames lastBefore + 1 .. firstAfter - 1)
};

struct FrameRateFacts {
    double stated = 0;  // frames per second the stream states (AVI: its rate / scale); 0 unknown
    // Only for files with presentation times (not AVI, whose frames are
    // evenly spaced by its format): the slowest and fastest rate between two
    // consecutive pictures, gaps left out, and whether they differ.
    bool fromTimes = false;
    double slowest = 0, fastest = 0;
    bool variable = false;
};

// What one frame is, for flagging a measuring frame.
struct FrameFlags {
    bool duplicate = false;    // its picture is the same as the frame before
    bool missing = false;      // the file holds no picture for it: the picture before is shown (AVI)
    int missingBefore = 0;     // it follows a gap of this many missing frame times
    bool undecodable = false;  // its data is damaged: it gives no picture
    bool any() const { return duplicate || missing || missingBefore > 0 || undecodable; }
};

struct FrameAuditResult {
    AuditOutcome outcome = AuditOutcome::Failed;
    VideoError error = VideoError::None;  // Failed: why (the video source's reasons)
    QString detail;                       // Failed: what the error is about

    int statedFrames = 0;  // the frame count in the container's header; 0 when it states none
    int frames = 0;        // frames in the program's numbering (VideoSource's frameCount)
    int decoded = 0;       // pictures decoded
    int audited = 0;       // frames looked at (frames, unless cancelled)
    std::vector<int> duplicates;   // frames whose picture is the same as the frame before, ascending
    std::vector<FrameGap> gaps;    // ascending
    std::vector<int> undecodable;  // frames with data that gives no picture, ascending
    FrameRateFacts rate;

    int missingFrames() const;  // frame times in all gaps
    // No gap, no duplicate, no damage, the stated count met, a steady rate.
    bool clean() const;
    FrameFlags flagsOf(int frame) const;
};

// Calls with (frames done, frames expected) as the audit goes on; expected is
// 0 when the file does not say.
using AuditProgress = std::function<void(int done, int expected)>;

// Each picture the audit looked at, as the video source shows it, with its
// frame number: for checking that both number frames alike.
using AuditPicture = std::function<void(int frame, const QImage& picture)>;

// Audits the file on the calling thread. Setting `cancel` stops it soon (also
// a read that hangs) with the outcome Cancelled; `progress` is called on the
// calling thread, and so is `pictures`, once the audit is complete, for every
// frame that has a picture of its own, in order.
FrameAuditResult auditFrames(const QString& path, const AuditProgress& progress = {},
                             const std::atomic<bool>* cancel = nullptr, const AuditPicture& pictures = {});

// A complete check's result is kept in the cache with the file's frame index
// (video_cache.h): a file, as long as it stays as it is, is checked once, and
// a later check gives that result at once (not when `pictures` is asked for).
//
// Audits the file on a thread of its own, at the lowest priority. The future reports
// progress (value: frames done, maximum: frames expected) and stops soon after
// cancel(); it then holds no result (a QFuture drops results once cancelled).
// Otherwise its one result is the audit's.
QFuture<FrameAuditResult> startFrameAudit(const QString& path);

// One line for the frame selection window and the report:
//   "1500 frames, no gaps, no duplicates"
//   "1500 frames, 1 gap (frame 301 missing), 2 duplicates (frames 640, 641)"
//   "1500 frames, 1 gap (frames 301-303 missing), no duplicates"
//   "1500 frames, 4 gaps (6 frames missing), 12 duplicates, 2 frames cannot be decoded (720, 721)"
//   "1500 frames, no gaps, no duplicates; the file states 1510 frames"
//   "1500 frames, 1 gap (1 frame missing before frame 302), no duplicates; variable frame rate (24.8 to 25.2 fps)"
//   "Frame check stopped after 300 of 1500 frames"
// and for a file that cannot be audited, the video source's message.
QString auditSummary(const FrameAuditResult& result, const QString& path = {});

// One sentence on a flagged frame for the measurement screen and the report;
// empty when nothing is flagged:
//   "Frame 301 has no picture of its own (a dropped frame): it shows the picture of the frame before it."
//   "Frame 641 repeats the picture of frame 640 (a duplicated frame)."
//   "Frame 302 follows a gap of 1 missing frame."
//   "Frame 77 cannot be decoded."
QString describeFrameFlags(int frame, const FrameFlags& flags);

}  // namespace wl
