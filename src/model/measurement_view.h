#pragma once
// What the measurement loop needs of the screens: the measurement screen shows
// each point's frame with its lines and fields, and tells where the operator
// has put the measuring line. Positions are image twips.
#include "core/camera_drift.h"
#include "core/measurement_record.h"
#include "core/transform.h"

#include <optional>

namespace wl {

class MeasurementView {
public:
    virtual ~MeasurementView() = default;

    // A measurement starts: the measuring line goes to image x, where the
    // operator then moves it from point to point. It counts as moved by whole
    // pixels (measuringStep() is 15).
    virtual void placeMeasuringLine(double imageX) = 0;
    // The line goes back where a point was recorded, with the step it had
    // then (undo, re-measure).
    virtual void restoreMeasuringLine(double imageX, double step) {
        static_cast<void>(step);
        placeMeasuringLine(imageX);
    }
    // The step of the measuring line's last move, twips: 15 for a whole
    // pixel, less when it was moved by a fraction of a pixel.
    virtual double measuringStep() const { return 15; }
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
    // The last point is recorded, but the pass file lags behind: the screen
    // comes back and stays, saying so, until the file holds the measurement
    // (leaveMeasurement() then).
    virtual void waitForSave() {}

    // The frame just presented as camera movement reads it (the redness of
    // its picture, platform/grey_picture.h); none when there is no picture.
    virtual std::optional<GreyImage> presentedPicture() const { return std::nullopt; }
    // The camera movement found on the frame presented since the setup frame,
    // and the calibration re-solved on the marks where the frame shows them;
    // none when it was not measured (no setup picture).
    virtual void showCameraMovement(const std::optional<FrameDrift>& /*drift*/,
                                    const std::optional<DriftCorrection>& /*correction*/) {}
};

}  // namespace wl
