#pragma once
#include "platform/KeyCodes.h"

namespace display {

class DisplayEngine;

// The display commands speak the program's key numbering (the controllers
// and the settings use it too).
namespace vk = platform::vk;
using platform::AltMask;
using platform::CtrlMask;
using platform::ShiftMask;

// The one command path of a running display: keyboard, ShuttleXpress and RF
// remote keys, and the synthetic keys of the controller polling (shift 0).
// key and shift are in/out: a remap replaces them, a consumed key becomes 0.
void DisplayKeyCommand(DisplayEngine& e, int& key, int& shift);
// Convenience for replaying a key with no shift.
void SendKey(DisplayEngine& e, int key);

// The key code and shift state of a Qt key event (key 0 when the key has
// no code): the same translation as the editor's.
using platform::keyCodeOf;
using platform::shiftStateOf;

// The ShuttleXpress buttons (F24, Shift+F22, Shift/Ctrl/Alt+F24, the same
// with F23, F23) become the keys of the actions assigned to them. Returns
// false when the button has no action (the key is then consumed: 0).
bool ShuttleRemap(int& key, int& shift);
// F9: the cue-arrow strips (the display's and the talent's) on or off.
void ToggleCueArrow(DisplayEngine& e);

// The blank-screen toggle of F12 while the display stands.
void ToggleBlankScreen(DisplayEngine& e);
// While the screen is blanked, a freshly drawn screen (after a text-size
// change) goes to the hidden copies that F12 brings back, and the text
// areas stay clear.
void KeepScreenBlanked(DisplayEngine& e);

} // namespace display
