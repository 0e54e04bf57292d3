#pragma once
// The untimed screenshot runs share one sequence: start the run, wait for
// the first screen, scroll a number of steps, pause, then photograph once
// what was drawn has reached the X server, and leave with Esc.
#include "AppFixture.h"
#include "ScreenshotSupport.h"

#include "display/DisplayWindow.h"

#include <QElapsedTimer>
#include <QTest>

#include <functional>

namespace shots {

class PausedRunShot : public apptest::AppTest {
protected:
    // `find` returns the running display window (null until loaded);
    // `start` starts the run and returns when it has ended. `photograph` is
    // called while the run is paused and still on the stack, with
    // `lastChance` true once the bound has passed; it returns true when it
    // took its pictures (it is then not called again).
    void photographPausedRun(const std::function<display::DisplayWindow*()>& find, const std::function<void()>& start,
                             const std::function<bool(display::DisplayWindow*, bool lastChance)>& photograph,
                             int steps = 120)
    {
        enum { WaitingForFirstScreen, Scrolling, Pausing, Done } phase = WaitingForFirstScreen;
        int stepped = 0;
        int pumpsWaiting = 0;
        QElapsedTimer sinceStart;
        QElapsedTimer sincePause;
        sinceStart.start();
        int64_t lastBlit = 0;
        bool inside = false;
        extraPump = [&] {
            display::DisplayWindow* d = find();
            if (inside || phase == Done || !d || !d->isVisible())
                return;
            display::DisplayEngine& e = d->engine;
            switch (phase) {
            case WaitingForFirstScreen:
                // The first screen stands once the run loop has the keys
                // and has waited a while.
                if (core::run().RunState != 3 || !e.eventHandler || !e.Picture1->isVisible()) {
                    pumpsWaiting = 0;
                } else if (++pumpsWaiting > 20) {
                    lastBlit = e.LastBlitTime;
                    phase = Scrolling;
                    QTest::keyClick(e.Picture1, Qt::Key_Space);
                }
                break;
            case Scrolling:
                if (e.LastBlitTime != lastBlit) {
                    lastBlit = e.LastBlitTime;
                    if (++stepped == steps) {
                        QTest::keyClick(e.Picture1, Qt::Key_Space); // pause
                        phase = Pausing;
                        sincePause.start();
                    }
                }
                break;
            case Pausing:
                inside = true;
                if (photograph(d, sincePause.elapsed() >= 30000)) {
                    QTest::keyClick(e.Picture1, Qt::Key_Escape);
                    phase = Done;
                }
                inside = false;
                break;
            case Done:
                break;
            }
            if (phase != Done && sinceStart.elapsed() > 80000) {
                ADD_FAILURE() << "the run did not reach the screenshot (" << stepped << " steps)";
                core::run().DisplayCommand = 1;
                phase = Done;
            }
        };
        start();
        extraPump = nullptr;
        EXPECT_EQ(phase, Done);
    }
};

} // namespace shots
