#pragma once
// What the measurement loop needs of the screens: the measurement screen shows
// each point's frame with its lines and fields, and tells where the operator
// has put the measuring line. Positions are image twips.
#include "core/measurement_record.h"
#include "core/transform.h"

#include <optional>

namespace wl {

class MeasurementView {
public:
    virtual ~MeasurementView() = default;

    // A measurement starts: the measuring line goes to image x, where the
    // operator then moves it from point to point.
    virtual void placeMeasuringLine(double imageX) = 0;
    // The player shows the point's frame: it is taken as the picture and shown
    // with the point's sample number, frame and distance, and the reference
    // line crossing the centre line at `reference` (none when the calibration
    // cannot place it, which the start checks rule out).
    virtual void presentPoint(const MeasuringPoint& point, std::optional<PlanePoint> reference) = 0;
    // Where the measuring line meets the reference line now.
    virtual PlanePoint measuringPoint() const = 0;
    // The measurement screen goes and the frame selection window comes back
    // (the last point is recorded, or the measurement is aborted); nothing is
    // recorded automatically any more.
    virtual void leaveMeasurement() = 0;
    // The measurement is complete: auto-advance is switched off.
    virtual void measurementComplete() = 0;
};

}  // namespace wl
