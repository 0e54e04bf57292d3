#pragma once
#include <QRect>
#include <QSize>

#include <functional>
#include <memory>

class QColor;
class QImage;
class QWidget;

namespace platform {

// Draws straight into a widget's own window on the X server, past Qt's
// backing store. The server also holds a copy of the caller's surface, kept
// as the caller keeps it: a ring of rows whose first row moves as the
// surface scrolls, so only rows that really changed are sent to it.
//
// While the window is wholly in view, a scrolling display costs the server
// one copy of the shown rows a frame (moving them inside the window) plus the
// new rows; through the backing store the server moves the rows in its
// pixmap and then copies the whole moved area again to the window. Where
// another window or the screen's edge hides part of the window the server
// keeps no pixels there, and a move from there would leave rows unfilled on
// screen: the rows then come from the held copy, which is never hidden, and
// so does whatever an exposure asks for, with nothing sent.
//
// Whether the window is wholly in view is read from a connection of our
// own, at once, not when the event loop comes round: the server reports a
// change as it happens. The copy and that connection last while the widget
// is shown (see release()).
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
    // view.
    void prepare();
    // Call as the widget is hidden: the server's copy of the ring and our
    // own connection are given back (a hidden display holds nothing on the
    // server); prepare() and the next holdRows() make them again.
    void release();
    // True once the server could not make the copy of a ring (out of
    // memory): nothing can be drawn this way, and the caller paints the
    // widget through Qt instead.
    bool refused() const;
    // Whether the window is wholly in view: on the screen, and not covered
    // by another window as far as the server has said so far. Never once
    // the connection that hears of it has failed.
    bool inView();
    // Whether the server told of any change of the window's visibility since
    // the last call, however it stands now. A cover that came and went
    // between two frames leaves the window as in view as before, but a move
    // the server made while it lay there copied rows from under it.
    bool visibilityHeard();
    // Called from the event loop as soon as the server tells of a change of
    // the window's visibility, between frames too (visibilityHeard() is then
    // true): moves already on their way may take rows from under a cover
    // that came meanwhile, and the caller need not wait for its next frame
    // to show them again.
    void onVisibilityNews(std::function<void()> handler);
    // Moves the rows of `band` by `dy` rows (negative: up) inside the window,
    // on the server; the rows the move leaves behind keep what they showed.
    // Only for a window wholly in view.
    void moveRows(const QRect& band, int dy);
    // Whether the server holds a copy of a ring of `size` for this window
    // (gone when the window is created again; see holdRows).
    bool holds(QSize size) const;
    // Sends rows first .. first+count-1 of `ring` (Format_RGB32), as they lie
    // in memory, to the server's copy. When the server holds no copy of the
    // ring's size yet, the whole ring goes.
    void holdRows(const QImage& ring, int first, int count);
    // Copies `r` of the window from the server's copy of the ring whose
    // logical row y lies in its row (y + offset) mod height.
    void showRows(int offset, const QRect& r);
    void fill(const QRect& r, const QColor& c);
    // Hands what was drawn to the server.
    void flush();

    // For tests: while on, the server is asked for copies it refuses.
    static void refuseCopiesForTesting(bool on);
    // For tests: the connection that hears of the window's visibility
    // fails, as when the server closes it.
    void loseNewsForTesting();

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace platform
