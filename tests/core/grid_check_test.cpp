/*
 * Checks grid_check's two ratios, each the horizontal gap between a pair of x texts as a
 * percentage of the screen width in twips (15 per pixel), and the warning that only the back ratio
 * raises below 100/6 percent. The case tables pin the threshold, the truncated percentage in the
 * warning words, mark texts that read as zero, and widths that leave nothing measured.
 */
#include "core/grid_check.h"

#include <gtest/gtest.h>

#include <optional>

namespace wl {
namespace {

struct GridCheckCase {
    const char* name;
    const char* upperRightX;
    const char* upperLeftX;
    const char* screenWidth;
    double backRatio;
    std::optional<std::string> warning;
};

TEST(GridCheck, BackRatioWarningBelowOneSixthOfTheScreen) {
    const GridCheckCase cases[] = {
        {"far gate of 1200 twips on 1024 pixels", " 7200", " 6000", "1024", 7.8125,
         "Warning - back ratio is  7% where  16% minimum is required"},
        {"swapped upper marks", " 6000", " 7200", "1024", 7.8125,
         "Warning - back ratio is  7% where  16% minimum is required"},
        {"between 16 and 100/6", " 8500", " 6000", "1024", 2500.0 * 100 / 15360,
         "Warning - back ratio is  16% where  16% minimum is required"},
        {"exactly 100/6", " 8560", " 6000", "1024", 100.0 / 6.0, std::nullopt},
        {"wide far gate", " 9000", " 3000", "1024", 6000.0 * 100 / 15360, std::nullopt},
        {"marks never placed", "auto", "auto", "1024", 0, "Warning - back ratio is  0% where  16% minimum is required"},
    };
    for (const auto& c : cases) {
        // The near gate is held at 9000 and 3000 so only the far marks vary: 1200 twips over 1024
        // x 15 = 15360 gives 7.8125 %, worded as 7; 2500 twips gives about 16.28 %, still under
        // 16.67, so it warns with 16.
        const GridCheck check = grid_check(" 9000", " 3000", c.upperRightX, c.upperLeftX, c.screenWidth);
        EXPECT_TRUE(check.measured) << c.name;
        EXPECT_EQ(check.backRatio, c.backRatio) << c.name;
        EXPECT_EQ(check.warning, c.warning) << c.name;
    }
}

TEST(GridCheck, FrontRatioIsTheNearGateShareAndIsNotTested) {
    // The near gap is 100 twips, about 0.65 %, yet no warning comes, because the far gap of 6000
    // twips is about 39 %.
    const GridCheck check = grid_check(" 3000", " 3100", " 9000", " 3000", "1024");
    EXPECT_EQ(check.frontRatio, 100.0 * 100 / 15360);
    EXPECT_FALSE(check.warning.has_value());
}

TEST(GridCheck, WarningWordsTruncateTheRatio) {
    EXPECT_EQ(backRatioWarning(12.7), "Warning - back ratio is  12% where  16% minimum is required");
    EXPECT_EQ(backRatioWarning(16.6), "Warning - back ratio is  16% where  16% minimum is required");
}

TEST(GridCheck, ScreenWidthThatReadsZeroGivesNoRatiosAndNoWarning) {
    for (const char* width : {"0", "", "auto", "-1024"}) {
        const GridCheck check = grid_check(" 9000", " 3000", " 7200", " 6000", width);
        EXPECT_FALSE(check.measured) << '"' << width << '"';
        EXPECT_EQ(check.frontRatio, 0) << '"' << width << '"';
        EXPECT_EQ(check.backRatio, 0) << '"' << width << '"';
        EXPECT_FALSE(check.warning.has_value()) << '"' << width << '"';
    }
}

}  // namespace
}  // namespace wl
