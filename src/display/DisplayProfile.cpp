#include "display/DisplayProfile.h"
#include "display/DisplayKind.h"

#include <cmath>

namespace display {

DisplayProfile DisplayProfile::forKind(int kind)
{
    DisplayProfile p;
    p.kind = kind;
    p.runOrder = kindIsRunOrder(kind);
    p.leadIn = kindHasLeadIn(kind);
    p.timed = kindIsTimed(kind);
    p.mirrored = kindIsMirrored(kind);
    p.dragTurnsDirection = !p.mirrored;
    p.remoteKeepsControllerLayout = p.mirrored;
    p.controllerPointer = !p.timed;
    return p;
}

// The standard bar: run zone at the left, pause next to it, the speed zone
// from 73 with the slow end on the right. The mirrored bar reflects it.
DisplayProfile::BarZone DisplayProfile::barZone(int x) const
{
    if (mirrored)
        return x > 311 ? BarZone::Run : x > 275 ? BarZone::Pause : BarZone::Speed;
    return x < 36 ? BarZone::Run : x < 72 ? BarZone::Pause : x >= 73 ? BarZone::Speed : BarZone::Nothing;
}

double DisplayProfile::barSpeed(int x) const
{
    return mirrored ? std::floor((x - 23) * 1.1038961) : std::floor(255.0 - (x - 93) * 1.1038961);
}

int DisplayProfile::barDragX(int x) const
{
    if (mirrored)
        return x < 24 ? 23 : x > 256 ? 257 : x;
    return x <= 73 ? 73 : x >= 346 ? 356 : x;
}

double DisplayProfile::thumbLeft(double speed) const
{
    // Single precision, as the thumb's position always was.
    const float left = mirrored ? float(0.8667 * speed + 23.0) : float(315.0 - 0.8667 * speed);
    return double(left);
}

double DisplayProfile::thumbSpeed(int left) const
{
    return mirrored ? std::floor((left - 23) * 1.1538) : std::floor(255.0 - (left - 94) * 1.1538417);
}

} // namespace display
