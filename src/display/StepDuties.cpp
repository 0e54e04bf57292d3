#include "display/StepDuties.h"

#include "display/DisplayEngine.h"
#include "display/RunLoop.h"
#include "platform/Clock.h"

namespace display {

StepDuties::StepDuties(DisplayEngine& engine, Hooks hooks) : e(engine), h(std::move(hooks)) {}

void StepDuties::countStep()
{
    if (++e.stats.StepCounter > kCycle - 1)
        e.stats.StepCounter = 0;
}

void StepDuties::dutyOfStep()
{
    switch (e.stats.StepCounter) {
    case 0: // the remaining time worked out on step 75 shows
        e.ShowClock(DisplayClock::Remaining, e.clocks.TimeText);
        break;
    case kPositionBarStep: // the position bar follows the top row without redrawing the text
        e.SetPositionBarSilently(h.barValue());
        break;
    case 30: // the elapsed time is worked out (a clock set back past midnight restarts it)
        e.clocks.TimeText = ElapsedClockText(e);
        break;
    case 45: // the elapsed time shows
        e.ShowClock(DisplayClock::Elapsed, e.clocks.TimeText);
        break;
    case 60: // the loop's own duty
        if (h.atSixty)
            h.atSixty();
        break;
    case 75: // the remaining time is worked out
        e.clocks.TimeText = h.remainingText();
        break;
    case 90: { // the time of one step, measured over the cycle now ending
        const int64_t frequency =
            e.clocks.CounterFrequency > 0 ? e.clocks.CounterFrequency : platform::Clock::kFrequency;
        e.stats.CounterNow = platform::clock().counter();
        const int64_t window = e.stats.CounterNow - e.stats.StepWindowStart;
        e.stats.StepWindowStart = e.stats.CounterNow;
        e.stats.StepSeconds = double(window) / double(kCycle) / double(frequency);
        break;
    }
    default: break;
    }
}

} // namespace display
