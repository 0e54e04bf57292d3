#include "display/StepPacer.h"

#include "display/TimedPacing.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace display {

int64_t CatchUp::frameBound(int64_t frameTicks, double stepTicks)
{
    if (stepTicks <= 0)
        return std::numeric_limits<int64_t>::max();
    return int64_t(std::floor(double(kRate) * double(frameTicks) / stepTicks)) + 1;
}

int64_t StepPacer::schedule(int64_t stepStart, int64_t waitTicks)
{
    // A wait shorter than the gap between two copies cannot be kept anyway;
    // it also keeps the arithmetic clear of a zero wait.
    const int64_t w = std::max(waitTicks, kMinStepGap);
    lastStart_ = stepStart;
    if (!paced_) {
        anchor_ = stepStart;
        taken_ = 0;
        catching_ = false;
    } else {
        const int64_t due = anchor_ + (taken_ + 1) * wait_;
        ++taken_;
        if (w != wait_) {
            anchor_ = stepStart - due > kSpeedJoin ? stepStart : due;
            taken_ = 0;
            catching_ = false;
        } else {
            if (stepStart - due > CatchUp::kForgiveTicks - w) {
                // Counting this step, at most half a second of steps stays owed.
                anchor_ += stepStart - due - (CatchUp::kForgiveTicks - w);
            }
            const int64_t onClock = anchor_ + taken_ * w;
            if (catching_ && catchDue(taken_) <= onClock)
                catching_ = false; // back on the clock
            // A step a wait behind the clock starts the catch-up line; one a
            // frame behind that line (a stall while catching up) starts it
            // anew. The steps owed then come at most kRate times the pace.
            if (catching_ ? stepStart - catchDue(taken_) >= frameTicks_ : stepStart - onClock >= w) {
                catching_ = true;
                catchAnchor_ = stepStart;
                catchTaken_ = taken_;
            }
        }
    }
    wait_ = w;
    paced_ = true;
    const int64_t frame = stepStart / frameTicks_;
    if (frame != frame_ || taken_ == 0) {
        frame_ = frame;
        inFrame_ = 0;
    }
    ++inFrame_;
    return deadline();
}

int64_t StepPacer::deadline() const
{
    const int64_t onClock = anchor_ + (taken_ + 1) * wait_;
    const int64_t due = catching_ ? std::max(onClock, catchDue(taken_ + 1)) : onClock;
    // A loop that woke late may find more steps due than a frame may move:
    // the rest waits for the next frame.
    if (inFrame_ >= CatchUp::frameBound(frameTicks_, double(wait_)))
        return std::max(due, (frame_ + 1) * frameTicks_);
    return due;
}

int64_t StepPacer::owed(int64_t now) const
{
    const int64_t onClock = anchor_ + (taken_ + 1) * wait_;
    if (!paced_ || now < onClock)
        return 0;
    return (now - anchor_) / wait_ - taken_;
}

int64_t StepPacer::wait(const std::function<void()>& pump, const std::function<int64_t()>& wakeAt)
{
    platform::Clock& clk = platform::clock();
    const int64_t due = deadline();
    int64_t now = clk.counter();
    for (;;) {
        // A moment already past is served by the pump every wait starts
        // with; it wakes nothing more.
        int64_t until = due;
        if (wakeAt) {
            const int64_t w = wakeAt();
            if (w > now)
                until = std::min(due, w);
        }
        WaitForTick(clk, until, pump, {});
        now = clk.counter();
        if (now >= due)
            break;
    }
    // No pumping here: the gap is a handful of counts.
    while ((now = clk.counter()) - lastStart_ < kMinStepGap) {}
    return now;
}

} // namespace display
