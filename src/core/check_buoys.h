#pragma once
// A check of the calibration against more buoys than the four it is solved
// from: the official clicks further buoys with known course positions on the
// setup picture, and the calibration's course position of each click is
// compared with the buoy's known position.
//
// Standard positions (course metres, the course frame of core/transform.h):
//   boat guide buoys  x = 0.1 (right) and x = 2.4 (left), 1.15 m either side of
//                     the centre line, at the six stations y = -27, -68, -109,
//                     -150, -191, -232 (27 m from the y = 0 end, then every 41 m)
//   skier buoys       11.5 m to the side of the centre line at the same stations,
//                     on alternate sides: x = 12.75 at y = -27, -109, -191 and
//                     x = -10.25 at y = -68, -150, -232.
// The skier buoys' sides follow from the buoy-side rule of the report: coming
// toward the camera the boat enters at y = 0, buoy 1 lies at 27 m, and a
// deviation towards buoys 1, 3, 5 is a positive one (larger x); going away it
// enters at y = -259, buoy 1 is the station at y = -232 and lies on the side
// of smaller x. Both directions put the same buoy on the same side.
//
// Residual of a clicked buoy, metres: (x', y') = ImageToCourse(click), then
//   across = x' - x    along = y' - y
// Only the across-course part enters a deviation; along the course one pixel
// row spans metres at the far end, so the along part says little and is shown
// for the record only. A check buoy is flagged when |across| > 0.10 m; the RMS
// is over the across parts of the clicked buoys.
//
// The along part does tell a click on another buoy: the stations lie 41 m
// apart, so a click on the guide buoy of the next station is tens of metres
// off along the course while its across part may be small. A click is
// probably on the wrong buoy when |along| is over 5 m and over what three
// pixel rows span along the course there (rowSpan, the course distance
// between the click and the point one pixel row, 15 twips, below it): a click
// that the picture cannot place better than that is not called wrong.
//
// Side file (NAME.check.txt next to the setup file NAME.ipt; the setup file
// keeps its layout), CR LF lines, fields separated by one blank, numbers in
// their shortest form that reads back to the same double, "-" for a buoy not
// clicked, the name being the rest of the line:
//
//   Wakeline check buoys 1
//   buoy 0.1 -27 5412 3060 Right guide 27 m
//   buoy 12.75 -27 - - Skier buoy 27 m
#include "core/text_file.h"
#include "core/transform.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wl {

struct CheckBuoy {
    std::string name;                 // "Right guide 27 m"
    PlanePoint course;                // metres
    std::optional<PlanePoint> image;  // twips, where it was clicked; none until clicked
    bool operator==(const CheckBuoy&) const = default;
};

inline constexpr double kSkierBuoyOffset = 11.5;  // metres to the side of the centre line
inline constexpr double kCheckFlagLimit = 0.10;   // metres across the course
inline constexpr double kWrongBuoyAlong = 5.0;    // metres along the course, at least
inline constexpr double kWrongBuoyRows = 3.0;     // pixel rows, at least

// The 18 standard buoys, none clicked: at each station from the y = 0 end the
// right guide, the left guide and the skier buoy.
std::vector<CheckBuoy> standardCheckBuoys();

struct CheckResidual {
    PlanePoint mapped;  // the calibration's course position of the click
    double across = 0;  // metres, x' - x
    double along = 0;   // metres, y' - y
    bool flagged = false;
    double rowSpan = 0;      // metres along the course that one pixel row spans at the click
    bool wrongBuoy = false;  // along the course too far from the buoy: probably another one was clicked
};

struct CalibrationCheck {
    std::vector<std::optional<CheckResidual>> residuals;  // by buoy; none when not clicked or mapped nowhere
    int clicked = 0;         // buoys with a residual
    double rmsAcross = 0;    // metres; 0 when none
    int flagged = 0;
    int wrongBuoys = 0;      // clicks probably on another buoy
};

CalibrationCheck checkCalibration(const Coefficients& c, const std::vector<CheckBuoy>& buoys);

// ---- the side file ----------------------------------------------------------------------

inline constexpr std::string_view kCheckBuoysHeader = "Wakeline check buoys 1";

// NAME.check.txt beside NAME.ipt (the setup file's extension replaced).
std::filesystem::path checkBuoysPath(const std::filesystem::path& setupFile);

std::string checkBuoysFileText(const std::vector<CheckBuoy>& buoys);

struct CheckBuoysRead {
    std::optional<std::vector<CheckBuoy>> buoys;
    std::string error;  // when buoys is empty: "line 3: ..."
};
CheckBuoysRead parseCheckBuoysFile(std::string_view text);

inline constexpr std::uintmax_t kMaxCheckBuoysFileBytes = 256 * 1024;
// A missing file is CannotOpen in `fileError`; a file that is not a check buoy
// file reads as None with `read.error` set.
struct CheckBuoysFileRead {
    FileError fileError = FileError::None;
    CheckBuoysRead read;
};
CheckBuoysFileRead readCheckBuoysFile(const std::filesystem::path& path);
FileError writeCheckBuoysFile(const std::filesystem::path& path, const std::vector<CheckBuoy>& buoys);

}  // namespace wl
