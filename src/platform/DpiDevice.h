#pragma once
#include <QPaintDevice>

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

} // namespace platform
