/*
 * Turns the frame audit's flags for one measuring frame into warning text, or empty text unless a
 * complete audit of the video being measured exists.
 */
#include "measure/frame_flag.h"

#include "app/session.h"

#include <cmath>

namespace wl {

QString frameFlagText(Session& session, double frame) {
    const Session::FrameAudit& audit = session.frameAudit;
    if (!audit.result || audit.result->outcome != AuditOutcome::Complete || audit.path != session.pass().video().path)
        return {};
    const int n = static_cast<int>(std::lround(frame));
    return describeFrameFlags(n, audit.result->flagsOf(n));
}

}  // namespace wl
