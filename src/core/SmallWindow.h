#pragma once
#include <QImage>

namespace core {

// Shared pieces of the small title-less windows (the notice, the exit
// question): their animated icon strips and the paced frame wait.

// A strip of `frames` frames of w x h pixels side by side, `step` pixels
// apart, starting at x0, y0: a ring with one bright dot going round.
QImage makeIconStrip(int frames, int w, int h, int step, int x0, int y0, int stripW, int stripH);

// Waits until `seconds` have passed since `start` (a counter reading),
// pumping events; returns early as soon as stop() is true.
template <class Stop> bool waitPumping(long long start, double seconds, Stop stop);

// Scale factor of the small windows: twips per pixel / 15, so their size in
// pixels is the same on every screen.
double smallWindowFactor();

} // namespace core

#include "platform/Clock.h"
#include "platform/Pump.h"

namespace core {
template <class Stop> bool waitPumping(long long start, double seconds, Stop stop)
{
    auto& clk = platform::clock();
    const long long need = static_cast<long long>(seconds * platform::Clock::kFrequency);
    for (;;) {
        platform::pumpEvents();
        if (stop())
            return true;
        const long long now = clk.counter();
        if (now - start > need)
            return false;
        // Sleep in short slices so the wait does not spin the processor.
        if (need - (now - start) > 15000)
            clk.sleepMicros(500);
    }
}
} // namespace core
