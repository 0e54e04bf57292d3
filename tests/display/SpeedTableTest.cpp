/*
 * Checks the speed table that build fills from a range mode and a dead-zone size. In one mode the
 * table rises steadily from 1.0 across all 256 indices. In the other it mirrors about the middle
 * around a zeroed band whose edges DeadZoneBounds reports. An unknown size, or an index outside
 * 0..255, yields zero.
 */
#include "display/SpeedTable.h"

#include <gtest/gtest.h>

using display::SpeedTable;

TEST(SpeedTable, FullRangeRisesByHalfPowersOf1025)
{
    SpeedTable t;
    t.build(1, 0);
    EXPECT_DOUBLE_EQ(t(0), 1.0);
    // Each index multiplies the value by the square root of 1.025: 1.025 to the power 127/2 is
    // about 4.80, and to the power 255/2 about 23.30.
    EXPECT_NEAR(t(127), 4.80, 0.005);
    EXPECT_NEAR(t(244), 20.34, 0.005);
    EXPECT_NEAR(t(255), 23.30, 0.005);
    for (int i = 1; i < 256; ++i)
        ASSERT_GT(t(i), t(i - 1)) << i;
}

TEST(SpeedTable, SplitRangeMirrorsEachDeadZoneSize)
{
    struct Case {
        int size, n;
        double atN;
        int low, high;
    };
    const Case cases[] = {
        {0, 120, 23.76, 120, 136},
        {1, 104, 24.76, 104, 152},
        {2, 88, 23.76, 88, 168},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        SpeedTable t;
        t.build(0, c.size);
        EXPECT_DOUBLE_EQ(t(0), 0.75);
        EXPECT_DOUBLE_EQ(t(255), 0.75);
        EXPECT_NEAR(t(c.n), c.atN, 0.005);
        EXPECT_DOUBLE_EQ(t(255 - c.n), t(c.n));
        // Only the dead band is zero: for size 0 that is indices 121 to 134.
        for (int i = c.n + 1; i < 255 - c.n; ++i)
            EXPECT_EQ(t(i), 0.0) << i;
        for (int i = 0; i <= c.n; ++i)
            ASSERT_DOUBLE_EQ(t(255 - i), t(i)) << i;

        int low = -1, high = -1;
        EXPECT_TRUE(display::DeadZoneBounds(c.size, low, high));
        EXPECT_EQ(low, c.low);
        EXPECT_EQ(high, c.high);
    }
    // The mirror is about 127.5, so the slowest moving speeds differ a little.
    SpeedTable t;
    t.build(0, 0);
    EXPECT_NEAR(t(119), 23.13, 0.005);
    EXPECT_NEAR(t(137), 22.52, 0.005);
}

TEST(SpeedTable, UnknownDeadZoneSizeWritesNothingAndKeepsBounds)
{
    SpeedTable t;
    t.build(0, 3);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(t(i), 0.0);
    // Preset so that any write by the refused call would show.
    int low = 120, high = 136;
    EXPECT_FALSE(display::DeadZoneBounds(3, low, high));
    EXPECT_EQ(low, 120);
    EXPECT_EQ(high, 136);
}

TEST(SpeedTable, SpeedOutsideTheTableWaitsNothing)
{
    SpeedTable t;
    t.build(1, 0);
    EXPECT_EQ(t(-1), 0.0);
    EXPECT_EQ(t(256), 0.0);
}
