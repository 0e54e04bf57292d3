#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>

namespace platform {

// Time source for every wait and clock in the program. The performance counter
// runs at a fixed 10,000,000 counts a second on every machine, so the tick
// constants of the pacing code (100, 80,000) keep one meaning. timer() is the
// seconds since midnight, as the displays' clocks use it.
class Clock {
public:
    static constexpr int64_t kFrequency = 10'000'000;
    virtual ~Clock() = default;
    virtual int64_t counter() = 0;
    virtual double timer() = 0;
    // Milliseconds since an arbitrary start; the multimedia timer's resolution.
    virtual uint32_t timeMs() { return static_cast<uint32_t>(counter() / 10'000); }
    // Give the processor away for a short while inside a busy wait. The real
    // clock sleeps; the fake clock advances instead so tests never stall.
    virtual void sleepMicros(int64_t us) = 0;
    // Give the processor away until the program has an event to handle or
    // `us` have passed, whichever comes first. The real clock waits in the
    // event loop (any events that arrive are handled), so a long wait costs
    // one wake-up instead of one per slice; the fake clock advances as for
    // sleepMicros.
    virtual void idleMicros(int64_t us) { sleepMicros(us); }
    // Give the processor away until counter() reaches `deadline`, in one
    // sleep: the short last stretch of a wait, where a step must land on
    // its exact time. Nothing is handled meanwhile, so callers keep it to a
    // millisecond or two. The fake clock jumps to the deadline.
    virtual void sleepUntil(int64_t deadline)
    {
        const int64_t left = deadline - counter();
        if (left > 0)
            sleepMicros((left + 9) / 10);
    }
};

class SteadyClock : public Clock {
public:
    int64_t counter() override;
    double timer() override;
    void sleepMicros(int64_t us) override;
    void idleMicros(int64_t us) override;
    void sleepUntil(int64_t deadline) override;
};

// A clock that moves only when told to. counter() may advance by a fixed
// step on every read so that busy waits finish.
class FakeClock : public Clock {
public:
    int64_t now = 0;                 // counter value
    double midnightOffset = 36000.0; // timer() at counter 0 (10:00:00)
    int64_t autoAdvance = 0;         // counts added after every counter() read
    int64_t counter() override
    {
        int64_t v = now;
        now += autoAdvance;
        return v;
    }
    double timer() override;
    void sleepMicros(int64_t us) override { now += us * 10; }
    void sleepUntil(int64_t deadline) override { now = std::max(now, deadline); }
    void advanceSeconds(double s) { now += static_cast<int64_t>(s * kFrequency); }
};

// While a run paces its steps: the kernel may move a timer's expiry later
// by the thread's timer slack (50 us by default) to batch wake-ups, and a
// step's deadline wants less. Holds the calling thread's slack at 1 us for
// the life of the object and puts back what it was; the rest of the
// program keeps the default, which spares the machine's power.
class PacingTimerSlack {
public:
    PacingTimerSlack();
    ~PacingTimerSlack();
    PacingTimerSlack(const PacingTimerSlack&) = delete;
    PacingTimerSlack& operator=(const PacingTimerSlack&) = delete;

    static constexpr unsigned long kSlackNs = 1'000;

private:
    long previous_ = -1; // the slack before, in nanoseconds; -1: unknown, left alone
};

Clock& clock();
// Installs a clock (tests); nullptr puts the steady clock back.
void setClock(Clock* c);

} // namespace platform
