#include "platform/WindowPixels.h"

#include <QAbstractNativeEventFilter>
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#if defined(CORVANE_HAVE_XCB) && QT_CONFIG(xcb)
#define CORVANE_WINDOW_PIXELS 1
#include <QTimer>
#include <xcb/xcb.h>
#endif

namespace platform {

#ifndef CORVANE_WINDOW_PIXELS

struct WindowPixels::Impl {};

bool WindowPixels::available() { return false; }
WindowPixels::WindowPixels(QWidget*) : d_(std::make_unique<Impl>()) {}
WindowPixels::~WindowPixels() = default;
void WindowPixels::prepare() {}
void WindowPixels::moveRows(const QRect&, int) {}
void WindowPixels::putRows(const QImage&, int, int, int) {}
void WindowPixels::fill(const QRect&, const QColor&) {}
void WindowPixels::flush() {}
bool WindowPixels::inView() const { return false; }

#else

namespace {

xcb_connection_t* connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    return c && !xcb_connection_has_error(c) ? c : nullptr;
}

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

// The window's drawing state, and the watch for copies whose source lay
// hidden. Asked to, the server reports each copy as a GraphicsExpose
// (something could not be copied) or a NoExpose (all of it was); a report for
// every copy would wake the program several times a frame, so copies are watched
// only while the window is not wholly in view, as the server tells by
// VisibilityNotify.
struct WindowPixels::Impl : QAbstractNativeEventFilter {
    WindowPixels* owner = nullptr;
    QPointer<QWidget> widget;
    xcb_connection_t* c = nullptr;
    xcb_window_t window = 0;
    xcb_gcontext_t gc = 0;
    xcb_gcontext_t watchedGc = 0; // the same, reporting what copies lose
    bool inView = false;          // the window is wholly in view
    uint8_t depth = 0;
    bool usable = false;
    bool lostPending = false;
    size_t maxRequestBytes = 0;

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
        uint32_t events = 0;
        if (geometry && attributes) {
            depth = geometry->depth;
            usable = takesRgb32(c, depth, attributes->visual);
            events = attributes->your_event_mask;
        }
        free(geometry);
        free(attributes);
        if (!usable)
            return;
        gc = xcb_generate_id(c);
        const uint32_t quiet[] = {0};
        xcb_create_gc(c, gc, id, XCB_GC_GRAPHICS_EXPOSURES, quiet);
        watchedGc = xcb_generate_id(c);
        const uint32_t watched[] = {1};
        xcb_create_gc(c, watchedGc, id, XCB_GC_GRAPHICS_EXPOSURES, watched);
        // Until the server says the window is in view, copies are watched.
        inView = false;
        events |= XCB_EVENT_MASK_VISIBILITY_CHANGE;
        xcb_change_window_attributes(c, id, XCB_CW_EVENT_MASK, &events);
    }

    xcb_gcontext_t copyGc() const { return inView ? gc : watchedGc; }

    // Asks the owner, from the event loop, to send the whole window again.
    void reportLost()
    {
        if (lostPending)
            return;
        lostPending = true;
        QTimer::singleShot(0, widget, [this] {
            lostPending = false;
            if (owner->lost)
                owner->lost();
        });
    }

    void detach()
    {
        if (gc && c) {
            xcb_free_gc(c, gc);
            xcb_free_gc(c, watchedGc);
        }
        gc = watchedGc = 0;
        usable = false;
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t" || !window)
            return false;
        const auto* e = static_cast<const xcb_generic_event_t*>(message);
        switch (e->response_type & 0x7f) {
        case XCB_GRAPHICS_EXPOSURE: {
            const auto* g = static_cast<const xcb_graphics_exposure_event_t*>(message);
            if (g->drawable != window)
                return false;
            // Later moves have carried the unfilled rows on since; tell the
            // owner once the burst of reports is in.
            reportLost();
            return true;
        }
        case XCB_VISIBILITY_NOTIFY: {
            const auto* v = static_cast<const xcb_visibility_notify_event_t*>(message);
            if (v->window != window)
                return false;
            const bool was = inView;
            inView = v->state == XCB_VISIBILITY_UNOBSCURED;
            // Copies made before this news came were not watched.
            if (was && !inView)
                reportLost();
            return false;
        }
        case XCB_NO_EXPOSURE: return reinterpret_cast<const xcb_no_exposure_event_t*>(e)->drawable == window;
        default: return false;
        }
    }
};

bool WindowPixels::available()
{
    xcb_connection_t* c = connection();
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
    d_->owner = this;
    d_->widget = w;
    d_->c = connection();
    if (d_->c) {
        // With big requests the limit is large but not unbounded; a put
        // past it would close the connection.
        d_->maxRequestBytes = size_t(xcb_get_maximum_request_length(d_->c)) * 4;
        qApp->installNativeEventFilter(d_.get());
    }
}

WindowPixels::~WindowPixels()
{
    if (d_->c) {
        qApp->removeNativeEventFilter(d_.get());
        if (!xcb_connection_has_error(d_->c))
            d_->detach();
    }
}

void WindowPixels::prepare()
{
    if (d_->widget)
        d_->widget->winId(); // creates the window when it does not exist yet
    d_->target();
}

void WindowPixels::moveRows(const QRect& band, int dy)
{
    const xcb_window_t w = d_->target();
    if (!w || band.isEmpty() || dy == 0 || std::abs(dy) >= band.height())
        return;
    const int rows = band.height() - std::abs(dy);
    const int from = dy < 0 ? band.top() - dy : band.top();
    const int to = dy < 0 ? band.top() : band.top() + dy;
    xcb_copy_area(d_->c, w, w, d_->copyGc(), int16_t(band.left()), int16_t(from), int16_t(band.left()), int16_t(to),
                  uint16_t(band.width()), uint16_t(rows));
}

void WindowPixels::putRows(const QImage& ring, int offset, int y, int h)
{
    const xcb_window_t w = d_->target();
    const int H = ring.height();
    if (!w || h <= 0 || H <= 0 || ring.format() != QImage::Format_RGB32)
        return;
    y = std::max(0, y);
    h = std::min(h, H - y);
    const size_t stride = size_t(ring.bytesPerLine());
    const size_t room = d_->maxRequestBytes > 64 ? d_->maxRequestBytes - 64 : stride;
    const int perRequest = int(std::max<size_t>(1, room / stride));
    while (h > 0) {
        // The rows that lie one after the other in the ring from here on.
        const int phys = (y + offset) % H;
        const int n = std::min({h, H - phys, perRequest});
        xcb_put_image(d_->c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, d_->gc, uint16_t(ring.width()), uint16_t(n), 0, int16_t(y),
                      0, d_->depth, uint32_t(stride * size_t(n)), ring.constScanLine(phys));
        y += n;
        h -= n;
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

bool WindowPixels::inView() const { return d_->inView; }

void WindowPixels::flush()
{
    if (d_->c && d_->window)
        xcb_flush(d_->c);
}

#endif

} // namespace platform
