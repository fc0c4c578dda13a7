// The check of a calibration against further buoys: the standard positions,
// the residuals and their RMS, and the side file.
#include "core/check_buoys.h"

#include "core/pass_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace wl {
namespace {

TEST(CheckBuoys, StandardPositions) {
    const std::vector<CheckBuoy> buoys = standardCheckBuoys();
    ASSERT_EQ(buoys.size(), 18u);
    struct Row {
        std::size_t index;
        const char* name;
        double x, y;
    };
    // Guide buoys 1.15 m either side of the centre line; skier buoys 11.5 m
    // out, on the side of larger x at 27, 109 and 191 m.
    const Row rows[] = {
        {0, "Right guide 27 m", 0.1, -27},   {1, "Left guide 27 m", 2.4, -27},
        {2, "Skier buoy 27 m", 12.75, -27},  {5, "Skier buoy 68 m", -10.25, -68},
        {8, "Skier buoy 109 m", 12.75, -109}, {12, "Right guide 191 m", 0.1, -191},
        {16, "Left guide 232 m", 2.4, -232}, {17, "Skier buoy 232 m", -10.25, -232},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(buoys[r.index].name, r.name);
        EXPECT_EQ(buoys[r.index].course, (PlanePoint{r.x, r.y}));
        EXPECT_FALSE(buoys[r.index].image);
    }
}

// The square calibration of the worked example: x = (9000 - X) · 2.5 / 6000,
// y = -(Y - 3000) · 259 / 6000.
// With `nearY` for the lower gate, y = -(Y - 3000) · 259 / (nearY - 3000).
Coefficients squareCalibration(double nearY = 9000) {
    auto state = std::make_unique<PassState>();
    const double marks[4][2] = {{9000, 3000}, {9000, nearY}, {3000, 3000}, {3000, nearY}};
    const double survey[4][2] = {{0, 0}, {0, -259}, {2.5, 0}, {2.5, -259}};
    for (int k = 1; k <= 4; ++k) {
        state->BuoyImageX[k] = marks[k - 1][0];
        state->BuoyImageY[k] = marks[k - 1][1];
        state->BuoySurveyX[k] = survey[k - 1][0];
        state->BuoySurveyY[k] = survey[k - 1][1];
    }
    EXPECT_TRUE(SolveTransform(*state).solved());
    return state->TransformCoefficients;
}

TEST(CheckBuoys, ResidualsAcrossAndAlongTheCourseAndTheirRms) {
    const Coefficients c = squareCalibration();
    std::vector<CheckBuoy> buoys = standardCheckBuoys();
    // Right guide 27 m sits at X = 9000 - 0.1 · 2400 = 8760; 120 twips to the
    // left is 0.05 m across. Left guide 27 m (X = 3240) clicked 360 twips to the
    // right: -0.15 m, flagged. Right guide 68 m clicked on its place but 60
    // twips low: 2.59 m along, nothing across.
    const double row27 = 3000 + 27 * 6000.0 / 259, row68 = 3000 + 68 * 6000.0 / 259;
    buoys[0].image = PlanePoint{8760 - 120, row27};
    buoys[1].image = PlanePoint{3240 + 360, row27};
    buoys[3].image = PlanePoint{8760, row68 + 60};
    const CalibrationCheck check = checkCalibration(c, buoys);
    ASSERT_EQ(check.residuals.size(), buoys.size());
    EXPECT_EQ(check.clicked, 3);
    EXPECT_EQ(check.flagged, 1);
    EXPECT_NEAR(check.residuals[0]->across, 0.05, 1e-9);
    EXPECT_FALSE(check.residuals[0]->flagged);
    EXPECT_NEAR(check.residuals[1]->across, -0.15, 1e-9);
    EXPECT_TRUE(check.residuals[1]->flagged);
    EXPECT_NEAR(check.residuals[3]->across, 0.0, 1e-9);
    EXPECT_NEAR(check.residuals[3]->along, -2.59, 1e-9);
    EXPECT_FALSE(check.residuals[3]->flagged);
    EXPECT_FALSE(check.residuals[2]);
    EXPECT_NEAR(check.rmsAcross, std::sqrt((0.05 * 0.05 + 0.15 * 0.15) / 3), 1e-9);
    // Exactly 0.10 m across is not over the limit.
    buoys[1].image = PlanePoint{3240 + 240, row27};
    EXPECT_FALSE(checkCalibration(c, buoys).residuals[1]->flagged);
    // Nothing clicked: no RMS. A click on the horizon of a calibration maps nowhere.
    EXPECT_EQ(checkCalibration(c, standardCheckBuoys()).rmsAcross, 0.0);
    Coefficients horizon{};
    horizon[5] = -1.0 / 3000;  // D = 1 - Y / 3000 is 0 on row 3000
    std::vector<CheckBuoy> one{{"on the horizon", {0, 0}, PlanePoint{100, 3000}}};
    EXPECT_EQ(checkCalibration(horizon, one).clicked, 0);
}

// A click on the next station's buoy is tens of metres off along the course
// while it may fit across; metres along beyond what the picture's rows allow
// mark it as probably on another buoy.
TEST(CheckBuoys, AClickMetresAlongTheCourseIsProbablyOnAnotherBuoy) {
    const Coefficients c = squareCalibration();  // one pixel row: 15 · 259 / 6000 = 0.6475 m along
    const auto row = [](double station, double rows = 6000) { return 3000 + station * rows / 259; };
    std::vector<CheckBuoy> buoys = standardCheckBuoys();
    buoys[7].image = PlanePoint{3240, row(150)};     // "Left guide 109 m" clicked on the 150 m one
    buoys[0].image = PlanePoint{8760, row(27 + 6)};  // "Right guide 27 m" 6 m along
    buoys[1].image = PlanePoint{3240, row(27 - 4.9)};  // "Left guide 27 m" 4.9 m along
    CalibrationCheck check = checkCalibration(c, buoys);
    EXPECT_NEAR(check.residuals[7]->along, -41, 1e-9);
    EXPECT_NEAR(check.residuals[7]->across, 0, 1e-9);
    EXPECT_TRUE(check.residuals[7]->wrongBuoy);
    EXPECT_FALSE(check.residuals[7]->flagged);
    EXPECT_TRUE(check.residuals[0]->wrongBuoy);
    EXPECT_FALSE(check.residuals[1]->wrongBuoy);
    EXPECT_NEAR(check.residuals[0]->rowSpan, 15 * 259 / 6000.0, 1e-9);
    EXPECT_EQ(check.wrongBuoys, 2);
    EXPECT_EQ(check.flagged, 0);

    // A coarse picture, one row 2.59 m along: 6 m is within three rows, 8 m is not.
    const Coefficients coarse = squareCalibration(4500);
    buoys = standardCheckBuoys();
    buoys[0].image = PlanePoint{8760, row(27 + 6, 1500)};
    buoys[1].image = PlanePoint{3240, row(27 + 8, 1500)};
    check = checkCalibration(coarse, buoys);
    EXPECT_NEAR(check.residuals[0]->rowSpan, 2.59, 1e-9);
    EXPECT_FALSE(check.residuals[0]->wrongBuoy);
    EXPECT_TRUE(check.residuals[1]->wrongBuoy);
    EXPECT_EQ(check.wrongBuoys, 1);
}

TEST(CheckBuoysFile, LayoutAndRoundTrip) {
    std::vector<CheckBuoy> buoys = standardCheckBuoys();
    buoys.resize(3);
    buoys[0].image = PlanePoint{5412, 3060.5};
    buoys[2].name = "Skier buoy, far end  (moved)";
    buoys[2].course.x = 12.7;
    EXPECT_EQ(checkBuoysFileText(buoys),
              "Wakeline check buoys 1\r\n"
              "buoy 0.1 -27 5412 3060.5 Right guide 27 m\r\n"
              "buoy 2.4 -27 - - Left guide 27 m\r\n"
              "buoy 12.7 -27 - - Skier buoy, far end  (moved)\r\n");
    const CheckBuoysRead read = parseCheckBuoysFile(checkBuoysFileText(buoys));
    ASSERT_TRUE(read.buoys) << read.error;
    EXPECT_EQ(*read.buoys, buoys);
    // Numbers that need every digit come back bit for bit; LF line ends read too.
    buoys[1].image = PlanePoint{0.1 + 0.2, -1e-300};
    std::string lf = checkBuoysFileText(buoys);
    std::erase(lf, '\r');
    EXPECT_EQ(*parseCheckBuoysFile(lf).buoys, buoys);
    // A line end inside a name would break the file; it is written as a blank.
    buoys[0].name = "two\r\nlines";
    EXPECT_EQ(parseCheckBuoysFile(checkBuoysFileText(buoys)).buoys->at(0).name, "two  lines");
    EXPECT_EQ(checkBuoysPath("/data/lake/grid.ipt"), std::filesystem::path("/data/lake/grid.check.txt"));
    EXPECT_EQ(checkBuoysPath("grid"), std::filesystem::path("grid.check.txt"));
}

TEST(CheckBuoysFile, DamagedFilesAreRefusedWithTheLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"", "line 1: not a Wakeline check buoy file"},
        {"Wakeline check buoys 2\r\n", "line 1: not a Wakeline check buoy file"},
        {"Wakeline check buoys 1\r\nbuoy 1 2 - - a\r\nbouy 1 2 - - b\r\n", "line 3: expected \"buoy x y X Y name\""},
        {"Wakeline check buoys 1\r\nbuoy 1 abc - - a\r\n", "line 2: the course position is not two numbers"},
        {"Wakeline check buoys 1\r\nbuoy 1 nan - - a\r\n", "line 2: the course position is not two numbers"},
        {"Wakeline check buoys 1\r\nbuoy 1 2 3 - a\r\n",
         "line 2: the picture position is neither two numbers nor \"- -\""},
        {"Wakeline check buoys 1\r\nbuoy 1 2\r\n", "line 2: the picture position is neither two numbers nor \"- -\""},
    };
    for (const Case& c : cases) {
        const CheckBuoysRead r = parseCheckBuoysFile(c.text);
        EXPECT_FALSE(r.buoys) << c.text;
        EXPECT_EQ(r.error, c.error) << c.text;
    }
    // A header alone is an empty list; blank lines are skipped.
    EXPECT_TRUE(parseCheckBuoysFile("Wakeline check buoys 1\r\n\r\n").buoys->empty());
}

TEST(CheckBuoysFile, WrittenAndReadOnDisk) {
    const auto folder = std::filesystem::temp_directory_path() / ("wl_check_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto path = checkBuoysPath(folder / "grid.ipt");
    std::vector<CheckBuoy> buoys = standardCheckBuoys();
    buoys[4].image = PlanePoint{100, 200};
    ASSERT_EQ(writeCheckBuoysFile(path, buoys), FileError::None);
    const CheckBuoysFileRead r = readCheckBuoysFile(path);
    EXPECT_EQ(r.fileError, FileError::None);
    ASSERT_TRUE(r.read.buoys);
    EXPECT_EQ(*r.read.buoys, buoys);
    EXPECT_EQ(readCheckBuoysFile(folder / "missing.check.txt").fileError, FileError::CannotOpen);
    {
        std::ofstream big(folder / "big.check.txt", std::ios::binary);
        big << std::string(kMaxCheckBuoysFileBytes + 1, 'x');
    }
    const CheckBuoysFileRead big = readCheckBuoysFile(folder / "big.check.txt");
    EXPECT_FALSE(big.read.buoys);
    EXPECT_EQ(big.read.error, "far larger than a check buoy file");
    EXPECT_EQ(writeCheckBuoysFile(folder / "no such folder" / "x.check.txt", buoys), FileError::CannotCreate);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace wl
