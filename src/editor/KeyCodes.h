#pragma once

class QKeyEvent;

namespace editor {

// The editor's key handling speaks in the program's key numbering (the
// virtual-key codes: 13 Enter, 32 Space, 33..40 navigation, 45 Insert,
// 48..57 main-keyboard digits, 65..90 letters, 96..105 keypad digits,
// 112..135 F1..F24) and a shift state of 1 Shift, 2 Ctrl and 4 Alt.
enum KeyCode {
    vbKeyBack = 8, vbKeyTab = 9, vbKeyReturn = 13, vbKeyEscape = 27, vbKeySpace = 32,
    vbKeyPageUp = 33, vbKeyPageDown = 34, vbKeyEnd = 35, vbKeyHome = 36,
    vbKeyLeft = 37, vbKeyUp = 38, vbKeyRight = 39, vbKeyDown = 40,
    vbKeySelect = 41, vbKeyPrint = 42, vbKeyExecute = 43, vbKeySnapshot = 44,
    vbKeyInsert = 45, vbKeyDelete = 46, vbKey0 = 48, vbKeyA = 65,
    vbKeyNumpad0 = 96, vbKeyF1 = 112,
};
enum ShiftState { ShiftMask = 1, CtrlMask = 2, AltMask = 4 };

// Key code of a key event, 0 when the key has no code in that numbering.
int keyCodeOf(const QKeyEvent* e);
// Shift state (1 Shift, 2 Ctrl, 4 Alt) of a key event.
int shiftStateOf(const QKeyEvent* e);

} // namespace editor
