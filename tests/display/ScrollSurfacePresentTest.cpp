#include <gtest/gtest.h>

#include <QBackingStore>
#include <QCoreApplication>

#include "TestSupport.h"
#include "display/ScrollSurface.h"

using display::ScrollSurface;

namespace {

// The pixels the window system was given for the surface.
QImage shown(ScrollSurface& s)
{
    const auto* store = dynamic_cast<QImage*>(s.window()->backingStore()->paintDevice());
    return store ? store->copy(QRect(s.mapTo(s.window(), QPoint(0, 0)), s.size())).convertToFormat(QImage::Format_RGB32)
                 : QImage();
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

// Steps drawn after a present() but before its paint are painted with it, in
// the rows that paint covers; the next present() must not move those rows
// again. The shown pixels stay the surface's own however the paints and the
// steps interleave.
TEST(ScrollSurfacePresent, StepsDrawnBeforeAPaintDoNotShiftTheShownRows)
{
    const int W = 64, H = 120;
    for (const int later : {1, 30, 65}) {
        SCOPED_TRACE(later);
        QWidget window;
        auto* s = new ScrollSurface(&window);
        s->setSurfaceSize(W, H);
        s->setGeometry(0, 0, W, H);
        window.resize(W, H);
        s->blitFrom(testsupport::noise(W, H, 1), 0, 0, 0, 0, W, H);
        window.show();
        settle();
        const QImage line = testsupport::noise(W, 40, 2);
        int row = 0;
        auto step = [&] {
            s->selfCopy(0, 11, 0, 10, W, H - 15);
            s->blitFrom(line, 0, row++ % 40, 0, H - 10, W, 1);
        };
        step();
        s->present();
        settle();
        EXPECT_EQ(shown(*s), s->snapshot()) << "a step painted before the next";
        step();
        s->present();
        for (int i = 0; i < later; ++i)
            step(); // drawn before the paint of the present above
        settle();
        for (int i = 0; i < 3; ++i)
            step();
        s->present();
        settle();
        EXPECT_EQ(shown(*s), s->snapshot());
    }
}
