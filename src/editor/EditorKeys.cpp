/*
 * Maps a key code and an exact modifier state to one editor command, an argument, and whether the
 * key is kept from the text control. Tests run in a fixed order: Tab, Shift+Insert, the Ctrl
 * table, the Alt keys, then the function keys. A key that matches nothing returns the default
 * binding, None and not consumed.
 */
#include "editor/EditorKeys.h"

#include "editor/KeyCodes.h"

namespace editor {

KeyBinding editorKeyBinding(int k, int shift)
{
    using C = EditorCommand;
    // The tests use equality, so Ctrl+Shift leaves both ctrl and alt false and matches no Ctrl or
    // Alt entry.
    const bool ctrl = shift == CtrlMask;
    const bool alt = shift == AltMask;
    if (k == vbKeyTab)
        return {C::InsertTab, 0, true};
    if (k == vbKeyInsert && shift == ShiftMask)
        return {C::Paste, 0, true};
    if (ctrl) {
        switch (k) {
        case 'F': return {C::Find, 0, true};
        case 'H': return {C::Replace, 0, true};
        case 'M': return {C::InsertBookmark, 0, true};
        // Withheld from the control as well, so one press toggles bold once.
        case 'B': return {C::Bold, 0, true};
        case 'I': return {C::Italic, 0, true};
        case 'U': return {C::Underline, 0, true};
        default: break;
        }
        // Ctrl+1 to Ctrl+8 give colour indices 0 to 7, so Ctrl+3 yields 2.
        if (k >= vbKey0 + 1 && k <= vbKey0 + 8)
            return {C::TextColor, k - vbKey0 - 1, true};
        switch (k) {
        case 'L': return {C::Load, 0, true};
        case 'P': return {C::Print, 0, true};
        case 'R': return {C::RecentFiles, 0, true};
        case 'S': return {C::Save, 0, true};
        case 'C': return {C::Copy, 0, true};
        case 'V': return {C::Paste, 0, true};
        case 'X': return {C::Cut, 0, true};
        // Ctrl+Z and Ctrl+A are the control's own; its redo answers
        // Ctrl+Shift+Z on this platform, so Ctrl+Y is given to it here.
        case 'Y': return {C::ControlRedo, 0, true};
        default: break;
        }
    }
    // The bookmark moves are not consumed, so the text control also receives Alt+Page Up and
    // Alt+Page Down.
    if (alt && k == vbKeyPageUp)
        return {C::BookmarkUp, 0, false};
    if (alt && k == vbKeyPageDown)
        return {C::BookmarkDown, 0, false};
    if (alt && k == vbKey0 + 7)
        return {C::Bullet, 0, true};
    if (k == vbKeyF1)
        return {C::StartFromFirstLine, 0, true};
    // F2 is not consumed either. F1 is.
    if (k == vbKeyF1 + 1)
        return {C::StartFromCaretLine, 0, false};
    // F3 to F12 run nothing but are still withheld from the control.
    if (k >= vbKeyF1 + 2 && k <= vbKeyF1 + 11)
        return {C::Swallow, 0, true};
    return {};
}

} // namespace editor
