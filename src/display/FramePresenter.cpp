/*
 * Works out how many clock counts one frame of the window's screen lasts, and paints the engine's
 * text areas at most once per frame, leaving a second request in the same frame pending.
 */
#include "display/FramePresenter.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

#include "display/DisplayEngine.h"
#include "platform/Clock.h"

namespace display {

// The negated range test also sends NaN and a rate of 0 (no screen known) to kFrameTicks.
int64_t FramePresenter::frameTicksFor(double hz)
{
    // Screens run from about 24 Hz (film modes) to a few hundred.
    if (!(hz >= 20.0 && hz <= 1000.0))
        return kFrameTicks;
    return std::llround(double(platform::Clock::kFrequency) / hz);
}

int64_t FramePresenter::screenFrameTicks(const QWidget* w)
{
    const QScreen* s = w ? w->screen() : nullptr;
    if (!s)
        s = QGuiApplication::primaryScreen();
    return frameTicksFor(s ? s->refreshRate() : 0.0);
}

FramePresenter::FramePresenter(DisplayEngine& e) : e_(e), frameTicks_(screenFrameTicks(e.window)) {}

void FramePresenter::present(bool now)
{
    // Integer division numbers the frames, so two calls inside one frame get the same number and
    // the second only marks the paint pending.
    const int64_t frame = platform::clock().counter() / frameTicks_;
    if (!now && frame == lastFrame_) {
        pending_ = true;
        return;
    }
    lastFrame_ = frame;
    pending_ = false;
    e_.PresentTextAreas();
}

} // namespace display
