#pragma once
#include <QByteArray>

namespace core {

// The display window a run uses, by DisplayConfiguration and TimedDisplay:
// 0, 3 and 4 the standard display (timed: Form21), 1 the mirrored display
// (timed: Form22); any other configuration (2 retired, 5 automatic) starts
// none and gives an empty name.
QByteArray ChooseDisplay(int displayConfiguration, int timedDisplay);

// The display window a run order uses, by the same rule: 0, 3 and 4 the
// run-order display Form25 (timed: Form27), 1 the mirrored run-order
// display Form26 (timed: Form28); any other configuration none (empty).
QByteArray ChooseRunOrderDisplay(int displayConfiguration, int timedDisplay);

} // namespace core
