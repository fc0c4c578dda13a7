/*
 * Builds the eighteen standard check buoys, measures clicked buoys against a calibration, and
 * writes and reads the side file that keeps them. standardCheckBuoys supplies names and course
 * positions with no clicks; once the caller fills in clicks, checkCalibration maps each one
 * through imageToCourse and gathers residuals, counts and the RMS across the course.
 * checkBuoysFileText and parseCheckBuoysFile are inverses over the line format, and shortest makes
 * each number read back to the same double. readCheckBuoysFile checks the size first, so a file
 * over the limit is never read or parsed.
 */
#include "core/check_buoys.h"

#include "core/sample_plan.h"  // the buoy stations

#include <algorithm>
#include <charconv>
#include <cmath>

namespace wl {
namespace {

constexpr double kCentreLine = 1.25;
constexpr double kGuideRight = 0.1, kGuideLeft = 2.4;

// std::to_chars with no format or precision writes the shortest text that parses back to exactly
// v, which the side file relies on; 64 bytes holds any double.
std::string shortest(double v) {
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, r.ptr);
}

std::string metres(double v) {
    // "27 m", "68 m": the stations are whole metres.
    return shortest(v) + " m";
}

// The whole word must be consumed, so "1.5x" and an empty word fail; from_chars accepts "inf" and
// "nan", which the finiteness test then rejects.
bool readDouble(std::string_view word, double& value) {
    const auto r = std::from_chars(word.data(), word.data() + word.size(), value);
    return r.ec == std::errc() && r.ptr == word.data() + word.size() && std::isfinite(value);
}

// The next blank-separated word of `line` from `at`, moving `at` past it.
std::string_view nextWord(std::string_view line, std::size_t& at) {
    while (at < line.size() && line[at] == ' ') ++at;
    // At the end of the line start equals at and the word is empty, which every caller then
    // rejects.
    const std::size_t start = at;
    while (at < line.size() && line[at] != ' ') ++at;
    return line.substr(start, at - start);
}

}  // namespace

std::vector<CheckBuoy> standardCheckBuoys() {
    std::vector<CheckBuoy> buoys;
    // Stations run away from the y = 0 end, so y is the station negated: 27 m gives y = -27.
    for (int i = 0; i < kBuoyCount; ++i) {
        const double station = kFirstBuoyStation + kBuoySpacing * i;
        const double y = -station;
        // Even stations put the skier buoy at 1.25 + 11.5 = 12.75, odd ones at 1.25 - 11.5 =
        // -10.25, alternating sides as the buoy-side rule needs.
        const double skierX = kCentreLine + (i % 2 == 0 ? kSkierBuoyOffset : -kSkierBuoyOffset);
        buoys.push_back({"Right guide " + metres(station), {kGuideRight, y}, std::nullopt});
        buoys.push_back({"Left guide " + metres(station), {kGuideLeft, y}, std::nullopt});
        buoys.push_back({"Skier buoy " + metres(station), {skierX, y}, std::nullopt});
    }
    return buoys;
}

CalibrationCheck checkCalibration(const Coefficients& c, const std::vector<CheckBuoy>& buoys) {
    CalibrationCheck check;
    double sumSquares = 0;
    // One residual per buoy in input order, nullopt for an unclicked or unmapped click, so
    // residuals[i] always belongs to buoys[i].
    for (const CheckBuoy& b : buoys) {
        std::optional<CheckResidual> residual;
        if (b.image) {
            if (const auto mapped = imageToCourse(c, *b.image)) {
                CheckResidual r;
                r.mapped = *mapped;
                r.across = mapped->x - b.course.x;
                r.along = mapped->y - b.course.y;
                // A nanometre over the limit is the arithmetic's, not the calibration's.
                r.flagged = std::fabs(r.across) > kCheckFlagLimit + 1e-9;
                // One pixel row below the click: how far along the course the
                // picture can place it (no row there: too far to tell).
                if (const auto below = imageToCourse(c, {b.image->x, b.image->y + 15})) {
                    // If the row below maps nowhere, rowSpan stays 0 and wrongBuoy stays false.
                    r.rowSpan = std::fabs(below->y - mapped->y);
                    // E.g. rowSpan 2 m gives a limit of max(5, 3 · 2) = 6 m, so along = 20 m is
                    // called wrong and along = 5.5 m is not.
                    r.wrongBuoy = std::fabs(r.along) > std::max(kWrongBuoyAlong, kWrongBuoyRows * r.rowSpan);
                }
                residual = r;
                ++check.clicked;
                check.flagged += r.flagged ? 1 : 0;
                check.wrongBuoys += r.wrongBuoy ? 1 : 0;
                sumSquares += r.across * r.across;
            }
        }
        check.residuals.push_back(residual);
    }
    // With no clicks the RMS stays 0 instead of dividing by zero.
    if (check.clicked > 0) check.rmsAcross = std::sqrt(sumSquares / check.clicked);
    return check;
}

// ---- the side file ----------------------------------------------------------------------

std::filesystem::path checkBuoysPath(const std::filesystem::path& setupFile) {
    std::filesystem::path p = setupFile;
    // "NAME.ipt" becomes "NAME.check.txt"; a path with no extension simply gains ".check.txt".
    p.replace_extension(".check.txt");
    return p;
}

std::string checkBuoysFileText(const std::vector<CheckBuoy>& buoys) {
    TextLines out;
    out.line(kCheckBuoysHeader);
    for (const CheckBuoy& b : buoys) {
        std::string line = "buoy " + shortest(b.course.x) + " " + shortest(b.course.y) + " ";
        // An unclicked buoy writes "- -", which the parser reads back as no click.
        line += b.image ? shortest(b.image->x) + " " + shortest(b.image->y) : std::string("- -");
        // A line end in a name would start a new line of the file.
        std::string name = b.name;
        for (char& ch : name)
            if (ch == '\r' || ch == '\n') ch = ' ';
        // The name goes last because it may hold blanks; the parser takes the rest of the line.
        out.line(line + " " + name);
    }
    return out.str();
}

CheckBuoysRead parseCheckBuoysFile(std::string_view text) {
    CheckBuoysRead result;
    std::vector<CheckBuoy> buoys;
    std::size_t lineNumber = 0;
    // Line numbers count from 1; the returned result carries the error and no buoys.
    const auto fail = [&](const std::string& why) {
        result.error = "line " + std::to_string(lineNumber) + ": " + why;
        return result;
    };
    std::size_t start = 0;
    bool sawHeader = false;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // Stripping one CR lets files with CR LF or bare LF line ends read alike.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        start = end + 1;
        ++lineNumber;
        if (!sawHeader) {
            // The first line must be the header exactly; nothing before it is skipped, not even a
            // blank line.
            if (line != kCheckBuoysHeader) return fail("not a Wakeline check buoy file");
            sawHeader = true;
            continue;
        }
        // Blank lines after the header are ignored.
        if (line.empty()) continue;
        std::size_t at = 0;
        if (nextWord(line, at) != "buoy") return fail("expected \"buoy x y X Y name\"");
        CheckBuoy b;
        if (!readDouble(nextWord(line, at), b.course.x) || !readDouble(nextWord(line, at), b.course.y))
            return fail("the course position is not two numbers");
        const std::string_view imageX = nextWord(line, at), imageY = nextWord(line, at);
        // Only "- -" means unclicked; a single "-" fails the number check.
        if (imageX == "-" && imageY == "-") {
            b.image.reset();
        } else {
            PlanePoint image;
            if (!readDouble(imageX, image.x) || !readDouble(imageY, image.y))
                return fail("the picture position is neither two numbers nor \"- -\"");
            b.image = image;
        }
        while (at < line.size() && line[at] == ' ') ++at;
        b.name = std::string(line.substr(at));
        buoys.push_back(std::move(b));
    }
    if (!sawHeader) {
        lineNumber = 1;
        return fail("not a Wakeline check buoy file");
    }
    result.buoys = std::move(buoys);
    return result;
}

CheckBuoysFileRead readCheckBuoysFile(const std::filesystem::path& path) {
    CheckBuoysFileRead r;
    std::error_code ec;
    // A missing or unreadable path fails here and is reported as CannotOpen without being parsed.
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        r.fileError = FileError::CannotOpen;
        return r;
    }
    // An oversized file leaves fileError as None and buoys unset, with only the message.
    if (size > kMaxCheckBuoysFileBytes) {
        r.read.error = "far larger than a check buoy file";
        return r;
    }
    std::string text;
    r.fileError = readWholeFile(path, text);
    if (r.fileError == FileError::None) r.read = parseCheckBuoysFile(text);
    return r;
}

FileError writeCheckBuoysFile(const std::filesystem::path& path, const std::vector<CheckBuoy>& buoys) {
    return writeFileAtomically(path, checkBuoysFileText(buoys));
}

}  // namespace wl
