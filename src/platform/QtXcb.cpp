#include "platform/QtXcb.h"

#include <QGuiApplication>
#include <QtGlobal>

#if defined(CORVANE_HAVE_XCB) && QT_CONFIG(xcb)
#include <xcb/xcb.h>
// Last: its macros clash with Qt's names.
#include <X11/Xlib.h>
#endif

namespace platform {

xcb_connection_t* qtXcbConnection()
{
#if defined(CORVANE_HAVE_XCB) && QT_CONFIG(xcb)
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    return c && !xcb_connection_has_error(c) ? c : nullptr;
#else
    return nullptr;
#endif
}

QByteArray qtXcbDisplayName()
{
#if defined(CORVANE_HAVE_XCB) && QT_CONFIG(xcb)
    if (!qtXcbConnection())
        return {};
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // Qt opens the server through Xlib, which keeps the name it was given.
    Display* display = x11 ? x11->display() : nullptr;
    return display ? QByteArray(DisplayString(display)) : QByteArray();
#else
    return {};
#endif
}

} // namespace platform
