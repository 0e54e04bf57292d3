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

// The send buffer the connection to the X server is given: room for several
// frames of changed rows of both text areas.
constexpr int kScreenSendBufferBytes = 1 << 20;

// Without shared memory a frame's changed rows travel through the socket to
// the X server: tens of kilobytes per window. With the socket's default
// send buffer the second window's rows often find it "full" (the kernel
// reports room only while a quarter of it is in use), so the program sleeps
// until the server has read the first window's rows and wakes again, several
// times a frame. A larger send buffer (as far as the system's limit allows)
// lets a frame go out without waiting. Call once the application exists;
// returns the send buffer the connection now has in bytes, 0 when the
// program is not on X.
int widenScreenSendBuffer();

// Whether the X server has drawn what the program sent it. Requests to the
// server only queue: while the server reads nothing (stopped, or held by a
// compositor, a driver or another client) frames drawn meanwhile wait in the
// send buffer, and the server shows them all at once when it wakes. A run
// draws a frame only once the server has taken the one before it, so a
// stalled server looks to the run's pacing like a stall of the program.
//
// On a local connection the kernel tells without a round trip: passed()
// asks how many of the bytes sent on Qt's connection, which carries the
// frame, the server has not read yet (SIOCOUTQ). The server reads a
// client's requests a few kilobytes ahead of handling them, so none left
// unread means it has taken the frame. A request with a reply each frame
// would wake the server, and Qt's reader thread for the reply, once more a
// frame. Elsewhere (a connection over the network, whose kernel takes
// bytes a stopped server never reads) mark() follows the frame with a
// request whose reply comes once the server has handled everything sent
// before it, and passed() looks for that reply without waiting for it. Off
// X there is nothing to wait for: passed() is always true.
class ScreenFence {
public:
    ScreenFence() = default;
    ~ScreenFence();
    ScreenFence(const ScreenFence&) = delete;
    ScreenFence& operator=(const ScreenFence&) = delete;

    // Everything sent so far ends a frame.
    void mark();
    // True when the server has taken everything up to the last mark.
    bool passed();

    // For tests: while on, every fence reads as not passed, as while the
    // server is stopped.
    static void holdForTesting(bool on);

private:
    void forget();
    unsigned int sequence_ = 0;
    bool waiting_ = false;
    // The connection last marked on, and whether it is a local socket.
    const void* connection_ = nullptr;
    bool local_ = false;
};

} // namespace platform
