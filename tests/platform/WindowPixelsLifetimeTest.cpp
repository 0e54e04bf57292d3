// What a window drawn straight into keeps on the X server, and on which
// server: a hidden window gives its copy and its own connection back and
// gets them again when shown; the connection goes to the server Qt uses.
#include <gtest/gtest.h>

#include <QScreen>
#include <QWidget>

#include <algorithm>

#include "TestSupport.h"
#include "platform/WindowPixels.h"

#if defined(CORVANE_HAVE_XCB) && QT_CONFIG(xcb)
#include "DrawnWindow.h"
#include "ServerResources.h"

using testsupport::DrawnWindow;

namespace {

// How many pixmaps of `bytes` the server holds for the client owning `xid`;
// -1 when it cannot say.
int pixmapsOfSize(xcb_connection_t* c, uint32_t xid, int64_t bytes)
{
    const auto sizes = testsupport::serverPixmapSizes(c, xid);
    return sizes ? int(std::count(sizes->begin(), sizes->end(), uint32_t(bytes))) : -1;
}

struct Watcher {
    Watcher() : c(xcb_connect(nullptr, nullptr)) {}
    ~Watcher() { xcb_disconnect(c); }
    xcb_connection_t* c;
};

} // namespace

TEST(WindowPixelsLifetime, ReleaseGivesTheServerItsMemoryBackChild)
{
    if (!testsupport::isChild())
        GTEST_SKIP() << "runs only as the child of WindowPixelsLifetime.ReleaseGivesTheServerItsMemoryBack";
    ASSERT_TRUE(platform::WindowPixels::available());
    Watcher x;
    ASSERT_FALSE(xcb_connection_has_error(x.c));
    DrawnWindow drawn(QRect(10, 10, 120, 100));
    const auto qtClient = uint32_t(drawn.w.winId());
    const QImage ring = testsupport::noise(100, 80, 3);
    const int64_t ringBytes = int64_t(ring.width()) * ring.height() * 4;
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round == 1 ? "first shown" : "shown again");
        ASSERT_TRUE(drawn.showsWhole(ring));
        const int clients = testsupport::serverClientCount(x.c);
        ASSERT_GT(clients, 0) << "the server answers no X-Resource query";
        ASSERT_GE(pixmapsOfSize(x.c, qtClient, ringBytes), 1) << "the server's copy of the ring";

        drawn.w.hide();
        drawn.pixels.release();
        EXPECT_FALSE(drawn.pixels.holds(ring.size()));
        // The server hears of a closed connection and of Qt's requests in
        // its own time.
        EXPECT_TRUE(testsupport::waitUntil([&] { return testsupport::serverClientCount(x.c) == clients - 1; }, 10000))
            << "our own connection stays open";
        EXPECT_TRUE(testsupport::waitUntil([&] { return pixmapsOfSize(x.c, qtClient, ringBytes) == 0; }, 10000))
            << "the copy stays";

        drawn.pixels.prepare();
        drawn.w.show();
    }
}

TEST(WindowPixelsLifetime, ReleaseGivesTheServerItsMemoryBack)
{
    if (testsupport::isChild())
        GTEST_SKIP();
    testsupport::expectPassesUnderXvfb(QStringLiteral("WindowPixelsLifetime.ReleaseGivesTheServerItsMemoryBackChild"),
                                       320, 240);
}

// Our own connection hears of the window on the server Qt draws on, even
// where $DISPLAY names another.
TEST(WindowPixelsLifetime, HearsFromTheServerQtUsesChild)
{
    if (!testsupport::isChild())
        GTEST_SKIP() << "runs only as the child of WindowPixelsLifetime.HearsFromTheServerQtUses";
    ASSERT_TRUE(platform::WindowPixels::available());
    const QByteArray display = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":4095"); // no server there
    DrawnWindow drawn(QRect(10, 10, 100, 100));
    EXPECT_TRUE(drawn.showsWhole(testsupport::noise(100, 100, 4))) << "never heard that the window is in view";
    qputenv("DISPLAY", display);
}

TEST(WindowPixelsLifetime, HearsFromTheServerQtUses)
{
    if (testsupport::isChild())
        GTEST_SKIP();
    testsupport::expectPassesUnderXvfb(QStringLiteral("WindowPixelsLifetime.HearsFromTheServerQtUsesChild"), 320, 240);
}

// A copy the server cannot make is said, and nothing is drawn from it.
TEST(WindowPixelsLifetime, RefusedCopyIsToldChild)
{
    if (!testsupport::isChild())
        GTEST_SKIP() << "runs only as the child of WindowPixelsLifetime.RefusedCopyIsTold";
    ASSERT_TRUE(platform::WindowPixels::available());
    DrawnWindow drawn(QRect(10, 10, 100, 100));
    const QImage ring = testsupport::noise(100, 100, 5);
    platform::WindowPixels::refuseCopiesForTesting(true);
    drawn.pixels.holdRows(ring, 0, ring.height());
    platform::WindowPixels::refuseCopiesForTesting(false);
    EXPECT_TRUE(drawn.pixels.refused());
    EXPECT_FALSE(drawn.pixels.holds(ring.size()));
    // The refusal is the server's answer to its own request: Qt's
    // connection goes on.
    EXPECT_TRUE(platform::WindowPixels::available());
}

TEST(WindowPixelsLifetime, RefusedCopyIsTold)
{
    if (testsupport::isChild())
        GTEST_SKIP();
    testsupport::expectPassesUnderXvfb(QStringLiteral("WindowPixelsLifetime.RefusedCopyIsToldChild"), 320, 240);
}

#endif
