#pragma once
#include "platform/Clock.h"

#include <cstdint>

namespace display {

class DisplayEngine;

// Shows what the scroll steps drew at the screen's pace: a step marks the
// text areas (the operator's and the talent's) drawn with present(), and
// they are painted when the frame clock has moved on to a new frame, so the
// screen is painted at most once a frame and never shows half a step.
// Whatever still waits is shown by presentPending(), which every pumping
// loop of a run calls; present(true) shows it at once (a stop, the end of a
// run). Frames are counted on the injectable clock's counter.
class FramePresenter {
public:
    static constexpr int64_t kFrameTicks = platform::Clock::kFrequency / 60;

    explicit FramePresenter(DisplayEngine& e) : e_(e) {}

    void present(bool now = false);
    void presentPending()
    {
        if (pending_)
            present();
    }
    bool pending() const { return pending_; }

private:
    DisplayEngine& e_;
    int64_t lastFrame_ = -1;
    bool pending_ = false;
};

} // namespace display
