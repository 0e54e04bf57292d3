#pragma once
#include <cstdint>

namespace platform {

// One reading of the multimedia joystick interface: positions 0..65535
// (32767 is the centre), and a mask with bit n set while button n + 1 is held.
struct JoystickInfo {
    uint32_t wXpos = 32767;
    uint32_t wYpos = 32767;
    uint32_t wZpos = 32767;
    uint32_t wButtons = 0;
};

// The joystick state of the DirectInput-style interface: axes in the range
// set on the device (0..65535 after acquisition), button bytes 0 or 128.
struct DirectInputState {
    int32_t lX = 32767;
    int32_t lY = 32767;
    int32_t lZ = 32767;
    int32_t lRx = 32767;
    int32_t lRy = 32767;
    int32_t lRz = 32767;
    int32_t rglSlider[2] = {32767, 32767};
    uint32_t rgdwPOV[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    uint8_t rgbButtons[32] = {};
};

// Status codes of a position query (the multimedia interface's values).
enum JoystickStatus : uint32_t {
    JoyNoError = 0,
    JoyErrParms = 165,     // id outside the supported range
    JoyErrUnplugged = 167, // nothing attached at that id
};

// Both joystick interfaces on SDL2's joystick API. SDL is started with the
// joystick subsystem only, on first use; every read pumps SDL's joystick
// state first. A read that fails (unplugged device, bad id) reports
// "nothing pressed, stick centred", so a wait for a button release can never
// hang on a device that went away.
namespace Joystick {

// Number of joystick ids the driver supports (whether attached or not).
constexpr int kMaxIds = 16;

// Multimedia interface: the position of joystick id (0-based, in SDL's
// device order). Returns the status; the reading is always written.
uint32_t getPos(int id, JoystickInfo& info);
int numDevs();

// DirectInput-style interface. create() starts the service (true when SDL's
// joystick subsystem runs); enumerate() counts the attached joysticks;
// createDevice(n) opens the n-th (0-based); setRange() sets the axis range
// of the open device; acquire() makes it ready; poll() reads it. poll()
// returns false, with a released state, when the device is not acquired or
// no longer attached.
bool create();
bool created();
int enumerate();
bool createDevice(int index);
bool hasDevice();
bool setRange(int32_t minimum, int32_t maximum);
bool acquire();
bool acquired();
bool poll(DirectInputState& state);
// Closes the device and every joystick opened by getPos (program exit).
void release();

// Test hooks: make the next n reads (getPos or poll) fail as if unplugged;
// make setRange refuse, as a driver without range support would.
void failNextReads(int n);
void setRangeRefused(bool refused);

} // namespace Joystick
} // namespace platform
