/*
 * Names the platform key numbers and modifier masks under the editor's own names, so each KeyCode
 * value equals its platform::vk counterpart and arithmetic on them stays in platform numbering.
 */
#pragma once
#include "platform/KeyCodes.h"

namespace editor {

// The editor's key handling speaks in the program's key numbering (see
// platform/KeyCodes.h), under the names the editor's code uses.
enum KeyCode {
    vbKeyBack = platform::vk::Back,
    vbKeyTab = platform::vk::Tab,
    vbKeyReturn = platform::vk::Enter,
    vbKeyEscape = platform::vk::Escape,
    vbKeySpace = platform::vk::Space,
    vbKeyPageUp = platform::vk::PgUp,
    vbKeyPageDown = platform::vk::PgDn,
    vbKeyEnd = platform::vk::End,
    vbKeyHome = platform::vk::Home,
    vbKeyLeft = platform::vk::Left,
    vbKeyUp = platform::vk::Up,
    vbKeyRight = platform::vk::Right,
    vbKeyDown = platform::vk::Down,
    vbKeySelect = platform::vk::Select,
    vbKeyPrint = platform::vk::Print,
    vbKeyExecute = platform::vk::Execute,
    vbKeySnapshot = platform::vk::Snapshot,
    vbKeyInsert = platform::vk::Insert,
    vbKeyDelete = platform::vk::Delete,
    // Digits, letters, keypad digits and function keys are named only by their first member;
    // keyCodeOf adds offsets to these.
    vbKey0 = platform::vk::D0,
    vbKeyA = platform::vk::A,
    vbKeyNumpad0 = platform::vk::Numpad0,
    vbKeyF1 = platform::vk::F1,
};
// Bit masks, combined with OR by shiftStateOf.
enum ShiftState { ShiftMask = platform::ShiftMask, CtrlMask = platform::CtrlMask, AltMask = platform::AltMask };

using platform::keyCodeOf;
using platform::shiftStateOf;

} // namespace editor
