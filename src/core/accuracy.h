#pragma once
// The accuracy check of a calibration: 42 course points between the two guide
// buoy lines and, for each, how much course one screen pixel covers across the
// picture there (the horizontal resolution), its distance from the jump point,
// and a level code derived from the resolution; plus the dated report block.
//
// AccuracyGrid, course metres: 7 points across by 6 along.
//   x(i) = 2.4 + (0.1 - 2.4)·i / 6    i = 0..6   2.4 (left guide line) .. 0.1 (right)
//   y(j) = -27 + (-232 + 27)·j / 5    j = 0..5   -27, -68, -109, -150, -191, -232
// interpolated from the four corners, first along the edges i = 0 and i = 6,
// then across each row. Point (i, j) has label index 6·i + j, and the points
// are listed, computed and reported in that order.
//
// For a grid point (x, y) with image position (X, Y) = CourseToImage(x, y):
//   (x0, y0)       = ImageToCourse(X, Y)
//   (x1, y1)       = ImageToCourse(X + 15, Y)          one pixel to the right
//   HResolution h  = sqrt((x1 - x0)² + (y1 - y0)²)      metres per pixel
//   JumpDistance d = sqrt((jy - y0)² + (jx - x0)²) + 2.1
//
// A grid point whose course position has no image position (it lies on the
// course line the picture shows at infinity) has no label and reports "none"
// for its image position and resolution; a point whose neighbouring pixel has
// no course position has no resolution, shows "none" as its detail and "NH"
// as its level, and reports "none" as its resolution. Neither happens with a
// calibration of a real course; both can with hand-edited coefficients.
#include "core/date_time.h"
#include "core/pass_state.h"
#include "core/setup_file.h"
#include "core/transform.h"

#include <array>
#include <optional>
#include <string>

namespace wl {

inline constexpr int kAccuracyAcross = 7;  // i = 0..6
inline constexpr int kAccuracyAlong = 6;   // j = 0..5
inline constexpr int kAccuracyPoints = kAccuracyAcross * kAccuracyAlong;
constexpr int accuracyLabelIndex(int i, int j) { return 6 * i + j; }

// The 42 course points by label index.
using AccuracyGridPoints = std::array<PlanePoint, kAccuracyPoints>;
AccuracyGridPoints AccuracyGrid();

// The displays of the accuracy labels, with their option captions.
enum class AccuracyDisplay { Detail, Distance, HomologationLevel };
std::string accuracyDisplayCaption(AccuracyDisplay display);  // "Detail ", "Distance", "Hom.Lvl"

// Level code of a resolution h: h <= 0.1 "R", <= 0.15 "L", <= 0.2 "C", else "NH".
std::string levelCode(double h);

// JumpDistance of an image point: its course position by the ImageToCourse
// formulas and its distance from the jump point plus 2.1. nullopt when the
// image point has no course position.
struct JumpDistanceResult {
    PlanePoint course;
    double distance = 0;
};
std::optional<JumpDistanceResult> jumpDistance(const Coefficients& c, PlanePoint image, double jumpX, double jumpY);

// Metres of course across one pixel (15 twips) to the right of an image point.
std::optional<double> HResolution(const Coefficients& c, PlanePoint image);

struct AccuracyPoint {
    int index = 0;                          // AccuracyIndicator label index, 6·i + j
    PlanePoint course;                      // the grid point, metres
    std::optional<PlanePoint> image;        // its image position, twips
    std::optional<double> jumpDistance;     // metres, 2.1 included
    std::optional<double> resolution;       // HResolution, metres

    // Where its label goes: left = X, top = Y + 60 (twips); none without image position.
    std::optional<PlanePoint> labelPosition() const;
};
using AccuracyPoints = std::array<AccuracyPoint, kAccuracyPoints>;

// Every grid point in label order, with the active coefficients and the
// working jump point (JumpSurveyX, JumpSurveyY).
AccuracyPoints accuracyCheck(const Coefficients& c, double jumpX, double jumpY);

// The label caption in a display: the level code, the number text of the
// distance to one decimal, or the number text of the resolution to two
// decimals (" .05").
std::string accuracyLabelText(const AccuracyPoint& point, AccuracyDisplay display);

// "xpix:  4530  ypix:  2100  x:  1.25  y: -150  h resolution:  .05"
std::string accuracyReportLine(const AccuracyPoint& point);

// "acc" + MMDD + ".txt"
std::string accuracyReportName(const LocalDateTime& now);

// One block of the report: 22 header lines and a line per point, CR LF.
struct AccuracyReportHeader {
    LocalDateTime now;
    double currentGrid = 1;
    double frontRatio = 0, backRatio = 0;  // percent; reported as whole numbers (floor)
    CalibrationFieldTexts fields;          // exactly as the fields hold them
};
std::string accuracyReportBlock(const AccuracyReportHeader& header, const AccuracyPoints& points);

}  // namespace wl
