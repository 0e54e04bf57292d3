#pragma once
#include <QString>
#include <functional>

namespace display {

class DisplayEngine;

// What a scroll step does besides scrolling. The duties are spread over a
// cycle of 91 steps (the engine's StepCounter, 0 to 90), one on every
// fifteenth step, so the clocks and the position bar never cost a step more
// than one small update. Both run loops use it; each gives the values it
// works out its own way.
class StepDuties {
public:
    struct Hooks {
        std::function<int()> barValue;          // the position bar's value for the row at the top
        std::function<void()> atSixty;          // the loop's own duty on step 60 (may be empty)
        std::function<QString()> remainingText; // the remaining-time clock's next text
    };

    static constexpr int kCycle = 91;
    static constexpr int kPositionBarStep = 15;

    StepDuties(DisplayEngine& engine, Hooks hooks);

    // Counts a step: StepCounter runs 0 to 90 and starts again.
    void countStep();
    // Carries out the duty of the step StepCounter stands on, if it has one.
    void dutyOfStep();

private:
    DisplayEngine& e;
    Hooks h;
};

} // namespace display
