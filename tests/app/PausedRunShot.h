#pragma once
// The untimed screenshot runs share one sequence: start the run, wait for
// the first screen, scroll a number of steps, pause, then photograph once
// what was drawn has reached the X server, and leave with Esc.
#include "AppFixture.h"
#include "ScreenshotSupport.h"

#include "display/DisplayWindow.h"
#include "display/SpeakerScript.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <functional>

namespace shots {

class PausedRunShot : public apptest::AppTest {
protected:
    // A photograph for two monitors: the display on monitor 1 and its talent
    // window on monitor 2, taken once the paused frame has reached the X
    // server on both, saved as CORVANE_SHOT1 and CORVANE_SHOT2 and checked
    // to show text on both.
    static bool photographWithTalent(display::DisplayWindow* d, bool lastChance)
    {
        const QList<QScreen*> screens = QGuiApplication::screens();
        if (screens.size() < 2) {
            ADD_FAILURE() << "two monitors wanted";
            return true;
        }
        display::DisplayEngine& e = d->engine;
        auto* talent = platform::Forms::instance<display::SpeakerScript>();
        const QRgb back = e.Picture1->BackColor().rgb();
        const QRect area1(e.Picture1->mapToGlobal(QPoint(0, 0)) - screens[0]->geometry().topLeft(), e.Picture1->size());
        const QRect area2 = talent
                                ? QRect(talent->Picture1->mapToGlobal(QPoint(0, 0)) - screens[1]->geometry().topLeft(),
                                        talent->Picture1->size())
                                : QRect();
        const QImage m1 = grabScreen(screens[0]);
        const QImage m2 = grabScreen(screens[1]);
        const bool drawn =
            pixelsOtherThan(m1, area1, back) > 500 && (!talent || pixelsOtherThan(m2, area2, back) > 500) &&
            strayInk(m1, d, screens[0]).pixels == 0 && (!talent || strayInk(m2, talent, screens[1]).pixels == 0);
        if (!drawn && !lastChance)
            return false;
        EXPECT_NE(talent, nullptr);
        EXPECT_EQ(d->geometry(), screens[0]->geometry());
        EXPECT_TRUE(m1.save(shotPath("CORVANE_SHOT1")));
        EXPECT_TRUE(m2.save(shotPath("CORVANE_SHOT2")));
        EXPECT_GT(pixelsOtherThan(m1, area1, back), 500) << "no text on the display";
        expectNoStrayInk(m1, d, screens[0]);
        if (talent) {
            expectNoStrayInk(m2, talent, screens[1]);
            EXPECT_EQ(talent->geometry(), screens[1]->geometry());
            EXPECT_TRUE(m2.rect().contains(area2)) << "talent text area leaves monitor 2";
            EXPECT_GT(pixelsOtherThan(m2, area2, back), 500) << "no text on the talent window";
        }
        return true;
    }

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
                    lastBlit = e.stats.LastBlitTime;
                    phase = Scrolling;
                    QTest::keyClick(e.Picture1, Qt::Key_Space);
                }
                break;
            case Scrolling:
                if (e.stats.LastBlitTime != lastBlit) {
                    lastBlit = e.stats.LastBlitTime;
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
            case Done: break;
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
