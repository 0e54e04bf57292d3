#include "display/FramePresenter.h"

#include "display/DisplayEngine.h"
#include "platform/Clock.h"

namespace display {

void FramePresenter::present(bool now)
{
    const int64_t frame = platform::clock().counter() / kFrameTicks;
    if (!now && frame == lastFrame_) {
        pending_ = true;
        return;
    }
    lastFrame_ = frame;
    pending_ = false;
    if (e_.Picture1)
        e_.Picture1->present();
    if (e_.talent && e_.talent->Picture1)
        e_.talent->Picture1->present();
}

} // namespace display
