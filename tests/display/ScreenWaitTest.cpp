// A run whose display server has not drawn the last frame (stopped, or held
// by a compositor or driver) draws nothing until it has, gives the
// processor away meanwhile instead of looking again every half millisecond,
// still answers its keys and controllers, and treats the wait as a stall of
// its own: the untimed run makes up what the schedule owes (half a second at
// most), the timed run plans the rest again over the time left.
#include "RunFixture.h"

#include <SDL.h>

#include "VirtualStick.h"
#include "display/DisplayKeys.h"
#include "display/FramePresenter.h"
#include "display/StepPacer.h"
#include "display/TimedRunLoop.h"
#include "platform/Joystick.h"
#include "platform/ScreenTransport.h"

using namespace display;
using dtest::RunFixture;

namespace {

constexpr int64_t kFreq = platform::Clock::kFrequency;
constexpr int64_t kFrame = FramePresenter::kFrameTicks; // the offscreen screen's 60 Hz

// The fence reads as missing while held, whatever the platform.
struct ScreenHeld {
    ScreenHeld() { platform::ScreenFence::holdForTesting(true); }
    ~ScreenHeld() { platform::ScreenFence::holdForTesting(false); }
    ScreenHeld(const ScreenHeld&) = delete;
    ScreenHeld& operator=(const ScreenHeld&) = delete;
};

class ScreenWaitTest : public RunFixture {
public:
    std::unique_ptr<ScreenHeld> held;
    int64_t heldAt = -1, releasedAt = -1;
    long long pumpsHeld = 0;
    // The longest time between two pumps while held: how late a key or a
    // controller may be seen.
    int64_t longestHeldGap = 0, lastPump = 0;

    void SetUp() override
    {
        RunFixture::SetUp();
        held.reset();
        heldAt = releasedAt = -1;
        longestHeldGap = 0;
    }
    void TearDown() override
    {
        held.reset();
        RunFixture::TearDown();
    }
    void hold()
    {
        held = std::make_unique<ScreenHeld>();
        heldAt = lastPump = now();
        pumpsHeld = pumps;
    }
    // Called first at every pump.
    void notePump()
    {
        if (held)
            longestHeldGap = std::max(longestHeldGap, now() - lastPump);
        lastPump = now();
    }
    void release()
    {
        pumpsHeld = pumps - pumpsHeld;
        held.reset();
        releasedAt = now();
    }
    // Pumps a held second: the passes of the run while it waited.
    double pumpsPerHeldSecond() const { return double(pumpsHeld) / (double(releasedAt - heldAt) / double(kFreq)); }
};

// About a step a frame (split range 107: 16.76 ms a step).
constexpr int kSpeed = 107;

} // namespace

// Held for 10 s: not one step is drawn, the run passes at least every fourth
// frame but not thirty times a second (not two thousand), and the wait
// counts as a stall: 1.5 s
// after the release the run stands where the schedule says, with the half
// second it does not forgive made up, not where a pause would leave it.
TEST_F(ScreenWaitTest, AnUntimedRunIdlesWhileTheScreenLagsAndMakesTheWaitUp)
{
    makeScript(200, 40);
    startForward(kSpeed);
    const double rate = 1000.0 / e.speedTable.at(kSpeed); // rows a second
    int stepsAtHold = 0, rowAtRelease = 0, stepsWhileHeld = -1;
    onPump = [&] {
        notePump();
        if (!held && heldAt < 0 && steps >= 30) {
            hold();
            stepsAtHold = steps;
        } else if (held && now() - heldAt >= 10 * kFreq) {
            stepsWhileHeld = steps - stepsAtHold;
            release();
            rowAtRelease = core::run().ScrollRow;
        } else if (releasedAt >= 0 && now() - releasedAt >= 3 * kFreq / 2) {
            core::run().DisplayCommand = 1;
        }
    };
    RunLoop(e);
    ASSERT_GE(releasedAt, 0);
    EXPECT_EQ(stepsWhileHeld, 0);
    EXPECT_LE(pumpsPerHeldSecond(), 30.0);
    EXPECT_LE(longestHeldGap, 4 * kFrame + kFreq / 200);
    // 1.5 s of rows, plus the half second owed.
    EXPECT_NEAR(core::run().ScrollRow - rowAtRelease, 2.0 * rate, 2.0);
}

// Held for 3 s a minute into a timed run of four minutes: nothing is drawn
// while held, the run passes as seldom as the untimed one, no pass after it
// moves more
// than a frame of the plan may (the rest is planned again over the time
// left), and the last row arrives when the duration runs out.
TEST_F(ScreenWaitTest, ATimedRunDrawsNothingWhileTheScreenLagsAndPlansTheRestAgain)
{
    setUpFourMinuteTimedRun();
    TimedRun t(e, {});
    const int64_t bound = CatchUp::frameBound(kFrame, double(240 * kFreq / 23'999));
    int rowAtHold = -1, rowAtRelease = -1, lastRow = -1, most = 0;
    t.afterPass = [&] {
        if (releasedAt >= 0 && lastRow >= 0)
            most = std::max(most, core::run().ScrollRow - lastRow);
        lastRow = core::run().ScrollRow;
    };
    bool started = false;
    onPump = [&] {
        notePump();
        fake.clock.now += 40'000; // 4 ms a pump
        if (!started) {
            started = true;
            t.StartReset();
            return;
        }
        if (!held && heldAt < 0 && t.pacing.started() && now() - t.pacing.startTick() >= 60 * kFreq) {
            hold();
            rowAtHold = core::run().ScrollRow;
        } else if (held && now() - heldAt >= 3 * kFreq) {
            rowAtRelease = core::run().ScrollRow;
            release();
        }
        if (t.lastRowShownTick >= 0)
            core::run().DisplayCommand = 1;
    };
    t.run();
    ASSERT_GE(releasedAt, 0);
    ASSERT_GE(t.lastRowShownTick, 0);
    EXPECT_EQ(rowAtRelease, rowAtHold);
    EXPECT_LE(pumpsPerHeldSecond(), 30.0);
    EXPECT_LE(longestHeldGap, 4 * kFrame + kFreq / 200);
    EXPECT_LE(most, bound);
    EXPECT_LE(std::llabs(t.lastRowShownTick - t.pacing.startTick() - 240 * kFreq), kFrame);
}

// While the screen lags a key or a controller still acts at the run's next
// look, four frames away at most: Esc ends either run, a hand controller's
// axis still sets the speed. (On a real screen a key ends the idling at
// once.)
TEST_F(ScreenWaitTest, KeysAndControllersAreAnsweredWhileTheScreenLags)
{
    ASSERT_TRUE(platform::Joystick::create()) << SDL_GetError();
    enum Act { EscUntimed, EscTimed, Axis };
    for (const Act act : {EscUntimed, EscTimed, Axis}) {
        SCOPED_TRACE(act == EscUntimed ? "Esc, untimed" : act == EscTimed ? "Esc, timed" : "controller axis");
        SetUp();
        std::unique_ptr<testsupport::VirtualStick> stick;
        if (act == Axis) {
            stick = std::make_unique<testsupport::VirtualStick>(2, 2);
            ASSERT_TRUE(stick->ok()) << SDL_GetError();
            stick->axis(1, -17'349); // speed 60: forward
            core::settings().ControllerType = 10;
            core::run().ControllerApi = 1;
        }
        std::unique_ptr<TimedRun> timed;
        if (act == EscTimed) {
            setUpFourMinuteTimedRun();
            timed = std::make_unique<TimedRun>(e, TimedControls{});
        } else {
            makeScript(600, 40);
            startForward(60);
        }
        bool started = false;
        int64_t actedAt = -1, answeredAt = -1;
        onPump = [&] {
            notePump();
            if (timed) {
                fake.clock.now += 40'000;
                if (!started) {
                    started = true;
                    timed->StartReset();
                    return;
                }
            }
            if (!held && heldAt < 0 && steps >= 30) {
                hold();
            } else if (held && actedAt < 0 && now() - heldAt >= kFreq) {
                actedAt = now();
                if (act == Axis) {
                    stick->axis(1, 32'767); // speed 255
                } else {
                    int key = vk::Escape, shift = 0;
                    if (timed)
                        timed->KeyCommand(key, shift);
                    else
                        SendKey(e, key);
                }
            } else if (act == Axis && actedAt >= 0 && answeredAt < 0 && double(core::settings().ScrollSpeed) > 90) {
                answeredAt = now();
            }
            if (actedAt >= 0 && now() - actedAt > kFreq)
                core::run().DisplayCommand = core::CommandExitToEditor;
        };
        if (timed)
            timed->run();
        else
            RunLoop(e);
        if (act != Axis)
            answeredAt = now(); // the run has left
        ASSERT_GE(actedAt, 0);
        ASSERT_GE(answeredAt, 0) << "never answered";
        EXPECT_LE(answeredAt - actedAt, 4 * kFrame + kFreq / 200);
        timed.reset();
        stick.reset();
        TearDown();
    }
    platform::Joystick::release();
}
