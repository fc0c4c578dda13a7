/*
 * Checks two pieces of operator log text: the run banner, compared whole with a stored file, and
 * the start-time line, which joins the time, the skier name, the frame box text and the file path
 * and ends in CR LF.
 */
#include "core/operator_log.h"
#include "core/text_file.h"

#include <gtest/gtest.h>

namespace wl {
namespace {

TEST(OperatorLog, RunBannerIsSevenCrLfLines) {
    std::string expected;
    ASSERT_EQ(readWholeFile(std::string(WAKELINE_TEST_DATA) + "/RecordLog_banner.txt", expected), FileError::None);
    EXPECT_EQ(recordLogBanner({2026, 12, 7, 9, 41, 3}), expected);
}

TEST(OperatorLog, StartTimeLineKeepsTheFrameBoxTextAsItIs) {
    const LocalDateTime t{2026, 12, 7, 10, 15, 42};
    // The frame box text " 1034" keeps its leading blank, so two blanks come before 1034, and an
    // empty path still leaves "File: " in place.
    EXPECT_EQ(startTimeLine(t, "J. Doe", " 1034", "C:\\passes\\pass12.avi"),
              "10:15:42  J. Doe Start at:  1034 File: C:\\passes\\pass12.avi\r\n");
    EXPECT_EQ(startTimeLine(t, "Enter Skier Name", "7", ""), "10:15:42  Enter Skier Name Start at: 7 File: \r\n");
}

}  // namespace
}  // namespace wl
