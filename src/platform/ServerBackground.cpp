/*
 * Gives a top-level window and its native child windows a background pixel on the X server, so the
 * server fills them with a colour before the first paint. The window's visual is found in the
 * connection's setup, the colour is packed into a pixel only for true-colour or direct-colour
 * visuals, then the background attribute is set on each native window and the requests are
 * flushed. Without X support, for a null or non-top-level widget, with no connection or on another
 * visual class, nothing is changed.
 */
#include "platform/ServerBackground.h"
#include "platform/QtXcb.h"

#include <QColor>
#include <QGuiApplication>
#include <QWidget>
#include <QtGlobal>

#if defined(CORVANE_HAVE_XCB) && QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <bit>
#include <cstdlib>
#include <memory>
#endif

namespace platform {

#if defined(CORVANE_HAVE_XCB) && QT_CONFIG(xcb)

namespace {

// One 8-bit channel placed in the bits of `mask`.
uint32_t channel(int value, uint32_t mask)
{
    if (mask == 0)
        return 0;
    const int bits = std::popcount(mask);
    const auto v = static_cast<uint32_t>(value);
    // The 8-bit value is shifted to the mask's width, then up to its lowest set bit: mask 0xF800
    // has 5 bits from bit 11, so 200 >> 3 = 25 becomes 0xC800.
    const uint32_t scaled = bits >= 8 ? v << (bits - 8) : v >> (8 - bits);
    return (scaled << std::countr_zero(mask)) & mask;
}

// The pixel value of `c` in a true-colour visual; false for any other kind.
bool pixelOf(xcb_connection_t* c, xcb_visualid_t visual, const QColor& colour, uint32_t& pixel)
{
    // Every screen's depths are searched for the visual id; the first match decides, and an id not
    // found gives false.
    for (auto s = xcb_setup_roots_iterator(xcb_get_setup(c)); s.rem; xcb_screen_next(&s))
        for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d))
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
                const xcb_visualtype_t& t = *v.data;
                if (t.visual_id != visual)
                    continue;
                // In other classes a pixel is an index into a colour map, not packed channels, so
                // none is computed.
                if (t._class != XCB_VISUAL_CLASS_TRUE_COLOR && t._class != XCB_VISUAL_CLASS_DIRECT_COLOR)
                    return false;
                pixel = channel(colour.red(), t.red_mask) | channel(colour.green(), t.green_mask) |
                        channel(colour.blue(), t.blue_mask);
                return true;
            }
    return false;
}

} // namespace

void setServerBackground(QWidget* window, const QColor& colour)
{
    xcb_connection_t* c = qtXcbConnection();
    if (!window || !window->isWindow() || !c)
        return;
    const auto top = static_cast<xcb_window_t>(window->winId()); // creates the native windows
    // The reply is allocated by xcb and freed by the unique_ptr on every return; a failed request
    // gives null and the function returns.
    const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, top), nullptr), &std::free);
    uint32_t pixel = 0;
    if (!attributes || !pixelOf(c, attributes->visual, colour, pixel))
        return;
    // The native children share the top-level's visual (Qt gives them its
    // own unless asked otherwise).
    xcb_change_window_attributes(c, top, XCB_CW_BACK_PIXEL, &pixel);
    // findChildren searches all descendants; internalWinId is non-zero only where a native window
    // already exists, and other top-level windows are left to their own call.
    for (const QWidget* w : window->findChildren<QWidget*>())
        if (!w->isWindow() && w->internalWinId())
            xcb_change_window_attributes(c, static_cast<xcb_window_t>(w->internalWinId()), XCB_CW_BACK_PIXEL, &pixel);
    // Sends the queued requests now instead of whenever the connection is next flushed.
    xcb_flush(c);
}

#else

void setServerBackground(QWidget*, const QColor&) {}

#endif

} // namespace platform
