#pragma once
#include "platform/Clock.h"

#include <cstdint>
#include <functional>

namespace display {

// Paces the scroll steps of a run on the injectable clock's counter.
//
// A continuous run keeps one schedule, anchored on one moment: the i-th
// step after the anchor is due i waits later. Which step is due therefore
// comes from the clock alone, however long a step's drawing, a paint or a
// stall of the display server took: a loop that fell behind asks behind()
// and draws every step that is due before it presents, so the text stands
// where the clock says and no stall costs speed.
//
// The schedule starts anew only on a real change. After restart() (the
// loops call it on a pause, a stop, a reversal, a jump) the next step
// anchors on its own start. A new wait (a speed change) anchors on the
// moment the step was due, so an on-time run loses nothing to it; a step
// more than kSpeedJoin late anchors on its own start instead, so rows owed
// at the old speed are not rushed through at the new one. A late step at
// the same speed never restarts anything.
//
// The wait busy-waits on the counter, pumping events through `pump`, and
// gives the processor away in slices of 0.5 ms while more than 1.5 ms
// remain; afterwards at least kMinStepGap counts separate the starts of two
// steps' copies.
class StepPacer {
public:
    static constexpr int64_t kSpeedJoin = platform::Clock::kFrequency / 10;
    static constexpr int64_t kMinStepGap = 100;
    static constexpr int64_t kSleepAbove = 15'000; // 1.5 ms
    static constexpr int64_t kSleepMicros = 500;

    // The step whose copy started at `stepStart` was taken, `waitTicks`
    // before the next; joins or starts the schedule as described above.
    // Returns the counter reading at which the next step is due.
    int64_t schedule(int64_t stepStart, int64_t waitTicks);
    // Waits until the next step is due, pumping on every turn (at least
    // once, even when it is due already). Returns the counter's last reading.
    int64_t wait(const std::function<void()>& pump);
    // schedule(), then wait().
    int64_t wait(int64_t stepStart, int64_t waitTicks, const std::function<void()>& pump)
    {
        schedule(stepStart, waitTicks);
        return wait(pump);
    }

    // True when the next step is due at `now` already.
    bool behind(int64_t now) const { return paced_ && now >= deadline(); }
    // Steps due at `now` that were not taken yet.
    int64_t owed(int64_t now) const;

    void restart() { paced_ = false; }
    bool scheduled() const { return paced_; }
    // Counter reading at which the next step is due.
    int64_t deadline() const { return anchor_ + (taken_ + 1) * wait_; }

private:
    int64_t anchor_ = 0;    // when step 0 of the schedule was due
    int64_t taken_ = 0;     // steps taken since the anchor
    int64_t wait_ = 1;      // counts between two steps' due moments
    int64_t lastStart_ = 0; // start of the last step's copy
    bool paced_ = false;
};

} // namespace display
