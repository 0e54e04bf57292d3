#pragma once
#include <QColor>
#include <QImage>
#include <QWidget>
#include <vector>

namespace display {

// The text area of a prompter display: a persistent drawing surface whose
// full-width self-copies cost a handful of rows instead of the whole surface.
//
// The pixels live in a ring of exactly height() rows: logical row y is stored
// in physical row (y + offset) mod height. A full-width self-copy of a block
// that covers most of the surface only moves the offset and then puts back the
// few rows outside the copied block, so a scroll step's cost does not grow with
// the screen height. The widget paints the ring in two pieces.
//
// Anything that needs a plain QImage (a whole redraw, a test reading pixels)
// calls image(), which first rotates the ring back to offset 0; that costs one
// pass over the surface and happens only outside the scroll steps.
class ScrollSurface : public QWidget {
    Q_OBJECT
public:
    explicit ScrollSurface(QWidget* parent = nullptr);

    // Resizes the surface (and the widget), keeping what fits; new area gets
    // the back colour.
    void setSurfaceSize(int w, int h);
    int surfaceWidth() const { return ring_.width(); }
    int surfaceHeight() const { return ring_.height(); }

    QColor BackColor() const { return backColor_; }
    void setBackColor(const QColor& c);
    void Cls();
    void fillRect(const QRect& r, const QColor& c);
    void line(QPoint a, QPoint b, const QColor& c);
    QColor pixel(int x, int y) const;
    int CurrentY = 0;

    // The surface as a plain image in logical row order (normalises the ring).
    QImage& image();
    // A copy of the logical image without touching the ring.
    QImage snapshot() const;

    // Self-copy of the w×h block at (sx,sy) to (dx,dy). A full-width copy
    // with a shift of rows is done by moving the ring; anything else falls
    // back to a plain copy. Same result as an overlap-safe block copy.
    void selfCopy(int sx, int sy, int dx, int dy, int w, int h);

    // Copies a w×h block of src at (sx,sy) to (dx,dy) of this surface.
    // mirrored: each row is written right to left (the block then spans
    // dx-w+1 .. dx, as a stretch copy with a negative width does).
    void blitFrom(const QImage& src, int sx, int sy, int dx, int dy, int w, int h, bool mirrored = false);
    // Copies a w×h block of this surface (logical rows) into dst at (dx,dy).
    void blitTo(QImage& dst, int dx, int dy, int sx, int sy, int w, int h, bool mirrored = false) const;

    // Marks the surface changed; the widget repaints at the next frame.
    void changed() { update(); }

    int ringOffset() const { return offset_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    int phys(int y) const;
    uchar* rowPtr(int y);
    const uchar* rowPtr(int y) const;
    void normalize();

    QImage ring_;
    int offset_ = 0;
    QColor backColor_{Qt::black};
    std::vector<uchar> scratch_;
};

} // namespace display
