#pragma once
#include <array>
#include <cstddef>

namespace display {

// The wait in milliseconds between two scroll steps for every speed 0..255.
// Entries that build() does not name stay 0 for the whole run.
struct SpeedTable {
    std::array<double, 256> ms{};

    // The wait for `speed`; 0 for a speed outside 0..255.
    double at(int speed) const { return (speed >= 0 && speed < 256) ? ms[size_t(speed)] : 0.0; }
    double operator()(int speed) const { return at(speed); }

    // Full range: 1.025^(i/2) for every speed. Split range: b^i - 0.25 for
    // i = 0..n mirrored onto 255 - i, n and b chosen by the dead-zone size;
    // an unknown size writes nothing.
    void build(int fullRangeSpeedControl, int deadZoneSize);
    void clear() { ms.fill(0.0); }
};

// The split range's standing speeds for a dead-zone size: 0 -> 120..136,
// 1 -> 104..152, 2 -> 88..168. Returns false (and leaves low/high alone) for
// any other size.
bool DeadZoneBounds(int deadZoneSize, int& low, int& high);

} // namespace display
