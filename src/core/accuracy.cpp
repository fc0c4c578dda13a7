/*
 * Computes the accuracy check of a calibration and formats its labels and report. AccuracyGrid
 * lays out 42 course points. accuracyCheck maps each point to the picture with courseToImage, then
 * maps that image position back with imageToCourse to get its jump distance, and maps one pixel to
 * its right to get the horizontal resolution. accuracyLabelText and accuracyReportLine turn each
 * AccuracyPoint into text. accuracyReportBlock writes the header fields and then one line per
 * point. Nothing is kept between calls.
 */
#include "core/accuracy.h"

#include "core/number_text.h"
#include "core/text_file.h"

#include <cmath>

namespace wl {
namespace {

// One pixel in twips. HResolution steps this far to the right.
constexpr double kPixelTwips = 15;
// Added to every jump distance, after the straight-line distance.
constexpr double kJumpAllowance = 2.1;
constexpr double kLabelDrop = 60;  // twips between a grid point and the top of its label
// Text used wherever a value could not be computed.
constexpr const char* kNoValue = "none";

// a + (b - a)·n / d, evaluated in that order.
double interpolate(double a, double b, int n, int d) { return a + (b - a) * n / d; }

// Interpolates each coordinate separately. From x = 2.4 to 0.1 with n = 3 and d = 6: 2.4 +
// (-2.3)·3 / 6 = 1.25.
PlanePoint interpolate(PlanePoint a, PlanePoint b, int n, int d) {
    return {interpolate(a.x, b.x, n, d), interpolate(a.y, b.y, n, d)};
}

// NaN and infinities become nullopt, so callers print "none" rather than a non-finite number.
std::optional<double> finiteOrNone(double v) {
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace

// For j = 2, both edge points have y = -27 + (-205)·2 / 5 = -109. Across that row, i = 3 gives x =
// 1.25, stored at label index 6·3 + 2 = 20.
AccuracyGridPoints AccuracyGrid() {
    const PlanePoint nearLeft{2.4, -27}, farLeft{2.4, -232}, nearRight{0.1, -27}, farRight{0.1, -232};
    AccuracyGridPoints grid{};
    for (int j = 0; j < kAccuracyAlong; ++j) {
        const PlanePoint first = interpolate(nearLeft, farLeft, j, kAccuracyAlong - 1);
        const PlanePoint last = interpolate(nearRight, farRight, j, kAccuracyAlong - 1);
        for (int i = 0; i < kAccuracyAcross; ++i)
            grid[static_cast<std::size_t>(accuracyLabelIndex(i, j))] = interpolate(first, last, i, kAccuracyAcross - 1);
    }
    return grid;
}

std::string accuracyDisplayCaption(AccuracyDisplay display) {
    switch (display) {
        case AccuracyDisplay::Detail: return "Detail ";
        case AccuracyDisplay::Distance: return "Distance";
        case AccuracyDisplay::HomologationLevel: return "Hom.Lvl";
    }
    // Reached only by an enum value outside the three listed.
    return {};
}

// Bounds are inclusive, so 0.1 gives "R" and 0.12 gives "L". NaN fails every comparison and gives
// "NH".
std::string levelCode(double h) {
    if (h <= 0.1) return "R";
    if (h <= 0.15) return "L";
    if (h <= 0.2) return "C";
    return "NH";
}

// Example: a course position of (0, -150) and a jump point of (0, -250) give 100 + 2.1 = 102.1 m.
std::optional<JumpDistanceResult> jumpDistance(const Coefficients& c, PlanePoint image, double jumpX, double jumpY) {
    const auto course = imageToCourse(c, image);
    if (!course) return std::nullopt;
    const double dy = jumpY - course->y;
    const double dx = jumpX - course->x;
    const auto distance = finiteOrNone(std::sqrt(dy * dy + dx * dx) + kJumpAllowance);
    if (!distance) return std::nullopt;
    return JumpDistanceResult{*course, *distance};
}

// If the neighbour 15 twips to the right maps 0.05 m away, h = 0.05 and its level is "R". The
// result is nullopt if either position has no course position.
std::optional<double> HResolution(const Coefficients& c, PlanePoint image) {
    const auto here = imageToCourse(c, image);
    const auto right = imageToCourse(c, {image.x + kPixelTwips, image.y});
    if (!here || !right) return std::nullopt;
    const double dx = right->x - here->x;
    const double dy = right->y - here->y;
    return finiteOrNone(std::sqrt(dx * dx + dy * dy));
}

std::optional<PlanePoint> AccuracyPoint::labelPosition() const {
    if (!image) return std::nullopt;
    return PlanePoint{image->x, image->y + kLabelDrop};
}

// A point with no image position keeps an empty jumpDistance and resolution, and the loop moves on
// to the next point.
AccuracyPoints accuracyCheck(const Coefficients& c, double jumpX, double jumpY) {
    const AccuracyGridPoints grid = AccuracyGrid();
    AccuracyPoints points{};
    for (int index = 0; index < kAccuracyPoints; ++index) {
        AccuracyPoint& p = points[static_cast<std::size_t>(index)];
        p.index = index;
        p.course = grid[static_cast<std::size_t>(index)];
        p.image = courseToImage(c, p.course);
        if (!p.image) continue;
        // The distance is measured from the course position recovered from the point's image
        // position, not from the grid point itself.
        if (const auto d = jumpDistance(c, *p.image, jumpX, jumpY)) p.jumpDistance = d->distance;
        p.resolution = HResolution(c, *p.image);
    }
    return points;
}

std::string accuracyLabelText(const AccuracyPoint& point, AccuracyDisplay display) {
    switch (display) {
        case AccuracyDisplay::HomologationLevel: return point.resolution ? levelCode(*point.resolution) : "NH";
        // A distance of 102.14 is shown as the number text of 102.1.
        case AccuracyDisplay::Distance: return point.jumpDistance ? numberText(roundTo(*point.jumpDistance, 1)) : kNoValue;
        case AccuracyDisplay::Detail: return point.resolution ? numberText(roundTo(*point.resolution, 2)) : kNoValue;
    }
    return kNoValue;
}

std::string accuracyReportLine(const AccuracyPoint& point) {
    // Pixel positions are floored and course positions rounded to two decimals. Without an image
    // position, both pixel fields and the resolution read "none".
    const std::string xpix = point.image ? numberText(std::floor(point.image->x)) : kNoValue;
    const std::string ypix = point.image ? numberText(std::floor(point.image->y)) : kNoValue;
    const std::string h = point.resolution ? numberText(roundTo(*point.resolution, 2)) : kNoValue;
    return "xpix: " + xpix + "  ypix: " + ypix + "  x: " + numberText(roundTo(point.course.x, 2)) +
           "  y: " + numberText(roundTo(point.course.y, 2)) + "  h resolution: " + h;
}

std::string accuracyReportName(const LocalDateTime& now) { return "acc" + monthDayText(now) + ".txt"; }

// Exactly 22 header lines, then one line per point in label order. The field texts are written as
// held, while the ratios are floored, so 87.9 prints as 87.
std::string accuracyReportBlock(const AccuracyReportHeader& header, const AccuracyPoints& points) {
    const CalibrationFieldTexts& f = header.fields;
    auto pair = [](const std::string& a, const std::string& b) { return a + "  " + b; };
    TextLines t;
    t.line(dateText(header.now) + "  " + timeText(header.now) + " Accuracy Check");
    t.line("Grid Set-up for accuracy check");
    t.line(f.fileDescription);
    t.line(f.description);
    t.line("Grid Number: " + numberText(header.currentGrid) + " ");
    t.line(" ");
    t.line("Front Ratio: " + numberText(std::floor(header.frontRatio)));
    t.line("Back Ratio: " + numberText(std::floor(header.backRatio)));
    t.line("Upper Left X,Y Pixels: " + pair(f.upperLeftX, f.upperLeftY));
    t.line("Upper Left X,Y Survey: " + pair(f.ulSurveyX, f.ulSurveyY));
    t.line(" ");
    t.line("Lower Left X,Y Pixels: " + pair(f.lowerLeftX, f.lowerLeftY));
    t.line("Lower Left X,Y Survey: " + pair(f.llSurveyX, f.llSurveyY));
    t.line(" ");
    t.line("Upper Right X,Y Pixels: " + pair(f.upperRightX, f.upperRightY));
    t.line("Upper Right X,Y Survey: " + pair(f.urSurveyX, f.urSurveyY));
    t.line(" ");
    t.line("Lower Right X,Y Pixels: " + pair(f.lowerRightX, f.lowerRightY));
    t.line("Lower Right X,Y Survey: " + pair(f.lrSurveyX, f.lrSurveyY));
    t.line(" ");
    t.line("Jump X,Y Survey: " + pair(f.jumpX, f.jumpY));
    t.line(" ");
    for (const AccuracyPoint& p : points) t.line(accuracyReportLine(p));
    return t.str();
}

}  // namespace wl
