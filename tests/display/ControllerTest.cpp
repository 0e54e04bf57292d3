#include "RunFixture.h"

#include <SDL.h>

#include "core/module3.h"
#include "platform/Joystick.h"
#include "VirtualStick.h"

using namespace display;
using dtest::RunFixture;

namespace {

// A virtual hand controller: one axis pair and its buttons.
struct Stick : testsupport::VirtualStick {
    explicit Stick(int buttons = 2) : VirtualStick(2, buttons) {}
    void axisY(Sint16 v) { axis(1, v); }
    void unplug() { detach(); }
};

class ControllerTest : public RunFixture {
public:
    void SetUp() override
    {
        RunFixture::SetUp();
        ASSERT_TRUE(platform::Joystick::create()) << SDL_GetError();
        makeScript(100, 20);
        core::settings().ControllerType = 10;
        core::settings().ControllerButton1Action = 2; // Pause
        core::run().ControllerApi = 1;
    }
    void TearDown() override
    {
        platform::Joystick::release();
        RunFixture::TearDown();
    }
};

} // namespace

// A held hand-controller button holds the run until it is released and then
// acts (Pause); an unplugged controller ends the wait without acting, and the
// run goes on.
TEST_F(ControllerTest, HeldButtonActsOnReleaseAndUnpluggedEndsTheWait)
{
    for (bool unplug : {false, true}) {
        SCOPED_TRACE(unplug ? "unplugged while held" : "released");
        SetUp();
        auto stick = std::make_unique<Stick>();
        ASSERT_TRUE(stick->ok()) << SDL_GetError();
        stick->axisY(-32768); // full forward: speed 0
        startForward(0);
        int stepsWhenPressed = -1;
        long long pressedAt = 0;
        int stepsWhileHeld = 0;
        int stepsWhenLetGo = -1;
        long long letGoAt = 0;
        onPump = [&] {
            if (steps == 3 && stepsWhenPressed < 0) {
                stick->button(0, true);
                stepsWhenPressed = steps;
                pressedAt = pumps;
            } else if (stepsWhenPressed >= 0 && stepsWhenLetGo < 0 && pumps - pressedAt == 4000) {
                stepsWhileHeld = steps - stepsWhenPressed;
                stepsWhenLetGo = steps;
                letGoAt = pumps;
                if (unplug)
                    stick->unplug();
                else
                    stick->button(0, false);
            } else if (stepsWhenLetGo >= 0 && (steps - stepsWhenLetGo >= 3 || pumps - letGoAt > 4000)) {
                // The run moved on, or stood long enough to call it paused.
                core::run().DisplayCommand = 1;
            }
        };
        RunLoop(e);
        EXPECT_LE(stepsWhileHeld, 1); // the run stood while the button was held
        ASSERT_GE(stepsWhenLetGo, 0);
        EXPECT_EQ(core::run().RunState, unplug ? 0 : 1);
        if (unplug)
            EXPECT_GE(steps - stepsWhenLetGo, 3); // no longer held
        else
            EXPECT_LE(steps - stepsWhenLetGo, 1); // paused
        stick.reset();
        TearDown();
    }
}

// The axis becomes the speed through a moving mean of five readings.
TEST_F(ControllerTest, AxisSpeedIsAFiveReadingAverage)
{
    Stick stick;
    ASSERT_TRUE(stick.ok()) << SDL_GetError();
    stick.axisY(32767); // full deflection: 65535, raw 655, speed 255
    std::vector<double> speeds;
    for (int i = 0; i < 6; ++i) {
        joyread(e);
        speeds.push_back(double(core::settings().ScrollSpeed));
    }
    EXPECT_EQ(speeds, (std::vector<double>{51, 102, 153, 204, 255, 255}));
}

// DirectInput hand controller: both buttons held add up to nothing between
// steps (the run goes on, no pause), while the display waits they start it
// once both are released.
TEST_F(ControllerTest, DirectInputHandButtonsTogether)
{
    Stick stick;
    ASSERT_TRUE(stick.ok()) << SDL_GetError();
    stick.axisY(-32768); // speed 0: fastest forward
    core::run().ControllerApi = 2;
    core::AcquireDirectInputJoystick();
    ASSERT_EQ(core::run().DirectInputJoystickReady, 1);
    core::settings().FullRangeSpeedControl = 1;

    // Running: held together for 2000 pumps, the steps go on.
    startForward(0);
    int stepsAtPress = -1, stepsWhileHeld = 0;
    long long pressedAt = 0;
    onPump = [&] {
        if (steps == 3 && stepsAtPress < 0) {
            stick.button(0, true);
            stick.button(1, true);
            stepsAtPress = steps;
            pressedAt = pumps;
        } else if (stepsAtPress >= 0 && pumps - pressedAt == 2000) {
            stepsWhileHeld = steps - stepsAtPress;
            core::run().DisplayCommand = 1;
        }
    };
    RunLoop(e);
    EXPECT_GT(stepsWhileHeld, 3); // a release wait would hold it at one step at most
    EXPECT_EQ(core::run().RunState, 0);

    // Ready: the press holds the start until both are up.
    core::run().DisplayCommand = 0;
    core::run().RunState = 3;
    steps = 0;
    int stateWhileHeld = -1;
    pressedAt = pumps;
    onPump = [&] {
        if (pumps - pressedAt == 3000) {
            stateWhileHeld = core::run().RunState;
            stick.button(0, false);
        } else if (pumps - pressedAt == 4000) {
            EXPECT_EQ(core::run().RunState, 3); // button 2 still down
            stick.button(1, false);
        } else if (steps > 0) {
            core::run().DisplayCommand = 1;
        }
    };
    RunLoop(e);
    EXPECT_EQ(stateWhileHeld, 3);
    EXPECT_GT(steps, 0);
}

// DirectInput foot controller: a held first button lowers the speed by 2 per
// poll, polled at most once per 80,000 counter counts, while the run goes on.
TEST_F(ControllerTest, DirectInputFootButtonRepeatsAtThePollSpacing)
{
    Stick stick(3);
    ASSERT_TRUE(stick.ok()) << SDL_GetError();
    core::settings().ControllerType = 12;
    core::run().ControllerApi = 2;
    core::AcquireDirectInputJoystick();
    ASSERT_EQ(core::run().DirectInputJoystickReady, 1);
    core::settings().FullRangeSpeedControl = 1;
    startForward(100);
    int64_t pressedAt = -1;
    int stepsAtPress = 0;
    onPump = [&] {
        if (steps == 3 && pressedAt < 0) {
            stick.button(0, true);
            pressedAt = now();
            stepsAtPress = steps;
        } else if (pressedAt >= 0 && now() - pressedAt >= 800'000) {
            core::run().DisplayCommand = 1;
        }
    };
    RunLoop(e);
    const double lowered = 100 - double(core::settings().ScrollSpeed);
    const double polls = double(now() - pressedAt) / 80'000;
    EXPECT_GT(lowered, 0);
    EXPECT_EQ(int(lowered) % 2, 0);
    EXPECT_LE(lowered / 2, polls + 1);
    EXPECT_GT(steps - stepsAtPress, lowered / 2); // the run kept stepping
}
