#pragma once
// The setup data file (conventional extension .ipt), the calibration values
// it shares with grid records, and the calibration log record of
// results_file.txt.
//
// Setup data file: 19 lines, each ended by CR LF.
//
//   1      "Initialization Points for file: " + the file's full path
//   2      the description line
//   3..6   gate buoys 1..4 (upper right, lower right, upper left, lower left):
//          image X, image Y (twips), survey x, survey y (metres), written
//          " 7200 , 3000 , 0 ,-259 "
//   7..14  c1..c8, one per line, e.g. "-15.6818181818182 "
//   15, 16 the jump point's survey x and y
//   17, 18 the constants 10 and 2
//   19     the grid slot number
//
// Every number is its number text (a blank when not negative, 15 significant
// digits, no 0 before the point, E notation for tiny and huge magnitudes)
// followed by one blank.
//
// Reading checks the whole text before anything is handed back, so a caller
// either gets every value or an error that names the line and what is wrong;
// a broken file can never leave a calibration half replaced. The values must
// also be a calibration (calibrationFault below): every position within any
// picture and course, four buoys that solve to one transform, and
// coefficients that place each buoy's survey position within half a pixel of
// its mark. A file that is one loads exactly as written: its coefficients are
// taken as they stand, never replaced by the solved ones. Lines 1 and 2 are
// taken whole, so a path or a description holding a comma loads as saved.
// Number fields accept every form a number can be written in (" .5", "0.5",
// "5E-01", "-1.5D-05", leading and trailing blanks); an empty field or any
// other text is an error. Lines may end with CR LF, LF or CR; text after line
// 19 is ignored.
#include "core/date_time.h"
#include "core/pass_state.h"
#include "core/text_file.h"
#include "core/transform.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wl {

// One gate buoy as files and grid records hold it.
struct GateBuoyValues {
    double imageX = 0, imageY = 0;    // twips
    double surveyX = 0, surveyY = 0;  // metres
    bool operator==(const GateBuoyValues&) const = default;
};

// The numbers of one calibration: grid record fields 3..31, setup file lines 3..19.
struct CalibrationValues {
    std::array<GateBuoyValues, 4> buoys{};  // [k - 1] is gate buoy k (1 upper right .. 4 lower left)
    Coefficients coefficients;               // c1..c8
    double jumpX = 0, jumpY = 0;             // the stored jump point
    std::array<double, 3> trailing{10, 2, 1};  // record fields 29..31 (carried, never used)
    bool operator==(const CalibrationValues&) const = default;

    GateBuoyValues& buoy(int k) { return buoys[static_cast<std::size_t>(k - 1)]; }
    const GateBuoyValues& buoy(int k) const { return buoys[static_cast<std::size_t>(k - 1)]; }
};

// The three trailing values as each writer sets them.
inline constexpr std::array<double, 3> kTrailingOfComplete{10, 2, 5};
inline constexpr std::array<double, 3> trailingOfSave(double slot) { return {10, 2, slot}; }

// The working calibration: BuoyImageX/Y and BuoySurveyX/Y at 1..4, the active
// TransformCoefficients and the stored jump point (StoredJumpSurveyX/Y; a save
// first copies the working jump point into it).
CalibrationValues workingCalibration(const PassState& state, const std::array<double, 3>& trailing);

// Makes values the working calibration: the buoy arrays at 1..4,
// TransformCoefficients, the stored jump point and the working jump point
// taken from it, and the four BuoyMark positions from the buoy arrays. Used by
// a load, a grid slot switch and leaving the calibration screen. It does not
// touch SetupValid, the fields or the trailing values.
void applyCalibration(PassState& state, const CalibrationValues& values);

// Grid record fields 3..31 (the other fields are left as they are / ignored).
void storeInGridRecord(GridRecord& record, const CalibrationValues& values);
CalibrationValues readGridRecord(const GridRecord& record);

// --- The file -------------------------------------------------------------------

struct SetupData {
    std::string path;         // line 1 after its prefix; a load keeps it but shows the path it opened
    std::string description;  // line 2
    CalibrationValues values;
    bool operator==(const SetupData&) const = default;
};

inline constexpr std::string_view kSetupPathPrefix = "Initialization Points for file: ";
inline constexpr int kSetupFileLines = 19;

// The file text, 19 lines with CR LF. A line end inside the path or the
// description would shift every later line, so CR and LF there are written as
// blanks.
std::string setupFileText(const SetupData& data);

struct SetupFileError {
    enum class Kind {
        CannotOpen,   // missing or not readable
        CannotRead,   // an I/O error while reading
        TooLarge,     // far larger than any setup data file: another kind of file
        Empty,        // no text at all
        MissingLine,  // the text ends before `line`
        ValueCount,   // `line` holds `count` values (0 when blank) instead of 4 (buoys) or 1
        NotANumber,   // value `value` of `line` is `text`, which is not a number
        Absurd,       // value `value` of `line` is `number`, beyond any picture, course or calibration
        NoUniqueSolution,  // the buoys on `lines` admit no transform (`solve` says how)
        Contradicts,  // the coefficients place the survey position of the buoy on `line` at `position`,
                      // `twips` from its mark
    };
    Kind kind = Kind::Empty;
    int line = 0;         // 1..19, 0 for the file as a whole
    int value = 0;        // NotANumber, Absurd: 1..4 on a buoy line, else 1
    int count = 0;        // ValueCount: the number of values found
    std::string text;     // NotANumber: the field as found, blanks trimmed
    double number = 0;    // Absurd: the value
    std::vector<int> lines;  // NoUniqueSolution: the buoy lines at one position or on one line
    SolveOutcome solve = SolveOutcome::Solved;  // NoUniqueSolution: why
    std::optional<PlanePoint> position;  // Contradicts: where the coefficients put the survey position; none: nowhere
    double twips = 0;     // Contradicts: how far that is from the mark
    bool operator==(const SetupFileError&) const = default;
};

// What a calibration must be to load, and to be saved (a save of values that
// are not one would write a file that does not load).
inline constexpr double kMaxSetupImageTwips = 1e6;   // 66,666 pixels: beyond any picture
inline constexpr double kMaxSetupMetres = 1e4;       // 10 km: beyond any course (survey values, the jump point)
inline constexpr double kMaxSetupCoefficient = 1e12;  // as much as a pass file keeps
inline constexpr double kBuoyAgreementTwips = 7.5;    // half a pixel

// Why `values` are not a calibration, as a load error naming the line; none
// when they are one. In this order: a value beyond its limit (the first, in
// line order); four buoys that have no unique solution; coefficients that
// place a buoy's survey position more than half a pixel from its mark (the
// farthest). The three trailing values are carried, never used: not checked.
std::optional<SetupFileError> calibrationFault(const CalibrationValues& values);
// What such a fault is, in words naming the line: "the four gate buoys have
// no unique solution: line 3 (upper right buoy) and line 4 (lower right buoy)
// are marked at the same image position". Empty for the other kinds.
std::string calibrationFaultText(const SetupFileError& error);

// What a line of the file holds, in words: "coefficient c3", "upper right buoy".
std::string setupLineName(int line);

// The operator's message, naming the file and the line, e.g.
//   "Could not load /data/grid.ipt: line 9 (coefficient c3) holds "abc", which
//    is not a number. The current calibration is unchanged."
// A field longer than this is quoted cut, with its length, in a load error.
inline constexpr std::size_t kQuotedFieldLength = 40;
std::string describe(const SetupFileError& error, const std::filesystem::path& path);

struct SetupFileRead {
    std::optional<SetupData> data;  // every value, or nothing
    SetupFileError error;           // when data is empty
    bool ok() const { return data.has_value(); }
};

SetupFileRead parseSetupFile(std::string_view text);

// Reads and parses a file (at most kMaxSetupFileBytes). Writing goes through
// writeFileAtomically, so the target is replaced only by a complete file.
inline constexpr std::uintmax_t kMaxSetupFileBytes = 64 * 1024;
SetupFileRead readSetupFile(const std::filesystem::path& path);
FileError writeSetupFile(const std::filesystem::path& path, const SetupData& data);

// --- The calibration log (results_file.txt) ----------------------------------

// The texts of the calibration fields, exactly as the fields hold them.
struct CalibrationFieldTexts {
    std::string upperLeftX, upperLeftY, upperRightX, upperRightY;
    std::string lowerLeftX, lowerLeftY, lowerRightX, lowerRightY;
    std::string ulSurveyX, ulSurveyY, urSurveyX, urSurveyY;
    std::string llSurveyX, llSurveyY, lrSurveyX, lrSurveyY;
    std::string jumpX, jumpY;
    std::string fileDescription;  // ipt_file_description
    std::string description;      // ipt_file_description_2
};

// The label of the image positions in a log record: "Pixels" for a record of
// "Complete", "Twips" for one of a file load.
enum class MarkUnits { Pixels, Twips };

inline constexpr std::string_view kCalibrationLogName = "results_file.txt";

// One record of 19 CR LF lines, starting
//   "12-07-2026 09:41:03 New Set-up now in place".
std::string calibrationLogRecord(const LocalDateTime& now, double currentGrid, MarkUnits units,
                                 const CalibrationFieldTexts& fields);

}  // namespace wl
