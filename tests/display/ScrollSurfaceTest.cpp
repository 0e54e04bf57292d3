#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "TestSupport.h"
#include "display/ScrollSurface.h"
#include "platform/Picture.h"

using display::ScrollSurface;

namespace {

using testsupport::noise;

} // namespace

// The ring must give exactly what a plain overlap-safe block copy gives, for
// the step geometry of both directions and both step sizes, over many steps
// (so the ring wraps) and with strips written between the copies.
TEST(ScrollSurface, SelfCopiesMatchPlainBlockCopies)
{
    const int W = 64, H = 100;
    struct Case {
        int s;
        bool forward;
    };
    for (const Case c : {Case{1, true}, Case{2, true}, Case{1, false}, Case{2, false}}) {
        SCOPED_TRACE(testing::Message() << "step " << c.s << (c.forward ? " forward" : " backward"));
        ScrollSurface ring;
        ring.setSurfaceSize(W, H);
        QImage plain = noise(W, H, 7);
        ring.blitFrom(plain, 0, 0, 0, 0, W, H);
        const QImage strip = noise(W, 2, 11);
        for (int i = 0; i < 3 * H; ++i) {
            if (c.forward) {
                ring.selfCopy(0, 10 + c.s, 0, 10, W, H - 15);
                platform::bitBlt(plain, 0, 10, W, H - 15, plain, 0, 10 + c.s);
                ring.blitFrom(strip, 0, 0, 0, H - 9 - c.s, W, c.s);
                platform::bitBlt(plain, 0, H - 9 - c.s, W, c.s, strip, 0, 0);
            } else {
                ring.selfCopy(0, 10, 0, 10 + c.s, W, H - 18);
                platform::bitBlt(plain, 0, 10 + c.s, W, H - 18, plain, 0, 10);
                ring.blitFrom(strip, 0, i % 2, 0, 10, W, c.s);
                platform::bitBlt(plain, 0, 10, W, c.s, strip, 0, i % 2);
            }
            if (i % 37 == 0) {
                ASSERT_EQ(ring.snapshot(), plain) << "after step " << i;
            }
        }
        EXPECT_EQ(ring.snapshot(), plain);
        EXPECT_EQ(ring.image(), plain); // normalising keeps the picture
        EXPECT_EQ(ring.ringOffset(), 0);
    }
}

TEST(ScrollSurface, NarrowCopiesPixelsAndMirroredBlits)
{
    ScrollSurface ring;
    ring.setSurfaceSize(8, 20);
    const QImage src = noise(8, 20, 3);
    ring.blitFrom(src, 0, 0, 0, 0, 8, 20);
    ring.selfCopy(0, 12, 0, 10, 8, 8); // full width but most rows stay: plain copy path
    QImage plain = src;
    platform::bitBlt(plain, 0, 10, 8, 8, plain, 0, 12);
    EXPECT_EQ(ring.snapshot(), plain);
    EXPECT_EQ(ring.pixel(3, 11), QColor(plain.pixel(3, 11)));

    // Mirrored: source column i lands on column dx - i.
    ring.blitFrom(src, 0, 0, 7, 0, 8, 1, true);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(ring.pixel(7 - x, 0), QColor(src.pixel(x, 0)));
    QImage out(8, 1, QImage::Format_RGB32);
    ring.blitTo(out, 7, 0, 0, 0, 8, 1, true);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(out.pixel(x, 0), src.pixel(x, 0));
}
