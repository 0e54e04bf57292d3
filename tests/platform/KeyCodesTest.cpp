// One translation from Qt key events to the program's key numbering serves
// the editor and the displays alike.
#include "platform/KeyCodes.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

TEST(KeyCodes, EveryKeyTheEditorOrADisplayActsOn)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int code;
        int shift;
    };
    using platform::vk::D0;
    const Case cases[] = {
        {Qt::Key_A, Qt::NoModifier, platform::vk::A, 0},
        {Qt::Key_B, Qt::ControlModifier, platform::vk::B, platform::CtrlMask},
        {Qt::Key_5, Qt::NoModifier, D0 + 5, 0},
        {Qt::Key_5, Qt::KeypadModifier, platform::vk::Numpad0 + 5, 0},
        {Qt::Key_F1, Qt::NoModifier, platform::vk::F1, 0},
        {Qt::Key_F24, Qt::ShiftModifier, platform::vk::F24, platform::ShiftMask},
        // The brackets change the display's text size, also shifted.
        {Qt::Key_BracketLeft, Qt::NoModifier, platform::vk::BracketOpen, 0},
        {Qt::Key_BraceRight, Qt::ShiftModifier, platform::vk::BracketClose, platform::ShiftMask},
        // Tab, Delete and Insert are the editor's.
        {Qt::Key_Tab, Qt::NoModifier, platform::vk::Tab, 0},
        {Qt::Key_Backtab, Qt::ShiftModifier, platform::vk::Tab, platform::ShiftMask},
        {Qt::Key_Delete, Qt::NoModifier, platform::vk::Delete, 0},
        {Qt::Key_Insert, Qt::ShiftModifier, platform::vk::Insert, platform::ShiftMask},
        // A shifted digit keeps its digit key's code.
        {Qt::Key_Exclam, Qt::ShiftModifier, D0 + 1, platform::ShiftMask},
        {Qt::Key_ParenRight, Qt::ShiftModifier, D0, platform::ShiftMask},
        {Qt::Key_Asterisk, Qt::ShiftModifier, D0 + 8, platform::ShiftMask},
        {Qt::Key_Asterisk, Qt::KeypadModifier, platform::vk::Multiply, 0},
        {Qt::Key_Escape, Qt::AltModifier, platform::vk::Escape, platform::AltMask},
        {Qt::Key_PageDown, Qt::NoModifier, platform::vk::PgDn, 0},
        {Qt::Key_Backslash, Qt::NoModifier, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const QKeyEvent ev(QEvent::KeyPress, c.key, c.mods);
        EXPECT_EQ(platform::keyCodeOf(&ev), c.code);
        EXPECT_EQ(platform::shiftStateOf(&ev), c.shift);
    }
}
