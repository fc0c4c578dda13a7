/*
 * Turns recorded points into CSV text: pointCsvHeader and pointCsvFields each give one row as a
 * list of strings, and pointsCsvText hands them to a CsvTable, whose text is the whole file. Rows
 * keep the order they are given in.
 */
#include "core/points_csv.h"

#include "core/csv.h"
#include "core/number_text.h"

namespace wl {

std::vector<std::string> pointCsvHeader() {
    return {"Point",       "Frame",       "Buoy",          "Line X (px)",  "Line Y (px)",
            "CourseX (m)", "CourseY (m)", "Deviation (m)", "Auto-advance", "Uncertainty (m)"};
}

std::vector<std::string> pointCsvFields(const PointRow& row) {
    // A buoy of 0 or less and an absent uncertainty become empty fields rather than 0. The
    // deviation is first rounded to two places by roundTo and then formatted with both decimals.
    return {std::to_string(row.point),
            std::to_string(row.frame),
            row.buoy > 0 ? std::to_string(row.buoy) : std::string(),
            csvNumber(row.lineX),
            csvNumber(row.lineY),
            csvNumber(row.courseX),
            csvNumber(row.courseY),
            format0_00(roundTo(row.deviation, 2)),  // the screen's rounding, then two decimals
            row.autoAdvance ? "yes" : "no",
            row.uncertainty ? csvNumber(*row.uncertainty) : std::string()};
}

std::string pointsCsvText(std::span<const PointRow> rows) {
    CsvTable table(pointCsvHeader());
    for (const PointRow& row : rows) table.addRow(pointCsvFields(row));
    return table.text();
}

}  // namespace wl
