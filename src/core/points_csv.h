#pragma once
// The recorded points of a pass as a CSV table (csv.h), one row a point, for
// checking a measurement in a spreadsheet:
//
//   Point,Frame,Buoy,Line X (px),Line Y (px),CourseX (m),CourseY (m),Deviation (m),Auto-advance,Uncertainty (m)
//   1,40,1,248,208.5,1.3649,-27.1,0.11,no,0.012
//
//   Point          the point's number as the measurement screen shows it ("Sample Number")
//   Frame          the video frame measured; the first frame is 1
//   Buoy           record path: the buoy the point counts for, 1 to 6; empty when none
//   Line X, Y      where the measuring line meets the reference line, in pixels of the
//                  video picture (image twips / 15; the pixel (i, j) has its centre at (i, j))
//   CourseX, Y     that point on the water, course metres (CourseX 1.25 is the centre line)
//   Deviation      the deviation recorded, as the screen shows it: metres rounded to two
//                  decimals the way the screen rounds (halves up), written with both decimals
//   Auto-advance   yes when the auto-advance timer recorded the point, no when the operator did
//   Uncertainty    metres; empty when the pass has none
//
// Numbers are written by csvNumber (15 significant digits at most), the
// deviation with exactly two decimals.
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace wl {

struct PointRow {
    int point = 0;
    int frame = 0;
    int buoy = 0;  // 0: none
    double lineX = 0, lineY = 0;        // video pixels
    double courseX = 0, courseY = 0;    // metres
    double deviation = 0;               // metres, as shown (two decimals)
    bool autoAdvance = false;
    std::optional<double> uncertainty;  // metres
};

std::vector<std::string> pointCsvHeader();
std::vector<std::string> pointCsvFields(const PointRow& row);
// The whole file: the header and one row a point, in the order given.
std::string pointsCsvText(std::span<const PointRow> rows);

}  // namespace wl
