#pragma once
#include <QColor>
#include <QImage>
#include <QWidget>

namespace platform {

// A picture box with persistent drawing: everything is drawn into a QImage
// surface that outlives paint events, and the widget paints from it. The
// block copies work between surfaces in pixels, as the display code expects.
class Picture : public QWidget {
    Q_OBJECT
public:
    explicit Picture(QWidget* parent = nullptr);

    QImage& image() { return image_; }
    const QImage& image() const { return image_; }

    // Resizes the surface (and the widget) keeping what fits, filling new
    // area with the back colour.
    void setSurfaceSize(int w, int h);
    int surfaceWidth() const { return image_.width(); }
    int surfaceHeight() const { return image_.height(); }

    QColor BackColor() const { return backColor_; }
    void setBackColor(const QColor& c);
    // Clears the whole surface to the back colour.
    void Cls();
    void fillRect(const QRect& r, const QColor& c);
    void line(QPoint a, QPoint b, const QColor& c);
    QColor pixel(int x, int y) const;

    int CurrentY = 0;

    // Marks the surface changed; the widget repaints at the next frame.
    void changed() { update(); }
    void changed(const QRect& r) { update(r); }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QImage image_;
    // The surface before the last resize, kept when small: a line picture
    // whose height alternates between two sizes then reuses memory it has
    // already touched instead of faulting in a fresh block for every line.
    QImage spare_;
    QColor backColor_{Qt::black};
};

// Clips a w×h block copy from src at (sx,sy) to dst at (dx,dy) against both
// surfaces, adjusting the arguments; false when nothing is left to copy.
bool clipBlock(int& dx, int& dy, int& w, int& h, int& sx, int& sy, const QImage& dst, const QImage& src);
// The same against surfaces of the sizes dst and src.
bool clipBlock(int& dx, int& dy, int& w, int& h, int& sx, int& sy, QSize dst, QSize src);

// Copies a w×h block from src at (sx,sy) to dst at (dx,dy), clipped to both
// surfaces. dst and src may be the same surface and overlap.
void bitBlt(QImage& dst, int dx, int dy, int w, int h, const QImage& src, int sx, int sy);

// Stretches the sw×sh block of src at (sx,sy) onto the dw×dh block of dst at
// (dx,dy). A negative dw mirrors left to right: the block then spans
// dx+dw+1 .. dx, as the original's stretch copy does with the destination x
// at the right edge. Likewise a negative dh mirrors top to bottom.
void stretchBlt(QImage& dst, int dx, int dy, int dw, int dh, const QImage& src, int sx, int sy, int sw, int sh);

} // namespace platform
