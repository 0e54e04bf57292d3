/*
 * Fills the per-speed wait table and gives the split range's dead-zone speeds; both switches use
 * the same n, so size 0 writes speeds 0..120 and 135..255 and leaves 121..134 as they were.
 */
#include "display/SpeedTable.h"
#include <cmath>

namespace display {

bool DeadZoneBounds(int deadZoneSize, int& low, int& high)
{
    switch (deadZoneSize) {
    case 0:
        low = 120;
        high = 136;
        return true;
    case 1:
        low = 104;
        high = 152;
        return true;
    case 2:
        low = 88;
        high = 168;
        return true;
    default: return false;
    }
}

void SpeedTable::build(int fullRangeSpeedControl, int deadZoneSize)
{
    // Any nonzero flag picks the full range, whatever the dead-zone size.
    if (fullRangeSpeedControl != 0) {
        for (int i = 0; i <= 255; ++i)
            ms[size_t(i)] = std::pow(1.025, i / 2.0);
        return;
    }
    int n = 0;
    double b = 0;
    switch (deadZoneSize) {
    case 0:
        n = 120;
        b = 1.02684141361;
        break;
    case 1:
        n = 104;
        b = 1.031438933;
        break;
    case 2:
        n = 88;
        b = 1.03677957;
        break;
    default: return; // a hand-edited size writes nothing
    }
    for (int i = 0; i <= n; ++i) {
        // With i = 0 this gives 0.75 ms at both speed 0 and speed 255, so the shortest waits sit
        // at the ends and grow toward the middle.
        ms[size_t(i)] = std::pow(b, i) - 0.25;
        ms[size_t(255 - i)] = ms[size_t(i)];
    }
}

} // namespace display
