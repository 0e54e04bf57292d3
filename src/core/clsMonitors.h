#pragma once
#include <QString>
#include <vector>

namespace core {

// One monitor's rectangles, in physical pixels of the virtual desktop.
// Right and Bottom are exclusive.
struct clsMonitor {
    int Handle = 0; // 0 for the single-screen entry
    int Height = 0;
    int Width = 0;
    int Left = 0;
    int Right = 0;
    int Top = 0;
    int Bottom = 0;
    int WorkLeft = 0;
    int WorkRight = 0;
    int WorkTop = 0;
    int WorkBottom = 0;
};

// The monitors numbered in the order a scan of the virtual desktop meets
// them: cells of 640 x 480 pixels, row by row from the top, each row from the
// left; a monitor enters at the first cell centre lying on it. This is not
// the system's own numbering; monitor 1 need not be the primary one.
class clsMonitors {
public:
    clsMonitors(); // runs Refresh

    // 1-based position, keyed by the decimal text of Handle.
    const std::vector<clsMonitor>& Monitors() const { return monitors_; }
    int Count() const { return static_cast<int>(monitors_.size()); }
    // Adds under the decimal text of m.Handle; false when that key exists.
    bool Add(const clsMonitor& m);
    void Clear() { monitors_.clear(); }

    // Bounding rectangle of the virtual desktop.
    int DesktopLeft() const;
    int DesktopTop() const;
    int DesktopWidth() const;
    int DesktopHeight() const;

    // Handle of the monitor holding the 1 x 1 rectangle at (x, y); flags 0
    // (none -> 0), 1 (primary) or 2 (nearest).
    int GetMonitorFromXYPoint(int x, int y, int flags) const;

    void Refresh();

private:
    std::vector<clsMonitor> monitors_;
};

} // namespace core
