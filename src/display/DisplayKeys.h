#pragma once

class QKeyEvent;

namespace display {

class DisplayEngine;

// Key codes of the display commands (the keyboard's virtual-key numbering,
// which the controllers and the settings use too).
namespace vk {
enum : int {
    Back = 8, Enter = 13, Escape = 27, Space = 32, PgUp = 33, PgDn = 34, End = 35, Home = 36,
    Left = 37, Up = 38, Right = 39, Down = 40, D0 = 48, D1 = 49, D9 = 57, B = 66, F = 70,
    F3 = 114, F9 = 120, F10 = 121, F12 = 123, F13 = 124, F14 = 125, F15 = 126, F16 = 127,
    F17 = 128, F18 = 129, F19 = 130, F20 = 131, F21 = 132, F22 = 133, F23 = 134, F24 = 135,
    BracketOpen = 219, BracketClose = 221,
};
}
// Shift-state bits.
enum : int { ShiftMask = 1, CtrlMask = 2, AltMask = 4 };

// The one command path of a running display: keyboard, ShuttleXpress and RF
// remote keys, and the synthetic keys of the controller polling (shift 0).
// key and shift are in/out: a remap replaces them, a consumed key becomes 0.
void DisplayKeyCommand(DisplayEngine& e, int& key, int& shift);
// Convenience for replaying a key with no shift.
void SendKey(DisplayEngine& e, int key);

// The virtual-key code and shift state of a Qt key event; key 0 when the
// key has no code the display knows.
int virtualKeyOf(const QKeyEvent* ev);
int shiftStateOf(const QKeyEvent* ev);

// The ShuttleXpress buttons (F24, Shift+F22, Shift/Ctrl/Alt+F24, the same
// with F23, F23) become the keys of the actions assigned to them. Returns
// false when the button has no action (the key is then consumed: 0).
bool ShuttleRemap(int& key, int& shift);
// F9: the cue-arrow strips (the display's and the talent's) on or off.
void ToggleCueArrow(DisplayEngine& e);

// The blank-screen toggle of F12 while the display stands.
void ToggleBlankScreen(DisplayEngine& e);

} // namespace display
