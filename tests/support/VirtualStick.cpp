/*
 * Attaches an SDL virtual game-controller joystick with the given numbers of axes, buttons and
 * hats, and opens it; if attaching fails the handle stays null and ok() is false. detach() closes
 * it and unplugs the device.
 */
#include "VirtualStick.h"

namespace testsupport {

VirtualStick::VirtualStick(int axes, int buttons, int hats)
{
    SDL_InitSubSystem(SDL_INIT_JOYSTICK);
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = static_cast<Uint16>(axes);
    desc.nbuttons = static_cast<Uint16>(buttons);
    desc.nhats = static_cast<Uint16>(hats);
    desc.name = "test stick";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index >= 0)
        handle_ = SDL_JoystickOpen(index);
}

void VirtualStick::detach()
{
    // This makes a second call, or one after a failed attach, do nothing.
    if (!handle_)
        return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(handle_);
    SDL_JoystickClose(handle_);
    handle_ = nullptr;
    // The handle gives an instance ID, but detaching needs a device index, so the index is found
    // by matching IDs.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id)
            SDL_JoystickDetachVirtual(i);
    SDL_JoystickUpdate();
}

} // namespace testsupport
