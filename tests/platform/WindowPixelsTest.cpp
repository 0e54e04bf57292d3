#include <gtest/gtest.h>

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QWidget>

#include "TestSupport.h"
#include "platform/WindowPixels.h"

#if defined(CORVANE_HAVE_XCB) && QT_CONFIG(xcb)
#include <xcb/xcb.h>

namespace {

// Counts the server's reports on copies into one window.
struct CopyReports : QAbstractNativeEventFilter {
    xcb_window_t window = 0;
    int count = 0;
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* e = static_cast<const xcb_generic_event_t*>(message);
        const int kind = e->response_type & 0x7f;
        if ((kind == XCB_NO_EXPOSURE && static_cast<const xcb_no_exposure_event_t*>(message)->drawable == window) ||
            (kind == XCB_GRAPHICS_EXPOSURE &&
             static_cast<const xcb_graphics_exposure_event_t*>(message)->drawable == window))
            ++count;
        return false;
    }
};

} // namespace

// Copies are watched for lost pixels only while another window covers part
// of the window: a report for every copy would wake the program several
// times a frame for nothing.
TEST(WindowPixels, CopiesWatchedOnlyWhileCoveredChild)
{
    if (!testsupport::isChild())
        GTEST_SKIP() << "runs only as the child of WindowPixels.CopiesWatchedOnlyWhileCovered";
    ASSERT_TRUE(platform::WindowPixels::available());
    QWidget w;
    w.setWindowFlag(Qt::FramelessWindowHint);
    w.setAttribute(Qt::WA_NativeWindow);
    w.setAttribute(Qt::WA_PaintOnScreen);
    w.setGeometry(10, 10, 100, 100);
    platform::WindowPixels pixels(&w);
    pixels.prepare();
    w.show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return pixels.inView(); })) << "the server says it is in view";

    CopyReports reports;
    reports.window = xcb_window_t(w.winId());
    qApp->installNativeEventFilter(&reports);
    int lost = 0;
    pixels.lost = [&] { ++lost; };
    // Copies in view, then one more after the cover: the cover's copy is
    // reported, and the reports come in order, so once it is in, any report
    // of the earlier copies would be too.
    for (int i = 0; i < 10; ++i)
        pixels.moveRows(QRect(0, 0, 100, 100), -1);
    pixels.flush();
    QWidget cover;
    cover.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    cover.setGeometry(10, 60, 100, 50);
    cover.show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !pixels.inView(); })) << "the server says it is covered";
    EXPECT_EQ(reports.count, 0) << "copies in view were watched";
    EXPECT_TRUE(testsupport::waitUntil([&] { return lost > 0; })) << "a copy before the news may have lost rows";
    pixels.moveRows(QRect(0, 0, 100, 100), -1);
    pixels.flush();
    EXPECT_TRUE(testsupport::waitUntil([&] { return reports.count > 0; })) << "copies while covered are watched";
    cover.hide();
    EXPECT_TRUE(testsupport::waitUntil([&] { return pixels.inView(); }));
    qApp->removeNativeEventFilter(&reports);
}

TEST(WindowPixels, CopiesWatchedOnlyWhileCovered)
{
    if (testsupport::isChild())
        GTEST_SKIP();
    testsupport::expectPassesUnderXvfb(QStringLiteral("WindowPixels.CopiesWatchedOnlyWhileCoveredChild"), 320, 240);
}

#endif

// Off X nothing is drawn this way: the widget paints through Qt.
TEST(WindowPixels, NotAvailableOffX)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        GTEST_SKIP() << "this process runs on X";
    EXPECT_FALSE(platform::WindowPixels::available());
}
