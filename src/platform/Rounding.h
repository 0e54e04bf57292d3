#pragma once
#include <cmath>
#include <limits>

namespace platform {

// A value rounded to the nearest whole number, a half to the even neighbour
// (2.5 -> 2, 3.5 -> 4, -2.5 -> -2). Half to even because the stored settings,
// scripts and layouts were written by a program that rounds that way, and our
// sizes must come out as its did. std::nearbyint rounds so in the default
// rounding mode, which the program never changes. A value beyond the int
// range saturates and NaN gives 0, instead of an undefined conversion.
inline int roundHalfEven(double v)
{
    if (std::isnan(v))
        return 0;
    const double r = std::nearbyint(v);
    if (r >= 2147483647.0)
        return std::numeric_limits<int>::max();
    if (r <= -2147483648.0)
        return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

} // namespace platform
