#pragma once
#include <QRect>

#include <cstdlib>
#include <xcb/xcb.h>

namespace testsupport {

// A window of another client over `r` of the screen, as a notification
// would be: an override-redirect window on a connection of its own (to the
// server DISPLAY names), mapped and in place once constructed. It goes with
// the object.
class OtherClientWindow {
public:
    explicit OtherClientWindow(const QRect& r)
    {
        c_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c_))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        const xcb_window_t w = xcb_generate_id(c_);
        const uint32_t values[] = {screen->white_pixel, 1};
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, screen->root, int16_t(r.x()), int16_t(r.y()),
                          uint16_t(r.width()), uint16_t(r.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(c_, w);
        // The reply comes once the server has mapped it.
        auto* a = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
        mapped_ = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        free(a);
        window_ = w;
    }
    // Takes the window away; it is gone once this returns.
    void unmap()
    {
        xcb_unmap_window(c_, window_);
        free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
        mapped_ = false;
    }
    ~OtherClientWindow() { xcb_disconnect(c_); }
    OtherClientWindow(const OtherClientWindow&) = delete;
    OtherClientWindow& operator=(const OtherClientWindow&) = delete;
    bool mapped() const { return mapped_; }
    uint32_t window() const { return window_; }

private:
    xcb_connection_t* c_ = nullptr;
    xcb_window_t window_ = 0;
    bool mapped_ = false;
};

} // namespace testsupport
