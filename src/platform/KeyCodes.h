#pragma once

class QKeyEvent;

namespace platform {

// The program's key numbering, in which the editor's shortcuts, the
// displays' commands, the controllers and the settings speak: the keyboard's
// virtual-key codes (13 Enter, 32 Space, 33..40 navigation, 48..57
// main-keyboard digits, 65..90 letters, 96..105 keypad digits, 112..135
// F1..F24, 219/221 the brackets).
namespace vk {
// The codes stand in rows as the numbering groups them.
// clang-format off
enum : int {
    Back = 8, Tab = 9, Enter = 13, Shift = 16, Control = 17, Alt = 18, Escape = 27, Space = 32,
    PgUp = 33, PgDn = 34, End = 35, Home = 36, Left = 37, Up = 38, Right = 39, Down = 40,
    Select = 41, Print = 42, Execute = 43, Snapshot = 44, Insert = 45, Delete = 46,
    D0 = 48, D1 = 49, D9 = 57, A = 65, B = 66, F = 70, Z = 90,
    Numpad0 = 96, Multiply = 106,
    F1 = 112, F3 = 114, F9 = 120, F10 = 121, F12 = 123, F13 = 124, F14 = 125, F15 = 126, F16 = 127,
    F17 = 128, F18 = 129, F19 = 130, F20 = 131, F21 = 132, F22 = 133, F23 = 134, F24 = 135,
    BracketOpen = 219, BracketClose = 221,
};
// clang-format on
}

// Shift-state bits of a key press.
enum : int { ShiftMask = 1, CtrlMask = 2, AltMask = 4 };

// The key code of a key event; 0 when the key has none in this numbering.
// A shifted digit on a US layout ("!", "@", ...) and a shifted bracket keep
// the code of their key, as the shift state tells them apart.
int keyCodeOf(const QKeyEvent* e);
// The shift state (ShiftMask, CtrlMask, AltMask) of a key event.
int shiftStateOf(const QKeyEvent* e);

} // namespace platform
