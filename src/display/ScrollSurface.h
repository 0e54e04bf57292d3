#pragma once
#include <QColor>
#include <QImage>
#include <QRegion>
#include <QWidget>

#include <memory>
#include <vector>

namespace platform {
class WindowPixels;
}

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
    ~ScrollSurface() override;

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

    // Marks the whole surface changed; the widget repaints at the next pass
    // of the event loop.
    void changed()
    {
        allDirty_ = true;
        update();
    }

    // Shows what changed since the last present(). When the changes are a run
    // of band scrolls (full-width self-copies of one band) plus rows written
    // here and there, the shown pixels of the band are moved instead of
    // repainted and only the rows that really changed are painted; anything
    // else repaints the whole surface.
    //
    // On X the surface is a window of its own that it draws into itself, at
    // once: the server holds a copy of the ring and only the rows written
    // since go to it; the server moves the shown rows inside the window while
    // it is wholly in view and otherwise copies the rows the frame changed
    // from its copy (see platform::WindowPixels). Elsewhere Qt paints it at
    // the next pass of the event loop.
    void present();
    // Whether the surface draws into its own window (on X) rather than
    // through Qt's painting.
    bool drawsDirectly() const { return direct_ != nullptr; }

    int ringOffset() const { return offset_; }

    QPaintEngine* paintEngine() const override;

signals:
    // Pixels went to the window system: a present() drew into the window,
    // or a paint showed the surface. One per frame while a run scrolls.
    void presented();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    int phys(int y) const;
    uchar* rowPtr(int y);
    const uchar* rowPtr(int y) const;
    void normalize();
    void presentDirect(bool moved);
    void paintDirect();
    void paintThroughQt();
    void showAll(const QRect& r);
    void shown();
    void visibilityNews();
    void holdChanged();
    void showMoved(bool inView);
    // Columns [left, right) of a row that may hold other than the back
    // colour; none when left >= right.
    struct Ink {
        int left = 0, right = 0;
        bool none() const { return left >= right; }
        void add(Ink o)
        {
            if (o.none())
                return;
            *this = none() ? o : Ink{std::min(left, o.left), std::max(right, o.right)};
        }
    };
    Ink& inkOf(int y) { return ink_[size_t(phys(y))]; }
    // Finds the ink of rows y .. y+h-1 after they were drawn.
    void scanInk(int y, int h);

    void markRows(int y, int h);
    // Rows y .. y+h-1 changed in memory: the server's copy needs them.
    void unheld(int y, int h);
    void resetPending();
    // Called before the ring is drawn into: a paint still due would show
    // the new pixels where the pending moves do not expect them, so the
    // next present() repaints everything.
    void drawing()
    {
        if (paintDue_)
            allDirty_ = true;
    }

    QImage ring_;
    int offset_ = 0;
    // Changes not yet presented: the band the self-copies moved and by how
    // many rows (positive: up), the rows written outside that movement, or
    // a change of the whole surface.
    QRect band_;
    int bandShift_ = 0;
    QRegion dirty_;
    bool allDirty_ = false;
    // A present() whose paint has not happened yet: the shown pixels may be
    // stale, so the next one must not move them.
    bool paintDue_ = false;
    QColor backColor_{Qt::black};
    std::unique_ptr<platform::WindowPixels> direct_;
    // Drawing into the window, the ink of each ring row (by physical row,
    // so it moves with the ring) and of each row the window shows: a move
    // shows again only the rows and columns that hold ink before or after
    // it, so the blank space between lines and beside them costs the server
    // nothing. inkKnown_ is false after drawing the rows are not told of.
    std::vector<Ink> ink_;
    std::vector<Ink> shownInk_;
    bool inkKnown_ = false;
    // The ring rows (physical, [first, end)) written since the server's copy
    // of the ring was brought up to date, or all of them.
    std::vector<std::pair<int, int>> unheld_;
    bool holdAll_ = true;
    // The last present found the window wholly in view.
    bool shownInView_ = false;
    // The ring's offset when the window was last shown whole or in part: the
    // server's copy holds the ring as it stood then.
    int shownOffset_ = 0;
};

} // namespace display
