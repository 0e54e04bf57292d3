#pragma once

namespace editor {

// What an editor key does. The key handler looks the key up here and then
// runs the command, so the table can be read (and tested) on its own.
enum class EditorCommand {
    None,      // handed on to the text control unchanged
    InsertTab, // one tab character replaces the selection
    Paste,
    Find,
    Replace,
    InsertBookmark,
    Bold,
    Italic,
    Underline,
    TextColor, // arg: button index 0..7 (TC1..TC8)
    Load,
    Print,
    RecentFiles,
    Save,
    Copy,
    Cut,
    ControlRedo, // the text control's own redo
    BookmarkUp,
    BookmarkDown,
    Bullet, // "• " before the selection
    StartFromFirstLine,
    StartFromCaretLine,
    Swallow, // F3..F12: nothing, but withheld from the control
};

struct KeyBinding {
    EditorCommand command = EditorCommand::None;
    int arg = 0;
    bool consumed = false;
};

// The editor's shortcut table. keyCode in the program's key numbering,
// shift 1 Shift, 2 Ctrl, 4 Alt; modifier tests are exact (Ctrl+Shift+F is
// not Ctrl+F); Tab and the function keys ignore the modifiers.
KeyBinding editorKeyBinding(int keyCode, int shift);

} // namespace editor
