#pragma once
#include "platform/Clock.h"

#include <cstdint>
#include <functional>

namespace display {

// Paces the scroll steps of a run on the injectable clock's counter.
//
// Steps of one continuous run keep a running schedule: each is due one wait
// after the one before, so the pace holds the intended rate however long a
// step's own drawing took. A step at most kCatchUp late still belongs to the
// same schedule (the steps that follow make the time up, so a short stall
// costs no speed); a later one, or any step after restart(), starts the
// schedule anew from its own copy. Loops call restart() whenever the run
// stood still or the screen was redrawn (a pause, a jump, a reversal).
//
// The wait busy-waits on the counter, pumping events through `pump`, and
// gives the processor away in slices of 0.5 ms while more than 1.5 ms
// remain; afterwards at least kMinStepGap counts separate the starts of two
// steps' copies.
class StepPacer {
public:
    static constexpr int64_t kCatchUp = platform::Clock::kFrequency / 10;
    static constexpr int64_t kMinStepGap = 100;
    static constexpr int64_t kSleepAbove = 15'000; // 1.5 ms
    static constexpr int64_t kSleepMicros = 500;

    // The counter reading at which the step whose copy started at
    // `stepStart` ends its wait of `waitTicks`; joins or restarts the
    // schedule as described above.
    int64_t schedule(int64_t stepStart, int64_t waitTicks);
    // schedule(), then the wait itself. Returns the counter's last reading.
    int64_t wait(int64_t stepStart, int64_t waitTicks, const std::function<void()>& pump);

    void restart() { paced_ = false; }
    bool scheduled() const { return paced_; }
    int64_t deadline() const { return deadline_; }

private:
    int64_t deadline_ = 0;
    bool paced_ = false;
};

} // namespace display
