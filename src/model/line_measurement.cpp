/*
 * Turns an image point into a course position through the calibration, then turns its x into the
 * deviation text and the number the measurement records.
 */
#include "model/line_measurement.h"

#include "core/number_text.h"

namespace wl {

QString deviationText(double courseX) {
    return QString::fromStdString(numberText(roundTo(courseX - kCentreLineX, 2)));
}

std::optional<LineMeasurement> measureLine(const Coefficients& coefficients, PlanePoint image) {
    const auto course = imageToCourse(coefficients, image);
    if (!course) return std::nullopt;
    LineMeasurement m;
    m.course = *course;
    m.deviationText = deviationText(course->x);
    m.deviation = readNumber(m.deviationText.toStdString());
    return m;
}

}  // namespace wl
