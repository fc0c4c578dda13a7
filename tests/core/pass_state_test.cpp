/*
 * Checks that PassState starts from fixed values, that its fixed tables refuse indexes outside
 * their ranges by throwing IndexOutOfRange, and that grid record fields and gate buoys are
 * numbered in buoy order.
 */
#include "core/pass_state.h"

#include <gtest/gtest.h>

namespace wl {
namespace {

TEST(PassState, StartsWithTheInitialValuesOfEveryMember) {
    const PassState s;
    EXPECT_EQ(s.LineLength, 12.5);
    EXPECT_EQ(s.SetupValid, 0.0);
    EXPECT_EQ(s.MeasurementDone, 0.0);
    EXPECT_EQ(s.SampleCount, 0.0);
    EXPECT_EQ(s.CurrentBuoy, 0);
    EXPECT_EQ(s.SampleFrame[0], 0.0);
    EXPECT_EQ(s.Deviation[1500], 0.0);
    EXPECT_EQ(s.BuoyDeviation[6][50], 0.0);
    EXPECT_EQ(s.TransformCoefficients[8], 0.0);
    EXPECT_FALSE(s.GridSolved[1]);
    EXPECT_EQ(s.GridStore[3][40], 0.0);
    EXPECT_TRUE(s.ResultLogName.empty());
    for (Corner c : kCornerOrder) EXPECT_EQ(s.mark(c), MarkPosition{});
}

TEST(PassState, AnIndexBeyondAFixedRangeIsRefusedNotUndefined) {
    PassState s;
    // Each table checks its own range: -1 and 1501 fall outside Deviation, 51 and buoy 7 outside
    // BuoyDeviation, and 0 outside TransformCoefficients, which runs from 1 to 8.
    EXPECT_THROW(s.Deviation[1501], IndexOutOfRange);
    EXPECT_THROW(s.Deviation[-1], IndexOutOfRange);
    EXPECT_THROW(s.BuoyDeviation[1][51], IndexOutOfRange);
    EXPECT_THROW(s.BuoyDeviation[7][1], IndexOutOfRange);
    EXPECT_THROW(s.TransformCoefficients[0], IndexOutOfRange);
    EXPECT_THROW(s.GridSolved[4], IndexOutOfRange);
    // contains is asked of the table type itself, so a range can be checked without an instance.
    EXPECT_TRUE(decltype(s.SampleFrame)::contains(1500));
    EXPECT_FALSE(decltype(s.SampleFrame)::contains(1501));
}

TEST(PassState, GridRecordFieldsFollowTheBuoyOrder) {
    // Each buoy has four fields starting at field 3, so buoy 4 survey y is 3 + 4 * 3 + 3 = 18, and
    // the coefficients follow at fields 19 to 26.
    EXPECT_EQ(grid_field::buoyImageX(1), 3);
    EXPECT_EQ(grid_field::buoySurveyY(4), 18);
    EXPECT_EQ(grid_field::coefficient(1), 19);
    EXPECT_EQ(grid_field::coefficient(8), 26);
    // The corners map to gate buoys as upper right 1, lower right 2, upper left 3, lower left 4.
    EXPECT_EQ(gateBuoyOf(Corner::UpperLeft), 3);
    EXPECT_EQ(gateBuoyOf(Corner::UpperRight), 1);
    EXPECT_EQ(gateBuoyOf(Corner::LowerLeft), 4);
    EXPECT_EQ(gateBuoyOf(Corner::LowerRight), 2);
}

}  // namespace
}  // namespace wl
