#include "platform/Clock.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>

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
