/*
 * Builds the monitor list from platform::Screens and answers desktop and point queries. Refresh
 * scans the virtual desktop in 640 x 480 cells, and Add refuses a handle already listed, so each
 * screen enters once, at the first cell centre lying on it. When no screens are reported, the list
 * holds one entry of handle 0 sized from run()'s ScreenWidthPx and ScreenHeightPx, and the desktop
 * size queries fall back to the same values. The Desktop queries and GetMonitorFromXYPoint read
 * Screens::list afresh on each call, while Monitors reflects the last Refresh.
 */
#include "core/clsMonitors.h"

#include "core/RunValues.h"
#include "platform/Screens.h"

#include <cmath>

namespace core {

namespace {

// lround rounds halves away from zero: 1365.5 gives 1366.
int screenWidthPx() { return static_cast<int>(std::lround(run().ScreenWidthPx)); }
int screenHeightPx() { return static_cast<int>(std::lround(run().ScreenHeightPx)); }

QRect desktopRect(const QList<platform::ScreenInfo>& screens)
{
    // A default QRect is null, and uniting a null rectangle with another returns the other, so the
    // first screen starts the bounding box.
    QRect r;
    for (const platform::ScreenInfo& s : screens)
        r = r.united(s.geometry);
    return r;
}

} // namespace

clsMonitors::clsMonitors() { Refresh(); }

bool clsMonitors::Add(const clsMonitor& m)
{
    // A linear scan by Handle; a second entry with the same handle is refused and nothing changes.
    for (const clsMonitor& e : monitors_)
        if (e.Handle == m.Handle)
            return false;
    monitors_.push_back(m);
    return true;
}

int clsMonitors::DesktopLeft() const
{
    const auto screens = platform::Screens::list();
    // With no screens the origin is 0, which matches the single entry Refresh builds.
    return screens.isEmpty() ? 0 : desktopRect(screens).left();
}

int clsMonitors::DesktopTop() const
{
    const auto screens = platform::Screens::list();
    return screens.isEmpty() ? 0 : desktopRect(screens).top();
}

int clsMonitors::DesktopWidth() const
{
    const auto screens = platform::Screens::list();
    // With no screens the width comes from run(), the same value Refresh gives the single entry.
    return screens.isEmpty() ? screenWidthPx() : desktopRect(screens).width();
}

int clsMonitors::DesktopHeight() const
{
    const auto screens = platform::Screens::list();
    return screens.isEmpty() ? screenHeightPx() : desktopRect(screens).height();
}

int clsMonitors::GetMonitorFromXYPoint(int x, int y, int flags) const
{
    const auto screens = platform::Screens::list();
    // The first screen in list order that contains the point wins. QRect::contains treats right
    // and bottom as inclusive.
    for (const platform::ScreenInfo& s : screens)
        if (s.geometry.contains(x, y))
            return s.handle;
    // With no screens the answer is 0 whatever the flags.
    if (screens.isEmpty())
        return 0;
    if (flags == 1)
        return screens.first().handle;
    if (flags == 2) {
        int best = screens.first().handle;
        long long bestDist = -1;
        for (const platform::ScreenInfo& s : screens) {
            // dx and dy are the distances from the point to the screen's nearest edges, 0 within
            // its span. Example: point (-50, 100) against a screen spanning 0..1919 by 0..1079
            // gives dx 50, dy 0 and distance 2500. long long keeps the squares from overflowing
            // int.
            const long long dx = x < s.geometry.left()    ? s.geometry.left() - x
                                 : x > s.geometry.right() ? x - s.geometry.right()
                                                          : 0;
            const long long dy = y < s.geometry.top()      ? s.geometry.top() - y
                                 : y > s.geometry.bottom() ? y - s.geometry.bottom()
                                                           : 0;
            // The comparison is strict, so a tie keeps the earlier screen in list order.
            if (bestDist < 0 || dx * dx + dy * dy < bestDist) {
                bestDist = dx * dx + dy * dy;
                best = s.handle;
            }
        }
        return best;
    }
    // Flags 0, and any value other than 1 or 2, give 0 for a point on no screen.
    return 0;
}

void clsMonitors::Refresh()
{
    monitors_.clear();
    // One snapshot for the whole scan: the cells all ask the same list.
    const QList<platform::ScreenInfo> screens = platform::Screens::list();
    if (screens.isEmpty()) {
        clsMonitor m;
        // Right, WorkRight and Width all take the width, and Bottom, WorkBottom and Height the
        // height. Left, Top and Handle stay 0.
        m.Right = m.WorkRight = m.Width = screenWidthPx();
        m.Bottom = m.WorkBottom = m.Height = screenHeightPx();
        Add(m);
        return;
    }
    const QRect desk = desktopRect(screens);
    // The bounds are the desktop's width and height, not its right and
    // bottom edges; as the desktop's origin is never right of or below the
    // primary's (0, 0), they reach at least as far.
    for (int y = desk.top(); y <= desk.height(); y += 480) {
        for (int x = desk.left(); x <= desk.width(); x += 640) {
            // Example: a desktop at (0, 0) of 3840 x 1080 has rows at y 0, 480 and 960, with
            // centres at x + 320. The monitor starting at x 1920 first meets the centre (2240,
            // 240).
            const QPoint centre(x + 320, y + 240);
            for (const platform::ScreenInfo& s : screens) {
                if (!s.geometry.contains(centre))
                    continue;
                clsMonitor m;
                m.Handle = s.handle;
                m.Left = s.geometry.left();
                // Right and Bottom are left + width and top + height, one past QRect::right() and
                // bottom(), so they are exclusive.
                m.Right = s.geometry.left() + s.geometry.width();
                m.Top = s.geometry.top();
                m.Bottom = s.geometry.top() + s.geometry.height();
                m.WorkLeft = s.available.left();
                m.WorkRight = s.available.left() + s.available.width();
                m.WorkTop = s.available.top();
                m.WorkBottom = s.available.top() + s.available.height();
                m.Height = m.Bottom - m.Top;
                m.Width = m.Right - m.Left;
                Add(m); // refused when met in an earlier cell
                // A cell centre adds at most one monitor; where screens overlap, the earlier one
                // in the list takes it.
                break;
            }
        }
    }
}

} // namespace core
