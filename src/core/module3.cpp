/*
 * Small helpers for monitors, joysticks, the cursor, list rows and colours. GetMonitorRect copies
 * a monitor's rectangle into run(); the joystick helpers read and count devices through the
 * platform's two interfaces. The cursor helpers clip the pointer to a rectangle given in twips or
 * in pixels. ListRowAtY maps a y position to a list row. GetMonitorRect builds a fresh clsMonitors
 * on each call, so it sees the screens as they are at that moment.
 */
#include "core/module3.h"

#include "core/RunValues.h"
#include "core/clsMonitors.h"
#include "platform/Cursor.h"
#include "platform/Rounding.h"
#include "platform/Screens.h"

#include <QAbstractItemView>
#include <QWidget>
#include <cmath>

namespace core {

void GetMonitorRect(int index)
{
    // The constructor runs Refresh, so this scans the desktop anew on every call.
    const clsMonitors monitors;
    if (index < 1 || index > monitors.Count())
        return;
    const clsMonitor& m = monitors.Monitors()[static_cast<size_t>(index - 1)];
    RunValues& r = run();
    r.MonitorLeft = m.Left;
    r.MonitorTop = m.Top;
    r.MonitorWidth = m.Width;
    r.MonitorHeight = m.Height;
}

int ReadJoystick(int id, platform::JoystickInfo& info)
{
    // Callers learn the status from run().JoyGetPosResult; the return value carries nothing.
    run().JoyGetPosResult = static_cast<int>(platform::Joystick::getPos(id, info));
    return 0;
}

int CountJoysticks(bool presentOnly)
{
    const int n = platform::Joystick::numDevs();
    if (!presentOnly)
        return n;
    int count = 0;
    // Each id is probed into a scratch record, so no caller's joystick info is touched while
    // counting.
    for (int id = n - 1; id >= 0; --id) {
        platform::JoystickInfo scratch;
        if (platform::Joystick::getPos(id, scratch) == platform::JoyNoError)
            ++count;
    }
    return count;
}

void AcquireDirectInputJoystick()
{
    namespace J = platform::Joystick;
    RunValues& r = run();
    // Cleared first, so a failure at any later step leaves 0.
    r.DirectInputJoystickReady = 0;
    // The steps short-circuit at the first failure; device 0 is the first one enumerated.
    if (!J::create() || J::enumerate() < 1 || !J::createDevice(0))
        return;
    J::setRange(0, 65535); // a driver without range support is still used
    if (!J::acquire())
        return;
    r.DirectInputJoystickReady = 1;
}

bool PollDirectInputJoystick(platform::DirectInputState& state) { return platform::Joystick::poll(state); }

int EnumerateDirectInputJoysticks() { return platform::Joystick::enumerate(); }

void ConfineCursor(int left, int top, int width, int height, const QWidget* container)
{
    const int tx = platform::Screens::twipsPerPixelX();
    const int ty = platform::Screens::twipsPerPixelY();
    // Integer division truncates: 1000 twips at 15 twips per pixel gives 66.
    QPoint topLeft(left / tx, top / ty);
    // The far corner is converted from left + width, not summed after conversion. Left 1000 and
    // width 500 at 15 twips per pixel give 100, where 66 + 33 would give 99.
    QPoint bottomRight((left + width) / tx, (top + height) / ty);
    if (container) {
        // mapToGlobal turns the container's client coordinates into screen coordinates.
        topLeft = container->mapToGlobal(topLeft);
        bottomRight = container->mapToGlobal(bottomRight);
    }
    platform::Cursor::confine(topLeft.x(), topLeft.y(), bottomRight.x(), bottomRight.y());
}

void ConfineCursorPixels(const QRect& r)
{
    platform::Cursor::confine(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}

void ReleaseCursor() { platform::Cursor::release(); }

int MinInteger(int a, int b) { return a <= b ? a : b; }

int ListRowAtY(int itemHeightPx, int topIndex, int listCount, float yTwips, int twipsPerPixelY)
{
    if (listCount <= 0)
        return -1;
    // A twips-per-pixel value of 0 or less divides by 1 instead. Example: y 450 at 15 gives 30
    // pixels; with items 16 pixels high that is topIndex + 1.
    const int p = platform::roundHalfEven(yTwips / (twipsPerPixelY > 0 ? twipsPerPixelY : 1));
    // An item height of 0 or less gives the top row.
    const int row = itemHeightPx > 0 ? topIndex + p / itemHeightPx : topIndex;
    // Above the list (a drag that left it upwards) gives the first row
    // rather than an index before it.
    const int clamped = MinInteger(row, listCount - 1);
    // After the upper clamp, a negative row from a y above the list becomes 0.
    return clamped < 0 ? 0 : clamped;
}

int ListRowAtY(const QAbstractItemView* list, float yTwips)
{
    if (!list || !list->model())
        return -1;
    const int count = list->model()->rowCount(list->rootIndex());
    if (count <= 0)
        return -1;
    // The row under the viewport's point (1, 1) is the top visible one. An empty spot there gives
    // an invalid index and top row 0.
    const QModelIndex top = list->indexAt(QPoint(1, 1));
    const int topIndex = top.isValid() ? top.row() : 0;
    const QModelIndex ref = list->model()->index(topIndex, 0, list->rootIndex());
    // Every row is counted at the height of the top visible row.
    const int h = list->visualRect(ref).height();
    return ListRowAtY(h, topIndex, count, yTwips, platform::Screens::twipsPerPixelY());
}

void SplitColor(long colour, int& red, int& green, int& blue)
{
    // Red is the low byte: 0x336699 gives red 153, green 102 and blue 51.
    red = static_cast<int>(colour % 256);
    green = static_cast<int>((colour / 256) % 256);
    blue = static_cast<int>((colour / 256 / 256) % 256);
}

} // namespace core
