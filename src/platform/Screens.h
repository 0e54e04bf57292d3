#pragma once
#include <QList>
#include <QRect>
#include <optional>

namespace platform {

// One monitor as the monitor enumeration sees it: rectangles in physical
// pixels of the virtual desktop (Qt's geometry times the device pixel ratio).
struct ScreenInfo {
    int handle = 0;  // non-zero, stable for the life of the screen list (index + 1)
    QRect geometry;  // monitor rectangle
    QRect available; // work area (minus task bars)
};

namespace Screens {

// The monitors now attached, in Qt's order. Tests may replace the list.
QList<ScreenInfo> list();
void setOverride(std::optional<QList<ScreenInfo>> screens);

// A rectangle of the monitor list (physical pixels) in the coordinates
// windows are placed in (logical pixels of the screen that holds its
// centre). Unchanged when no screen holds it or the ratio is 1.
QRect toLogical(const QRect& physicalRect);

// Twips per pixel of the primary screen (1440 / logical DPI, rounded):
// 15 at 96 DPI. Window layout values of the program are in twips.
int twipsPerPixelX();
int twipsPerPixelY();

} // namespace Screens
} // namespace platform
