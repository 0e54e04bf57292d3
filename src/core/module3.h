#pragma once
#include <QRect>

#include "platform/Joystick.h"

class QWidget;
class QAbstractItemView;

namespace core {

// ---- monitors ----
// Fills run().MonitorLeft/Top/Width/Height with the rectangle of monitor
// `index` (1-based, in the scan order of clsMonitors). Leaves them unchanged
// when that monitor does not exist (index below 1 or beyond the count).
void GetMonitorRect(int index);

// ---- joysticks ----
// Multimedia interface: reads joystick id into info and stores the status in
// run().JoyGetPosResult (0 = success). Always returns 0. A failed read leaves
// info centred with no button held.
int ReadJoystick(int id, platform::JoystickInfo& info);
// presentOnly false: the number of ids the driver supports; true: how many of
// those answer a position query without error.
int CountJoysticks(bool presentOnly = true);
// Prepares the first attached joystick for the DirectInput-style interface;
// sets run().DirectInputJoystickReady to 1 on success, else 0. A driver that
// refuses the axis range is still acquired.
void AcquireDirectInputJoystick();
// Reads the acquired device. False, with a released state (no button,
// centred axes), when none is acquired or it was unplugged.
bool PollDirectInputJoystick(platform::DirectInputState& state);
// Attached joysticks as the DirectInput-style interface enumerates them.
int EnumerateDirectInputJoysticks();

// ---- cursor ----
// Clips the cursor to a rectangle given in twips (the program's layout unit,
// platform::Screens::twipsPerPixelX/Y per pixel) of the container's client
// area, or of the screen when container is null.
void ConfineCursor(int left, int top, int width, int height, const QWidget* container = nullptr);
// The same for a rectangle already in screen pixels (right/bottom exclusive).
void ConfineCursorPixels(const QRect& screenRect);
void ReleaseCursor();

// ---- lists and colours ----
// The row under y (twips from the list's top): TopIndex + y / item height,
// kept within 0 .. ListCount - 1; -1 for an empty list.
int ListRowAtY(const QAbstractItemView* list, float yTwips);
// The same from the list's numbers (item height in pixels).
int ListRowAtY(int itemHeightPx, int topIndex, int listCount, float yTwips, int twipsPerPixelY);
int MinInteger(int a, int b);
// Red, green and blue bytes of an RGB colour (red in the low byte).
void SplitColor(long colour, int& red, int& green, int& blue);

} // namespace core
