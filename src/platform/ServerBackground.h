#pragma once

class QColor;
class QWidget;

namespace platform {

// What a window shows from the moment it is mapped until the program first
// paints into it. On X a window Qt creates has no background of its own:
// until its first paint the screen beneath shows through (black on a bare
// screen), so a window that covers a monitor flashes black, and so does
// every control in it that has a native window of its own (the siblings of
// a native child get one too). This creates the top-level `window`'s native
// windows if need be and gives it and every native window inside it the
// background `c` on the server, which the server fills in itself as it maps
// them. Elsewhere than on X nothing happens.
void setServerBackground(QWidget* window, const QColor& c);

} // namespace platform
