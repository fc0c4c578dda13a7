/*
 * Moves a calibration between the pass state, a grid record and a setup data file, and checks
 * every calibration parsed from a file before it is accepted. CalibrationValues is the common
 * form: it goes to and from the state, a grid slot and the file text. Parsing stops at the first
 * problem and returns it as a SetupFileError, which describe and calibrationFaultText turn into
 * messages. A calibration log record is built separately from the texts of the calibration
 * screen's fields.
 */
#include "core/setup_file.h"

#include "core/number_text.h"

#include <cmath>
#include <system_error>
#include <vector>

namespace wl {

// --- Calibration values ----------------------------------------------------------

CalibrationValues workingCalibration(const PassState& state, const std::array<double, 3>& trailing) {
    // Buoys are taken from indices 1 to 4. The jump point comes from the stored copy, not the
    // typed working copy. The trailing values come from the caller because the state holds none.
    CalibrationValues v;
    for (int k = 1; k <= 4; ++k)
        v.buoy(k) = {state.BuoyImageX[k], state.BuoyImageY[k], state.BuoySurveyX[k], state.BuoySurveyY[k]};
    v.coefficients = state.TransformCoefficients;
    v.jumpX = state.StoredJumpSurveyX;
    v.jumpY = state.StoredJumpSurveyY;
    v.trailing = trailing;
    return v;
}

void applyCalibration(PassState& state, const CalibrationValues& values) {
    for (int k = 1; k <= 4; ++k) {
        const GateBuoyValues& b = values.buoy(k);
        state.BuoyImageX[k] = b.imageX;
        state.BuoyImageY[k] = b.imageY;
        state.BuoySurveyX[k] = b.surveyX;
        state.BuoySurveyY[k] = b.surveyY;
    }
    state.TransformCoefficients = values.coefficients;
    state.StoredJumpSurveyX = values.jumpX;
    state.StoredJumpSurveyY = values.jumpY;
    // The working jump copy is reset from the stored one, so a typed but unstored jump point is
    // replaced.
    state.JumpSurveyX = state.StoredJumpSurveyX;
    state.JumpSurveyY = state.StoredJumpSurveyY;
    // Marks are redrawn from the image positions just set, in corner order. For example, the
    // UpperLeft corner takes buoy 3 and the LowerRight corner takes buoy 2.
    for (Corner c : kCornerOrder) {
        const int k = gateBuoyOf(c);
        state.mark(c) = {state.BuoyImageX[k], state.BuoyImageY[k]};
    }
}

// Field positions follow grid_field: buoy 2's image x lands in field 7 and its survey y in field
// 10; c1 lands in 19 and c8 in 26. Fields 0 to 2 and 32 to 40 are not written.
void storeInGridRecord(GridRecord& record, const CalibrationValues& values) {
    using namespace grid_field;
    for (int k = 1; k <= 4; ++k) {
        const GateBuoyValues& b = values.buoy(k);
        record[buoyImageX(k)] = b.imageX;
        record[buoyImageY(k)] = b.imageY;
        record[buoySurveyX(k)] = b.surveyX;
        record[buoySurveyY(k)] = b.surveyY;
    }
    for (int i = 1; i <= 8; ++i) record[coefficient(i)] = values.coefficients[i];
    record[kJumpX] = values.jumpX;
    record[kJumpY] = values.jumpY;
    record[kTrailing1] = values.trailing[0];
    record[kTrailing2] = values.trailing[1];
    record[kTrailing3] = values.trailing[2];
}

// This reads the same fields storeInGridRecord writes, so storing and then reading returns the
// same values.
CalibrationValues readGridRecord(const GridRecord& record) {
    using namespace grid_field;
    CalibrationValues v;
    for (int k = 1; k <= 4; ++k)
        v.buoy(k) = {record[buoyImageX(k)], record[buoyImageY(k)], record[buoySurveyX(k)], record[buoySurveyY(k)]};
    for (int i = 1; i <= 8; ++i) v.coefficients[i] = record[coefficient(i)];
    v.jumpX = record[kJumpX];
    v.jumpY = record[kJumpY];
    v.trailing = {record[kTrailing1], record[kTrailing2], record[kTrailing3]};
    return v;
}

// --- Writing ------------------------------------------------------------------------

namespace {

constexpr int kFirstBuoyLine = 3;
constexpr int kFirstCoefficientLine = 7;
constexpr int kJumpXLine = 15;
constexpr int kJumpYLine = 16;
constexpr int kFirstTrailingLine = 17;

bool isBuoyLine(int line) { return line >= kFirstBuoyLine && line < kFirstBuoyLine + 4; }

// Every number is written with numberText followed by one blank, including the numbers before each
// comma on a buoy line.
std::string fileNumber(double v) { return numberText(v) + " "; }

}  // namespace

std::string setupFileText(const SetupData& data) {
    TextLines t;
    // The path prefix is written here and removed again by parseSetupFile when present. oneLine
    // keeps the path and the description each on their own line, so the later line numbers hold.
    t.line(std::string(kSetupPathPrefix) + oneLine(data.path));
    t.line(oneLine(data.description));
    const CalibrationValues& v = data.values;
    for (int k = 1; k <= 4; ++k) {
        const GateBuoyValues& b = v.buoy(k);
        t.line(fileNumber(b.imageX) + "," + fileNumber(b.imageY) + "," + fileNumber(b.surveyX) + "," +
               fileNumber(b.surveyY));
    }
    for (int i = 1; i <= 8; ++i) t.line(fileNumber(v.coefficients[i]));
    t.line(fileNumber(v.jumpX));
    t.line(fileNumber(v.jumpY));
    for (double trailing : v.trailing) t.line(fileNumber(trailing));
    return t.str();
}

FileError writeSetupFile(const std::filesystem::path& path, const SetupData& data) {
    // The FileError from writeFileAtomically is returned unchanged.
    return writeFileAtomically(path, setupFileText(data));
}

// --- Reading ------------------------------------------------------------------------

namespace {

// Empty fields are kept: "1,,2" gives three fields and a trailing comma gives an empty last field.
// A line without a comma gives one field.
std::vector<std::string_view> splitAtCommas(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = line.find(',', start);
        fields.push_back(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) return fields;
        start = comma + 1;
    }
}

// Only blanks and tabs are removed. A string made only of them gives an empty view.
std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// Reads the numbers of one line: `expected` values separated by commas.
std::optional<SetupFileError> readNumbers(std::string_view line, int lineNumber, std::size_t expected, double* out) {
    // A blank line counts as zero fields rather than one empty field. It is therefore reported as
    // ValueCount with count 0 ("is empty"), not as NotANumber.
    const auto fields = trimmed(line).empty() ? std::vector<std::string_view>{} : splitAtCommas(line);
    if (fields.size() != expected) {
        SetupFileError e;
        e.kind = SetupFileError::Kind::ValueCount;
        e.line = lineNumber;
        e.count = static_cast<int>(fields.size());
        return e;
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto value = readWholeNumber(fields[i]);
        if (!value) {
            SetupFileError e;
            e.kind = SetupFileError::Kind::NotANumber;
            e.line = lineNumber;
            e.value = static_cast<int>(i) + 1;
            e.text = std::string(trimmed(fields[i]));
            return e;
        }
        out[i] = *value;
    }
    return std::nullopt;
}

// A failed read carries only the error; its data is left as default.
SetupFileRead failure(SetupFileError error) {
    SetupFileRead r;
    r.error = std::move(error);
    return r;
}

SetupFileRead failure(SetupFileError::Kind kind, int line = 0) {
    SetupFileError e;
    e.kind = kind;
    e.line = line;
    return failure(e);
}

}  // namespace

SetupFileRead parseSetupFile(std::string_view text) {
    // Empty text is its own error, checked before any splitting.
    if (text.empty()) return failure(SetupFileError::Kind::Empty);
    const auto lines = splitLines(text, kSetupFileLines);
    if (lines.size() < static_cast<std::size_t>(kSetupFileLines))
        return failure(SetupFileError::Kind::MissingLine, static_cast<int>(lines.size()) + 1);
    auto line = [&](int n) { return lines[static_cast<std::size_t>(n - 1)]; };

    SetupData data;
    std::string_view first = line(1);
    // The prefix is removed only when the line starts with it; otherwise the whole first line is
    // taken as the path.
    if (first.substr(0, kSetupPathPrefix.size()) == kSetupPathPrefix) first.remove_prefix(kSetupPathPrefix.size());
    data.path = std::string(first);
    data.description = std::string(line(2));

    CalibrationValues& v = data.values;
    for (int k = 1; k <= 4; ++k) {
        double n[4];
        const int lineNumber = kFirstBuoyLine + k - 1;
        // Lines are read in file order, so the first faulty line is the one reported.
        if (auto e = readNumbers(line(lineNumber), lineNumber, 4, n)) return failure(*e);
        v.buoy(k) = {n[0], n[1], n[2], n[3]};
    }
    auto single = [&](int lineNumber, double& out) { return readNumbers(line(lineNumber), lineNumber, 1, &out); };
    for (int i = 1; i <= 8; ++i)
        if (auto e = single(kFirstCoefficientLine + i - 1, v.coefficients[i])) return failure(*e);
    if (auto e = single(kJumpXLine, v.jumpX)) return failure(*e);
    if (auto e = single(kJumpYLine, v.jumpY)) return failure(*e);
    for (int i = 0; i < 3; ++i)
        if (auto e = single(kFirstTrailingLine + i, v.trailing[static_cast<std::size_t>(i)])) return failure(*e);
    // The calibration is checked only after every number has been read, so a file whose numbers
    // all parse can still be refused here.
    if (auto e = calibrationFault(v)) return failure(*e);

    SetupFileRead r;
    r.data = std::move(data);
    return r;
}

// --- What a calibration must be ---------------------------------------------------

namespace {

std::optional<SetupFileError> absurd(int line, int value, double number) {
    SetupFileError e;
    e.kind = SetupFileError::Kind::Absurd;
    e.line = line;
    e.value = value;
    e.number = number;
    return e;
}

// isfinite is tested first, so NaN and infinity always fail. The limit itself is allowed.
bool within(double v, double limit) { return std::isfinite(v) && std::fabs(v) <= limit; }

// On a buoy line, values 1 and 2 are checked against the twips limit and values 3 and 4 against
// the metres limit. Coefficients and jump lines report value 1.
std::optional<SetupFileError> absurdValue(const CalibrationValues& v) {
    for (int k = 1; k <= 4; ++k) {
        const GateBuoyValues& b = v.buoy(k);
        const int line = kFirstBuoyLine + k - 1;
        const double values[] = {b.imageX, b.imageY, b.surveyX, b.surveyY};
        for (int i = 0; i < 4; ++i)
            if (!within(values[i], i < 2 ? kMaxSetupImageTwips : kMaxSetupMetres)) return absurd(line, i + 1, values[i]);
    }
    for (int i = 1; i <= 8; ++i)
        if (!within(v.coefficients[i], kMaxSetupCoefficient))
            return absurd(kFirstCoefficientLine + i - 1, 1, v.coefficients[i]);
    if (!within(v.jumpX, kMaxSetupMetres)) return absurd(kJumpXLine, 1, v.jumpX);
    if (!within(v.jumpY, kMaxSetupMetres)) return absurd(kJumpYLine, 1, v.jumpY);
    return std::nullopt;
}

// The values as a save writes them: 15 significant digits.
CalibrationValues asSaved(const CalibrationValues& v) {
    // Each value makes a round trip through numberText and readNumber, the way a save writes it
    // and a load reads it back.
    auto saved = [](double x) { return readNumber(numberText(x)); };
    CalibrationValues s = v;
    // The trailing values are copied as they are, without the round trip.
    for (GateBuoyValues& b : s.buoys) b = {saved(b.imageX), saved(b.imageY), saved(b.surveyX), saved(b.surveyY)};
    for (int i = 1; i <= 8; ++i) s.coefficients[i] = saved(s.coefficients[i]);
    s.jumpX = saved(s.jumpX);
    s.jumpY = saved(s.jumpY);
    return s;
}

std::optional<SetupFileError> faultOf(const CalibrationValues& v) {
    // The range check runs first, so the solver only ever sees finite values within the limits.
    if (auto e = absurdValue(v)) return e;

    // Solved again from the buoys: they must give one transform.
    std::array<PlanePoint, 4> image, course;
    for (int k = 1; k <= 4; ++k) {
        image[static_cast<std::size_t>(k - 1)] = {v.buoy(k).imageX, v.buoy(k).imageY};
        course[static_cast<std::size_t>(k - 1)] = {v.buoy(k).surveyX, v.buoy(k).surveyY};
    }
    const TransformSolution solved = solveTransform(image, course);
    if (!solved.solved()) {
        SetupFileError e;
        e.kind = SetupFileError::Kind::NoUniqueSolution;
        e.solve = solved.outcome;
        // Buoy indices of 0 are skipped. When the solver names none, all four buoy lines are
        // listed, and the error's line is the first one listed.
        for (int k : solved.buoys)
            if (k != 0) e.lines.push_back(kFirstBuoyLine + k - 1);
        if (e.lines.empty())
            for (int k = 1; k <= 4; ++k) e.lines.push_back(kFirstBuoyLine + k - 1);
        e.line = e.lines.front();
        return e;
    }

    // The solved transform places every survey position on its mark; the
    // file's coefficients must do the same to within half a pixel.
    std::optional<SetupFileError> worst;
    for (int k = 1; k <= 4; ++k) {
        // Each survey position is mapped through the file's own coefficients. When no image
        // position comes back, the distance counts as HUGE_VAL, farther than any real mark.
        const auto at = courseToImage(v.coefficients, course[static_cast<std::size_t>(k - 1)]);
        const PlanePoint mark = image[static_cast<std::size_t>(k - 1)];
        const double twips = at ? std::hypot(at->x - mark.x, at->y - mark.y) : HUGE_VAL;
        // A buoy is skipped when it lies within kBuoyAgreementTwips (the negated test also skips a
        // NaN distance) or when it is not farther than the worst found so far. Only the largest
        // distance is kept, with the earlier buoy winning a tie.
        if (!(twips > kBuoyAgreementTwips) || (worst && !(twips > worst->twips))) continue;
        SetupFileError e;
        e.kind = SetupFileError::Kind::Contradicts;
        e.line = kFirstBuoyLine + k - 1;
        e.position = at;
        e.twips = twips;
        worst = e;
    }
    return worst;
}

}  // namespace

// The values, and the values as a save would write them: a calibration that
// loads must also load once saved again (a value of more than 15 digits can
// tip a nearly degenerate layout over the edge).
std::optional<SetupFileError> calibrationFault(const CalibrationValues& v) {
    // The second check runs only when the save's rounding changed some value. An unchanged
    // calibration has already passed.
    if (auto e = faultOf(v)) return e;
    const CalibrationValues saved = asSaved(v);
    if (saved == v) return std::nullopt;
    return faultOf(saved);
}

SetupFileRead readSetupFile(const std::filesystem::path& path) {
    std::error_code ec;
    // The size is checked before reading, so an oversized file is refused without being loaded. A
    // failing size query is reported as CannotOpen.
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return failure(SetupFileError::Kind::CannotOpen);
    if (size > kMaxSetupFileBytes) return failure(SetupFileError::Kind::TooLarge);
    std::string text;
    // CannotRead keeps its own kind; every other read failure is reported as CannotOpen.
    switch (readWholeFile(path, text)) {
        case FileError::None: break;
        case FileError::CannotRead: return failure(SetupFileError::Kind::CannotRead);
        default: return failure(SetupFileError::Kind::CannotOpen);
    }
    return parseSetupFile(text);
}

std::string setupLineName(int line) {
    static const char* const buoys[] = {"upper right buoy", "lower right buoy", "upper left buoy", "lower left buoy"};
    if (line == 1) return "file name";
    if (line == 2) return "description";
    if (isBuoyLine(line)) return buoys[line - kFirstBuoyLine];
    if (line >= kFirstCoefficientLine && line < kFirstCoefficientLine + 8)
        return "coefficient c" + std::to_string(line - kFirstCoefficientLine + 1);
    if (line == kJumpXLine) return "jump point x";
    if (line == kJumpYLine) return "jump point y";
    if (line == 17) return "constant 10";
    if (line == 18) return "constant 2";
    if (line == 19) return "grid slot number";
    // Lines outside 1 to 19 are named only by their number.
    return "line " + std::to_string(line);
}

namespace {
// A field quoted in a message: at most kQuotedFieldLength bytes, cut before a
// UTF-8 sequence, and how long it is when cut.
std::string quotedField(const std::string& text) {
    if (text.size() <= kQuotedFieldLength) return text;
    std::size_t cut = kQuotedFieldLength;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut) + "... (" + std::to_string(text.size()) + " characters)";
}
}  // namespace

std::string calibrationFaultText(const SetupFileError& error) {
    using Kind = SetupFileError::Kind;
    const std::string where = "line " + std::to_string(error.line) + " (" + setupLineName(error.line) + ")";
    switch (error.kind) {
        case Kind::Absurd: {
            // On buoy lines the value number is named; every other line is named alone.
            const std::string field =
                isBuoyLine(error.line) ? "value " + std::to_string(error.value) + " of " + where : where;
            const bool image = isBuoyLine(error.line) && error.value <= 2;
            // Values 3 and 4 on a buoy line, and the jump lines, get the course wording. Every
            // other line gets the coefficient wording.
            const bool metres = !image && (isBuoyLine(error.line) || error.line == kJumpXLine || error.line == kJumpYLine);
            const std::string beyond =
                image    ? "beyond any picture (image positions lie within " + plainNumberText(kMaxSetupImageTwips) +
                            " twips of the picture's corner)"
                : metres ? "beyond any course (survey positions lie within " + plainNumberText(kMaxSetupMetres) +
                               " m of the course's origin)"
                         : "beyond any calibration (a coefficient lies within " +
                               plainNumberText(kMaxSetupCoefficient) + " of 0)";
            return field + " is " + plainNumberText(error.number) + ", " + beyond;
        }
        case Kind::NoUniqueSolution: {
            std::string lines;
            for (std::size_t i = 0; i < error.lines.size(); ++i) {
                if (i > 0) lines += i + 1 == error.lines.size() ? " and " : ", ";
                lines += "line " + std::to_string(error.lines[i]) + " (" + setupLineName(error.lines[i]) + ")";
            }
            std::string why;
            switch (error.solve) {
                case SolveOutcome::CoincidentMarks: why = lines + " are marked at the same image position"; break;
                case SolveOutcome::CollinearMarks: why = lines + " are marked on one straight line"; break;
                case SolveOutcome::CoincidentSurvey: why = lines + " have the same survey position"; break;
                case SolveOutcome::CollinearSurvey: why = lines + " have survey positions on one straight line"; break;
                default: why = "the positions on " + lines + " give no transform"; break;
            }
            return "the four gate buoys have no unique solution: " + why;
        }
        case Kind::Contradicts: {
            // Twips are divided by 15 for pixels, so 30 twips reads as 2 pixels. A missing image
            // position is described as "at no image position at all".
            const std::string place =
                error.position ? "at image " + plainNumberText(roundTo(error.position->x, 1)) + ", " +
                                     plainNumberText(roundTo(error.position->y, 1)) + " twips, " +
                                     plainNumberText(roundTo(error.twips, 1)) + " twips (" +
                                     plainNumberText(roundTo(error.twips / 15, 1)) + " pixels) from its mark"
                               : "at no image position at all";
            return "the coefficients on lines 7 to 14 do not belong to the four gate buoys: they place the survey "
                   "position of " + where + " " + place + ", where the buoys allow half a pixel";
        }
        default: break;
    }
    return {};
}

// Every message names the file and ends by saying the current calibration is unchanged, because a
// failed load never applies any values.
std::string describe(const SetupFileError& error, const std::filesystem::path& path) {
    using Kind = SetupFileError::Kind;
    const std::string name = path.string();
    const std::string kept = " The current calibration is unchanged.";
    const std::string where = "line " + std::to_string(error.line) + " (" + setupLineName(error.line) + ")";
    switch (error.kind) {
        case Kind::CannotOpen: return "Could not open " + name + ": the file is missing or not readable." + kept;
        case Kind::CannotRead: return "Could not read " + name + "." + kept;
        case Kind::TooLarge:
            return "Could not load " + name + ": the file is far too large to be a setup data file." + kept;
        case Kind::Empty: return "Could not load " + name + ": the file is empty." + kept;
        case Kind::MissingLine:
            return "Could not load " + name + ": the file ends before " + where + "; a setup data file has " +
                   std::to_string(kSetupFileLines) + " lines." + kept;
        case Kind::ValueCount: {
            const std::string expected =
                isBuoyLine(error.line) ? "4 numbers separated by commas are expected" : "one number is expected";
            // 0 fields read as "is empty", 1 as "holds 1 value", and any other count in the
            // plural.
            const std::string found = error.count == 0   ? " is empty"
                                      : error.count == 1 ? " holds 1 value"
                                                         : " holds " + std::to_string(error.count) + " values";
            return "Could not load " + name + ": " + where + found + " where " + expected + "." + kept;
        }
        case Kind::NotANumber: {
            const std::string field =
                isBuoyLine(error.line) ? "value " + std::to_string(error.value) + " of " + where : where;
            // An empty field gets its own wording; any other field is quoted through quotedField.
            const std::string problem = error.text.empty()
                                            ? " is empty where a number is expected."
                                            : " holds \"" + quotedField(error.text) + "\", which is not a number.";
            return "Could not load " + name + ": " + field + problem + kept;
        }
        case Kind::Absurd:
        case Kind::NoUniqueSolution:
        case Kind::Contradicts: return "Could not load " + name + ": " + calibrationFaultText(error) + "." + kept;
    }
    return "Could not load " + name + "." + kept;
}

// --- Calibration log ----------------------------------------------------------------

std::string calibrationLogRecord(const LocalDateTime& now, double currentGrid, MarkUnits units,
                                 const CalibrationFieldTexts& f) {
    // Only MarkUnits::Pixels gives "Pixels"; any other unit is written as "Twips". Values are
    // written exactly as typed on the screen, joined in pairs by two blanks.
    const std::string unit = units == MarkUnits::Pixels ? "Pixels" : "Twips";
    auto pair = [](const std::string& a, const std::string& b) { return a + "  " + b; };
    TextLines t;
    t.line(dateText(now) + " " + timeText(now) + " New Set-up now in place");
    t.line(f.fileDescription);
    t.line(f.description);
    t.line("Grid Number: " + numberText(currentGrid) + " ");
    t.line(" ");
    // Corner blocks follow the order upper left, lower left, upper right, lower right, each
    // followed by a line holding a single blank.
    t.line("Upper Left X,Y " + unit + ": " + pair(f.upperLeftX, f.upperLeftY));
    t.line("Upper Left X,Y Survey: " + pair(f.ulSurveyX, f.ulSurveyY));
    t.line(" ");
    t.line("Lower Left X,Y " + unit + ": " + pair(f.lowerLeftX, f.lowerLeftY));
    t.line("Lower Left X,Y Survey: " + pair(f.llSurveyX, f.llSurveyY));
    t.line(" ");
    t.line("Upper Right X,Y " + unit + ": " + pair(f.upperRightX, f.upperRightY));
    t.line("Upper Right X,Y Survey: " + pair(f.urSurveyX, f.urSurveyY));
    t.line(" ");
    t.line("Lower Right X,Y " + unit + ": " + pair(f.lowerRightX, f.lowerRightY));
    t.line("Lower Right X,Y Survey: " + pair(f.lrSurveyX, f.lrSurveyY));
    t.line(" ");
    t.line("Jump X,Y Survey: " + pair(f.jumpX, f.jumpY));
    t.line(" ");
    return t.str();
}

}  // namespace wl
