#include "platform/WindowPixels.h"
#include "platform/QtXcb.h"

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QSocketNotifier>
#include <QWidget>
#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

#if defined(CORVANE_HAVE_XCB) && QT_CONFIG(xcb)
#define CORVANE_WINDOW_PIXELS 1
#include <sys/socket.h>
#include <xcb/xcb.h>
#endif

namespace platform {

#ifndef CORVANE_WINDOW_PIXELS

struct WindowPixels::Impl {};

bool WindowPixels::available() { return false; }
WindowPixels::WindowPixels(QWidget*) : d_(std::make_unique<Impl>()) {}
WindowPixels::~WindowPixels() = default;
void WindowPixels::prepare() {}
void WindowPixels::release() {}
bool WindowPixels::refused() const { return false; }
void WindowPixels::refuseCopiesForTesting(bool) {}
void WindowPixels::loseNewsForTesting() {}
bool WindowPixels::inView() { return false; }
bool WindowPixels::visibilityHeard() { return false; }
void WindowPixels::onVisibilityNews(std::function<void()>) {}
void WindowPixels::moveRows(const QRect&, int) {}
bool WindowPixels::holds(QSize) const { return false; }
void WindowPixels::holdRows(const QImage&, int, int) {}
void WindowPixels::showRows(int, const QRect&) {}
void WindowPixels::fill(const QRect&, const QColor&) {}
void WindowPixels::flush() {}

#else

namespace {

bool g_refuseCopies = false;

// Whether a window of `depth` and `visual` shows a Format_RGB32 row as it
// lies in memory: 32 bits a pixel, rows padded to 32 bits, red, green and
// blue where QImage keeps them, in this machine's byte order.
bool takesRgb32(xcb_connection_t* c, uint8_t depth, xcb_visualid_t visual)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    const bool littleEndian = Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
    if ((setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) != littleEndian)
        return false;
    if (depth != 24 && depth != 32)
        return false;
    bool format = false;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == depth)
            format = it.data->bits_per_pixel == 32 && it.data->scanline_pad == 32;
    if (!format)
        return false;
    for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s))
        for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d)) {
            if (d.data->depth != depth)
                continue;
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
                if (v.data->visual_id == visual)
                    return (v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR ||
                            v.data->_class == XCB_VISUAL_CLASS_DIRECT_COLOR) &&
                           v.data->red_mask == 0xff0000 && v.data->green_mask == 0xff00 && v.data->blue_mask == 0xff;
        }
    return false;
}

} // namespace

// The window's drawing state, the server's copy of the ring, and the news of
// the window's visibility.
struct WindowPixels::Impl {
    QPointer<QWidget> widget;
    xcb_connection_t* c = nullptr;
    // Our own connection to the same server, which hears of the window's
    // visibility: Qt's events wait for the event loop, and a frame drawn
    // before a cover's news is handled would be moved from under it.
    xcb_connection_t* news = nullptr;
    bool inView = false; // the window is wholly in view
    bool heard = false;  // news came since visibilityHeard() last asked
    // Watches the news connection from the event loop for onVisibilityNews.
    std::function<void()> onNews;
    std::unique_ptr<QSocketNotifier> newsWatch;
    xcb_window_t window = 0;
    xcb_gcontext_t gc = 0; // copies report nothing: their source is never hidden
    uint8_t depth = 0;
    bool usable = false;
    size_t maxRequestBytes = 0;
    xcb_pixmap_t held = 0;
    QSize heldSize;
    bool refused = false; // the server could not make the copy

    // The window to draw into now, or 0 while it cannot be drawn into.
    xcb_window_t target()
    {
        if (!c || !widget || !widget->testAttribute(Qt::WA_WState_Created))
            return 0;
        const auto id = static_cast<xcb_window_t>(widget->winId());
        if (id != window)
            attach(id);
        return usable ? window : 0;
    }

    void attach(xcb_window_t id)
    {
        detach();
        window = id;
        auto geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
        auto attributes = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr);
        if (geometry && attributes) {
            depth = geometry->depth;
            usable = takesRgb32(c, depth, attributes->visual);
        }
        free(geometry);
        free(attributes);
        if (!usable)
            return;
        gc = xcb_generate_id(c);
        const uint32_t quiet[] = {0};
        xcb_create_gc(c, gc, id, XCB_GC_GRAPHICS_EXPOSURES, quiet);
        // Until the server says the window is in view, it is not. Each
        // client chooses its own events: Qt's choice stays as it is.
        inView = false;
        // The server Qt draws on, whatever $DISPLAY says.
        if (!news) {
            const QByteArray server = qtXcbDisplayName();
            news = xcb_connect(server.isEmpty() ? nullptr : server.constData(), nullptr);
        }
        if (xcb_connection_has_error(news))
            return;
        const uint32_t events[] = {XCB_EVENT_MASK_VISIBILITY_CHANGE};
        xcb_change_window_attributes(news, id, XCB_CW_EVENT_MASK, events);
        // The server takes requests from two connections in its own order:
        // the choice must stand before Qt maps the window, or the news of
        // that map is never sent. One round trip a showing.
        free(xcb_get_input_focus_reply(news, xcb_get_input_focus(news), nullptr));
    }

    // Follows the news connection that stands now (it may have been made
    // again since the watch began).
    void watchNews()
    {
        const int fd = onNews && news && !xcb_connection_has_error(news) ? xcb_get_file_descriptor(news) : -1;
        if (newsWatch && newsWatch->socket() == fd)
            return;
        if (newsWatch) {
            // Maybe from inside its own signal: it goes once that is over.
            newsWatch->setEnabled(false);
            newsWatch.release()->deleteLater();
        }
        if (fd < 0)
            return;
        newsWatch = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(newsWatch.get(), &QSocketNotifier::activated, [this] {
            readNews();
            if (heard && onNews)
                onNews();
        });
    }

    // Closes the news connection; the watch lets go of its socket first,
    // which the closing hands back to the system for reuse.
    void closeNews()
    {
        if (newsWatch) {
            newsWatch->setEnabled(false);
            newsWatch.release()->deleteLater();
        }
        if (news)
            xcb_disconnect(news);
        news = nullptr;
    }

    // Reads what the server has said about the window so far.
    void readNews()
    {
        watchNews();
        if (news && !xcb_connection_has_error(news)) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(news)) {
                const auto* v = reinterpret_cast<const xcb_visibility_notify_event_t*>(e);
                if ((e->response_type & 0x7f) == XCB_VISIBILITY_NOTIFY && v->window == window) {
                    inView = v->state == XCB_VISIBILITY_UNOBSCURED;
                    heard = true;
                }
                free(e);
            }
        }
        if (!news || xcb_connection_has_error(news)) {
            // Without news a cover could come unheard: the window no longer
            // counts as in view, so nothing is moved from under one.
            if (inView)
                heard = true;
            inView = false;
        }
    }

    // Asks the server for a copy of `size` for window `w`. The one round
    // trip comes with a new copy, not with a frame: a copy the server cannot
    // make (out of memory) would fail every request that uses it.
    bool makeHeld(xcb_window_t w, QSize size)
    {
        dropHeld();
        const xcb_pixmap_t id = xcb_generate_id(c);
        const auto width = uint16_t(g_refuseCopies ? 0 : size.width());
        if (xcb_generic_error_t* error =
                xcb_request_check(c, xcb_create_pixmap_checked(c, depth, id, w, width, uint16_t(size.height())))) {
            free(error);
            refused = true;
            return false;
        }
        held = id;
        heldSize = size;
        return true;
    }

    void dropHeld()
    {
        if (held && c)
            xcb_free_pixmap(c, held);
        held = 0;
        heldSize = QSize();
    }

    void detach()
    {
        dropHeld();
        if (gc && c)
            xcb_free_gc(c, gc);
        gc = 0;
        usable = false;
    }

    // Sends `n` rows of `image` from `row` to (0, y) of `to`, in requests
    // the server takes.
    void put(xcb_drawable_t to, const QImage& image, int row, int n, int y)
    {
        const size_t stride = size_t(image.bytesPerLine());
        const size_t room = maxRequestBytes > 64 ? maxRequestBytes - 64 : stride;
        const int perRequest = int(std::max<size_t>(1, room / stride));
        while (n > 0) {
            const int k = std::min(n, perRequest);
            xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, to, gc, uint16_t(image.width()), uint16_t(k), 0, int16_t(y), 0,
                          depth, uint32_t(stride * size_t(k)), image.constScanLine(row));
            row += k;
            y += k;
            n -= k;
        }
    }
};

bool WindowPixels::available()
{
    xcb_connection_t* c = qtXcbConnection();
    if (!c)
        return false;
    // Pixels go to the window one for one: with Qt's high-DPI scaling a
    // logical pixel covers several of the window's.
    for (const QScreen* s : QGuiApplication::screens())
        if (s->devicePixelRatio() != 1.0)
            return false;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    return screen && takesRgb32(c, screen->root_depth, screen->root_visual);
}

WindowPixels::WindowPixels(QWidget* w) : d_(std::make_unique<Impl>())
{
    d_->widget = w;
    d_->c = qtXcbConnection();
    // With big requests the limit is large but not unbounded; a put past it
    // would close the connection.
    if (d_->c)
        d_->maxRequestBytes = size_t(xcb_get_maximum_request_length(d_->c)) * 4;
}

WindowPixels::~WindowPixels()
{
    if (d_->c && !xcb_connection_has_error(d_->c))
        d_->detach();
    d_->closeNews();
}

void WindowPixels::release()
{
    if (d_->c && !xcb_connection_has_error(d_->c)) {
        d_->detach();
        xcb_flush(d_->c);
    }
    // The next prepare() attaches the window again, and with it the news.
    d_->window = 0;
    d_->inView = false;
    d_->closeNews();
}

bool WindowPixels::refused() const { return d_->refused; }

void WindowPixels::refuseCopiesForTesting(bool on) { g_refuseCopies = on; }

void WindowPixels::loseNewsForTesting()
{
    if (d_->news && !xcb_connection_has_error(d_->news))
        ::shutdown(xcb_get_file_descriptor(d_->news), SHUT_RDWR);
}

void WindowPixels::prepare()
{
    if (d_->widget)
        d_->widget->winId(); // creates the window when it does not exist yet
    d_->target();
}

bool WindowPixels::inView()
{
    if (!d_->target())
        return false;
    d_->readNews();
    if (!d_->inView)
        return false;
    // Nor does the server keep the pixels of what lies past the screen's
    // edge, which its news does not count as hidden.
    const QScreen* screen = d_->widget->screen();
    return screen &&
           screen->virtualGeometry().contains(QRect(d_->widget->mapToGlobal(QPoint(0, 0)), d_->widget->size()));
}

void WindowPixels::onVisibilityNews(std::function<void()> handler)
{
    d_->onNews = std::move(handler);
    d_->watchNews();
}

bool WindowPixels::visibilityHeard()
{
    d_->readNews();
    return std::exchange(d_->heard, false);
}

void WindowPixels::moveRows(const QRect& band, int dy)
{
    const xcb_window_t w = d_->target();
    if (!w || band.isEmpty() || dy == 0 || std::abs(dy) >= band.height())
        return;
    const int rows = band.height() - std::abs(dy);
    const int from = dy < 0 ? band.top() - dy : band.top();
    const int to = dy < 0 ? band.top() : band.top() + dy;
    xcb_copy_area(d_->c, w, w, d_->gc, int16_t(band.left()), int16_t(from), int16_t(band.left()), int16_t(to),
                  uint16_t(band.width()), uint16_t(rows));
}

bool WindowPixels::holds(QSize size) const
{
    return d_->held && d_->heldSize == size && d_->widget && d_->widget->internalWinId() == d_->window;
}

void WindowPixels::holdRows(const QImage& ring, int first, int count)
{
    const xcb_window_t w = d_->target();
    if (!w || ring.isNull() || ring.format() != QImage::Format_RGB32)
        return;
    if (!d_->held || d_->heldSize != ring.size()) {
        if (!d_->makeHeld(w, ring.size()))
            return;
        first = 0;
        count = ring.height();
    }
    first = std::max(0, first);
    count = std::min(count, ring.height() - first);
    if (count > 0)
        d_->put(d_->held, ring, first, count, first);
}

void WindowPixels::showRows(int offset, const QRect& r)
{
    const xcb_window_t w = d_->target();
    const QRect rows = r & QRect(QPoint(0, 0), d_->heldSize);
    if (!w || !d_->held || rows.isEmpty())
        return;
    const int H = d_->heldSize.height();
    // The ring's rows from the first one on lie one after the other up to
    // its last row; the rest continue at its top.
    int y = rows.top(), left = rows.height();
    while (left > 0) {
        const int from = ((y + offset) % H + H) % H;
        const int n = std::min(left, H - from);
        xcb_copy_area(d_->c, d_->held, w, d_->gc, int16_t(rows.left()), int16_t(from), int16_t(rows.left()), int16_t(y),
                      uint16_t(rows.width()), uint16_t(n));
        y += n;
        left -= n;
    }
}

void WindowPixels::fill(const QRect& r, const QColor& color)
{
    const xcb_window_t w = d_->target();
    if (!w || r.isEmpty())
        return;
    // A 32-bit window takes the alpha byte too: opaque.
    const uint32_t pixel = d_->depth == 32 ? uint32_t(color.rgb()) | 0xff000000u : uint32_t(color.rgb()) & 0xffffffu;
    xcb_change_gc(d_->c, d_->gc, XCB_GC_FOREGROUND, &pixel);
    const xcb_rectangle_t rect{int16_t(r.x()), int16_t(r.y()), uint16_t(r.width()), uint16_t(r.height())};
    xcb_poly_fill_rectangle(d_->c, w, d_->gc, 1, &rect);
}

void WindowPixels::flush()
{
    if (d_->c && d_->window)
        xcb_flush(d_->c);
}

#endif

} // namespace platform
