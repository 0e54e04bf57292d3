#pragma once
#include <QString>
#include <cstdint>
#include <functional>

#include "platform/Clock.h"

namespace display {

// The pace of a timed run: the rows still to come arrive in steps spread
// evenly over the time that is left, so that the script's last row arrives
// when the chosen duration runs out.
//
// Every step has an absolute deadline measured from the run's start, so a
// late step or a slow frame never adds up: the steps due at any moment come
// from the clock, and a loop a little behind draws every step that is due
// before it presents. A pass that finds more steps due than a frame may
// move (a stall of the machine or of the display server) plans the rest
// again from that moment over the time left, so the end holds and the owed
// rows are spread instead of drawn at once (see CatchUp). From then on no
// plan goes quicker than CatchUp::kRate times the pace before the stall:
// when too little time is left for that, the end slips instead of the rest
// arriving in a jump. The plan counts steps, not rows (a turbo step moves
// two rows), is made again every 91 steps from the rows that are left, and
// again at once when the operator changes the duration. Plain state: every
// time is a counter reading passed in, so the fake clock drives it in
// tests.
class TimedPacing {
public:
    static constexpr int kReplanSteps = 91;

    // Steps that bring `rowsLeft` more rows in when a step moves
    // `stepPixels` rows and also shows the rows below the one it lands on.
    static int64_t stepsFor(int64_t rowsLeft, int stepPixels);

    // The timing set-up before a start: the duration and the rows between
    // the row shown last and the script's last row.
    void setUp(double durationSeconds, int64_t rowsLeft, int stepPixels,
               int64_t frequency = platform::Clock::kFrequency);
    // The run starts at `now`: step k is due k plan steps later.
    void start(int64_t now);
    bool started() const { return started_; }

    // Steps that are due at `now`, counted from the start (never more than
    // the plan holds).
    int64_t stepsDue(int64_t now) const;
    // Counter reading at which step k (1-based, counted from the start) is
    // due; the last step of the plan is due exactly at endTick().
    int64_t deadline(int64_t k) const;
    int64_t nextDeadline() const { return deadline(taken_ + 1); }
    bool nextIsLast() const { return taken_ + 1 >= anchorStep_ + planSteps_; }

    // One step was taken; `rowsLeft` rows are still to come after it. Every
    // 91st step plans the rest again from those rows; returns true then.
    bool stepTaken(int64_t rowsLeft);
    // Called at the start of every pass: when more steps are due at `now`
    // than a frame of `frameTicks` may move, the rest is planned again from
    // `now` over the time left, `rowsLeft` rows still to come, but never at
    // more than CatchUp::kRate times the pace before: with little or no
    // time left the rest keeps that pace and ends late. Returns true when
    // it planned again.
    bool catchUp(int64_t now, int64_t frameTicks, int64_t rowsLeft);
    // The operator set another duration: before the start it only replaces
    // the duration; during the run the rest is planned again at `now` from
    // the rows left and the time left of the new duration.
    void changeDuration(double seconds, int64_t now, int64_t rowsLeft);

    int64_t stepsTaken() const { return taken_; }
    int64_t stepsLeft() const;
    // Time per step of the present plan, in counts (0 when the run has
    // fallen behind and every step is due at once).
    double stepTicks() const { return stepTicks_; }
    int64_t durationTicks() const { return durationTicks_; }
    int64_t startTick() const { return startTick_; }
    int64_t endTick() const { return startTick_ + durationTicks_; }
    int replans() const { return replans_; }
    int64_t frequency() const { return frequency_; }

    // Seconds still to run: the steps left at `secondsPerStep` (a measured
    // rate), or at the plan's own rate while nothing was measured yet.
    double remainingSeconds(double secondsPerStep = 0) const;

private:
    // Plans the rest from `anchorTick` over the time left, no step shorter
    // than minStepTicks_ (with no time left and no such floor every step is
    // due at once).
    void planFrom(int64_t anchorTick, int64_t rowsLeft);

    int64_t frequency_ = platform::Clock::kFrequency;
    int stepPixels_ = 1;
    int64_t durationTicks_ = 0;
    bool started_ = false;
    int64_t startTick_ = 0;
    int64_t taken_ = 0;
    // The present plan: from anchorStep_ at anchorTick_, planSteps_ more
    // steps stepTicks_ apart.
    int64_t anchorStep_ = 0;
    int64_t anchorTick_ = 0;
    int64_t planSteps_ = 0;
    double stepTicks_ = 0;
    // After a stall: the shortest a step may be from then on, so a frame
    // never moves more than CatchUp allows (0: no floor).
    double minStepTicks_ = 0;
    // The plan's steps were held to minStepTicks_: its last step comes
    // after the end instead of at it.
    bool slipped_ = false;
    int replans_ = 0;
};

// The remaining clock: "mm:ss", or "h:mm:ss" from one hour on (whole seconds,
// rounded; never negative).
QString TimedClockText(double seconds);

// Waits on the clock until `deadline`, pumping events on every turn. While
// more than a millisecond or two remain it idles in the event loop (input
// ends the idling at once); the rest it sleeps in one sleep to the exact
// deadline, so a wait never spins. Returns false at once when `stop()`
// turns true (exit, reset, a new duration), true when the deadline came.
bool WaitForTick(platform::Clock& clock, int64_t deadline, const std::function<void()>& pump,
                 const std::function<bool()>& stop);

} // namespace display
