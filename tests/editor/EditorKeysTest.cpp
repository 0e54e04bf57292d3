/*
 * Checks how keys map to editor commands, first as a pure table through editorKeyBinding and then
 * as real key events sent to rtb1 through the fixture. Each table row gives a key code and a shift
 * mask and expects the command, its argument and whether the key is consumed; a key that is not
 * consumed also reaches the text control. The event tests read the effect in the text, caret,
 * formats, run values and the names that the fixture's callbacks record.
 */
#include "EditorTestSupport.h"

#include "editor/EditorKeys.h"
#include "editor/KeyCodes.h"

using namespace editor;
using editortest::EditorFixture;
using editortest::key;
using editortest::type;

TEST(EditorKeyTable, EveryShortcut)
{
    using C = EditorCommand;
    struct Row {
        int key;
        int shift;
        C command;
        int arg;
        bool consumed;
    };
    const int F1 = vbKeyF1;
    // Shift is a mask, 1 Shift, 2 Ctrl and 4 Alt, as the row comments and the Alt page-key test
    // bear out, so 3 is Ctrl with Shift; rows with consumed false, such as Alt+PageUp and F2, let
    // the control see the key as well.
    const Row rows[] = {
        {vbKeyTab, 0, C::InsertTab, 0, true},
        {vbKeyTab, 2, C::InsertTab, 0, true},
        {vbKeyTab, 1, C::InsertTab, 0, true},
        {vbKeyInsert, 1, C::Paste, 0, true},
        {vbKeyInsert, 3, C::None, 0, false}, // Shift+Ctrl+Insert
        {vbKeyInsert, 2, C::None, 0, false}, // Ctrl+Insert: the control's own
        {'F', 2, C::Find, 0, true},
        {'F', 3, C::None, 0, false}, // Ctrl+Shift+F
        {'H', 2, C::Replace, 0, true},
        {'M', 2, C::InsertBookmark, 0, true},
        {'B', 2, C::Bold, 0, true},
        {'I', 2, C::Italic, 0, true},
        {'U', 2, C::Underline, 0, true},
        {'1', 2, C::TextColor, 0, true},
        {'8', 2, C::TextColor, 7, true},
        {'9', 2, C::None, 0, false},
        {'1', 3, C::None, 0, false},              // Ctrl+Shift+1
        {vbKeyNumpad0 + 1, 2, C::None, 0, false}, // keypad digit
        {'L', 2, C::Load, 0, true},
        {'P', 2, C::Print, 0, true},
        {'R', 2, C::RecentFiles, 0, true},
        {'S', 2, C::Save, 0, true},
        {'C', 2, C::Copy, 0, true},
        {'V', 2, C::Paste, 0, true},
        {'X', 2, C::Cut, 0, true},
        {'Z', 2, C::None, 0, false}, // the control's own undo
        {'A', 2, C::None, 0, false}, // the control's own select all
        {'Y', 2, C::ControlRedo, 0, true},
        {vbKeyPageUp, 4, C::BookmarkUp, 0, false},
        {vbKeyPageDown, 4, C::BookmarkDown, 0, false},
        {vbKeyPageUp, 0, C::None, 0, false},
        {'7', 4, C::Bullet, 0, true},
        {'6', 4, C::None, 0, false},
        {F1, 0, C::StartFromFirstLine, 0, true},
        {F1, 1, C::StartFromFirstLine, 0, true},
        {F1, 2, C::StartFromFirstLine, 0, true},
        {F1 + 1, 0, C::StartFromCaretLine, 0, false},
        {F1 + 1, 4, C::StartFromCaretLine, 0, false},
        {F1 + 2, 0, C::Swallow, 0, true},
        {F1 + 11, 1, C::Swallow, 0, true},
        {F1 + 12, 0, C::None, 0, false}, // F13
        {'A', 0, C::None, 0, false},
        {vbKeyReturn, 0, C::None, 0, false},
    };
    // Each message names the key and mask, so a failing row can be found among the rest.
    for (const Row& r : rows) {
        const KeyBinding b = editorKeyBinding(r.key, r.shift);
        EXPECT_EQ(int(b.command), int(r.command)) << "key " << r.key << " shift " << r.shift;
        EXPECT_EQ(b.arg, r.arg) << "key " << r.key << " shift " << r.shift;
        EXPECT_EQ(b.consumed, r.consumed) << "key " << r.key << " shift " << r.shift;
    }
}

class EditorKeysTest : public EditorFixture {};

TEST_F(EditorKeysTest, TabAndBulletThroughRealKeys)
{
    rtb1->setText(QStringLiteral("abcd"));
    rtb1->select(1, 2);
    key(rtb1, Qt::Key_Backtab, Qt::ShiftModifier); // Shift+Tab inserts a tab as well
    EXPECT_EQ(text(), QStringLiteral("a\td"));

    rtb1->setText(QStringLiteral("abcd"));
    rtb1->select(1, 2);
    key(rtb1, Qt::Key_7, Qt::AltModifier);
    EXPECT_EQ(text(), QStringLiteral("a\u2022 bcd")); // selection kept, bullet before it
}

TEST_F(EditorKeysTest, AltPageKeysJumpBetweenMarksAndTheControlLeavesTheCaretThere)
{
    // The keys also reach the control, which must not move the caret again.
    rtb1->setText(QStringLiteral("ab^cdef~gh"));
    rtb1->setSelStart(0);
    // Marks sit at 2 and 7, so the caret goes to 3, then 8, then back to 3.
    key(rtb1, Qt::Key_PageDown, Qt::AltModifier);
    EXPECT_EQ(rtb1->SelStart(), 3);
    key(rtb1, Qt::Key_PageDown, Qt::AltModifier);
    EXPECT_EQ(rtb1->SelStart(), 8);
    key(rtb1, Qt::Key_PageUp, Qt::AltModifier);
    EXPECT_EQ(rtb1->SelStart(), 3);
}

TEST_F(EditorKeysTest, StyleAndColourKeysActOnTheSelection)
{
    rtb1->setText(QStringLiteral("word"));
    rtb1->select(0, 4);
    key(rtb1, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(rtb1->SelBold(), std::optional<bool>(true)); // toggled exactly once
    key(rtb1, Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(rtb1->SelColor().value_or(QColor()), QColor(0, 0, 255));
    key(rtb1, Qt::Key_At, Qt::ControlModifier | Qt::ShiftModifier); // Ctrl+Shift+2: not a colour key
    EXPECT_EQ(rtb1->SelColor().value_or(QColor()), QColor(0, 0, 255));
    // A keypad digit is not a colour key either, so the blue stays.
    key(rtb1, Qt::Key_3, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(rtb1->SelColor().value_or(QColor()), QColor(0, 0, 255));
}

TEST_F(EditorKeysTest, FileKeysReachTheirCommands)
{
    key(rtb1, Qt::Key_L, Qt::ControlModifier);
    key(rtb1, Qt::Key_S, Qt::ControlModifier);
    key(rtb1, Qt::Key_P, Qt::ControlModifier);
    key(rtb1, Qt::Key_R, Qt::ControlModifier);
    key(rtb1, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier); // not find: no dialog opens
    // Only the four bound keys add a name, in the order they were pressed.
    EXPECT_EQ(calls, (QStringList{"load", "save", "print", "recent"}));
}

TEST_F(EditorKeysTest, F1AndF2StartARun)
{
    key(rtb1, Qt::Key_F1);
    EXPECT_TRUE(calls.isEmpty()); // empty editor: nothing starts

    rtb1->setText(QStringLiteral("one\ntwo\nthree"));
    rtb1->setSelStart(9); // in "three"
    core::run().LayoutScaleX = 1.25;
    key(rtb1, Qt::Key_F2, Qt::AltModifier);
    EXPECT_EQ(calls, QStringList{"start"});
    // Alt+F2 is bound to StartFromCaretLine, which gives mode 1.
    EXPECT_EQ(core::run().RunStartMode, 1);
    EXPECT_EQ(core::run().DisplayStartLine, 2);
    EXPECT_EQ(core::run().StartLine, 2);
    EXPECT_EQ(rtb1->zoom(), std::make_pair(12, 10)); // 12.5 rounds half to even

    key(rtb1, Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_EQ(calls.size(), 2);
    EXPECT_EQ(core::run().RunStartMode, 0);
    EXPECT_EQ(core::run().StartLine, 0);
}

TEST_F(EditorKeysTest, FunctionKeysF3ToF12DoNothing)
{
    rtb1->setText(QStringLiteral("abc"));
    // F3 to F12 are swallowed: nothing is typed and no callback runs.
    for (int k = Qt::Key_F3; k <= Qt::Key_F12; ++k)
        key(rtb1, k);
    EXPECT_EQ(text(), QStringLiteral("abc"));
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(EditorKeysTest, ControlRedoUndoesTheControlsOwnUndo)
{
    type(rtb1, QStringLiteral("ab"));
    key(rtb1, Qt::Key_Z, Qt::ControlModifier);
    // The control's own undo must have changed the text for the redo check to mean anything.
    const QString afterUndo = text();
    EXPECT_NE(afterUndo, QStringLiteral("ab"));
    // Ctrl+Y maps to ControlRedo, which brings back the typed text.
    key(rtb1, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(text(), QStringLiteral("ab"));
}
