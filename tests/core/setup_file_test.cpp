/*
 * Checks the 19-line setup data file that holds a calibration: four gate buoys with image and
 * survey positions, eight coefficients, a jump point and three trailing values. setupFileText
 * writes SetupData as CR LF text. parseSetupFile reads it back into a SetupFileRead that holds
 * either the data or one SetupFileError with a kind and a line. readSetupFile and writeSetupFile
 * do the same through files, and describe turns an error into a user message. The tests also cover
 * copying calibration values into grid records, into PassState and into the calibration log.
 */
#include "core/setup_file.h"

#include "core/number_text.h"
#include "golden.h"

#include "worked_example_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <unistd.h>
#include <vector>

namespace wl {
namespace {

namespace fs = std::filesystem;
using wl::testing::expectedFile;
using wl::testing::sameText;

// The coefficients that the four gate buoys of `v` solve to.
Coefficients solvedCoefficients(const CalibrationValues& v) {
    // Gate buoys 1 to 4 give image points and survey points in file order, and solveTransform maps
    // one set onto the other; the test fails if the buoys do not solve.
    std::array<PlanePoint, 4> image, course;
    for (int k = 1; k <= 4; ++k) {
        image[static_cast<std::size_t>(k - 1)] = {v.buoy(k).imageX, v.buoy(k).imageY};
        course[static_cast<std::size_t>(k - 1)] = {v.buoy(k).surveyX, v.buoy(k).surveyY};
    }
    const TransformSolution s = solveTransform(image, course);
    EXPECT_TRUE(s.solved());
    return s.coefficients;
}

// The content of setup_file_expected.ipt.
SetupData exampleSetup() {
    SetupData d;
    d.path = "/home/official/setups/Lake Ruth, north tower.ipt";
    d.description = "Camera 2, tower; gates re-surveyed";
    CalibrationValues& v = d.values;
    // Each buoy is image x, image y, survey x and survey y, in that order.
    v.buoy(UpperRight) = {7200, 3000, 0, 0};
    v.buoy(LowerRight) = {9000, 9500, 0, -259};
    v.buoy(UpperLeft) = {6000, 3000, 2.5, 0};
    v.buoy(LowerLeft) = {3000.5, 9500.25, 2.5, -259.05};
    // Solved from the four buoys (a file whose coefficients are not theirs does not load), to 15 digits.
    const double c[] = {-15.6650834614957,     .00245949378018653, -.000681090585282422, -1.82352680285928E-07,
                        -.000726487632802606, -705.668254434719,  0,                    .23522275147824};
    // Coefficients are stored from index 1.
    for (int i = 1; i <= 8; ++i) v.coefficients[i] = c[i - 1];
    v.jumpX = 1.25;
    v.jumpY = 123.4;
    v.trailing = trailingOfSave(1);
    return d;
}

// Expects every line, the last one included, to end in CR LF, as setupFileText and joinLines write
// them.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Joins the first count lines, each followed by end; a count larger than the list stops at its
// size.
std::string joinLines(const std::vector<std::string>& lines, std::size_t count, const char* end = "\r\n") {
    std::string text;
    for (std::size_t i = 0; i < count && i < lines.size(); ++i) text += lines[i] + end;
    return text;
}

// Replaces the 1-based line number line of the example file's text and leaves the others as they
// are.
std::string withLine(int line, const std::string& content) {
    auto lines = splitLines(setupFileText(exampleSetup()));
    lines[static_cast<std::size_t>(line - 1)] = content;
    return joinLines(lines, lines.size());
}

class SetupFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX with a unique name and creates the folder, so each test gets
        // a folder of its own.
        char pattern[] = "/tmp/wakeline-setup-XXXXXX";
        folder = ::mkdtemp(pattern);
    }
    void TearDown() override {
        // Passing an error_code keeps a failed cleanup from throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    fs::path folder;
};

TEST(SetupFile, TextIsByteExact) {
    EXPECT_TRUE(sameText(setupFileText(exampleSetup()), expectedFile("setup_file_expected.ipt")));
}

TEST(SetupFile, BuoyLineHasTheSpacingOfPrintedNumbers) {
    SetupData d = exampleSetup();
    d.values.buoy(1) = {7200, 3000, 0, -259};
    // A non-negative number gets a leading blank and a negative one puts its minus sign in that
    // place, and each number is followed by a blank, so -259 sits right after the comma.
    EXPECT_EQ(splitLines(setupFileText(d))[2], " 7200 , 3000 , 0 ,-259 ");
}

TEST(SetupFile, ExpectedFileLoadsToItsValuesWithCommasInPathAndDescription) {
    const SetupFileRead r = parseSetupFile(expectedFile("setup_file_expected.ipt"));
    ASSERT_TRUE(r.ok()) << describe(r.error, "setup_file_expected.ipt");
    // Commas inside the path and description lines stay part of the text.
    EXPECT_EQ(*r.data, exampleSetup());
}

TEST(SetupFile, LineEndsInsidePathOrDescriptionAreWrittenAsBlanks) {
    SetupData d = exampleSetup();
    // Each CR and each LF inside these fields is written as one blank, so "two\r\nlines" loads as
    // "two  lines" and the file keeps its 19 lines.
    d.description = "two\r\nlines";
    d.path = "a\nb";
    const SetupFileRead r = parseSetupFile(setupFileText(d));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.data->description, "two  lines");
    EXPECT_EQ(r.data->path, "a b");
}

TEST(SetupFile, EmptyDescriptionIsAnEmptyLineTwo) {
    SetupData d = exampleSetup();
    d.description.clear();
    const std::string text = setupFileText(d);
    EXPECT_EQ(splitLines(text)[1], "");
    const SetupFileRead r = parseSetupFile(text);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.data->description, "");
}

TEST(SetupFile, ReaderAcceptsEveryWayANumberCanBeWritten) {
    std::vector<std::string> lines = splitLines(setupFileText(exampleSetup()));
    lines[2] = "7200,3000.0,0.0,  -0 ";               // no blanks, trailing zeros
    lines[3] = "\t9.0E+03 , 9.5e3 , +0 , -2.59E+02";  // E notation, tab, plus sign
    lines[6] = "-015.66508346149570";                 // leading zero, trailing zero
    lines[7] = "0.00245949378018653";
    lines[9] = "-1.82352680285928D-07";               // D exponent
    lines[10] = "-7.26487632802606E-04   ";
    // Every spelling must read to the same double as the written text; -0 compares equal to 0.
    const SetupFileRead r = parseSetupFile(joinLines(lines, lines.size()));
    ASSERT_TRUE(r.ok()) << describe(r.error, "x.ipt");
    EXPECT_EQ(r.data->values, exampleSetup().values);
}

TEST(SetupFile, ReaderAcceptsOtherLineEndsAndIgnoresWhatFollowsLineNineteen) {
    const auto lines = splitLines(setupFileText(exampleSetup()));
    const std::string variants[] = {
        joinLines(lines, 19, "\n"),
        joinLines(lines, 19, "\r"),
        joinLines(lines, 19).substr(0, joinLines(lines, 19).size() - 2),  // no line end after line 19
        joinLines(lines, 19) + "notes typed later\r\n\r\n",
    };
    for (const auto& text : variants) {
        const SetupFileRead r = parseSetupFile(text);
        ASSERT_TRUE(r.ok()) << wl::testing::visible(text) << "\n" << describe(r.error, "x.ipt");
        EXPECT_EQ(*r.data, exampleSetup());
    }
}

TEST_F(SetupFileOnDisk, SaveAndLoadRestoreEveryValueTo15SignificantDigits) {
    SetupData d = exampleSetup();
    // These values have more digits than the file keeps, so they come back rounded to 15
    // significant digits.
    d.values.buoy(LowerLeft) = {3000.123456789012345, -15.000000000000002, 2.0 / 3.0, -259.1};
    // Coefficients of a solved calibration use all their digits.
    const Coefficients solved = solvedCoefficients(d.values);
    double c[8];
    for (int i = 1; i <= 8; ++i) d.values.coefficients[i] = c[i - 1] = solved[i];
    d.values.jumpX = 1.0 / 3.0;
    d.values.jumpY = -1.23456789012345678e-7;

    const fs::path file = folder / "grid.ipt";
    ASSERT_EQ(writeSetupFile(file, d), FileError::None);
    const SetupFileRead r = readSetupFile(file);
    ASSERT_TRUE(r.ok()) << describe(r.error, file);

    // A value passes when its loaded and saved forms print alike and differ by at most 5e-15 of
    // the saved value, the spread of 15 significant digits.
    auto same = [](double loaded, double saved, const char* what) {
        EXPECT_EQ(numberText(loaded), numberText(saved)) << what;
        EXPECT_LE(std::fabs(loaded - saved), 5e-15 * std::fabs(saved)) << what;
    };
    for (int k = 1; k <= 4; ++k) {
        same(r.data->values.buoy(k).imageX, d.values.buoy(k).imageX, "image x");
        same(r.data->values.buoy(k).imageY, d.values.buoy(k).imageY, "image y");
        same(r.data->values.buoy(k).surveyX, d.values.buoy(k).surveyX, "survey x");
        same(r.data->values.buoy(k).surveyY, d.values.buoy(k).surveyY, "survey y");
    }
    for (int i = 1; i <= 8; ++i) same(r.data->values.coefficients[i], c[i - 1], "coefficient");
    same(r.data->values.jumpX, d.values.jumpX, "jump x");
    same(r.data->values.jumpY, d.values.jumpY, "jump y");
    EXPECT_EQ(r.data->path, d.path);
    EXPECT_EQ(r.data->description, d.description);
}

TEST(SetupFile, NumbersAtTheEdgesOfTheRangeSaveAndLoadAgain) {
    constexpr double top = std::numeric_limits<double>::max();
    constexpr double tiny = std::numeric_limits<double>::denorm_min();
    SetupData d = exampleSetup();
    // The three carried values take any number; the calibration's own lie
    // within any picture and course, and its coefficients belong to its buoys.
    d.values.trailing = {top, -top, std::nextafter(top, 0.0)};
    d.values.jumpX = tiny;
    d.values.jumpY = -tiny;
    d.values.coefficients[7] = std::numeric_limits<double>::min();
    const SetupFileRead first = parseSetupFile(setupFileText(d));
    ASSERT_TRUE(first.ok()) << describe(first.error, "grid.ipt");
    // Written with 15 significant digits, the largest double loads as 1.79769313486231e308, not as
    // itself, and the smallest denormal loads as -4.94065645841247e-324.
    EXPECT_EQ(first.data->values.trailing[0], 1.79769313486231e308);
    EXPECT_EQ(first.data->values.trailing[1], -1.79769313486231e308);
    EXPECT_EQ(first.data->values.jumpY, -4.94065645841247e-324);
    EXPECT_EQ(first.data->values.coefficients[7], 2.2250738585072e-308);
    // A file that loaded saves to the same text, and loads to the same values.
    EXPECT_EQ(setupFileText(*first.data), setupFileText(d));
    const SetupFileRead second = parseSetupFile(setupFileText(*first.data));
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(*second.data, *first.data);
}

struct BrokenCase {
    const char* name;
    std::string text;
    SetupFileError::Kind kind;
    int line;
    const char* message;  // nullptr: not checked word for word
};

// Every broken text must be refused whole: no data, the expected kind and line, and a message that
// names the file and says the calibration is unchanged.
TEST(SetupFile, BrokenFilesAreRefusedWholeWithAMessageNamingTheLine) {
    using Kind = SetupFileError::Kind;
    const std::string good = setupFileText(exampleSetup());
    std::vector<BrokenCase> cases = {
        {"empty file", "", Kind::Empty, 0,
         "Could not load /data/grid.ipt: the file is empty. The current calibration is unchanged."},
        {"non-number in a coefficient", withLine(9, " abc "), Kind::NotANumber, 9,
         "Could not load /data/grid.ipt: line 9 (coefficient c3) holds \"abc\", which is not a number. "
         "The current calibration is unchanged."},
        {"number followed by text", withLine(7, "-15.5 cm"), Kind::NotANumber, 7, nullptr},
        {"two points in a number", withLine(12, " 1.2.3 "), Kind::NotANumber, 12, nullptr},
        {"number beyond the range of a double", withLine(10, " 1E+999 "), Kind::NotANumber, 10, nullptr},
        {"empty value on a buoy line", withLine(4, " 9000 ,, 0 ,-259 "), Kind::NotANumber, 4,
         "Could not load /data/grid.ipt: value 2 of line 4 (lower right buoy) is empty where a number is "
         "expected. The current calibration is unchanged."},
        {"text on a buoy line", withLine(5, " 6000 , 3000 , 2.5 , auto "), Kind::NotANumber, 5,
         "Could not load /data/grid.ipt: value 4 of line 5 (upper left buoy) holds \"auto\", which is not a "
         "number. The current calibration is unchanged."},
        {"five values on a buoy line", withLine(6, " 1 , 2 , 3 , 4 , 5 "), Kind::ValueCount, 6,
         "Could not load /data/grid.ipt: line 6 (lower left buoy) holds 5 values where 4 numbers separated by "
         "commas are expected. The current calibration is unchanged."},
        {"three values on a buoy line", withLine(3, " 7200 , 3000 , 0 "), Kind::ValueCount, 3, nullptr},
        {"two values on the jump point line", withLine(15, " 1.25 , 3 "), Kind::ValueCount, 15,
         "Could not load /data/grid.ipt: line 15 (jump point x) holds 2 values where one number is expected. "
         "The current calibration is unchanged."},
        {"empty jump point line", withLine(16, ""), Kind::ValueCount, 16,
         "Could not load /data/grid.ipt: line 16 (jump point y) is empty where one number is expected. "
         "The current calibration is unchanged."},
        {"blank buoy line", withLine(3, "   "), Kind::ValueCount, 3,
         "Could not load /data/grid.ipt: line 3 (upper right buoy) is empty where 4 numbers separated by commas "
         "are expected. The current calibration is unchanged."},
        {"one value on a buoy line", withLine(4, " 9000 "), Kind::ValueCount, 4,
         "Could not load /data/grid.ipt: line 4 (lower right buoy) holds 1 value where 4 numbers separated by "
         "commas are expected. The current calibration is unchanged."},
        {"nineteen empty lines", joinLines(std::vector<std::string>(19, ""), 19),
         Kind::ValueCount, 3, nullptr},
        {"text as grid slot", withLine(19, "Grid 1"), Kind::NotANumber, 19, nullptr},
        {"quoted number", withLine(17, "\"10\""), Kind::NotANumber, 17, nullptr},
        {"a picture chosen by mistake", std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\r\n\xff\xff\xff\r\n", 20),
         Kind::MissingLine, 3, nullptr},
    };
    const auto lines = splitLines(good);
    // A file cut after kept lines, for each kept from 1 to 18, must name line kept + 1 as the
    // first missing one.
    for (std::size_t kept = 1; kept < 19; ++kept)
        cases.push_back({"truncated", joinLines(lines, kept), Kind::MissingLine, static_cast<int>(kept) + 1, nullptr});
    cases.push_back({"truncated before line 9", joinLines(lines, 8), Kind::MissingLine, 9,
                     "Could not load /data/grid.ipt: the file ends before line 9 (coefficient c3); a setup data "
                     "file has 19 lines. The current calibration is unchanged."});

    for (const auto& c : cases) {
        const SetupFileRead r = parseSetupFile(c.text);
        const std::string label = std::string(c.name) + " (line " + std::to_string(c.line) + ")";
        EXPECT_FALSE(r.ok()) << label;
        EXPECT_FALSE(r.data.has_value()) << label;
        EXPECT_EQ(r.error.kind, c.kind) << label;
        EXPECT_EQ(r.error.line, c.line) << label;
        const std::string message = describe(r.error, "/data/grid.ipt");
        // When no message is given, only the file name and the word unchanged are checked.
        if (c.message) {
            EXPECT_EQ(message, c.message) << label;
        }
        EXPECT_NE(message.find("/data/grid.ipt"), std::string::npos) << label;
        EXPECT_NE(message.find("unchanged"), std::string::npos) << label;
    }
}

// The worked example as a setup file: marks UR (7200, 3000), LR (9000, 9500),
// UL (6000, 3000), LL (3000, 9500) twips, the default survey, and the
// coefficients solved from them.
SetupData workedExampleSetup() {
    // The same buoys as exampleSetup except that the lower left buoy is at exactly 3000, 9500 and
    // -259.
    SetupData d;
    d.path = "/setups/lake.ipt";
    d.description = "north tower";
    d.values.buoy(UpperRight) = {7200, 3000, 0, 0};
    d.values.buoy(LowerRight) = {9000, 9500, 0, -259};
    d.values.buoy(UpperLeft) = {6000, 3000, 2.5, 0};
    d.values.buoy(LowerLeft) = {3000, 9500, 2.5, -259};
    d.values.coefficients = solvedCoefficients(d.values);
    // Each coefficient is replaced by what its written text reads back as, so this setup equals
    // what a loaded file holds and the equality checks after a load can be exact.
    for (int i = 1; i <= 8; ++i) d.values.coefficients[i] = readNumber(numberText(d.values.coefficients[i]));  // as written
    d.values.jumpX = 1.25;
    d.values.jumpY = 123.4;
    d.values.trailing = trailingOfSave(1);
    return d;
}

struct NoCalibrationCase {
    const char* name;
    std::function<void(CalibrationValues&)> change;
    SetupFileError::Kind kind;
    int line;
    // The words are compared only as the start of the message, so any detail after them is left
    // free.
    std::string words;  // what the message says after "Could not load /data/grid.ipt: "
};

TEST(SetupFile, FilesWhoseValuesAreNoCalibrationAreRefusedNamingTheLine) {
    using Kind = SetupFileError::Kind;
    const SetupData good = workedExampleSetup();
    ASSERT_TRUE(parseSetupFile(setupFileText(good)).ok());
    // Coefficients solved from marks that form a different rectangle, used to give the worked
    // example coefficients that belong to other buoys.
    const Coefficients rectangle = [] {
        CalibrationValues r;
        r.buoy(UpperRight) = {9000, 3000, 0, 0};
        r.buoy(LowerRight) = {9000, 9000, 0, -259};
        r.buoy(UpperLeft) = {3000, 3000, 2.5, 0};
        r.buoy(LowerLeft) = {3000, 9000, 2.5, -259};
        return solvedCoefficients(r);
    }();
    const std::vector<NoCalibrationCase> cases = {
        {"four gate buoys at one point",
         [](CalibrationValues& v) {
             for (GateBuoyValues& b : v.buoys) b.imageX = 6000, b.imageY = 5000;
         },
         Kind::NoUniqueSolution, 3,
         "the four gate buoys have no unique solution: line 3 (upper right buoy) and line 4 (lower right buoy) are "
         "marked at the same image position"},
        {"a buoy at 1E+300", [](CalibrationValues& v) { v.buoy(UpperLeft).imageX = 1e300; }, Kind::Absurd, 5,
         "value 1 of line 5 (upper left buoy) is 1E+300, beyond any picture (image positions lie within 1000000 twips "
         "of the picture's corner)"},
        {"a survey value of 1.7E+308", [](CalibrationValues& v) { v.buoy(LowerLeft).surveyY = 1.7e308; }, Kind::Absurd,
         6,
         "value 4 of line 6 (lower left buoy) is 1.7E+308, beyond any course (survey positions lie within 10000 m of "
         "the course's origin)"},
        {"buoys that contradict their coefficients", [&](CalibrationValues& v) { v.coefficients = rectangle; },
         Kind::Contradicts, 0, "the coefficients on lines 7 to 14 do not belong to the four gate buoys"},
        {"a coefficient edited by hand", [](CalibrationValues& v) { v.coefficients[1] += 0.05; }, Kind::Contradicts, 0,
         "the coefficients on lines 7 to 14 do not belong to the four gate buoys"},
        {"coefficients never solved (all 0)", [](CalibrationValues& v) { v.coefficients = {}; }, Kind::Contradicts, 3,
         "the coefficients on lines 7 to 14 do not belong to the four gate buoys: they place the survey position of "
         "line 3 (upper right buoy) at no image position at all, where the buoys allow half a pixel"},
        {"three marks on one line",
         [](CalibrationValues& v) {
             v.buoy(UpperRight).imageX = 3000, v.buoy(UpperRight).imageY = 3000;
             v.buoy(LowerRight).imageX = 6000, v.buoy(LowerRight).imageY = 6000;
             v.buoy(UpperLeft).imageX = 9000, v.buoy(UpperLeft).imageY = 9000;
         },
         Kind::NoUniqueSolution, 3,
         "the four gate buoys have no unique solution: line 3 (upper right buoy), line 4 (lower right buoy) and line 5 "
         "(upper left buoy) are marked on one straight line"},
        {"every buoy surveyed at one point",
         [](CalibrationValues& v) {
             for (GateBuoyValues& b : v.buoys) b.surveyX = b.surveyY = 0;
         },
         Kind::NoUniqueSolution, 3,
         "the four gate buoys have no unique solution: line 3 (upper right buoy) and line 4 (lower right buoy) have "
         "the same survey position"},
        {"a buoy far above the picture", [](CalibrationValues& v) { v.buoy(LowerRight).imageY = -2e6; }, Kind::Absurd, 4,
         "value 2 of line 4 (lower right buoy) is -2000000, beyond any picture"},
        {"a coefficient of 1E+13", [](CalibrationValues& v) { v.coefficients[3] = 1e13; }, Kind::Absurd, 9,
         "line 9 (coefficient c3) is 10000000000000, beyond any calibration"},
        {"a jump point 50 km away", [](CalibrationValues& v) { v.jumpY = 5e4; }, Kind::Absurd, 16,
         "line 16 (jump point y) is 50000, beyond any course"},
    };
    for (const auto& c : cases) {
        // Each case changes a fresh copy of the good setup, so no change carries over into the
        // next case.
        SetupData d = good;
        c.change(d.values);
        const SetupFileRead r = parseSetupFile(setupFileText(d));
        if (r.ok()) {
            ADD_FAILURE() << c.name << ": loads";
            continue;
        }
        EXPECT_EQ(r.error.kind, c.kind) << c.name;
        if (c.line != 0) {
            EXPECT_EQ(r.error.line, c.line) << c.name;
        }
        // Whatever the kind, the named line lies between 3 and 16, which covers the buoy,
        // coefficient and jump lines.
        EXPECT_GE(r.error.line, 3) << c.name;
        EXPECT_LE(r.error.line, 16) << c.name;
        const std::string message = describe(r.error, "/data/grid.ipt");
        const std::string start = "Could not load /data/grid.ipt: " + c.words;
        EXPECT_EQ(message.substr(0, start.size()), start) << c.name << "\n" << message;
        EXPECT_NE(message.find("line " + std::to_string(r.error.line)), std::string::npos) << c.name << "\n" << message;
        EXPECT_TRUE(message.ends_with(". The current calibration is unchanged.")) << c.name << "\n" << message;
    }
}

TEST(SetupFile, CoefficientsWithinHalfAPixelOfTheBuoysLoadExactlyAsWritten) {
    // The coefficients stay those of the worked example; the upper left mark moves.
    for (const double shift : {0.0, 7.0, 7.4, 7.6, 15.0}) {
        SetupData d = workedExampleSetup();
        d.values.buoy(UpperLeft).imageY += shift;
        const std::string text = setupFileText(d);
        const SetupFileRead r = parseSetupFile(text);
        if (shift < 7.5) {
            ASSERT_TRUE(r.ok()) << shift << ": " << describe(r.error, "grid.ipt");
            // A loaded file keeps its own values and is not solved again, so saving it gives back
            // its exact text.
            EXPECT_EQ(*r.data, d) << "the file's own values, not solved ones";
            EXPECT_EQ(setupFileText(*r.data), text);
        } else {
            ASSERT_FALSE(r.ok()) << shift;
            EXPECT_EQ(r.error.kind, SetupFileError::Kind::Contradicts);
            EXPECT_EQ(r.error.line, 5) << "the upper left buoy";
            EXPECT_NEAR(r.error.twips, shift, 1e-6);
        }
    }
}

TEST_F(SetupFileOnDisk, UnreadableOrOversizedFilesAreRefused) {
    EXPECT_EQ(readSetupFile(folder / "missing.ipt").error.kind, SetupFileError::Kind::CannotOpen);
    // A missing file and a folder both report CannotOpen.
    EXPECT_EQ(readSetupFile(folder).error.kind, SetupFileError::Kind::CannotOpen) << "a folder";

    const fs::path video = folder / "pass.avi";
    // A file one byte over kMaxSetupFileBytes is refused as TooLarge, even though its content is
    // plain x characters.
    ASSERT_EQ(writeFileAtomically(video, std::string(kMaxSetupFileBytes + 1, 'x')), FileError::None);
    const SetupFileRead r = readSetupFile(video);
    EXPECT_EQ(r.error.kind, SetupFileError::Kind::TooLarge);
    EXPECT_EQ(describe(r.error, video), "Could not load " + video.string() +
                                            ": the file is far too large to be a setup data file. "
                                            "The current calibration is unchanged.");
}

TEST(GridRecord, CalibrationValuesFillFieldsThreeToThirtyOne) {
    CalibrationValues v = exampleSetup().values;
    v.trailing = kTrailingOfComplete;
    GridRecord record;
    // The sentinels in fields 0, 2, 32 and 40 show that storing writes only fields 3 to 31.
    record[0] = -1, record[2] = -2, record[32] = -3, record[40] = -4;
    storeInGridRecord(record, v);

    EXPECT_EQ(record[3], 7200);     // buoy 1 image x
    EXPECT_EQ(record[6], 0);        // buoy 1 survey y
    EXPECT_EQ(record[8], 9500);     // buoy 2 image y
    EXPECT_EQ(record[15], 3000.5);  // buoy 4 image x
    EXPECT_EQ(record[18], -259.05); // buoy 4 survey y
    EXPECT_EQ(record[19], -15.6650834614957);  // c1
    EXPECT_EQ(record[26], .23522275147824);    // c8
    // Fields 27 and 28 take the jump point, and fields 29 to 31 take the three trailing values.
    EXPECT_EQ(record[27], 1.25);
    EXPECT_EQ(record[28], 123.4);
    EXPECT_EQ(record[29], 10);
    EXPECT_EQ(record[30], 2);
    EXPECT_EQ(record[31], 5);
    EXPECT_EQ(record[0], -1);
    EXPECT_EQ(record[2], -2);
    EXPECT_EQ(record[32], -3);
    EXPECT_EQ(record[40], -4);
    // Reading the record back gives the same values that were stored.
    EXPECT_EQ(readGridRecord(record), v);
    EXPECT_EQ(readGridRecord(GridRecord{}), (CalibrationValues{{}, {}, 0, 0, {0, 0, 0}}))
        << "a never-filled slot reads as zeros";
}

TEST(GridRecord, ApplyingACalibrationSetsBuoysMarksCoefficientsAndBothJumpCopies) {
    PassState s;
    // JumpSurveyX starts at 99, so the test shows that applyCalibration overwrites it.
    s.JumpSurveyX = 99;
    const CalibrationValues v = exampleSetup().values;
    applyCalibration(s, v);
    EXPECT_EQ(s.BuoyImageX[UpperRight], 7200);
    EXPECT_EQ(s.BuoySurveyY[LowerLeft], -259.05);
    EXPECT_EQ(s.TransformCoefficients, v.coefficients);
    EXPECT_EQ(s.StoredJumpSurveyX, 1.25);
    EXPECT_EQ(s.JumpSurveyX, 1.25);
    EXPECT_EQ(s.JumpSurveyY, 123.4);
    // The marks follow the corner-to-buoy map: upper left takes buoy 3's image position and lower
    // left takes buoy 4's.
    EXPECT_EQ(s.mark(Corner::UpperLeft), (MarkPosition{6000, 3000}));
    EXPECT_EQ(s.mark(Corner::UpperRight), (MarkPosition{7200, 3000}));
    EXPECT_EQ(s.mark(Corner::LowerLeft), (MarkPosition{3000.5, 9500.25}));
    EXPECT_EQ(s.mark(Corner::LowerRight), (MarkPosition{9000, 9500}));

    // Saving reads the same values back out, with the trailing values of the writer.
    EXPECT_EQ(workingCalibration(s, trailingOfSave(1)), v);
    EXPECT_EQ(workingCalibration(s, kTrailingOfComplete).trailing, kTrailingOfComplete);
}


TEST(CalibrationLog, RecordOfALoadUsesTwipsLabelsAndTheFieldTextsAsTheyStand) {
    // The record lists the corners as upper left, lower left, upper right, lower right, not in
    // file order. Each corner has a Twips line and a Survey line followed by a blank line, and the
    // date is month-day-year.
    const std::string expected =
        "03-07-2026 14:05:09 New Set-up now in place\r\n"
        "C:\\WAKELINE\\LAKE.IPT\r\n"
        "north tower\r\n"
        "Grid Number:  1 \r\n"
        " \r\n"
        "Upper Left X,Y Twips:  6000   3000\r\n"
        "Upper Left X,Y Survey:  2.5   0\r\n"
        " \r\n"
        "Lower Left X,Y Twips:  3000   9500\r\n"
        "Lower Left X,Y Survey:  2.5  -259\r\n"
        " \r\n"
        "Upper Right X,Y Twips:  7200   3000\r\n"
        "Upper Right X,Y Survey:  0   0\r\n"
        " \r\n"
        "Lower Right X,Y Twips:  9000   9500\r\n"
        "Lower Right X,Y Survey:  0  -259\r\n"
        " \r\n"
        "Jump X,Y Survey:  1.25   123.4\r\n"
        " \r\n";
    // The field texts go into the record as they stand, and 1 is the grid number.
    EXPECT_TRUE(sameText(calibrationLogRecord({2026, 3, 7, 14, 5, 9}, 1, MarkUnits::Twips, test::workedExampleFieldTexts()), expected));
}

TEST(CalibrationLog, RecordOfCompleteUsesPixelsLabels) {
    CalibrationFieldTexts f;  // a fresh screen: marks "auto", jump fields as first shown
    f.upperLeftX = f.upperLeftY = f.upperRightX = f.upperRightY = "auto";
    f.lowerLeftX = f.lowerLeftY = f.lowerRightX = f.lowerRightY = "auto";
    f.ulSurveyX = "2.5", f.ulSurveyY = "0", f.urSurveyX = "0", f.urSurveyY = "0";
    f.llSurveyX = "2.5", f.llSurveyY = "-259", f.lrSurveyX = "0", f.lrSurveyY = "-259";
    f.jumpX = "jump x", f.jumpY = "jump y";
    f.fileDescription = "No File";
    // A Pixels record labels each mark line Pixels and writes the field texts, "auto" included, as
    // they stand; it still has 19 lines.
    const std::string record = calibrationLogRecord({2026, 12, 7, 9, 41, 3}, 1, MarkUnits::Pixels, f);
    const auto lines = splitLines(record);
    ASSERT_EQ(lines.size(), 19u);
    EXPECT_EQ(lines[0], "12-07-2026 09:41:03 New Set-up now in place");
    EXPECT_EQ(lines[1], "No File");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "Grid Number:  1 ");
    EXPECT_EQ(lines[5], "Upper Left X,Y Pixels: auto  auto");
    EXPECT_EQ(lines[8], "Lower Left X,Y Pixels: auto  auto");
    EXPECT_EQ(lines[11], "Upper Right X,Y Pixels: auto  auto");
    EXPECT_EQ(lines[14], "Lower Right X,Y Pixels: auto  auto");
    EXPECT_EQ(lines[17], "Jump X,Y Survey: jump x  jump y");
    EXPECT_EQ(lines[18], " ");
}

}  // namespace
}  // namespace wl
