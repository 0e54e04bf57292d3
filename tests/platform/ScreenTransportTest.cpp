#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>

#include "TestSupport.h"
#include "platform/ScreenTransport.h"

// The X half builds only where the program itself talks to X.
#if defined(CORVANE_HAVE_XCB) && QT_CONFIG(xcb)
#define CORVANE_TEST_XCB 1
#include <sys/socket.h>
#include <xcb/xcb.h>
#endif

#ifdef CORVANE_TEST_XCB
namespace {

// What the kernel grants for the program's request: twice the request (its
// bookkeeping), capped at twice the system's limit.
int expectedSendBuffer()
{
    QFile f(QStringLiteral("/proc/sys/net/core/wmem_max"));
    const int limit = f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toInt() : 0;
    const int asked = platform::kScreenSendBufferBytes;
    return 2 * (limit > 0 ? std::min(asked, limit) : asked);
}

} // namespace

// The child half: the test program widened the connection at start-up, as
// the program does; the socket itself says so, and asking again keeps it.
TEST(ScreenTransport, SendBufferWidenedOnXChild)
{
    if (!testsupport::isChild())
        GTEST_SKIP() << "runs only as the child of ScreenTransport.SendBufferWidenedOnX";
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_NE(x11, nullptr);
    const int fd = xcb_get_file_descriptor(x11->connection());
    int size = 0;
    socklen_t len = sizeof size;
    ASSERT_EQ(getsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, &len), 0);
    EXPECT_GE(size, expectedSendBuffer());
    EXPECT_EQ(platform::widenScreenSendBuffer(), size);
}

TEST(ScreenTransport, SendBufferWidenedOnX)
{
    if (testsupport::isChild())
        GTEST_SKIP();
    testsupport::expectPassesUnderXvfb(QStringLiteral("ScreenTransport.SendBufferWidenedOnXChild"), 640, 480);
}
#else
TEST(ScreenTransport, SendBufferWidenedOnX)
{
    GTEST_SKIP() << "built without X support: install libxcb1-dev and build again";
}
#endif

// Off X there is no connection to widen.
TEST(ScreenTransport, NothingToWidenOffX)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        GTEST_SKIP() << "this process runs on X";
    EXPECT_EQ(platform::widenScreenSendBuffer(), 0);
}
