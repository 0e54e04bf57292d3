#pragma once
#include <functional>

namespace platform {

// Processes pending events once, as the long loops of the program do on every
// pass. Tests install a hook that plays scripted input (and may advance a fake
// clock) before the real event processing runs.
void pumpEvents();

using PumpHook = std::function<void()>;
// Installs a hook run at the start of every pumpEvents(); an empty hook removes it.
void setPumpHook(PumpHook hook);

// Number of pumpEvents() calls so far (tests use it to bound loops).
long long pumpCount();

} // namespace platform
