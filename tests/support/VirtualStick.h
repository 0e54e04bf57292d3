#pragma once
#include <SDL.h>

namespace testsupport {

// An SDL virtual joystick, attached for the life of the object (or until
// detach(), which is how a test unplugs it). Axes take SDL's -32768..32767.
class VirtualStick {
public:
    VirtualStick(int axes, int buttons, int hats = 0);
    ~VirtualStick() { detach(); }
    VirtualStick(const VirtualStick&) = delete;
    VirtualStick& operator=(const VirtualStick&) = delete;

    bool ok() const { return handle_ != nullptr; }
    void axis(int a, Sint16 v) { SDL_JoystickSetVirtualAxis(handle_, a, v); }
    void button(int b, bool down) { SDL_JoystickSetVirtualButton(handle_, b, down ? 1 : 0); }
    void hat(int h, Uint8 v) { SDL_JoystickSetVirtualHat(handle_, h, v); }
    void detach();

private:
    SDL_Joystick* handle_ = nullptr;
};

} // namespace testsupport
