#pragma once
#include "platform/Clock.h"

#include <algorithm>
#include <cstdint>
#include <functional>

namespace display {

// What the step schedules of both run loops do when steps fall behind the
// clock (a stall of the machine, of the display server, a slow paint): the
// text never jumps. A frame moves at most kRate times the rows it moves at
// the running speed, plus one, so rows owed are made up gently over the
// frames that follow instead of all at once.
//
// The untimed schedule makes owed steps up at no more than kRate times the
// running speed and forgives what is owed beyond kForgiveTicks of steps, so
// after a long freeze the text resumes where it stood. The timed schedule
// forgives nothing and keeps its end time where it can: a pass that finds
// more steps due than a frame may move plans the rest again from that moment
// over the time left, no quicker than kRate times the pace before, so with
// too little time left the end slips (TimedPacing).
struct CatchUp {
    static constexpr int kRate = 2;
    static constexpr int64_t kForgiveTicks = platform::Clock::kFrequency / 2;

    // The most steps one frame of `frameTicks` may move at `stepTicks` a step.
    static int64_t frameBound(int64_t frameTicks, double stepTicks);
};

// Paces the scroll steps of a run on the injectable clock's counter.
//
// A continuous run keeps one schedule, anchored on one moment: the i-th
// step after the anchor is due i waits later, so the rate over a stall
// holds. Steps the schedule owes after a stall are made up as CatchUp says:
// from the step that came late they are due half a wait apart (a catch-up
// line) until the schedule is back on the clock, and the schedule never
// lags the clock by more than half a second (what lies beyond is forgiven
// by moving the anchor on). A loop that wakes late draws every step due on
// the line, so a slow loop still catches up, but never more in one frame
// than CatchUp allows: the rest is due at the next frame.
//
// The schedule starts anew only on a real change. After restart() (the
// loops call it on a pause, a stop, a reversal, a jump) the next step
// anchors on its own start. A new wait (a speed change) anchors on the
// moment the step was due, so an on-time run loses nothing to it; a step
// more than kSpeedJoin late anchors on its own start instead, so rows owed
// at the old speed are not rushed through at the new one.
//
// The wait idles in the event loop until the next step is due, or until the
// next frame while a drawn step waits to be shown; input ends the idling at
// once. Afterwards at least kMinStepGap counts separate the starts of two
// steps' copies.
class StepPacer {
public:
    static constexpr int64_t kSpeedJoin = platform::Clock::kFrequency / 10;
    static constexpr int64_t kMinStepGap = 100;

    // The step whose copy started at `stepStart` was taken, `waitTicks`
    // before the next; joins or starts the schedule as described above.
    // Returns the counter reading at which the next step is due.
    int64_t schedule(int64_t stepStart, int64_t waitTicks);
    // Waits until the next step is due, pumping events (at least once, even
    // when it is due already). `wakeAt`, when given, names an earlier moment
    // to pump at (a frame to show). Returns the counter's last reading.
    int64_t wait(const std::function<void()>& pump, const std::function<int64_t()>& wakeAt = {});
    // schedule(), then wait().
    int64_t wait(int64_t stepStart, int64_t waitTicks, const std::function<void()>& pump,
                 const std::function<int64_t()>& wakeAt = {})
    {
        schedule(stepStart, waitTicks);
        return wait(pump, wakeAt);
    }

    // True when the next step is due at `now` already.
    bool behind(int64_t now) const { return paced_ && now >= deadline(); }
    // Steps the clock has reached at `now` that were not taken yet.
    int64_t owed(int64_t now) const;

    void restart() { paced_ = false; }
    // The screen's frame: a step that far behind the catch-up line is a new
    // stall.
    void setFrameTicks(int64_t ticks) { frameTicks_ = std::max<int64_t>(1, ticks); }
    bool scheduled() const { return paced_; }
    // Counter reading at which the next step is due.
    int64_t deadline() const;

private:
    int64_t anchor_ = 0;    // when step 0 of the schedule was due
    int64_t taken_ = 0;     // steps taken since the anchor
    int64_t wait_ = 1;      // counts between two steps' due moments
    int64_t lastStart_ = 0; // start of the last step's copy
    bool paced_ = false;
    // The catch-up line: step k is due (k - catchTaken_) half waits after
    // catchAnchor_.
    bool catching_ = false;
    int64_t catchAnchor_ = 0;
    int64_t catchTaken_ = 0;
    int64_t frameTicks_ = platform::Clock::kFrequency / 60;
    int64_t frame_ = -1;  // the frame (counter / frameTicks_) of the last step
    int64_t inFrame_ = 0; // steps taken in it
    int64_t catchDue(int64_t k) const { return catchAnchor_ + (k - catchTaken_) * wait_ / CatchUp::kRate; }
};

} // namespace display
