#include <gtest/gtest.h>

#include "platform/Picture.h"

using platform::bitBlt;
using platform::stretchBlt;

namespace {
// A surface whose row y is filled with the colour (y, y, y).
QImage rowsImage(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(y, x % 256, 7));
    return img;
}
} // namespace

TEST(Picture, SelfOverlappingBlitMovesRowsExactly)
{
    struct Case {
        int sy, dy;
    };
    for (Case c : {Case{11, 10}, Case{10, 11}, Case{12, 10}, Case{10, 12}}) {
        QImage img = rowsImage(40, 60);
        const QImage before = img.copy();
        const int h = 40;
        bitBlt(img, 0, c.dy, 40, h, img, 0, c.sy);
        for (int r = 0; r < h; ++r)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(img.pixel(x, c.dy + r), before.pixel(x, c.sy + r)) << "sy " << c.sy << " dy " << c.dy;
    }
}

TEST(Picture, NegativeWidthStretchMirrorsExactly)
{
    const QImage src = rowsImage(50, 5);
    QImage dst(100, 5, QImage::Format_RGB32);
    dst.fill(Qt::black);
    // Destination x at the right edge, negative width: column k of the source
    // lands at 99 - k.
    stretchBlt(dst, 99, 0, -50, 5, src, 0, 0, 50, 5);
    for (int y = 0; y < 5; ++y)
        for (int k = 0; k < 50; ++k)
            ASSERT_EQ(dst.pixel(99 - k, y), src.pixel(k, y));
    EXPECT_EQ(dst.pixel(49, 0), qRgb(0, 0, 0));
}

TEST(Picture, BlitClipsToBothSurfaces)
{
    QImage src = rowsImage(10, 10);
    QImage dst(5, 5, QImage::Format_RGB32);
    dst.fill(Qt::white);
    bitBlt(dst, -2, -2, 100, 100, src, 0, 0);
    EXPECT_EQ(dst.pixel(0, 0), src.pixel(2, 2));
    bitBlt(dst, 0, 0, 5, 5, src, 20, 20); // entirely outside: nothing happens
    EXPECT_EQ(dst.pixel(0, 0), src.pixel(2, 2));
}

// Growing a surface again after it shrank shows the back colour in the new
// rows, never what the surface held there before.
TEST(Picture, ResizeBackAndForthKeepsWhatFitsOnly)
{
    platform::Picture pic;
    pic.setBackColor(Qt::blue);
    for (int round = 0; round < 3; ++round) {
        pic.setSurfaceSize(20, 12);
        pic.image().fill(Qt::red);
        pic.setSurfaceSize(20, 8);
        pic.image().fill(Qt::green);
        pic.setSurfaceSize(20, 12);
        for (int y = 0; y < 12; ++y)
            EXPECT_EQ(pic.pixel(5, y), y < 8 ? QColor(Qt::green) : QColor(Qt::blue)) << round << " row " << y;
    }
}
