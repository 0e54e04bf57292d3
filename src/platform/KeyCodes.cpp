/*
 * Translates Qt key events into the program's virtual-key numbering and its shift-state bits.
 * keyCodeOf maps the digit, letter and function-key ranges by offset and the remaining keys
 * through a switch. shiftStateOf folds the Shift, Control and Alt modifiers into the mask bits, so
 * a caller pairs both results to tell, say, "!" from "1".
 */
#include "platform/KeyCodes.h"

#include <QKeyEvent>

namespace platform {

int keyCodeOf(const QKeyEvent* e)
{
    const int k = e->key();
    // The keypad flag alone decides between keypad and main-keyboard codes for digits and the
    // asterisk.
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return (keypad ? vk::Numpad0 : vk::D0) + (k - Qt::Key_0);
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return vk::A + (k - Qt::Key_A);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return vk::F1 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace: return vk::Back;
    case Qt::Key_Tab:
    // Shift+Tab arrives as Backtab; the shift state keeps it apart from Tab.
    case Qt::Key_Backtab: return vk::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vk::Enter;
    case Qt::Key_Escape: return vk::Escape;
    case Qt::Key_Space: return vk::Space;
    case Qt::Key_PageUp: return vk::PgUp;
    case Qt::Key_PageDown: return vk::PgDn;
    case Qt::Key_End: return vk::End;
    case Qt::Key_Home: return vk::Home;
    case Qt::Key_Left: return vk::Left;
    case Qt::Key_Up: return vk::Up;
    case Qt::Key_Right: return vk::Right;
    case Qt::Key_Down: return vk::Down;
    case Qt::Key_Select: return vk::Select;
    case Qt::Key_Print: return vk::Snapshot;
    case Qt::Key_Execute: return vk::Execute;
    case Qt::Key_Insert: return vk::Insert;
    case Qt::Key_Delete: return vk::Delete;
    case Qt::Key_Shift: return vk::Shift;
    case Qt::Key_Control: return vk::Control;
    case Qt::Key_Alt: return vk::Alt;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return vk::BracketOpen;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return vk::BracketClose;
    // Shifted digits on a US layout still come from the digit keys.
    case Qt::Key_Exclam: return vk::D0 + 1;
    case Qt::Key_At: return vk::D0 + 2;
    case Qt::Key_NumberSign: return vk::D0 + 3;
    case Qt::Key_Dollar: return vk::D0 + 4;
    case Qt::Key_Percent: return vk::D0 + 5;
    case Qt::Key_AsciiCircum: return vk::D0 + 6;
    case Qt::Key_Ampersand: return vk::D0 + 7;
    // The keypad's asterisk keeps its own code; elsewhere it is shifted 8.
    case Qt::Key_Asterisk: return keypad ? vk::Multiply : vk::D0 + 8;
    case Qt::Key_ParenLeft: return vk::D0 + 9;
    case Qt::Key_ParenRight: return vk::D0;
    // Keys outside this numbering give 0.
    default: return 0;
    }
}

int shiftStateOf(const QKeyEvent* e)
{
    const Qt::KeyboardModifiers m = e->modifiers();
    // Ctrl+Shift, for example, gives 1 | 2 = 3.
    return (m & Qt::ShiftModifier ? ShiftMask : 0) | (m & Qt::ControlModifier ? CtrlMask : 0) |
           (m & Qt::AltModifier ? AltMask : 0);
}

} // namespace platform
