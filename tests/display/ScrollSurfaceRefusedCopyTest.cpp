// When the X server cannot hold a copy of the surface (out of memory), the
// surface is painted through Qt instead, and what it holds still shows.
#include <gtest/gtest.h>

#include <QScreen>
#include <QWidget>

#include "TestSupport.h"
#include "display/ScrollSurface.h"
#include "platform/WindowPixels.h"

using display::ScrollSurface;

// Runs only in a child process; on X the surface starts out drawing into its own window and must
// still reach the screen once copies are refused.
TEST(ScrollSurfaceRefusedCopy, PaintsThroughQtChild)
{
    if (!testsupport::isChild())
        GTEST_SKIP() << "runs only as the child of ScrollSurfaceRefusedCopy.PaintsThroughQt";
    const int W = 200, H = 160;
    QWidget window;
    window.setWindowFlag(Qt::FramelessWindowHint);
    auto* s = new ScrollSurface(&window);
    ASSERT_TRUE(s->drawsDirectly()) << "on X the surface should draw into its own window";
    window.setGeometry(20, 20, W, H);
    s->setGeometry(0, 0, W, H);
    s->setBackColor(QColor(0, 0, 128));
    // Writes noise into rows 50 to 109 over the blue back colour, so the screen comparison checks
    // real content rather than a flat fill.
    s->blitFrom(testsupport::noise(W, 60, 1), 0, 0, 0, 50, W, 60);
    platform::WindowPixels::refuseCopiesForTesting(true);
    window.show();
    const bool shown = testsupport::waitUntil(
        [&] {
            // Presents on every poll so each check sees a freshly pushed frame; the grab must
            // equal the surface's own snapshot exactly.
            s->present();
            const QImage onScreen = s->screen()->grabWindow(s->winId()).toImage().convertToFormat(QImage::Format_RGB32);
            return onScreen == s->snapshot();
        },
        20000);
    // Clears the refusal before the expectations so it is reset whether or not the wait succeeded.
    platform::WindowPixels::refuseCopiesForTesting(false);
    EXPECT_TRUE(shown) << "the surface never reached the screen";
    EXPECT_FALSE(s->drawsDirectly());
}

TEST(ScrollSurfaceRefusedCopy, PaintsThroughQt)
{
    if (testsupport::isChild())
        GTEST_SKIP();
    // Starts the child test by name under Xvfb at 320 by 240.
    testsupport::expectPassesUnderXvfb(QStringLiteral("ScrollSurfaceRefusedCopy.PaintsThroughQtChild"), 320, 240);
}
