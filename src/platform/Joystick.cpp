/*
 * Implements both joystick interfaces over SDL2's joystick API, with all state in one
 * function-local static reached through st(). getPos, enumerate and createDevice call ensureInit,
 * which starts SDL's joystick subsystem once; poll reads only if that start succeeded. Reads pump
 * SDL_JoystickUpdate first, then spend one pending forced failure before touching a device. getPos
 * reads through per-id handles that joystickAt reopens when the device at an index changes. The
 * DirectInput-style path needs createDevice, then acquire, before poll returns data, with axes
 * scaled into the range setRange stored.
 */
#include "platform/Joystick.h"

#include <SDL.h>

#include <array>

namespace platform::Joystick {

namespace {

struct Opened {
    SDL_Joystick* joystick = nullptr;
    SDL_JoystickID instance = -1;
};

struct State {
    bool initTried = false;
    bool initOk = false;
    std::array<Opened, kMaxIds> byId{}; // joysticks opened by getPos
    SDL_Joystick* device = nullptr;     // the DirectInput-style device
    bool isAcquired = false;
    // The full unsigned range until setRange changes it; createDevice resets it.
    int32_t rangeMin = 0;
    int32_t rangeMax = 65535;
    // Reads still to fail, set by failNextReads.
    int failReads = 0;
    bool rangeRefused = false;
};

State& st()
{
    static State s;
    return s;
}

// Tried once only: a failed start is never retried, and later calls return the cached result.
bool ensureInit()
{
    State& s = st();
    if (s.initTried)
        return s.initOk;
    s.initTried = true;
    // Read the controller while another window (or no window of SDL's) has
    // the focus, and leave the process's signal handling to Qt.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    s.initOk = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    if (s.initOk) {
        // Nobody drains SDL's event queue: the state is refreshed by
        // SDL_JoystickUpdate() before each read instead.
        SDL_JoystickEventState(SDL_IGNORE);
    }
    return s.initOk;
}

// getPos and poll share this counter, so n forced failures cover n reads of either kind combined.
bool consumeFailure()
{
    State& s = st();
    if (s.failReads > 0) {
        --s.failReads;
        return true;
    }
    return false;
}

// Shifts SDL's signed -32768..32767 up by 32768: -32768 gives 0, 0 gives 32768. An axis the device
// lacks reads 32767, the centre.
uint32_t axisToUnsigned(SDL_Joystick* j, int axis)
{
    if (axis >= SDL_JoystickNumAxes(j))
        return 32767;
    return static_cast<uint32_t>(static_cast<int32_t>(SDL_JoystickGetAxis(j, axis)) + 32768);
}

int32_t axisInRange(SDL_Joystick* j, int axis)
{
    const State& s = st();
    const int64_t raw = axisToUnsigned(j, axis); // 0..65535
    // 64-bit arithmetic keeps raw times a span of up to 2^32 from overflowing. With range
    // -1000..1000, raw 0 gives -1000, raw 65535 gives 1000, and raw 32767 gives -1000 + 65534000 /
    // 65535 = -1.
    return static_cast<int32_t>(s.rangeMin + raw * (int64_t(s.rangeMax) - s.rangeMin) / 65535);
}

// Hundredths of a degree clockwise from up. Centred, or any other bit combination, gives
// 0xFFFFFFFF, the same value DirectInputState starts with.
uint32_t hatToPov(Uint8 hat)
{
    switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return 0xFFFFFFFFu;
    }
}

// The joystick at device index id, opened (again) when needed.
SDL_Joystick* joystickAt(int id)
{
    if (id < 0 || id >= SDL_NumJoysticks())
        return nullptr;
    Opened& o = st().byId[static_cast<size_t>(id)];
    const SDL_JoystickID want = SDL_JoystickGetDeviceInstanceID(id);
    // A different instance id means another device now holds this index. Reading through the old
    // handle would return a stale or unplugged controller, so it is closed first.
    if (o.joystick && (o.instance != want || !SDL_JoystickGetAttached(o.joystick))) {
        SDL_JoystickClose(o.joystick);
        o = Opened{};
    }
    if (!o.joystick) {
        o.joystick = SDL_JoystickOpen(id);
        // -1 on a failed open leaves the slot empty, so the next call tries to open it again.
        o.instance = o.joystick ? SDL_JoystickInstanceID(o.joystick) : -1;
    }
    return o.joystick;
}

} // namespace

uint32_t getPos(int id, JoystickInfo& info)
{
    // Cleared first, so every early return leaves the stick centred with nothing pressed.
    info = JoystickInfo{};
    if (id < 0 || id >= kMaxIds)
        return JoyErrParms;
    if (!ensureInit())
        return JoyErrUnplugged;
    SDL_JoystickUpdate();
    if (consumeFailure())
        return JoyErrUnplugged;
    SDL_Joystick* j = joystickAt(id);
    if (!j || !SDL_JoystickGetAttached(j))
        return JoyErrUnplugged;
    info.wXpos = axisToUnsigned(j, 0);
    info.wYpos = axisToUnsigned(j, 1);
    info.wZpos = axisToUnsigned(j, 2);
    const int buttons = SDL_JoystickNumButtons(j);
    // Only the first 32 buttons fit the mask.
    for (int b = 0; b < buttons && b < 32; ++b)
        if (SDL_JoystickGetButton(j, b))
            info.wButtons |= (1u << b);
    return JoyNoError;
}

int numDevs() { return kMaxIds; }

bool create() { return ensureInit(); }
bool created() { return st().initOk; }

int enumerate()
{
    if (!ensureInit())
        return 0;
    SDL_JoystickUpdate();
    return SDL_NumJoysticks();
}

bool createDevice(int index)
{
    if (!ensureInit())
        return false;
    State& s = st();
    // SDL counts opens of one device, so this handle and the id reader's
    // are closed independently.
    if (s.device)
        SDL_JoystickClose(s.device);
    s.device = nullptr;
    s.isAcquired = false;
    s.rangeMin = 0;
    s.rangeMax = 65535;
    // The previous device is already closed here, so a bad index leaves no device at all.
    if (index < 0 || index >= SDL_NumJoysticks())
        return false;
    s.device = SDL_JoystickOpen(index);
    return s.device != nullptr;
}

bool hasDevice() { return st().device != nullptr; }

bool setRange(int32_t minimum, int32_t maximum)
{
    State& s = st();
    // A refusal keeps the previous range.
    if (!s.device || s.rangeRefused || maximum <= minimum)
        return false;
    s.rangeMin = minimum;
    s.rangeMax = maximum;
    return true;
}

bool acquire()
{
    State& s = st();
    SDL_JoystickUpdate();
    // Does not start SDL itself; with no device open this yields false.
    s.isAcquired = s.device && SDL_JoystickGetAttached(s.device);
    return s.isAcquired;
}

bool acquired() { return st().isAcquired; }

bool poll(DirectInputState& state)
{
    state = DirectInputState{};
    State& s = st();
    if (!s.initOk)
        return false;
    SDL_JoystickUpdate();
    if (consumeFailure())
        return false;
    SDL_Joystick* j = s.device;
    // Attachment is checked again on every read, so a device unplugged after acquire reads as
    // released.
    if (!s.isAcquired || !j || !SDL_JoystickGetAttached(j))
        return false;
    state.lX = axisInRange(j, 0);
    state.lY = axisInRange(j, 1);
    state.lZ = axisInRange(j, 2);
    state.lRx = axisInRange(j, 3);
    state.lRy = axisInRange(j, 4);
    state.lRz = axisInRange(j, 5);
    state.rglSlider[0] = axisInRange(j, 6);
    state.rglSlider[1] = axisInRange(j, 7);
    const int hats = SDL_JoystickNumHats(j);
    for (int h = 0; h < hats && h < 4; ++h)
        state.rgdwPOV[h] = hatToPov(SDL_JoystickGetHat(j, h));
    const int buttons = SDL_JoystickNumButtons(j);
    for (int b = 0; b < buttons && b < 32; ++b)
        state.rgbButtons[b] = SDL_JoystickGetButton(j, b) ? 128 : 0;
    return true;
}

void release()
{
    State& s = st();
    if (!s.initOk)
        return;
    // SDL's subsystem stays up and initTried stays set, so create() after this does not start it
    // again.
    for (Opened& o : s.byId) {
        if (o.joystick)
            SDL_JoystickClose(o.joystick);
        o = Opened{};
    }
    if (s.device)
        SDL_JoystickClose(s.device);
    s.device = nullptr;
    s.isAcquired = false;
}

// A negative count clears any pending failures.
void failNextReads(int n) { st().failReads = n > 0 ? n : 0; }
void setRangeRefused(bool refused) { st().rangeRefused = refused; }

} // namespace platform::Joystick
