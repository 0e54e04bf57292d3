/*
 * Draws the animated icon strips of the small title-less windows and gives their scale factor from
 * the screen's twips per pixel.
 */
#include "core/SmallWindow.h"

#include "platform/Screens.h"

#include <QPainter>
#include <cmath>

namespace core {

QImage makeIconStrip(int frames, int w, int h, int step, int x0, int y0, int stripW, int stripH)
{
    QImage strip(stripW, stripH, QImage::Format_RGB32);
    strip.fill(Qt::white);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < frames; ++i) {
        const QRectF box(x0 + i * step, y0, w, h);
        const QPointF c = box.center();
        const double r = std::min(w, h) * 0.36;
        p.setPen(QPen(QColor(0, 0, 128), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, r, r);
        // The dot advances 2π/frames per frame: with 8 frames, 45 degrees each. When frames is 0
        // the loop never runs.
        const double a = 2 * M_PI * i / frames;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 160, 255));
        p.drawEllipse(c + QPointF(std::cos(a) * r, std::sin(a) * r), r * 0.3, r * 0.3);
    }
    return strip;
}

// At 15 twips per pixel the factor is exactly 1.
double smallWindowFactor() { return platform::Screens::twipsPerPixelX() / 15.0; }

} // namespace core
