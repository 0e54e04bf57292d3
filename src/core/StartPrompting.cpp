#include "core/StartPrompting.h"

namespace core {

QByteArray ChooseDisplay(int displayConfiguration, int timedDisplay)
{
    const bool timed = timedDisplay != 0;
    switch (displayConfiguration) {
    case 0:
    case 3:
    case 4:
        return timed ? QByteArrayLiteral("Form21") : QByteArrayLiteral("Form4");
    case 1:
        return timed ? QByteArrayLiteral("Form22") : QByteArrayLiteral("Form20");
    default:
        return {};
    }
}

} // namespace core
