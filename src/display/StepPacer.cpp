#include "display/StepPacer.h"

#include <algorithm>

namespace display {

int64_t StepPacer::schedule(int64_t stepStart, int64_t waitTicks)
{
    // A wait shorter than the gap between two copies cannot be kept anyway;
    // it also keeps the arithmetic clear of a zero wait.
    const int64_t w = std::max(waitTicks, kMinStepGap);
    lastStart_ = stepStart;
    if (!paced_) {
        anchor_ = stepStart;
        taken_ = 0;
    } else {
        const int64_t due = deadline();
        ++taken_;
        if (w != wait_) {
            anchor_ = stepStart - due > kSpeedJoin ? stepStart : due;
            taken_ = 0;
        }
    }
    wait_ = w;
    paced_ = true;
    return deadline();
}

int64_t StepPacer::owed(int64_t now) const
{
    if (!paced_ || now < deadline())
        return 0;
    return (now - anchor_) / wait_ - taken_;
}

int64_t StepPacer::wait(const std::function<void()>& pump)
{
    platform::Clock& clk = platform::clock();
    const int64_t due = deadline();
    int64_t now = 0;
    for (;;) {
        if (pump)
            pump();
        now = clk.counter();
        const int64_t left = due - now;
        if (left <= 0)
            break;
        if (left > kSleepAbove)
            clk.sleepMicros(kSleepMicros);
    }
    // No pumping here: the gap is a handful of counts.
    while ((now = clk.counter()) - lastStart_ < kMinStepGap) {
    }
    return now;
}

} // namespace display
