/*
 * Translates a Qt key press into the editor's key numbering: keyCodeOf maps ranges and named keys
 * onto KeyCode values, and shiftStateOf folds the modifiers into ShiftState bits.
 */
#include "editor/KeyCodes.h"

#include <QKeyEvent>

namespace editor {

int keyCodeOf(const QKeyEvent* e)
{
    const int k = e->key();
    // The keypad flag changes the result only for digits and the asterisk; keypad Enter and arrows
    // map like the main keys.
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    // Ranges map by offset: Key_7 gives vbKey0 + 7, or vbKeyNumpad0 + 7 with the keypad flag;
    // Key_C gives vbKeyA + 2; Key_F3 gives vbKeyF1 + 2.
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return (keypad ? vbKeyNumpad0 : vbKey0) + (k - Qt::Key_0);
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return vbKeyA + (k - Qt::Key_A);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return vbKeyF1 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace: return vbKeyBack;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return vbKeyTab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vbKeyReturn;
    case Qt::Key_Escape: return vbKeyEscape;
    case Qt::Key_Space: return vbKeySpace;
    case Qt::Key_PageUp: return vbKeyPageUp;
    case Qt::Key_PageDown: return vbKeyPageDown;
    case Qt::Key_End: return vbKeyEnd;
    case Qt::Key_Home: return vbKeyHome;
    case Qt::Key_Left: return vbKeyLeft;
    case Qt::Key_Up: return vbKeyUp;
    case Qt::Key_Right: return vbKeyRight;
    case Qt::Key_Down: return vbKeyDown;
    case Qt::Key_Select: return vbKeySelect;
    case Qt::Key_Print: return vbKeySnapshot;
    case Qt::Key_Execute: return vbKeyExecute;
    case Qt::Key_Insert: return vbKeyInsert;
    case Qt::Key_Delete: return vbKeyDelete;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    // Shifted digits on a US layout still come from the digit keys.
    case Qt::Key_Exclam: return vbKey0 + 1;
    case Qt::Key_At: return vbKey0 + 2;
    case Qt::Key_NumberSign: return vbKey0 + 3;
    case Qt::Key_Dollar: return vbKey0 + 4;
    case Qt::Key_Percent: return vbKey0 + 5;
    case Qt::Key_AsciiCircum: return vbKey0 + 6;
    case Qt::Key_Ampersand: return vbKey0 + 7;
    case Qt::Key_Asterisk: return keypad ? 106 : vbKey0 + 8;
    case Qt::Key_ParenLeft: return vbKey0 + 9;
    case Qt::Key_ParenRight: return vbKey0;
    // Any other key gives 0, and keyDown returns false for 0, so the box handles such keys itself.
    default: return 0;
    }
}

int shiftStateOf(const QKeyEvent* e)
{
    const auto m = e->modifiers();
    int s = 0;
    // Each modifier sets its own bit, so Ctrl+Shift gives ShiftMask | CtrlMask; other modifiers
    // are ignored.
    if (m & Qt::ShiftModifier)
        s |= ShiftMask;
    if (m & Qt::ControlModifier)
        s |= CtrlMask;
    if (m & Qt::AltModifier)
        s |= AltMask;
    return s;
}

} // namespace editor
