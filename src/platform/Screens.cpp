#include "platform/Screens.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace platform::Screens {

namespace {
std::optional<QList<ScreenInfo>>& overrideList()
{
    static std::optional<QList<ScreenInfo>> list;
    return list;
}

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
    const QScreen* s = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                           ? QGuiApplication::primaryScreen()
                           : nullptr;
    if (!s)
        return 15;
    const qreal dpi = horizontal ? s->logicalDotsPerInchX() : s->logicalDotsPerInchY();
    if (dpi <= 0)
        return 15;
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
        out.append({i + 1, physical(screens[i]->geometry(), dpr), physical(screens[i]->availableGeometry(), dpr)});
    }
    return out;
}

void setOverride(std::optional<QList<ScreenInfo>> screens) { overrideList() = std::move(screens); }

int monitorFromPoint(int x, int y)
{
    for (const ScreenInfo& s : list())
        if (s.geometry.contains(x, y))
            return s.handle;
    return 0;
}

int monitorFromWindow(const QWidget* w, int flags)
{
    if (!w)
        return 0;
    const QList<ScreenInfo> screens = list();
    if (screens.isEmpty())
        return 0;
    const QRect g = w->frameGeometry();
    const qreal dpr = w->devicePixelRatioF();
    const QPoint centre = physical(g, dpr).center();
    for (const ScreenInfo& s : screens)
        if (s.geometry.contains(centre))
            return s.handle;
    if (flags == 1)
        return screens.first().handle;
    if (flags == 2) {
        // The monitor whose rectangle lies closest to the window's centre.
        int best = screens.first().handle;
        long long bestDist = -1;
        for (const ScreenInfo& s : screens) {
            const long long dx = centre.x() < s.geometry.left()    ? s.geometry.left() - centre.x()
                                 : centre.x() > s.geometry.right() ? centre.x() - s.geometry.right()
                                                                   : 0;
            const long long dy = centre.y() < s.geometry.top()      ? s.geometry.top() - centre.y()
                                 : centre.y() > s.geometry.bottom() ? centre.y() - s.geometry.bottom()
                                                                    : 0;
            const long long d = dx * dx + dy * dy;
            if (bestDist < 0 || d < bestDist) {
                bestDist = d;
                best = s.handle;
            }
        }
        return best;
    }
    return 0;
}

bool monitorInfo(int handle, ScreenInfo& out)
{
    for (const ScreenInfo& s : list()) {
        if (s.handle == handle) {
            out = s;
            return true;
        }
    }
    return false;
}

int twipsPerPixelX() { return twipsPerPixel(true); }
int twipsPerPixelY() { return twipsPerPixel(false); }

} // namespace platform::Screens
