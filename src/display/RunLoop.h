#pragma once
#include <QString>

#include "display/DisplayEngine.h"

namespace display {

// RunLoop(DisplayEngine&) is declared with the engine. The pieces below are
// the run's own texts and pure rules, open to tests and the display variants.

// The elapsed clock: minutes × 100 + seconds shown as "00:00" (75.3 s ->
// "01:15", 6000 s -> "100:00").
QString ElapsedText(double seconds);
// The elapsed clock's text now, from the run's ElapsedClockStart; a clock
// set back past midnight restarts it from now.
QString ElapsedClockText(DisplayEngine& e);
// The remaining clock: the steps left for `rows` rows at rowsPerStep rows a
// step, times the seconds a step takes, as "mm:ss", or "h:mm:ss" from an
// hour on.
QString RemainingText(int rows, double stepSeconds, int rowsPerStep = 1);

// The speed a step goes by: ScrollSpeed brought to a whole number (halves to
// the even side), so the wait, the dead zone and the direction all see the
// same value and a fractional speed (fine wheel) cannot flip the direction
// on every pass.
int StepSpeed();

// Safety bound of a wait for a controller button's release, in counter
// counts (the wait also ends on Esc and when the controller stops answering).
constexpr long long kReleaseWaitBound = 60LL * 10'000'000;

} // namespace display
