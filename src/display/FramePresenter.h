#pragma once
#include "platform/Clock.h"

#include <cstdint>
#include <limits>

class QWidget;

namespace display {

class DisplayEngine;

// Shows what the scroll steps drew at the screen's pace: a step marks the
// text areas (the operator's and the talent's) drawn with present(), and
// they are painted when the frame clock has moved on to a new frame, so the
// screen is painted at most once a frame and never shows half a step.
// Whatever still waits is shown by presentPending(), which every pumping
// loop of a run calls; present(true) shows it at once (a stop, the end of a
// run). Frames are counted on the injectable clock's counter, at the
// refresh rate of the operator window's screen.
class FramePresenter {
public:
    // A frame of a 60 Hz screen, for a screen that does not say its rate.
    static constexpr int64_t kFrameTicks = platform::Clock::kFrequency / 60;

    // A frame at `hz` refreshes a second; kFrameTicks for a rate no screen has.
    static int64_t frameTicksFor(double hz);
    // A frame of the screen `w` stands on (the primary screen without one).
    static int64_t screenFrameTicks(const QWidget* w);

    explicit FramePresenter(DisplayEngine& e);

    void present(bool now = false);
    void presentPending()
    {
        if (pending_)
            present();
    }
    bool pending() const { return pending_; }
    int64_t frameTicks() const { return frameTicks_; }
    // Counter reading at which what waits is shown (none waiting: never).
    int64_t nextFrame() const
    {
        return pending_ ? (lastFrame_ + 1) * frameTicks_ : std::numeric_limits<int64_t>::max();
    }

private:
    DisplayEngine& e_;
    int64_t frameTicks_ = kFrameTicks;
    int64_t lastFrame_ = -1;
    bool pending_ = false;
};

} // namespace display
