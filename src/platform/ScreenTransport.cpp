#include "platform/ScreenTransport.h"
#include "platform/QtXcb.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QtGlobal>

#if defined(CORVANE_HAVE_XCB) && QT_CONFIG(xcb)
#define CORVANE_TUNE_XCB 1
#include <sys/socket.h>
#include <xcb/xcb.h>
#endif

namespace platform {

void configureScreenTransport()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
}

int widenScreenSendBuffer()
{
#ifndef CORVANE_TUNE_XCB
    return 0; // not built for X: nothing to tune
#else
    xcb_connection_t* connection = qtXcbConnection();
    if (!connection)
        return 0;
    const int fd = xcb_get_file_descriptor(connection);
    int size = 0;
    socklen_t len = sizeof size;
    if (getsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, &len) != 0)
        return 0;
    // The kernel caps the request at the system's limit (and doubles it
    // for its own bookkeeping); a smaller buffer than asked for still helps.
    if (size < kScreenSendBufferBytes) {
        const int want = kScreenSendBufferBytes;
        if (setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &want, sizeof want) == 0) {
            len = sizeof size;
            getsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, &len);
        }
    }
    return size;
#endif
}

} // namespace platform
