#pragma once
// The grid check run after a setup file load: how wide the two gates appear in
// the picture, as a percentage of its width, and the warning when the far gate
// is too narrow to measure on.
//
//   FrontRatio = |lower_right_x - lower_left_x| × 100 / (width × 15)
//   BackRatio  = |upper_right_x - upper_left_x| × 100 / (width × 15)
//
// The width is the frame's (the rule is about how the camera frames the
// course; the calibration screen passes the setup picture's width), in pixels
// (15 twips each); the image fields hold twips.
// Every text is read the lenient way ("auto" reads 0). The back ratio must be
// at least 100/6 percent; below that the operator is warned, and nothing else
// happens: the load goes on.
#include <optional>
#include <string>
#include <string_view>

namespace wl {

inline constexpr double kMinimumBackRatio = 100.0 / 6.0;

struct GridCheck {
    // False when the width reads 0 or less (or the ratios overflow):
    // there is nothing to compare with, so no warning is given and both ratios
    // are 0; stored as FrontRatio and BackRatio they show in the accuracy report
    // as "not measured" rather than as the ratios of an earlier calibration.
    bool measured = false;
    double frontRatio = 0;  // percent
    double backRatio = 0;   // percent
    // "Warning - back ratio is  12% where  16% minimum is required"
    std::optional<std::string> warning;
};

GridCheck grid_check(std::string_view lowerRightX, std::string_view lowerLeftX, std::string_view upperRightX,
                     std::string_view upperLeftX, std::string_view widthText);

// The warning text for a back ratio, whether or not it is below the minimum.
std::string backRatioWarning(double backRatio);

}  // namespace wl
