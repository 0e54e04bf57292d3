#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cstring>

#include "TestSupport.h"
#include "platform/WindowPixels.h"

#if defined(CORVANE_HAVE_XCB) && QT_CONFIG(xcb)
#include "DrawnWindow.h"
#include "OtherClientWindow.h"

using testsupport::DrawnWindow;
using testsupport::onScreen;

namespace {

// The ring's rows in logical order: logical row y is row (y + offset) mod
// height of the ring.
QImage logical(const QImage& ring, int offset)
{
    QImage out(ring.size(), ring.format());
    for (int y = 0; y < ring.height(); ++y)
        std::memcpy(out.scanLine(y), ring.constScanLine((y + offset) % ring.height()), size_t(ring.bytesPerLine()));
    return out;
}

} // namespace

// The window shows the ring from the server's copy, its rows taken across
// the ring's end; a ring of another size is sent whole, whatever rows the
// caller names.
TEST(WindowPixels, ShowsTheRingFromTheServersCopyChild)
{
    if (!testsupport::isChild())
        GTEST_SKIP() << "runs only as the child of WindowPixels.ShowsTheRingFromTheServersCopy";
    ASSERT_TRUE(platform::WindowPixels::available());
    DrawnWindow drawn(QRect(10, 10, 120, 100));
    QWidget& w = drawn.w;
    platform::WindowPixels& pixels = drawn.pixels;
    struct Case {
        const char* what;
        QSize size;
        int offset, first, count;
    };
    for (const Case c : {Case{"a ring turned by 37 rows", {100, 80}, 37, 0, 80},
                         Case{"a ring of another size, one row named", {120, 90}, 61, 5, 1}}) {
        SCOPED_TRACE(c.what);
        const QImage ring = testsupport::noise(c.size.width(), c.size.height(), 7);
        pixels.holdRows(ring, c.first, c.count);
        EXPECT_TRUE(pixels.holds(c.size));
        // The window is in view once it shows what it was given.
        EXPECT_TRUE(testsupport::waitUntil(
            [&] {
                pixels.showRows(c.offset, QRect(QPoint(0, 0), c.size));
                pixels.flush();
                return onScreen(w, c.size) == logical(ring, c.offset);
            },
            20000));
    }
}

// The window's own rows may be moved only while it is wholly in view; the
// news that it is not any more is there at once, before the event loop has
// handled anything: another client's window over part of it, or part of it
// past the screen's edge. Once the connection that hears the news has
// failed, it never counts as in view.
TEST(WindowPixels, KnowsAtOnceWhenNotWhollyInViewChild)
{
    if (!testsupport::isChild())
        GTEST_SKIP() << "runs only as the child of WindowPixels.KnowsAtOnceWhenNotWhollyInView";
    ASSERT_TRUE(platform::WindowPixels::available());
    DrawnWindow drawn(QRect(10, 10, 100, 100));
    QWidget& w = drawn.w;
    platform::WindowPixels& pixels = drawn.pixels;
    ASSERT_TRUE(testsupport::waitUntil([&] { return pixels.inView(); }, 20000)) << "the server says it is in view";
    {
        testsupport::OtherClientWindow cover(QRect(50, 50, 100, 100));
        ASSERT_TRUE(cover.mapped());
        EXPECT_FALSE(pixels.inView()) << "covered";
    }
    EXPECT_TRUE(testsupport::waitUntil([&] { return pixels.inView(); }, 20000)) << "in view again";
    w.move(-10, 10);
    EXPECT_FALSE(pixels.inView()) << "past the screen's left edge";
    w.move(10, 10);
    ASSERT_TRUE(testsupport::waitUntil([&] { return pixels.inView(); }, 20000)) << "in view again";
    // Unheard, a cover could come at any time.
    pixels.visibilityHeard();
    pixels.loseNewsForTesting();
    EXPECT_FALSE(pixels.inView()) << "the news connection lost";
    EXPECT_TRUE(pixels.visibilityHeard());
}

TEST(WindowPixels, KnowsAtOnceWhenNotWhollyInView)
{
    if (testsupport::isChild())
        GTEST_SKIP();
    testsupport::expectPassesUnderXvfb(QStringLiteral("WindowPixels.KnowsAtOnceWhenNotWhollyInViewChild"), 320, 240);
}

TEST(WindowPixels, ShowsTheRingFromTheServersCopy)
{
    if (testsupport::isChild())
        GTEST_SKIP();
    testsupport::expectPassesUnderXvfb(QStringLiteral("WindowPixels.ShowsTheRingFromTheServersCopyChild"), 320, 240);
}

#endif

// Off X nothing is drawn this way: the widget paints through Qt.
TEST(WindowPixels, NotAvailableOffX)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        GTEST_SKIP() << "this process runs on X";
    EXPECT_FALSE(platform::WindowPixels::available());
}
