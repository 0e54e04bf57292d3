#include "platform/Clock.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/prctl.h>

namespace {

constexpr int64_t kFreq = platform::Clock::kFrequency;

} // namespace

// The real clock's idle wait handles the events that arrive and ends with
// the first of them; with nothing to handle it lasts the time asked for.
TEST(ClockIdle, EndsOnAnEventOrAfterItsTime)
{
    platform::SteadyClock clock;
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    const int64_t t0 = clock.counter();
    clock.idleMicros(5'000'000);
    EXPECT_TRUE(fired);
    EXPECT_LT(clock.counter() - t0, 4 * kFreq) << "the event did not end the wait";

    // Something of the program's own may end a wait early; of a few waits
    // one lasts its whole time, so a wait does not return at once.
    QCoreApplication::processEvents();
    int64_t longest = 0;
    for (int i = 0; i < 5 && longest < kFreq / 50 - kFreq / 1000; ++i) {
        const int64_t t1 = clock.counter();
        clock.idleMicros(20'000);
        longest = std::max(longest, clock.counter() - t1);
    }
    EXPECT_GE(longest, kFreq / 50 - kFreq / 1000);
}

// A wait shorter than the event loop's millisecond is a plain sleep.
TEST(ClockIdle, ShortWaitsSleep)
{
    platform::SteadyClock clock;
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    clock.idleMicros(300);
    EXPECT_FALSE(fired);
    QCoreApplication::processEvents();
    EXPECT_TRUE(fired);
}

// The sleep to a deadline never ends before the counter reaches it, and a
// deadline already past costs no sleep (the counter has moved on by less
// than the sleep asked for would take).
TEST(ClockIdle, SleepUntilEndsAtItsDeadline)
{
    platform::SteadyClock clock;
    for (int64_t ahead : {int64_t(1), int64_t(5'000), int64_t(15'000), int64_t(kFreq / 20)}) {
        const int64_t deadline = clock.counter() + ahead;
        clock.sleepUntil(deadline);
        EXPECT_GE(clock.counter(), deadline) << ahead;
    }
    const int64_t t0 = clock.counter();
    clock.sleepUntil(t0 - kFreq);
    EXPECT_LT(clock.counter() - t0, kFreq) << "a deadline in the past slept";
}

// Outside a run the thread keeps the timer slack it had, a deadline sleep
// included; a pacing scope holds it at 1 us and puts back what was there,
// nested scopes too.
TEST(ClockIdle, TimerSlackIsTightOnlyWhileARunPaces)
{
    auto slack = [] { return prctl(PR_GET_TIMERSLACK, 0UL, 0UL, 0UL, 0UL); };
    const long before = slack();
    ASSERT_GT(before, long(platform::PacingTimerSlack::kSlackNs)) << "expected the kernel's default of 50 us";
    platform::SteadyClock clock;
    clock.sleepUntil(clock.counter() + 2'000);
    EXPECT_EQ(slack(), before);
    {
        const platform::PacingTimerSlack pacing;
        EXPECT_EQ(slack(), long(platform::PacingTimerSlack::kSlackNs));
        {
            const platform::PacingTimerSlack inner;
            EXPECT_EQ(slack(), long(platform::PacingTimerSlack::kSlackNs));
        }
        EXPECT_EQ(slack(), long(platform::PacingTimerSlack::kSlackNs));
    }
    EXPECT_EQ(slack(), before);
}
