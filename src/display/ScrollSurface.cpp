#include "display/ScrollSurface.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/Picture.h"
#include "platform/WindowPixels.h"

namespace display {

namespace {
constexpr int kBpp = 4; // Format_RGB32
} // namespace

ScrollSurface::ScrollSurface(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    ring_ = QImage(1, 1, QImage::Format_RGB32);
    ring_.fill(backColor_);
    if (platform::WindowPixels::available()) {
        // A window of its own that Qt leaves alone: present() and the
        // server's exposures draw into it.
        setAttribute(Qt::WA_NativeWindow);
        setAttribute(Qt::WA_PaintOnScreen);
        setAttribute(Qt::WA_NoSystemBackground);
        direct_ = std::make_unique<platform::WindowPixels>(this);
        direct_->onVisibilityNews([this] { visibilityNews(); });
    }
}

ScrollSurface::~ScrollSurface() = default;

QPaintEngine* ScrollSurface::paintEngine() const { return direct_ ? nullptr : QWidget::paintEngine(); }

int ScrollSurface::phys(int y) const
{
    const int h = ring_.height();
    int p = y + offset_;
    if (p >= h)
        p -= h;
    return p;
}

uchar* ScrollSurface::rowPtr(int y) { return ring_.scanLine(phys(y)); }
const uchar* ScrollSurface::rowPtr(int y) const { return ring_.constScanLine(phys(y)); }

void ScrollSurface::normalize()
{
    if (offset_ == 0)
        return;
    QImage plain(ring_.width(), ring_.height(), ring_.format());
    const size_t bytes = static_cast<size_t>(ring_.width()) * kBpp;
    for (int y = 0; y < ring_.height(); ++y)
        std::memcpy(plain.scanLine(y), rowPtr(y), bytes);
    ring_ = std::move(plain);
    if (ink_.size() == size_t(ring_.height()))
        std::rotate(ink_.begin(), ink_.begin() + offset_, ink_.end());
    offset_ = 0;
}

QImage& ScrollSurface::image()
{
    normalize();
    allDirty_ = true; // the caller may draw anywhere
    inkKnown_ = false;
    return ring_;
}

QImage ScrollSurface::snapshot() const
{
    if (offset_ == 0)
        return ring_.copy();
    QImage plain(ring_.width(), ring_.height(), ring_.format());
    const size_t bytes = static_cast<size_t>(ring_.width()) * kBpp;
    for (int y = 0; y < ring_.height(); ++y)
        std::memcpy(plain.scanLine(y), rowPtr(y), bytes);
    return plain;
}

void ScrollSurface::setSurfaceSize(int w, int h)
{
    w = std::max(1, w);
    h = std::max(1, h);
    if (w == ring_.width() && h == ring_.height())
        return;
    normalize();
    QImage next(w, h, QImage::Format_RGB32);
    next.fill(backColor_);
    const int cw = std::min(w, ring_.width());
    const int ch = std::min(h, ring_.height());
    for (int y = 0; y < ch; ++y)
        std::memcpy(next.scanLine(y), ring_.constScanLine(y), static_cast<size_t>(cw) * kBpp);
    ring_ = std::move(next);
    inkKnown_ = false;
    changed();
}

void ScrollSurface::setBackColor(const QColor& c)
{
    backColor_ = c;
    Cls();
}

void ScrollSurface::Cls()
{
    ring_.fill(backColor_);
    offset_ = 0;
    CurrentY = 0;
    if (direct_) {
        ink_.assign(size_t(ring_.height()), Ink{});
        inkKnown_ = true;
    }
    changed();
}

void ScrollSurface::fillRect(const QRect& r, const QColor& c)
{
    QPainter p(&image());
    p.fillRect(r, c);
}

void ScrollSurface::line(QPoint a, QPoint b, const QColor& c)
{
    QPainter p(&image());
    p.setPen(c);
    p.drawLine(a, b);
}

QColor ScrollSurface::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= ring_.width() || y >= ring_.height())
        return QColor();
    return QColor(reinterpret_cast<const QRgb*>(rowPtr(y))[x]);
}

void ScrollSurface::selfCopy(int sx, int sy, int dx, int dy, int w, int h)
{
    const int W = ring_.width();
    const int H = ring_.height();
    if (!platform::clipBlock(dx, dy, w, h, sx, sy, QSize(W, H), QSize(W, H)))
        return;
    const int shift = sy - dy;
    if (shift == 0 && sx == dx)
        return;
    drawing();
    const size_t rowBytes = static_cast<size_t>(W) * kBpp;
    const int outside = H - h; // rows the copy must leave as they are
    if (sx == 0 && dx == 0 && w == W && shift != 0 && outside <= h) {
        // Move the ring by the shift; every row inside the destination then
        // shows its source row. Each row outside the destination gets its
        // old content back from where the move put it, `shift` rows away, in
        // an order that reads every row before it is written: against the
        // move, the margin the move fills first, then the other.
        offset_ = ((offset_ + shift) % H + H) % H;
        const bool ink = inkKnown_;
        auto restore = [&](int y) {
            const int from = ((y - shift) % H + H) % H;
            // Two rows of nothing but the back colour are alike already.
            if (ink && inkOf(y).none() && inkOf(from).none())
                return;
            std::memcpy(rowPtr(y), rowPtr(from), rowBytes);
            if (ink)
                inkOf(y) = inkOf(from);
            unheld(y, 1);
        };
        if (shift > 0) {
            for (int y = dy - 1; y >= 0; --y)
                restore(y);
            for (int y = H - 1; y >= dy + h; --y)
                restore(y);
        } else {
            for (int y = dy + h; y < H; ++y)
                restore(y);
            for (int y = 0; y < dy; ++y)
                restore(y);
        }
        // What is shown of the band moves with it; rows written earlier move
        // too, and the rows whose source lay outside the band are new.
        const QRect dst(0, dy, W, h);
        if (band_.isNull())
            band_ = dst;
        if (band_ != dst) {
            allDirty_ = true;
        } else {
            bandShift_ += shift;
            dirty_ = (dirty_ - dst) + (dirty_ & dst).translated(0, -shift);
            dirty_ += QRegion(dst) - QRegion(dst.translated(0, -shift));
        }
        return;
    }
    markRows(dy, h);
    // A narrow or short block: copy its rows in the order that never reads a
    // row already overwritten.
    const size_t bytes = static_cast<size_t>(w) * kBpp;
    if (dy > sy) {
        for (int r = h - 1; r >= 0; --r)
            std::memmove(rowPtr(dy + r) + dx * kBpp, rowPtr(sy + r) + sx * kBpp, bytes);
    } else {
        for (int r = 0; r < h; ++r)
            std::memmove(rowPtr(dy + r) + dx * kBpp, rowPtr(sy + r) + sx * kBpp, bytes);
    }
    scanInk(dy, h);
}

void ScrollSurface::blitFrom(const QImage& src, int sx, int sy, int dx, int dy, int w, int h, bool mirrored)
{
    if (src.isNull())
        return;
    const QImage* from = &src;
    QImage converted;
    if (src.format() != QImage::Format_RGB32 && src.format() != QImage::Format_ARGB32) {
        converted = src.convertToFormat(QImage::Format_RGB32);
        from = &converted;
    }
    if (!mirrored) {
        if (!platform::clipBlock(dx, dy, w, h, sx, sy, ring_.size(), from->size()))
            return;
        for (int r = 0; r < h; ++r)
            std::memcpy(rowPtr(dy + r) + dx * kBpp, from->constScanLine(sy + r) + sx * kBpp,
                        static_cast<size_t>(w) * kBpp);
        markRows(dy, h);
        scanInk(dy, h);
        return;
    }
    markRows(dy, h);
    // Mirrored: source column sx + i lands on destination column dx - i.
    for (int r = 0; r < h; ++r) {
        const int ys = sy + r, yd = dy + r;
        if (ys < 0 || ys >= from->height() || yd < 0 || yd >= ring_.height())
            continue;
        const QRgb* s = reinterpret_cast<const QRgb*>(from->constScanLine(ys));
        QRgb* d = reinterpret_cast<QRgb*>(rowPtr(yd));
        for (int i = 0; i < w; ++i) {
            const int xs = sx + i, xd = dx - i;
            if (xs < 0 || xs >= from->width() || xd < 0 || xd >= ring_.width())
                continue;
            d[xd] = s[xs];
        }
    }
    scanInk(dy, h);
}

void ScrollSurface::blitTo(QImage& dst, int dx, int dy, int sx, int sy, int w, int h, bool mirrored) const
{
    if (dst.isNull())
        return;
    if (dst.format() != QImage::Format_RGB32 && dst.format() != QImage::Format_ARGB32)
        dst = dst.convertToFormat(QImage::Format_RGB32);
    if (!mirrored) {
        if (!platform::clipBlock(dx, dy, w, h, sx, sy, dst.size(), ring_.size()))
            return;
        for (int r = 0; r < h; ++r)
            std::memcpy(dst.scanLine(dy + r) + dx * kBpp, rowPtr(sy + r) + sx * kBpp, static_cast<size_t>(w) * kBpp);
        return;
    }
    for (int r = 0; r < h; ++r) {
        const int ys = sy + r, yd = dy + r;
        if (ys < 0 || ys >= ring_.height() || yd < 0 || yd >= dst.height())
            continue;
        const QRgb* s = reinterpret_cast<const QRgb*>(rowPtr(ys));
        QRgb* d = reinterpret_cast<QRgb*>(dst.scanLine(yd));
        for (int i = 0; i < w; ++i) {
            const int xs = sx + i, xd = dx - i;
            if (xs < 0 || xs >= ring_.width() || xd < 0 || xd >= dst.width())
                continue;
            d[xd] = s[xs];
        }
    }
}

void ScrollSurface::markRows(int y, int h)
{
    drawing();
    if (h <= 0)
        return;
    dirty_ += QRect(0, y, ring_.width(), h);
    unheld(y, h);
}

void ScrollSurface::unheld(int y, int h)
{
    const int H = ring_.height();
    y = std::max(0, y);
    h = std::min(h, H - y);
    if (!direct_ || holdAll_ || h <= 0)
        return;
    // Many steps without a present: sending all is cheaper than the list.
    if (unheld_.size() > size_t(H)) {
        holdAll_ = true;
        unheld_.clear();
        return;
    }
    const int p = phys(y);
    const int n = std::min(h, H - p);
    unheld_.push_back({p, p + n});
    if (n < h)
        unheld_.push_back({0, h - n});
}

void ScrollSurface::scanInk(int y, int h)
{
    if (!direct_ || !inkKnown_)
        return;
    const int H = ring_.height();
    const int W = ring_.width();
    const QRgb back = backColor_.rgb();
    for (int r = std::max(0, y); r < std::min(H, y + h); ++r) {
        const QRgb* row = reinterpret_cast<const QRgb*>(rowPtr(r));
        int left = 0, right = W;
        while (left < W && row[left] == back)
            ++left;
        while (right > left && row[right - 1] == back)
            --right;
        inkOf(r) = Ink{left, right};
    }
}

void ScrollSurface::resetPending()
{
    band_ = QRect();
    bandShift_ = 0;
    dirty_ = QRegion();
    allDirty_ = false;
}

void ScrollSurface::present()
{
    const bool moved = !band_.isNull() && bandShift_ != 0;
    if (!moved && !allDirty_ && dirty_.isEmpty())
        return;
    if (direct_) {
        presentDirect(moved);
        return;
    }
    paintDue_ = paintDue_ && isVisible();
    if (allDirty_ || paintDue_ || (moved && std::abs(bandShift_) >= band_.height())) {
        update();
    } else {
        if (moved)
            scroll(0, -bandShift_, band_); // repaints the rows the band uncovers
        const QRegion rest = dirty_ & rect();
        if (!rest.isEmpty())
            update(rest);
    }
    resetPending();
    paintDue_ = true;
}

void ScrollSurface::presentDirect(bool moved)
{
    // A hidden window shows nothing; it is drawn whole when it is exposed.
    if (!isVisible()) {
        resetPending();
        unheld_.clear();
        holdAll_ = true;
        return;
    }
    const int H = ring_.height();
    if (allDirty_ || holdAll_ || !inkKnown_ || shownInk_.size() != size_t(H) || !direct_->holds(ring_.size())) {
        paintDirect();
        return;
    }
    holdChanged();
    const bool inView = direct_->inView();
    // Any news since the last frame counts, also a cover that came and went
    // again in between: the last frame's moves, read as wholly in view, may
    // have reached the server while it lay there.
    const bool heard = direct_->visibilityHeard();
    if (shownInView_ != inView || heard) {
        // The window is no longer what the moves expect: moves made before
        // the news of a cover may have left rows unfilled, and a part just
        // uncovered shows what lay over it until its exposure is answered.
        // The whole window comes from the server's copy.
        showAll(rect());
    } else {
        if (moved)
            showMoved(inView);
        // The rows written, whole.
        for (const QRect& r : dirty_& QRect(0, 0, ring_.width(), H))
            direct_->showRows(offset_, QRect(0, r.top(), ring_.width(), r.height()));
    }
    shownInView_ = inView;
    direct_->flush();
    shown();
}

// Sends the rows of the ring written since the server's copy was last
// brought up to date.
void ScrollSurface::holdChanged()
{
    std::sort(unheld_.begin(), unheld_.end());
    int first = 0, end = 0;
    for (const auto& [from, to] : unheld_) {
        if (from > end) {
            direct_->holdRows(ring_, first, end - first);
            first = from;
        }
        end = std::max(end, to);
    }
    direct_->holdRows(ring_, first, end - first);
    unheld_.clear();
}

// Shows the rows of the band the moves changed. A row needs it only where
// it showed ink or shows ink now, so the blank space between lines and
// beside them costs the server nothing; rows about to be shown whole are
// left out too. The rows that need it go in runs (short blank stretches
// inside a run cost less than another request), each over the columns its
// ink spans.
//
// Wholly in view, the window's own rows are moved, which costs the server
// least, in the order in which no run reads rows an earlier one has
// written. Otherwise part of the source may lie hidden, where the server
// keeps no pixels, and the rows come from its copy of the ring.
void ScrollSurface::showMoved(bool inView)
{
    const int shift = bandShift_;
    const int H = ring_.height();
    std::vector<char> sent(size_t(H), 0);
    for (const QRect& r : dirty_& QRect(0, 0, ring_.width(), H))
        std::fill(sent.begin() + r.top(), sent.begin() + r.bottom() + 1, 1);
    const int top = band_.top(), bottom = band_.bottom() + 1;
    const int up = shift > 0 ? shift : -shift;
    // Destination rows whose source lies inside the band.
    const int first = shift > 0 ? top : top + up;
    const int last = shift > 0 ? bottom - up : bottom;
    constexpr int kGap = 8;
    Ink span;
    int lo = -1, hi = -1; // the current run's destination rows lo .. hi
    auto flushRun = [&] {
        if (lo < 0 || span.none())
            return;
        const int w = span.right - span.left;
        if (inView)
            direct_->moveRows(QRect(span.left, shift > 0 ? lo : lo - up, w, hi - lo + 1 + up), -shift);
        else
            direct_->showRows(offset_, QRect(span.left, lo, w, hi - lo + 1));
    };
    for (int i = 0; i < last - first; ++i) {
        const int y = shift > 0 ? first + i : last - 1 - i;
        if (sent[size_t(y)])
            continue;
        Ink need = shownInk_[size_t(y)];
        need.add(inkOf(y));
        if (need.none())
            continue;
        if (lo >= 0 && std::abs(y - (shift > 0 ? hi : lo)) > kGap) {
            flushRun();
            lo = -1;
            span = Ink{};
        }
        if (lo < 0)
            lo = hi = y;
        lo = std::min(lo, y);
        hi = std::max(hi, y);
        span.add(need);
    }
    flushRun();
}

// Sends the whole surface, which shows everything still pending.
void ScrollSurface::paintDirect()
{
    const int H = ring_.height();
    if (!inkKnown_) {
        ink_.assign(size_t(H), Ink{});
        inkKnown_ = true;
        scanInk(0, H);
    }
    direct_->holdRows(ring_, 0, H);
    if (direct_->refused()) {
        paintThroughQt();
        return;
    }
    unheld_.clear();
    holdAll_ = false;
    shownInView_ = direct_->inView(); // the window is whole again
    direct_->visibilityHeard();       // news so far is answered by this
    showAll(rect());
    direct_->flush();
    shown();
}

// The server could not hold the surface: from now on Qt paints it, as where
// no window of its own is drawn into.
void ScrollSurface::paintThroughQt()
{
    direct_.reset();
    setAttribute(Qt::WA_PaintOnScreen, false);
    resetPending();
    changed();
}

// Shows `r` of the window as the server's copy holds it.
void ScrollSurface::showAll(const QRect& r)
{
    const int W = ring_.width(), H = ring_.height();
    direct_->showRows(offset_, r & QRect(0, 0, W, H));
    if (width() > W)
        direct_->fill(r & QRect(W, 0, width() - W, height()), backColor_);
    if (height() > H)
        direct_->fill(r & QRect(0, H, width(), height() - H), backColor_);
}

// News of the window's visibility between two frames. A cover mapped after
// the last frame found the window wholly in view, but before the server made
// its moves, has had rows moved from under it to beside it: the last frame
// comes again from the server's copy at once, behind those moves, instead
// of at the next frame. The copy holds the ring as that frame left it.
void ScrollSurface::visibilityNews()
{
    if (!direct_->visibilityHeard() || !isVisible() || holdAll_ || !direct_->holds(ring_.size()))
        return;
    shownInView_ = direct_->inView();
    const int W = ring_.width(), H = ring_.height();
    direct_->showRows(shownOffset_, QRect(0, 0, W, H));
    direct_->flush();
}

// The window now shows the surface as it stands.
void ScrollSurface::shown()
{
    const int H = ring_.height();
    shownOffset_ = offset_;
    shownInk_.resize(size_t(H));
    for (int y = 0; y < H; ++y)
        shownInk_[size_t(y)] = inkOf(y);
    resetPending();
    emit presented();
}

void ScrollSurface::paintEvent(QPaintEvent* e)
{
    paintDue_ = false;
    // An exposure of the window (or a grab, which paints into an image).
    // What is pending is shown first; then the exposed part comes from the
    // server's copy, which is as the window should show it, so nothing is
    // sent for it.
    if (direct_ && !redirected(nullptr) && !sharedPainter()) {
        const bool moved = !band_.isNull() && bandShift_ != 0;
        const bool pending =
            moved || allDirty_ || !dirty_.isEmpty() || !unheld_.empty() || holdAll_ || !direct_->holds(ring_.size());
        if (pending)
            presentDirect(moved);
        if (!direct_) // now painted through Qt
            return;
        for (const QRect& r : e->region())
            showAll(r);
        direct_->flush();
        if (!pending)
            emit presented();
        return;
    }
    // A paint of the whole surface shows everything: nothing is pending.
    // (QRegion::contains(QRect) only says the two overlap.)
    if ((QRegion(rect()) - e->region()).isEmpty())
        resetPending();
    QPainter p(this);
    const int W = ring_.width();
    const int H = ring_.height();
    // Logical rows 0 .. H-offset-1 are physical rows offset .. H-1; the rest
    // wrap to the top of the ring.
    const int firstRows = H - offset_;
    const QRect want = e->rect();
    const QRect top(0, 0, W, firstRows);
    const QRect a = want & top;
    if (!a.isEmpty())
        p.drawImage(a, ring_, a.translated(0, offset_));
    if (offset_ > 0) {
        const QRect bottom(0, firstRows, W, offset_);
        const QRect b = want & bottom;
        if (!b.isEmpty())
            p.drawImage(b, ring_, b.translated(0, -firstRows));
    }
    if (width() > W)
        p.fillRect(QRect(W, 0, width() - W, height()), backColor_);
    if (height() > H)
        p.fillRect(QRect(0, H, width(), height() - H), backColor_);
    if (!redirected(nullptr) && !sharedPainter())
        emit presented();
}

void ScrollSurface::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (direct_)
        direct_->prepare();
}

void ScrollSurface::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    // Hidden, the surface needs nothing on the server; showing it again
    // sends it whole.
    if (direct_)
        direct_->release();
}

void ScrollSurface::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    setSurfaceSize(e->size().width(), e->size().height());
}

} // namespace display
