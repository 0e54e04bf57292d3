// The kernel's timer slack is tightened only while a run paces its steps:
// both run loops hold it at 1 us and give the default back when they end.
#include "RunFixture.h"

#include "display/TimedRunLoop.h"

#include <sys/prctl.h>

using dtest::RunFixture;

namespace {

long timerSlack() { return prctl(PR_GET_TIMERSLACK, 0UL, 0UL, 0UL, 0UL); }

class PacingSlackTest : public RunFixture {};

} // namespace

TEST_F(PacingSlackTest, BothRunLoopsHoldTheTightSlackOnlyWhileTheyRun)
{
    const long before = timerSlack();
    ASSERT_GT(before, long(platform::PacingTimerSlack::kSlackNs));

    makeScript(50, 20);
    startForward(0);
    long during = -1;
    onPump = [&] {
        during = timerSlack();
        if (steps >= 20)
            core::run().DisplayCommand = 1;
    };
    display::RunLoop(e);
    EXPECT_EQ(during, long(platform::PacingTimerSlack::kSlackNs)) << "untimed run";
    EXPECT_EQ(timerSlack(), before) << "after the untimed run";

    TearDown();
    SetUp();
    makeScript(50, 20);
    core::settings().TimedDurationSeconds = 10;
    core::run().RunState = 3;
    display::TimedRun t(e, {});
    long waiting = -1;
    during = -1;
    bool started = false;
    onPump = [&] {
        fake.clock.now += 40'000; // 4 ms a pump
        if (!started) {
            waiting = timerSlack();
            started = true;
            t.StartReset();
            return;
        }
        if (t.pacing.started())
            during = timerSlack();
        if (t.pacing.stepsTaken() >= 20)
            core::run().DisplayCommand = 1;
    };
    t.run();
    EXPECT_EQ(waiting, before) << "waiting for Start";
    EXPECT_EQ(during, long(platform::PacingTimerSlack::kSlackNs)) << "timed run";
    EXPECT_EQ(timerSlack(), before) << "after the timed run";
}
