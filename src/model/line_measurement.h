#pragma once
// What the measuring line measures: the course position of the point where it
// meets the reference line, and the deviation from the course centre line
// (course x 1.25) as the measurement screen shows it and the loop records it,
// two decimals with halves toward larger values: 1.3649 shows " .11", 1.2 "-.05".
#include "core/transform.h"

#include <QString>
#include <optional>

namespace wl {

inline constexpr double kCentreLineX = 1.25;

struct LineMeasurement {
    PlanePoint course;      // metres
    QString deviationText;  // as shown, number text
    double deviation = 0;   // the shown text read back: what is recorded
};

QString deviationText(double courseX);

// None where the calibration has no course position for the point (on or
// beyond the horizon of the water plane).
std::optional<LineMeasurement> measureLine(const Coefficients& coefficients, PlanePoint image);

}  // namespace wl
