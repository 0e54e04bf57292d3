#include "display/TimedPacing.h"
#include "display/StepPacer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using display::TimedPacing;
using platform::FakeClock;

namespace {

constexpr int64_t kFreq = platform::Clock::kFrequency;
constexpr int64_t kFrame = kFreq / 60;

// A fake clock that records its sleeps and its idle waits.
class SleepLog : public FakeClock {
public:
    std::vector<int64_t> sleeps;
    std::vector<int64_t> idles;
    int64_t idleEnd = 0; // counter when the last idle wait ended
    int64_t reads = 0;
    int64_t counter() override
    {
        ++reads;
        return FakeClock::counter();
    }
    void sleepMicros(int64_t us) override
    {
        sleeps.push_back(us);
        FakeClock::sleepMicros(us);
    }
    void idleMicros(int64_t us) override
    {
        idles.push_back(us);
        FakeClock::sleepMicros(us);
        idleEnd = now;
    }
    std::vector<int64_t> sleepsUntil; // counts from the call to the deadline
    void sleepUntil(int64_t deadline) override
    {
        sleepsUntil.push_back(deadline - now);
        FakeClock::sleepUntil(deadline);
    }
};

struct RunResult {
    int64_t lastRowTick = -1; // when the last step was taken, from the start
    int64_t steps = 0;
    int replans = 0;
    int64_t worstLate = 0; // worst lag of a taken step behind its due time
};

// Drives a whole run the way the timed loop does: wait for the next
// deadline, take every step that is due (each costing `stepWork` counts of
// drawing), and so on until no rows are left. `onStep` may disturb the run
// (a stall, a duration change) after any step.
RunResult drive(FakeClock& clock, TimedPacing& p, int64_t rows, int stepPixels, int64_t stepWork,
                const std::function<void(int64_t)>& onStep = {})
{
    RunResult r;
    int64_t rowsLeft = rows;
    const int64_t start = clock.now;
    p.start(start);
    while (rowsLeft >= stepPixels) {
        display::WaitForTick(clock, p.nextDeadline(), {}, {});
        p.catchUp(clock.now, kFrame, rowsLeft);
        const int64_t due = p.stepsDue(clock.now);
        EXPECT_GT(due, p.stepsTaken());
        while (p.stepsTaken() < due && rowsLeft >= stepPixels) {
            r.worstLate = std::max(r.worstLate, clock.now - p.deadline(p.stepsTaken() + 1));
            rowsLeft -= stepPixels;
            p.stepTaken(rowsLeft);
            clock.now += stepWork;
            ++r.steps;
            if (onStep)
                onStep(rowsLeft);
        }
    }
    r.lastRowTick = clock.now - start;
    r.replans = p.replans();
    return r;
}

} // namespace

// Plans of one minute, half an hour and 59 minutes end with their last row on
// time, in plain and turbo steps, with the drawing of every step taking time:
// deadlines count from the start, so nothing builds up over ten thousands of
// steps.
TEST(TimedPacing, RunsEndOnTimeWithinAFrame)
{
    struct Case {
        double seconds;
        int64_t rows;
        int step;
        int64_t work;
    };
    const Case cases[] = {
        {60, 6'000, 1, 300},       {60, 6'001, 2, 300}, {1800, 70'000, 1, 2'000},
        {3540, 120'000, 2, 5'000}, {3540, 250, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s, " << c.rows << " rows, step " << c.step);
        FakeClock clock;
        clock.autoAdvance = 10;
        clock.now = 123'456'789;
        TimedPacing p;
        p.setUp(c.seconds, c.rows, c.step);
        const RunResult r = drive(clock, p, c.rows, c.step, c.work);
        EXPECT_EQ(r.steps, TimedPacing::stepsFor(c.rows, c.step));
        const double errorMs = std::abs(double(r.lastRowTick) - c.seconds * kFreq) * 1000.0 / kFreq;
        EXPECT_LE(errorMs, 1.0) << "last row " << r.lastRowTick;
        // Every step keeps to its own deadline, too.
        EXPECT_LT(r.worstLate, kFrame);
    }
}

// A long duration in counts does not fit 32 bits; the plan keeps it whole.
TEST(TimedPacing, LongDurationsKeepTheirFullLength)
{
    TimedPacing p;
    p.setUp(3599, 1'000, 1);
    EXPECT_EQ(p.durationTicks(), 3599LL * kFreq);
    p.start(0);
    EXPECT_EQ(p.deadline(1'000), 3599LL * kFreq);
    EXPECT_DOUBLE_EQ(p.stepTicks(), 3599.0 * kFreq / 1000.0);
}

// The rest is planned again every 91 steps from the rows that are left:
// rows the run passed over without a step make the steps after the re-plan
// slower, so the end stays where it was.
TEST(TimedPacing, ReplansEvery91StepsFromTheRowsLeft)
{
    TimedPacing p;
    p.setUp(100, 1'000, 1);
    p.start(0);
    const double before = p.stepTicks();
    int64_t rowsLeft = 1'000;
    std::vector<int64_t> replannedAt;
    for (int i = 1; i <= 300; ++i) {
        rowsLeft -= (i == 50) ? 11 : 1; // step 50 passes over ten empty rows
        if (p.stepTaken(rowsLeft))
            replannedAt.push_back(p.stepsTaken());
        if (i < 91) {
            ASSERT_DOUBLE_EQ(p.stepTicks(), before) << i;
        }
    }
    EXPECT_EQ(replannedAt, (std::vector<int64_t>{91, 182, 273}));
    // From step 91 on the 899 - 10 rows left share the time left.
    EXPECT_GT(p.stepTicks(), before);
    EXPECT_EQ(p.stepsLeft(), rowsLeft);
    EXPECT_EQ(p.deadline(p.stepsTaken() + p.stepsLeft()), p.endTick());
}

// A stall of 300 ms in the middle of a run: the 30 steps it owes are more
// than a frame may move, so the rest is planned again from the moment the
// run resumes over the time left; nothing is due at once, the rest comes a
// little quicker, and the end does not move.
TEST(TimedPacing, AStallIsSpreadOverTheTimeLeft)
{
    FakeClock clock;
    clock.autoAdvance = 10;
    TimedPacing p;
    p.setUp(60, 6'000, 1);
    bool stalled = false;
    const RunResult r = drive(clock, p, 6'000, 1, 0, [&](int64_t rowsLeft) {
        if (!stalled && rowsLeft == 3'000) {
            stalled = true;
            const int64_t was = p.stepsTaken();
            const double pace = p.stepTicks();
            clock.now += 3 * kFreq / 10;
            EXPECT_EQ(p.stepsDue(clock.now) - was, 30);                                     // 300 ms at 10 ms a step
            EXPECT_FALSE(p.catchUp(clock.now - 3 * kFreq / 10 + kFrame, kFrame, rowsLeft)); // a frame late: on
            EXPECT_TRUE(p.catchUp(clock.now, kFrame, rowsLeft));
            EXPECT_EQ(p.stepsDue(clock.now), was);
            EXPECT_NEAR(p.stepTicks(), pace * (30.0 - 0.3) / 30.0, pace * 0.01);
            EXPECT_EQ(p.deadline(was + p.stepsLeft()), p.endTick());
        }
    });
    ASSERT_TRUE(stalled);
    EXPECT_NEAR(double(r.lastRowTick), 60.0 * kFreq, double(kFreq) / 1000.0);
    // Nothing was drawn late by more than a frame's work.
    EXPECT_LE(r.worstLate, 2 * kFrame);
}

// Four minutes, 24,000 rows: at 235 s 500 rows are left, 10 ms a step, so a
// frame moves at most 4. A stall that ends a little before the end (or
// after it) must not draw the rest at once: no frame after it moves more
// than 4, and where the time left cannot hold the rest at twice the pace the
// end slips instead. A second stall keeps that pace rather than halving it
// again.
TEST(TimedPacing, AStallNearTheEndKeepsTheFrameBoundAndLetsTheEndSlip)
{
    struct Case {
        int64_t resumeMs;      // when the stall ends, counted from the end (negative: before it)
        int64_t secondStallMs; // a further stall once 400 rows are left
        int64_t lastMs;        // when the last row arrives, counted from the end of the last stall
    };
    const Case cases[] = {
        {-3'000, 0, 3'000}, // room for the rest at 6 ms a step: the end holds
        {-1'000, 0, 2'500},     {-500, 0, 2'500}, {-100, 0, 2'500},
        {-10, 0, 2'500},        {10, 0, 2'500}, // just after the end: twice the pace too
        {-1'000, 1'000, 2'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "resumed " << c.resumeMs << " ms from the end, second stall "
                                        << c.secondStallMs << " ms");
        TimedPacing p;
        p.setUp(240, 24'000, 1);
        p.start(0);
        int64_t rowsLeft = 24'000;
        while (rowsLeft > 500)
            p.stepTaken(--rowsLeft);
        const int64_t bound = display::CatchUp::frameBound(kFrame, p.stepTicks());
        ASSERT_EQ(bound, 4);

        int64_t t = p.endTick() + c.resumeMs * kFreq / 1000;
        int64_t resumed = t;
        bool stalledAgain = c.secondStallMs == 0;
        int64_t lastAt = -1;
        while (rowsLeft > 0) {
            if (!stalledAgain && rowsLeft <= 400) {
                stalledAgain = true;
                t += c.secondStallMs * kFreq / 1000;
                resumed = t;
            }
            p.catchUp(t, kFrame, rowsLeft);
            const int64_t moved = p.stepsDue(t) - p.stepsTaken();
            ASSERT_LE(moved, bound) << "at " << (t - p.endTick()) / 10'000 << " ms from the end";
            for (int64_t i = 0; i < moved; ++i)
                p.stepTaken(--rowsLeft);
            if (rowsLeft == 0)
                lastAt = t;
            t = p.nextIsLast() ? std::max(t + 1, p.nextDeadline()) : t + kFrame;
        }
        EXPECT_NEAR(double(lastAt - resumed), double(c.lastMs * kFreq / 1000), double(kFrame));
    }
}

// A turbo step moves two rows: the plan counts steps, so a turbo run takes
// the whole duration instead of half of it, and the remaining clock counts
// the steps left, not the rows.
TEST(TimedPacing, TurboPlansInSteps)
{
    TimedPacing p;
    p.setUp(100, 10'000, 2);
    EXPECT_EQ(TimedPacing::stepsFor(10'000, 2), 5'000);
    EXPECT_EQ(TimedPacing::stepsFor(3, 2), 1);
    EXPECT_EQ(TimedPacing::stepsFor(1, 2), 0);
    EXPECT_DOUBLE_EQ(p.stepTicks(), 100.0 * kFreq / 5'000);
    EXPECT_DOUBLE_EQ(p.remainingSeconds(), 100.0);
    p.start(0);
    for (int i = 0; i < 2'500; ++i)
        p.stepTaken(10'000 - 2 * (i + 1));
    EXPECT_NEAR(p.remainingSeconds(), 50.0, 1e-6);
    EXPECT_NEAR(p.remainingSeconds(0.02), 50.0, 1e-6);
}

// A new duration during the run plans the rest from the rows left and the
// time left of the new duration; one before the start only replaces it.
TEST(TimedPacing, ADurationChangeReplansFromTheRowsLeft)
{
    {
        TimedPacing p;
        p.setUp(30, 1'000, 1);
        p.changeDuration(120, 0, 1'000);
        p.start(5 * kFreq);
        EXPECT_EQ(p.endTick(), 125 * kFreq);
        EXPECT_EQ(p.deadline(1'000), 125 * kFreq);
    }
    FakeClock clock;
    clock.autoAdvance = 10;
    TimedPacing p;
    p.setUp(60, 6'000, 1);
    const RunResult r = drive(clock, p, 6'000, 1, 0, [&](int64_t rowsLeft) {
        if (rowsLeft == 4'500) // a quarter in, after 15 s
            p.changeDuration(120, clock.now, rowsLeft);
    });
    EXPECT_NEAR(double(r.lastRowTick), 120.0 * kFreq, double(kFreq) / 1000.0);
    // The steps after the change share 105 s among the 4,500 rows left.
    EXPECT_NEAR(p.stepTicks(), 105.0 * kFreq / 4'500, 1.0);
}

// The last rows and a run that fell behind: no division by (almost) nothing,
// no wait longer than the time that is left, every late step due at once.
TEST(TimedPacing, LastRowsAndALateRunStayBounded)
{
    TimedPacing p;
    p.setUp(60, 182, 1);
    p.start(0);
    for (int i = 1; i <= 181; ++i)
        p.stepTaken(182 - i); // step 182 is the last, re-planned at 91 and 182
    EXPECT_EQ(p.stepsLeft(), 1);
    EXPECT_EQ(p.nextDeadline(), p.endTick());
    EXPECT_TRUE(p.nextIsLast());
    p.stepTaken(0);
    EXPECT_EQ(p.stepsLeft(), 0);
    EXPECT_EQ(p.stepTicks(), 0.0);
    EXPECT_EQ(p.stepsDue(p.endTick() + kFreq), p.stepsTaken());

    // The duration cut below the time already run: the rest is due now.
    TimedPacing late;
    late.setUp(60, 1'000, 1);
    late.start(0);
    for (int i = 1; i <= 10; ++i)
        late.stepTaken(1'000 - i);
    late.changeDuration(10, 30 * kFreq, 990);
    EXPECT_EQ(late.stepTicks(), 0.0);
    EXPECT_EQ(late.stepsDue(30 * kFreq), 1'000);
    EXPECT_EQ(late.nextDeadline(), 30 * kFreq);

    // Nothing to plan at all.
    TimedPacing none;
    none.setUp(60, 0, 1);
    none.start(0);
    EXPECT_EQ(none.stepsLeft(), 0);
    EXPECT_EQ(none.stepsDue(kFreq), 0);
}

// The wait pumps on every turn, idles in the event loop for the bulk, sleeps
// the last millisecond or two in one sleep to the exact deadline, never
// spins, and gives up at once when it is told to stop.
TEST(TimedPacing, WaitIdlesThenSleepsOnceToTheDeadlineAndStopsAtOnce)
{
    for (int64_t deadline : {int64_t(200'000), int64_t(15'000), int64_t(5'000)}) {
        SCOPED_TRACE(deadline);
        SleepLog clock;
        clock.autoAdvance = 10; // a microsecond per reading
        int pumps = 0;
        EXPECT_TRUE(display::WaitForTick(clock, deadline, [&] { ++pumps; }, {}));
        EXPECT_GE(clock.now, deadline);
        EXPECT_LT(clock.now, deadline + 100);
        // The long part idles (whole milliseconds, input ends it) and ends
        // a millisecond or more before the deadline; what is left is one
        // sleep of at most two milliseconds.
        for (int64_t us : clock.idles)
            EXPECT_EQ(us % 1000, 0);
        if (deadline > 20'000) {
            ASSERT_FALSE(clock.idles.empty());
            EXPECT_LE(clock.idleEnd, deadline - 9'000);
        }
        EXPECT_TRUE(clock.sleeps.empty());
        ASSERT_EQ(clock.sleepsUntil.size(), 1u);
        EXPECT_GT(clock.sleepsUntil[0], 0);
        EXPECT_LE(clock.sleepsUntil[0], 20'000);
        // Events were pumped before each wait and once more at the deadline.
        EXPECT_EQ(pumps, int(clock.idles.size() + clock.sleepsUntil.size()) + 1);
    }

    SleepLog c2;
    int turns = 0;
    EXPECT_FALSE(display::WaitForTick(
        c2, 100 * kFreq, [&] { ++turns; }, [&] { return turns == 3; }));
    EXPECT_EQ(turns, 3);
}

TEST(TimedPacing, RemainingClockShowsHours)
{
    struct Case {
        double s;
        const char* text;
    };
    for (const Case c : {Case{0, "00:00"}, Case{-4, "00:00"}, Case{125.4, "02:05"}, Case{3599, "59:59"},
                         Case{3600, "1:00:00"}, Case{3725, "1:02:05"}, Case{36'000, "10:00:00"}}) {
        EXPECT_EQ(display::TimedClockText(c.s), QString::fromLatin1(c.text)) << c.s;
    }
}
