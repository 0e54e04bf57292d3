/*
 * Lists monitors in physical pixels, maps rectangles back to logical window coordinates and gives
 * twips per pixel, all from QGuiApplication's screens. Without a QGuiApplication, list is empty,
 * toLogical returns its input and twips fall back to 15. A test override, held in a function-local
 * static, replaces the whole list until it is set to std::nullopt.
 */
#include "platform/Screens.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace platform::Screens {

namespace {
std::optional<QList<ScreenInfo>>& overrideList()
{
    static std::optional<QList<ScreenInfo>> list;
    return list;
}

// Edges are scaled and rounded one by one and the size taken as their difference, so neighbours
// stay edge to edge: at ratio 1.5, x 0 width 1 gives 0..2 and x 1 width 1 gives 2..3.
QRect physical(const QRect& r, qreal dpr)
{
    if (dpr == 1.0)
        return r;
    const int left = qRound(r.x() * dpr);
    const int top = qRound(r.y() * dpr);
    const int right = qRound((r.x() + r.width()) * dpr);
    const int bottom = qRound((r.y() + r.height()) * dpr);
    return QRect(left, top, right - left, bottom - top);
}

int twipsPerPixel(bool horizontal)
{
    const QScreen* s =
        qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
    if (!s)
        return 15;
    const qreal dpi = horizontal ? s->logicalDotsPerInchX() : s->logicalDotsPerInchY();
    if (dpi <= 0)
        return 15;
    // 1440 twips per inch: 96 DPI gives 15, 120 DPI gives 12; a DPI above 2880 rounds to 0, hence
    // the floor of 1.
    const int t = static_cast<int>(std::lround(1440.0 / dpi));
    return t > 0 ? t : 1;
}
} // namespace

QList<ScreenInfo> list()
{
    if (overrideList())
        return *overrideList();
    QList<ScreenInfo> out;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return out;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size(); ++i) {
        const qreal dpr = screens[i]->devicePixelRatio();
        // Numbering from 1 keeps 0 out of the handles.
        out.append({i + 1, physical(screens[i]->geometry(), dpr), physical(screens[i]->availableGeometry(), dpr)});
    }
    return out;
}

QRect toLogical(const QRect& r)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return r;
    for (const QScreen* s : QGuiApplication::screens()) {
        const qreal dpr = s->devicePixelRatio();
        const QRect phys = physical(s->geometry(), dpr);
        // The screen is chosen by the rectangle's centre in physical pixels; the first match in
        // Qt's order wins.
        if (!phys.contains(r.center()))
            continue;
        if (dpr == 1.0)
            return r;
        const QPoint origin = s->geometry().topLeft();
        // The offset from the screen's physical origin is divided by the ratio and added to its
        // logical origin: ratio 2, logical x 1920, physical x 3840, so x 4000 gives 1920 + 80 =
        // 2000.
        const int left = origin.x() + qRound((r.x() - phys.x()) / dpr);
        const int top = origin.y() + qRound((r.y() - phys.y()) / dpr);
        const int right = origin.x() + qRound((r.x() + r.width() - phys.x()) / dpr);
        const int bottom = origin.y() + qRound((r.y() + r.height() - phys.y()) / dpr);
        return QRect(left, top, right - left, bottom - top);
    }
    return r;
}

void setOverride(std::optional<QList<ScreenInfo>> screens) { overrideList() = std::move(screens); }

int twipsPerPixelX() { return twipsPerPixel(true); }
int twipsPerPixelY() { return twipsPerPixel(false); }

} // namespace platform::Screens
