#pragma once
#include <functional>
#include <vector>

namespace core {

class Form1;

// What the application core needs of subsystems it cannot link against
// (the editor, the script files, the setup dialogs, the run order). Each of
// those libraries fills its hooks in its install function, which the
// executable (and a test) calls before Form1 loads. An empty hook does nothing.
struct Services {
    // Editor: the width slider's change handler (moves rtb1 for value V).
    std::function<void(int)> ApplyTextWidth;
    // Script files: the editor's save command. Sets Form1::SaveFailed to 0
    // when the script was saved.
    std::function<void()> SaveScript;
    // Run once by Form1's load at the point where the editor's helpers (spell
    // checker, undo manager) are created and where other subsystems connect
    // their buttons and menus to Form1's controls.
    std::vector<std::function<void(Form1&)>> Form1LoadHooks;
    // Run by Form1's unload after the settings are written and before every
    // window is unloaded (free what the hook's subsystem holds).
    std::vector<std::function<void(Form1&)>> Form1UnloadHooks;
};

Services& services();
void resetServices();

} // namespace core
