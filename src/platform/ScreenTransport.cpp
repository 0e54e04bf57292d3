#include "platform/ScreenTransport.h"
#include "platform/QtXcb.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QtGlobal>

#if defined(CORVANE_HAVE_XCB) && QT_CONFIG(xcb)
#define CORVANE_TUNE_XCB 1
#include <cstdlib>
#include <linux/sockios.h> // SIOCOUTQ
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h> // xcb_poll_for_reply: a reply looked for without waiting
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

namespace {
bool g_heldForTesting = false;
}

void ScreenFence::holdForTesting(bool on) { g_heldForTesting = on; }

ScreenFence::~ScreenFence() { forget(); }

void ScreenFence::forget()
{
#ifdef CORVANE_TUNE_XCB
    // A reply nobody asks for would stay with the connection for good.
    if (waiting_ && !local_)
        if (xcb_connection_t* connection = qtXcbConnection())
            xcb_discard_reply(connection, sequence_);
#endif
    waiting_ = false;
}

void ScreenFence::mark()
{
#ifdef CORVANE_TUNE_XCB
    xcb_connection_t* connection = qtXcbConnection();
    if (!connection)
        return;
    // The newest mark stands for the older ones: its reply comes after theirs.
    forget();
    if (connection != connection_) {
        connection_ = connection;
        int domain = 0;
        socklen_t len = sizeof domain;
        local_ = getsockopt(xcb_get_file_descriptor(connection), SOL_SOCKET, SO_DOMAIN, &domain, &len) == 0 &&
                 domain == AF_UNIX;
    }
    // The cheapest request with a reply: the server handles it in turn, after
    // everything sent before it.
    if (!local_)
        sequence_ = xcb_get_input_focus(connection).sequence;
    waiting_ = true;
    xcb_flush(connection);
#endif
}

bool ScreenFence::passed()
{
    if (g_heldForTesting)
        return false;
#ifdef CORVANE_TUNE_XCB
    if (!waiting_)
        return true;
    xcb_connection_t* connection = qtXcbConnection();
    if (!connection) {
        waiting_ = false; // a connection gone waits for nothing
        return true;
    }
    if (local_) {
        // A count the kernel cannot give holds nothing back.
        int unread = 0;
        if (ioctl(xcb_get_file_descriptor(connection), SIOCOUTQ, &unread) == 0 && unread > 0)
            return false;
        waiting_ = false;
        return true;
    }
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (!xcb_poll_for_reply(connection, sequence_, &reply, &error))
        return false;
    free(reply);
    free(error);
    waiting_ = false;
#endif
    return true;
}

} // namespace platform
