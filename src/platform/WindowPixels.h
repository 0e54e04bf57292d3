#pragma once
#include <QRect>

#include <functional>
#include <memory>

class QColor;
class QImage;
class QWidget;

namespace platform {

// Draws straight into a widget's own window on the X server, past Qt's
// backing store. A scrolling display then costs the server one copy of the
// shown rows a frame (moving them inside the window) plus the new rows sent
// through the socket; through the backing store the server moves the rows
// in its pixmap and then copies the whole moved area again to the window.
//
// The widget must be a native window that Qt does not paint (the caller sets
// that up when available() says so); where available() is false the widget
// draws through Qt as any other.
class WindowPixels {
public:
    // True when the program runs on an X server whose default windows take
    // the program's 32-bit RGB pixels as they are in memory, one pixel of
    // the window to each of the widget's (no high-DPI scaling).
    static bool available();

    explicit WindowPixels(QWidget* w);
    ~WindowPixels();
    WindowPixels(const WindowPixels&) = delete;
    WindowPixels& operator=(const WindowPixels&) = delete;

    // Call as the widget is about to be shown (its showEvent): the window
    // is made ready to draw into and the server then tells whether it is in
    // view. Drawing without it works too, but watches every copy.
    void prepare();
    // Moves the rows of `band` by `dy` rows (negative: up) inside the window,
    // on the server; the rows the move leaves behind keep what they showed.
    // Where part of the source lay hidden under another window, the server
    // has nothing to copy: `lost` is then called (from the event loop) so
    // the caller can send those pixels again.
    void moveRows(const QRect& band, int dy);
    // Sends `h` whole rows from logical row `y` of a surface held as a ring:
    // logical row r is row (r + offset) mod ring.height() of `ring`
    // (Format_RGB32, as wide as the rows to send).
    void putRows(const QImage& ring, int offset, int y, int h);
    void fill(const QRect& r, const QColor& c);
    // Hands what was drawn to the server.
    void flush();
    // Whether the server last said the window is wholly in view (its copies
    // are then not watched for lost pixels).
    bool inView() const;

    std::function<void()> lost;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace platform
