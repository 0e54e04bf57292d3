#include "display/StepPacer.h"

namespace display {

int64_t StepPacer::schedule(int64_t stepStart, int64_t waitTicks)
{
    int64_t anchor = stepStart;
    if (paced_ && stepStart >= deadline_ && stepStart - deadline_ < kCatchUp)
        anchor = deadline_;
    deadline_ = anchor + waitTicks;
    paced_ = true;
    return deadline_;
}

int64_t StepPacer::wait(int64_t stepStart, int64_t waitTicks, const std::function<void()>& pump)
{
    schedule(stepStart, waitTicks);
    platform::Clock& clk = platform::clock();
    int64_t now = 0;
    for (;;) {
        if (pump)
            pump();
        now = clk.counter();
        const int64_t left = deadline_ - now;
        if (left <= 0)
            break;
        if (left > kSleepAbove)
            clk.sleepMicros(kSleepMicros);
    }
    // No pumping here: the gap is a handful of counts.
    while ((now = clk.counter()) - stepStart < kMinStepGap) {
    }
    return now;
}

} // namespace display
