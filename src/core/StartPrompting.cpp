#include "core/StartPrompting.h"

namespace core {

namespace {

// One rule for both sets of displays: 0, 3 and 4 the standard window, 1 the
// mirrored one, each with its timed twin; anything else none.
QByteArray pick(int displayConfiguration, int timedDisplay, const char* standard, const char* standardTimed,
                const char* mirrored, const char* mirroredTimed)
{
    const bool timed = timedDisplay != 0;
    switch (displayConfiguration) {
    case 0:
    case 3:
    case 4: return QByteArray(timed ? standardTimed : standard);
    case 1: return QByteArray(timed ? mirroredTimed : mirrored);
    default: return {};
    }
}

} // namespace

QByteArray ChooseDisplay(int displayConfiguration, int timedDisplay)
{
    return pick(displayConfiguration, timedDisplay, "Form4", "Form21", "Form20", "Form22");
}

QByteArray ChooseRunOrderDisplay(int displayConfiguration, int timedDisplay)
{
    return pick(displayConfiguration, timedDisplay, "Form25", "Form27", "Form26", "Form28");
}

} // namespace core
