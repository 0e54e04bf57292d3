#pragma once
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QScreen>
#include <QtMath>

#include <algorithm>

namespace platform {

// A paint device that only answers metrics: text laid out against it gets
// a fixed resolution, independent of the screen and of the surface it is
// finally drawn on. The rich-text control lays its document out at 96 dpi
// times its zoom, and the line renderer at the display's resolution, so line
// tables and pixels are the same on every screen.
struct DpiDevice : QPaintDevice {
    explicit DpiDevice(int d = 96) : dpi(d) {}
    int dpi;
    QPaintEngine* paintEngine() const override { return nullptr; }
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
        case PdmHeight: return 4096;
        case PdmWidthMM:
        case PdmHeightMM: return 4096 * 254 / (10 * dpi);
        case PdmNumColors: return 0x7fffffff;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return dpi;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }
};

// How Qt's text layout scales the lengths a document gives (fixed line
// heights, paragraph spacing, margins, indents) to a device of `dpi`: by the
// device's dpi over the screen's logical dpi (its default dpi: 96 under
// Qt::AA_Use96Dpi, 100 before there is a screen), not over 96.
inline double layoutLengthScale(int dpi)
{
    int screenDpi = 100;
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi))
        screenDpi = 96;
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        screenDpi = qRound(screen->logicalDotsPerInchY());
    return double(dpi) / std::max(1, screenDpi);
}

} // namespace platform
