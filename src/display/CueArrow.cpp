#include "display/CueArrow.h"

#include <QPainter>

namespace display {

void drawCueArrow(QImage& strip, int top, QRgb back, bool mirrored)
{
    strip.fill(back);
    const QColor dark(128, 128, 128), light(192, 192, 192), white(255, 255, 255);
    struct Seg {
        int x1, y1, x2, y2;
        const QColor* c;
    };
    // Five one-pixel bands along the edges (dark, light, white, light, dark),
    // each band a top edge, a back edge and a bottom edge.
    const Seg edges[] = {
        {0, 0, 37, 37, &dark},   {0, 0, 0, 73, &dark},    {0, 73, 37, 36, &dark}, {1, 2, 36, 37, &light},
        {1, 2, 1, 72, &light},   {1, 71, 36, 36, &light}, {2, 4, 35, 37, &white}, {2, 4, 2, 70, &white},
        {2, 69, 35, 36, &white}, {3, 6, 34, 37, &light},  {3, 6, 3, 68, &light},  {3, 67, 34, 36, &light},
        {4, 8, 33, 37, &dark},   {4, 8, 4, 66, &dark},    {4, 65, 33, 36, &dark},
    };
    QPainter p(&strip);
    // A line drawn the old way leaves out its last point; QPainter's cosmetic
    // pen includes it, so end one pixel short along the line's direction.
    auto draw = [&](int x1, int y1, int x2, int y2, const QColor& c) {
        if (mirrored) {
            x1 = 37 - x1;
            x2 = 37 - x2;
        }
        const int dx = (x2 > x1) - (x2 < x1), dy = (y2 > y1) - (y2 < y1);
        p.setPen(c);
        if (x1 == x2 - dx && y1 == y2 - dy) {
            p.drawPoint(x1, y1);
            return;
        }
        p.drawLine(x1, y1, x2 - dx, y2 - dy);
    };
    for (const Seg& s : edges)
        draw(s.x1, top + s.y1, s.x2, top + s.y2, *s.c);
    // The mirrored fill starts one row higher than the plain one.
    for (int i = 5; i <= 32; ++i)
        draw(i, top + i + (mirrored ? 4 : 5), i, top + 69 - i, dark);
}

} // namespace display
