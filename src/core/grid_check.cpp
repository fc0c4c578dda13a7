/*
 * Computes how wide the near and far gates appear as a percentage of the frame width, and warns
 * when the far gate is below the minimum.
 */
#include "core/grid_check.h"

#include "core/number_text.h"

#include <cmath>

namespace wl {

std::string backRatioWarning(double backRatio) {
    return "Warning - back ratio is " + numberText(std::floor(backRatio)) + "%" + " where " +
           numberText(std::floor(kMinimumBackRatio)) + "% minimum is required";
}

GridCheck grid_check(std::string_view lowerRightX, std::string_view lowerLeftX, std::string_view upperRightX,
                     std::string_view upperLeftX, std::string_view widthText) {
    GridCheck check;
    const double width = readNumber(widthText);
    // The negated test also catches a width that reads NaN; the check returns unmeasured with both
    // ratios 0.
    if (!(width > 0)) return check;
    // For example, x values 9000 and 3000 twips at width 640: 6000 × 100 / 9600 = 62.5 percent.
    const double front = std::fabs(readNumber(lowerRightX) - readNumber(lowerLeftX)) * 100 / (width * 15);
    const double back = std::fabs(readNumber(upperRightX) - readNumber(upperLeftX)) * 100 / (width * 15);
    if (!std::isfinite(front) || !std::isfinite(back)) return check;
    check.measured = true;
    check.frontRatio = front;
    check.backRatio = back;
    if (back < kMinimumBackRatio) check.warning = backRatioWarning(back);
    return check;
}

}  // namespace wl
