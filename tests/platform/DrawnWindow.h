#pragma once
// A window drawn straight into on the X server, for the tests of that
// drawing: shown, not painted by Qt, and read back from the screen.
#include <QImage>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include "TestSupport.h"
#include "platform/WindowPixels.h"

namespace testsupport {

inline QImage onScreen(QWidget& w, const QSize& size)
{
    return w.screen()
        ->grabWindow(w.winId(), 0, 0, size.width(), size.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// A shown window that Qt does not paint, drawn into by `pixels`.
struct DrawnWindow {
    explicit DrawnWindow(const QRect& r)
    {
        w.setWindowFlag(Qt::FramelessWindowHint);
        w.setAttribute(Qt::WA_NativeWindow);
        w.setAttribute(Qt::WA_PaintOnScreen);
        w.setGeometry(r);
        pixels.prepare();
        w.show();
    }
    // The ring is on screen, drawn from the server's copy, and the server
    // says the window is in view.
    bool showsWhole(const QImage& ring)
    {
        return testsupport::waitUntil(
            [&] {
                pixels.holdRows(ring, 0, ring.height());
                pixels.showRows(0, ring.rect());
                pixels.flush();
                return onScreen(w, ring.size()) == ring && pixels.inView();
            },
            20000);
    }
    QWidget w;
    platform::WindowPixels pixels{&w};
};

} // namespace testsupport
