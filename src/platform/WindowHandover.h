#pragma once

class QWidget;

namespace platform {

// Passing the screen and the keyboard from one top-level window to another
// without the desktop showing between them.

// Shows the top-level `window` and returns once the screen shows it painted:
// mapped (by the window manager, where there is one, which may take a while
// on a busy machine), painted all through and the paint handled by the X
// server. The window it replaces can go from then on without the desktop
// showing through. Events are pumped while it waits; the wait ends after
// `boundMs` at the latest, whatever the server did.
void showPainted(QWidget* window, int boundMs = 3000);

// Gives the top-level `window` the keyboard: raised and activated through
// the window manager, and as soon as it is in view, the X input focus set
// on it directly as well, for window managers that leave a window they did
// not map on the operator's request without the focus.
void askForKeyboard(QWidget* window);

} // namespace platform
