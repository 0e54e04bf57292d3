/*
 * Drives platform::Joystick against SDL virtual sticks through two paths: the position query
 * getPos into JoystickInfo, and the device path createDevice, setRange, acquire, then poll into
 * DirectInputState. Each test starts after create() with no injected read failures or range
 * refusals, and releases at the end. Axes read 0..65535 unless another range is set, and a failed
 * or unplugged read reports every button released.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/Joystick.h"
#include "VirtualStick.h"

namespace J = platform::Joystick;
using testsupport::VirtualStick;

namespace {

class JoystickTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(J::create()) << SDL_GetError();
        J::failNextReads(0);
        J::setRangeRefused(false);
    }
    void TearDown() override
    {
        J::release();
        J::setRangeRefused(false);
    }
    static bool acquireFirst()
    {
        // Runs the device path in the order it needs; the comma operator discards setRange's
        // result, so a refused range does not stop acquire.
        return J::enumerate() > 0 && J::createDevice(0) && (J::setRange(0, 65535), true) && J::acquire();
    }
};

TEST_F(JoystickTest, NothingAttached)
{
    // A real joystick would be found as device 0 and break every expectation below.
    ASSERT_EQ(J::enumerate(), 0) << "a real joystick is attached to this machine";
    platform::JoystickInfo info;
    info.wButtons = 0xFF;
    EXPECT_EQ(J::getPos(0, info), platform::JoyErrUnplugged);
    EXPECT_EQ(info.wButtons, 0u);
    EXPECT_EQ(J::getPos(J::kMaxIds, info), platform::JoyErrParms);
    // Reports 16 even though nothing is attached.
    EXPECT_EQ(J::numDevs(), 16);
    EXPECT_FALSE(J::createDevice(0));
    EXPECT_FALSE(J::hasDevice());
    EXPECT_TRUE(J::created());
    platform::DirectInputState st;
    EXPECT_FALSE(J::poll(st));
}

TEST_F(JoystickTest, AxesAndButtonsReadThroughBothInterfaces)
{
    VirtualStick stick(4, 6, 1);
    ASSERT_TRUE(stick.ok()) << SDL_GetError();
    stick.axis(0, -32768);
    stick.axis(1, 32767);
    stick.axis(2, 0);
    stick.button(0, true);
    stick.button(2, true);
    stick.hat(0, SDL_HAT_RIGHT);

    platform::JoystickInfo info;
    ASSERT_EQ(J::getPos(0, info), platform::JoyNoError);
    EXPECT_EQ(info.wXpos, 0u);
    EXPECT_EQ(info.wYpos, 65535u);
    // The axis centre 0 maps to 32768 and the extremes to 0 and 65535; buttons 0 and 2 give the
    // mask 0b101.
    EXPECT_EQ(info.wZpos, 32768u);
    EXPECT_EQ(info.wButtons, 0b101u);

    ASSERT_TRUE(acquireFirst());
    platform::DirectInputState st;
    ASSERT_TRUE(J::poll(st));
    EXPECT_EQ(st.lX, 0);
    EXPECT_EQ(st.lY, 65535);
    EXPECT_EQ(st.rgbButtons[0], 128);
    EXPECT_EQ(st.rgbButtons[1], 0);
    EXPECT_EQ(st.rgbButtons[2], 128);
    // A hat pressed right reads 9000, in hundredths of a degree clockwise from up.
    EXPECT_EQ(st.rgdwPOV[0], 9000u);

    stick.button(0, false);
    stick.axis(1, -32768);
    ASSERT_TRUE(J::poll(st));
    EXPECT_EQ(st.rgbButtons[0], 0);
    EXPECT_EQ(st.lY, 0);
}

TEST_F(JoystickTest, RangeIsAppliedAndARefusedRangeStillAcquires)
{
    VirtualStick stick(2, 2);
    ASSERT_TRUE(stick.ok());
    stick.axis(1, 32767);
    ASSERT_TRUE(J::createDevice(0));
    ASSERT_TRUE(J::setRange(-1000, 1000));
    ASSERT_TRUE(J::acquire());
    platform::DirectInputState st;
    ASSERT_TRUE(J::poll(st));
    // With a range of -1000..1000, a full-scale axis reads 1000.
    EXPECT_EQ(st.lY, 1000);

    J::setRangeRefused(true);
    ASSERT_TRUE(J::createDevice(0));
    EXPECT_FALSE(J::setRange(0, 65535));
    EXPECT_TRUE(J::acquire());
    ASSERT_TRUE(J::poll(st));
    EXPECT_EQ(st.lY, 65535); // the default range
}

TEST_F(JoystickTest, UnpluggedOrFailingReadsCountAsReleased)
{
    auto stick = std::make_unique<VirtualStick>(2, 4);
    ASSERT_TRUE(stick->ok());
    stick->button(1, true);
    ASSERT_TRUE(acquireFirst());
    platform::JoystickInfo info;
    platform::DirectInputState st;
    ASSERT_EQ(J::getPos(0, info), platform::JoyNoError);
    ASSERT_EQ(info.wButtons, 2u);

    // Two injected failures: getPos uses the first and poll the second.
    J::failNextReads(2);
    EXPECT_NE(J::getPos(0, info), platform::JoyNoError);
    EXPECT_EQ(info.wButtons, 0u);
    EXPECT_FALSE(J::poll(st));
    EXPECT_EQ(st.rgbButtons[1], 0);
    EXPECT_EQ(J::getPos(0, info), platform::JoyNoError); // the failures are used up
    EXPECT_EQ(info.wButtons, 2u);

    stick.reset(); // unplugged while the button is held
    EXPECT_EQ(J::getPos(0, info), platform::JoyErrUnplugged);
    EXPECT_EQ(info.wButtons, 0u);
    // After unplugging, the Y axis reads centred at 32767.
    EXPECT_EQ(info.wYpos, 32767u);
    EXPECT_FALSE(J::poll(st));
    EXPECT_EQ(st.rgbButtons[1], 0);
    EXPECT_EQ(J::enumerate(), 0);
}

} // namespace
