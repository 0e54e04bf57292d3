// Whole numbers are rounded the way the stored files were written: halves to
// the even neighbour, never away from zero.
#include "platform/Rounding.h"

#include <gtest/gtest.h>
#include <limits>

TEST(Rounding, HalvesGoToTheEvenNeighbourAndTheRestToTheNearest)
{
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        double in;
        int out;
    };
    const Case cases[] = {
        // Ties both ways.
        {0.5, 0},
        {1.5, 2},
        {2.5, 2},
        {3.5, 4},
        {12.5, 12},
        {13.5, 14},
        {-0.5, 0},
        {-1.5, -2},
        {-2.5, -2},
        {-3.5, -4},
        // Not ties: the nearest.
        {2.4999999, 2},
        {2.5000001, 3},
        {-2.5000001, -3},
        {0.49, 0},
        {-0.51, -1},
        {7.0, 7},
        // Large values, still exact in a double.
        {1e9 + 0.5, 1000000000},
        {1e9 + 1.5, 1000000002},
        {2147483646.5, 2147483646},
        {-2147483647.5, kMin},
        {2147483647.0, kMax},
        {-2147483648.0, kMin},
        // Beyond the int range, infinities and NaN stay defined.
        {2147483647.5, kMax},
        {1e300, kMax},
        {kInf, kMax},
        {-1e300, kMin},
        {-kInf, kMin},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(platform::roundHalfEven(c.in), c.out);
    }
}
