#pragma once

namespace core {
class Form1;
}

namespace files {

class ScriptFiles;

// Connects the script-file commands to the editor window: the Load, Save,
// Clear, Print and recent-files buttons, and the editor's save command in
// core::services().SaveScript (the exit question's save). Call once before
// Form1 loads.
void install();

// The script-file object of a loaded editor window (a child of it), or
// nullptr before its load.
ScriptFiles* scriptFiles(core::Form1& form);

} // namespace files
