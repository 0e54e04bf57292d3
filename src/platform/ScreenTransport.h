#pragma once

namespace platform {

// How the program's windows reach the X server. The displays scroll a whole
// text area every frame. Over shared memory each frame hands the server the
// whole scrolled area again, with a round trip before every paint; without
// it the window's pixels stay in a pixmap on the server, which scrolls them
// itself, and only the rows that changed are sent: a third less processor
// time for a running display, and the same pixels. So the shared-memory
// transport is left unused (Qt's QT_XCB_NO_MITSHM), unless the environment
// already says otherwise. Call before the application is created; it
// changes nothing on other windowing systems.
void configureScreenTransport();

} // namespace platform
