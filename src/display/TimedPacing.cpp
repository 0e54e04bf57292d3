#include "display/TimedPacing.h"

#include "display/StepPacer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace display {

namespace {
// Until this close to the deadline a wait idles in the event loop, which
// wakes at once for input; the rest (one to two milliseconds, as the event
// loop's timers count whole milliseconds) is one sleep to the exact
// deadline. Sleeping the tail in slices with events pumped between them
// cost more wake-ups than the whole frame's drawing.
constexpr int64_t kIdleTail = 10'000; // 1 ms
} // namespace

int64_t TimedPacing::stepsFor(int64_t rowsLeft, int stepPixels)
{
    if (rowsLeft <= 0)
        return 0;
    return stepPixels > 1 ? rowsLeft / stepPixels : rowsLeft;
}

void TimedPacing::setUp(double durationSeconds, int64_t rowsLeft, int stepPixels, int64_t frequency)
{
    frequency_ = frequency > 0 ? frequency : platform::Clock::kFrequency;
    stepPixels_ = std::max(1, stepPixels);
    durationTicks_ = std::llround(std::max(0.0, durationSeconds) * double(frequency_));
    started_ = false;
    startTick_ = anchorTick_ = 0;
    taken_ = anchorStep_ = 0;
    replans_ = 0;
    planSteps_ = stepsFor(rowsLeft, stepPixels_);
    stepTicks_ = planSteps_ > 0 ? double(durationTicks_) / double(planSteps_) : 0.0;
}

void TimedPacing::start(int64_t now)
{
    started_ = true;
    startTick_ = anchorTick_ = now;
    taken_ = anchorStep_ = 0;
    minStepTicks_ = 0;
    slipped_ = false;
    stepTicks_ = planSteps_ > 0 ? double(durationTicks_) / double(planSteps_) : 0.0;
}

void TimedPacing::planFrom(int64_t anchorTick, int64_t rowsLeft)
{
    anchorTick_ = anchorTick;
    anchorStep_ = taken_;
    planSteps_ = stepsFor(rowsLeft, stepPixels_);
    const int64_t left = endTick() - anchorTick;
    // No rows or no time left: every remaining step is due at once (or at
    // the floor's pace), which also keeps the last rows from dividing by
    // (almost) nothing.
    stepTicks_ = planSteps_ > 0 && left > 0 ? double(left) / double(planSteps_) : 0.0;
    slipped_ = planSteps_ > 0 && stepTicks_ < minStepTicks_;
    if (slipped_)
        stepTicks_ = minStepTicks_;
    ++replans_;
}

bool TimedPacing::catchUp(int64_t now, int64_t frameTicks, int64_t rowsLeft)
{
    if (!started_ || stepTicks_ <= 0)
        return false;
    if (stepsDue(now) - taken_ <= CatchUp::frameBound(frameTicks, stepTicks_))
        return false;
    // The floor only ever rises: a second stall in a run already held to it
    // keeps the same pace instead of halving it again.
    minStepTicks_ = std::max(minStepTicks_, stepTicks_ / CatchUp::kRate);
    planFrom(now, rowsLeft);
    return true;
}

int64_t TimedPacing::deadline(int64_t k) const
{
    if (!started_)
        return std::numeric_limits<int64_t>::max();
    const int64_t j = k - anchorStep_;
    if (j <= 0 || stepTicks_ <= 0)
        return anchorTick_;
    if (j >= planSteps_)
        return slipped_ ? anchorTick_ + std::llround(double(planSteps_) * stepTicks_) : endTick();
    return anchorTick_ + std::llround(double(j) * stepTicks_);
}

int64_t TimedPacing::stepsDue(int64_t now) const
{
    if (!started_)
        return 0;
    int64_t j = planSteps_;
    if (stepTicks_ > 0) {
        const double f = std::floor(double(now - anchorTick_) / stepTicks_);
        j = f <= 0 ? 0 : f >= double(planSteps_) ? planSteps_ : int64_t(f);
        // The division may land one off the rounded deadlines; the
        // deadlines decide.
        while (j < planSteps_ && deadline(anchorStep_ + j + 1) <= now)
            ++j;
        while (j > 0 && deadline(anchorStep_ + j) > now)
            --j;
    }
    return std::max(taken_, anchorStep_ + j);
}

bool TimedPacing::stepTaken(int64_t rowsLeft)
{
    ++taken_;
    if (taken_ % kReplanSteps != 0)
        return false;
    // The new plan starts where this step was due, not where it happened
    // to be taken: lateness is made up instead of carried on.
    planFrom(deadline(taken_), rowsLeft);
    return true;
}

void TimedPacing::changeDuration(double seconds, int64_t now, int64_t rowsLeft)
{
    durationTicks_ = std::llround(std::max(0.0, seconds) * double(frequency_));
    if (!started_) {
        planSteps_ = stepsFor(rowsLeft, stepPixels_);
        stepTicks_ = planSteps_ > 0 ? double(durationTicks_) / double(planSteps_) : 0.0;
        return;
    }
    minStepTicks_ = 0;
    planFrom(now, rowsLeft);
}

int64_t TimedPacing::stepsLeft() const { return std::max<int64_t>(0, anchorStep_ + planSteps_ - taken_); }

double TimedPacing::remainingSeconds(double secondsPerStep) const
{
    const double rate = secondsPerStep > 0 ? secondsPerStep : stepTicks_ / double(frequency_);
    return double(stepsLeft()) * rate;
}

QString TimedClockText(double seconds)
{
    const long long total = std::llround(std::max(0.0, seconds));
    const long long h = total / 3600;
    const long long m = (total / 60) % 60;
    const long long s = total % 60;
    const QString ms = QStringLiteral("%1:%2").arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    return h > 0 ? QStringLiteral("%1:%2").arg(h).arg(ms) : ms;
}

bool WaitForTick(platform::Clock& clock, int64_t deadline, const std::function<void()>& pump,
                 const std::function<bool()>& stop)
{
    for (;;) {
        if (pump)
            pump();
        if (stop && stop())
            return false;
        const int64_t left = deadline - clock.counter();
        if (left <= 0)
            return true;
        if (left > kIdleTail + 10'000)
            clock.idleMicros((left - kIdleTail) / 10'000 * 1'000);
        else
            clock.sleepUntil(deadline);
    }
}

} // namespace display
