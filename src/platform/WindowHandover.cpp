#include "platform/WindowHandover.h"
#include "platform/Pump.h"
#include "platform/QtXcb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtGlobal>

#if defined(CORVANE_HAVE_XCB) && QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace platform {

namespace {

// Returns once the X server has handled every request Qt sent it so far
// (nothing elsewhere than on X).
void syncWithServer()
{
#if defined(CORVANE_HAVE_XCB) && QT_CONFIG(xcb)
    if (xcb_connection_t* c = qtXcbConnection())
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
#endif
}

#if defined(CORVANE_HAVE_XCB) && QT_CONFIG(xcb)

const QLatin1String kFocusWhenInView("FocusWhenInView");

void setInputFocus(QWindow* window)
{
    if (xcb_connection_t* c = qtXcbConnection()) {
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(window->winId()), XCB_CURRENT_TIME);
        xcb_flush(c);
    }
}

// Sets the X input focus on its window once the window is in view (the
// server refuses the focus to a window that is not), unless the window is
// hidden again first.
class FocusWhenInView : public QObject {
public:
    explicit FocusWhenInView(QWindow* window) : QObject(window), window_(window)
    {
        setObjectName(kFocusWhenInView);
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == window_ && e->type() == QEvent::Expose && window_->isExposed()) {
            setInputFocus(window_);
            finish();
        } else if (o == window_ && e->type() == QEvent::Hide) {
            finish();
        }
        return false;
    }

private:
    void finish()
    {
        window_->removeEventFilter(this);
        deleteLater();
    }
    QWindow* window_;
};

#endif

} // namespace

void showPainted(QWidget* window, int boundMs)
{
    if (!window)
        return;
    window->show();
    // Mapping keeps a window's place in the stack: a window made before the
    // one it replaces would be drawn beneath it, where nothing of it shows.
    window->raise();
    QWindow* handle = window->windowHandle();
    QElapsedTimer since;
    since.start();
    // Wakes the wait below now and then, so that its bound holds when no
    // news comes from the server.
    QTimer wake;
    wake.start(5);
    while (handle && !handle->isExposed() && since.elapsed() < boundMs) {
        pumpEvents();
        if (!handle->isExposed())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    window->repaint();
    syncWithServer();
}

void askForKeyboard(QWidget* window)
{
    if (!window)
        return;
    window->raise();
    window->activateWindow();
#if defined(CORVANE_HAVE_XCB) && QT_CONFIG(xcb)
    QWindow* handle = window->windowHandle();
    if (!handle || !qtXcbConnection())
        return;
    // A request still waiting from an earlier showing is replaced.
    delete handle->findChild<QObject*>(kFocusWhenInView, Qt::FindDirectChildrenOnly);
    if (handle->isExposed())
        setInputFocus(handle);
    else
        new FocusWhenInView(handle);
#endif
}

} // namespace platform
