/*
 * A widget drawn from an off-screen RGB32 image: fillRect, line and Cls paint into the image and
 * schedule a repaint, and paintEvent copies the exposed part to the screen. A resize rebuilds the
 * surface at the widget's size, keeping the old picture's top-left and holding the previous image
 * for reuse. bitBlt and stretchBlt copy rectangles between images, clipped by clipBlock; bitBlt
 * copies rows with memmove, so a block moved within one image survives overlap, and stretchBlt
 * scales and mirrors on negative destination sizes.
 */
#include "platform/Picture.h"

#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <cstring>

namespace platform {

Picture::Picture(QWidget* parent) : QWidget(parent)
{
    // paintEvent covers every pixel with image or back colour, so Qt need not erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    image_ = QImage(1, 1, QImage::Format_RGB32);
    image_.fill(backColor_);
}

void Picture::setSurfaceSize(int w, int h)
{
    // At least 1x1, so the surface is never a null image.
    w = std::max(1, w);
    h = std::max(1, h);
    if (w == image_.width() && h == image_.height())
        return;
    // 4 MiB holds an RGB32 image of 1024x1024.
    constexpr qsizetype kSpareBytes = 4 << 20;
    QImage next;
    // Resizing back to the previous size reuses the spare instead of allocating.
    if (spare_.width() == w && spare_.height() == h && spare_.format() == QImage::Format_RGB32)
        next = std::move(spare_);
    else
        next = QImage(w, h, QImage::Format_RGB32);
    next.fill(backColor_);
    // Only the overlap of old and new sizes is copied; the rest stays back colour.
    bitBlt(next, 0, 0, std::min(w, image_.width()), std::min(h, image_.height()), image_, 0, 0);
    spare_ = image_.sizeInBytes() <= kSpareBytes ? std::move(image_) : QImage();
    image_ = std::move(next);
    update();
}

void Picture::setBackColor(const QColor& c)
{
    backColor_ = c;
    // A new back colour clears the whole surface.
    Cls();
}

void Picture::Cls()
{
    image_.fill(backColor_);
    CurrentY = 0;
    update();
}

void Picture::fillRect(const QRect& r, const QColor& c)
{
    QPainter p(&image_);
    p.fillRect(r, c);
    update(r);
}

void Picture::line(QPoint a, QPoint b, const QColor& c)
{
    QPainter p(&image_);
    p.setPen(c);
    p.drawLine(a, b);
    // The whole widget is repainted, not just the line's bounds.
    update();
}

QColor Picture::pixel(int x, int y) const
{
    // Outside the surface the result is an invalid QColor.
    if (!image_.valid(x, y))
        return QColor();
    return QColor(image_.pixel(x, y));
}

void Picture::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    const QRect inside = e->rect() & image_.rect();
    if (!inside.isEmpty())
        p.drawImage(inside, image_, inside);
    // Anything outside the surface shows the back colour.
    if (inside != e->rect()) {
        // When the image is wider or taller than the widget these strips have negative extent and
        // draw nothing.
        p.fillRect(QRect(image_.width(), 0, width() - image_.width(), height()), backColor_);
        p.fillRect(QRect(0, image_.height(), width(), height() - image_.height()), backColor_);
    }
}

void Picture::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    setSurfaceSize(e->size().width(), e->size().height());
}

// Trims the block in place to both images; a negative source or destination offset moves the other
// by the same amount: sx = -3, dx = 10, w = 20 becomes sx = 0, dx = 13, w = 17. False when nothing
// is left.
bool clipBlock(int& dx, int& dy, int& w, int& h, int& sx, int& sy, QSize dst, QSize src)
{
    if (sx < 0) {
        dx -= sx;
        w += sx;
        sx = 0;
    }
    if (sy < 0) {
        dy -= sy;
        h += sy;
        sy = 0;
    }
    if (dx < 0) {
        sx -= dx;
        w += dx;
        dx = 0;
    }
    if (dy < 0) {
        sy -= dy;
        h += dy;
        dy = 0;
    }
    w = std::min({w, src.width() - sx, dst.width() - dx});
    h = std::min({h, src.height() - sy, dst.height() - dy});
    return w > 0 && h > 0;
}

void bitBlt(QImage& dst, int dx, int dy, int w, int h, const QImage& src, int sx, int sy)
{
    if (dst.isNull() || src.isNull() || !clipBlock(dx, dy, w, h, sx, sy, dst.size(), src.size()))
        return;
    const QImage* from = &src;
    QImage converted;
    if (src.format() != dst.format()) {
        converted = src.convertToFormat(dst.format());
        from = &converted;
    }
    // RGB32 gives 4 bytes a pixel.
    const int bpp = dst.depth() / 8;
    const size_t rowBytes = static_cast<size_t>(w) * bpp;
    const bool same = (&dst == &src) || (dst.constBits() == src.constBits());
    uchar* base = dst.bits(); // may detach; take it before reading src's bits
    const uchar* sbase = same ? base : from->constBits();
    const qsizetype dbpl = dst.bytesPerLine();
    const qsizetype sbpl = same ? dbpl : from->bytesPerLine();
    // Copy rows in the direction that never reads a row already overwritten.
    if (same && dy > sy) {
        // With dy = sy + 1, copying top-down would overwrite source row 1 before it is read.
        for (int r = h - 1; r >= 0; --r)
            std::memmove(base + (dy + r) * dbpl + dx * bpp, sbase + (sy + r) * sbpl + sx * bpp, rowBytes);
    } else {
        for (int r = 0; r < h; ++r)
            std::memmove(base + (dy + r) * dbpl + dx * bpp, sbase + (sy + r) * sbpl + sx * bpp, rowBytes);
    }
}

void stretchBlt(QImage& dst, int dx, int dy, int dw, int dh, const QImage& src, int sx, int sy, int sw, int sh)
{
    if (dst.isNull() || src.isNull() || dw == 0 || dh == 0 || sw <= 0 || sh <= 0)
        return;
    // A negative width mirrors: dx = 50, dw = -20 covers x 31..50.
    const bool mirrorX = dw < 0;
    const bool mirrorY = dh < 0;
    const int w = std::abs(dw);
    const int h = std::abs(dh);
    const int left = mirrorX ? dx + dw + 1 : dx;
    const int top = mirrorY ? dy + dh + 1 : dy;
    QImage block = src.copy(sx, sy, sw, sh);
    if (block.format() != dst.format())
        block = block.convertToFormat(dst.format());
    if (sw != w || sh != h)
        block = block.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (mirrorX || mirrorY)
        block = block.mirrored(mirrorX, mirrorY);
    // The final copy is clipped to the destination like any bitBlt.
    bitBlt(dst, left, top, w, h, block, 0, 0);
}

} // namespace platform
