#pragma once
// The measurement screen's warning on a measuring frame that the frame audit
// flagged (platform/frame_audit.h): "Frame 641 repeats the picture of frame
// 640 (a duplicated frame)." Empty when the frame is sound, or the audit of
// the video being measured is not complete.
#include <QString>

namespace wl {

class Session;

QString frameFlagText(Session& session, double frame);

}  // namespace wl
