/*
 * Keeps the cursor inside a rectangle by moving it back whenever it is seen outside. confine
 * stores the rectangle in one shared State and starts watching. An application-wide event filter
 * reacts to mouse moves over the program's windows, and a 15 ms timer covers moves elsewhere; both
 * call enforce, which reads the position, clamps it and writes it back. release clears the
 * rectangle and stops both. Position reads and writes go through optional hooks before falling
 * back to QCursor.
 */
#include "platform/Cursor.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

namespace platform::Cursor {

namespace {

// Puts the cursor back whenever one of our windows sees it move.
class MoveFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::MouseMove)
            enforce();
        return QObject::eventFilter(watched, e);
    }
};

struct State {
    QRect rect; // null when released
    std::function<QPoint()> get;
    std::function<void(const QPoint&)> set;
    // QPointer fields turn null once their objects are deleted, so startWatching can create them
    // again.
    QPointer<MoveFilter> filter;
    QPointer<QTimer> poll;
};

State& state()
{
    static State s;
    return s;
}

QPoint currentPos()
{
    if (state().get)
        return state().get();
    // Without a GUI application there is no cursor to read, and the origin is returned.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {};
    return QCursor::pos();
}

void setPos(const QPoint& p)
{
    if (state().set) {
        state().set(p);
        return;
    }
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QCursor::setPos(p);
}

void startWatching()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    State& s = state();
    if (!s.filter) {
        s.filter = new MoveFilter;
        s.filter->setParent(app);
        app->installEventFilter(s.filter);
    }
    if (!s.poll) {
        // Moves over other programs' windows never reach our filter; a short
        // poll catches them. Timers run inside the display's event pumping.
        s.poll = new QTimer(app);
        s.poll->setInterval(15);
        QObject::connect(s.poll, &QTimer::timeout, [] { enforce(); });
    }
    // Started on every confine, including when the timer already exists from an earlier one.
    s.poll->start();
}

void stopWatching()
{
    State& s = state();
    if (s.poll)
        s.poll->stop();
    if (s.filter) {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeEventFilter(s.filter);
        // Released from inside an event handler perhaps: delete once it is over.
        s.filter->deleteLater();
        s.filter = nullptr;
    }
}

} // namespace

void confine(int left, int top, int right, int bottom)
{
    if (right <= left || bottom <= top) {
        release();
        return;
    }
    // Example: confine(0, 0, 100, 50) stores QRect(0, 0, 100, 50), whose right() is 99 and
    // bottom() is 49, so clamp moves (150, -5) to (99, 0).
    state().rect = QRect(left, top, right - left, bottom - top);
    startWatching();
    enforce();
}

void release()
{
    state().rect = QRect();
    stopWatching();
}

bool isConfined() { return !state().rect.isNull(); }

QRect confinement() { return state().rect; }

QPoint clamp(const QPoint& p)
{
    const QRect& r = state().rect;
    if (r.isNull())
        return p;
    return QPoint(qBound(r.left(), p.x(), r.right()), qBound(r.top(), p.y(), r.bottom()));
}

bool enforce()
{
    if (!isConfined())
        return false;
    const QPoint p = currentPos();
    const QPoint q = clamp(p);
    if (q == p)
        return false;
    setPos(q);
    return true;
}

void setPositionHooks(std::function<QPoint()> get, std::function<void(const QPoint&)> set)
{
    state().get = std::move(get);
    state().set = std::move(set);
}

QCursor invisible()
{
    QBitmap bits(32, 32);
    bits.fill(Qt::color0);
    QBitmap mask(32, 32);
    mask.fill(Qt::color0);
    return QCursor(bits, mask);
}

} // namespace platform::Cursor
