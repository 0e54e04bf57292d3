#pragma once

namespace core {
class Form1;
}

namespace editor {

class ScriptEditor;

// Attaches the script editor to the main window: sets the width slider's
// hook and adds a Form1 load hook that creates the spell checker and the undo
// manager and connects every editor control of Form1.
void install();

// The editor of a loaded Form1 (nullptr before its load hook ran).
ScriptEditor* editorOf(core::Form1& form);

} // namespace editor
