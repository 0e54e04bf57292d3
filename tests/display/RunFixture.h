/*
 * Builds a display engine for each test, resets the shared run values, settings and preparation,
 * and installs a pump hook that counts pumps and steps. A step is counted when the engine's last
 * blit time changes to a nonzero value. The hook then calls the test's onPump and, past pumpLimit,
 * fails the test and ends the run. Helpers fill the global preparation with a uniform script and
 * set up a run; tests call makeScript before startForward or runSteps, and TearDown removes the
 * hook.
 */
#pragma once
// A display engine on plain widgets with a synthetic row table, a fake clock
// and a scripted pump: enough to play a whole run deterministically.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <functional>
#include <memory>

#include "TestSupport.h"
#include "core/RunValues.h"
#include "core/Settings.h"
#include "display/ControllerInput.h"
#include "display/DisplayEngine.h"
#include "display/DisplayKeys.h"
#include "display/RunLoop.h"
#include "platform/Controls.h"
#include "platform/Picture.h"
#include "platform/Pump.h"

namespace dtest {

class RunFixture : public ::testing::Test {
public:
    static constexpr int W = 64;  // text area width
    static constexpr int H = 120; // text area height: 100 script rows on screen

    testsupport::ScopedFakeClock fake;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    display::DisplayEngine e;
    std::function<void()> onPump;
    long long pumps = 0;
    long long pumpLimit = 3'000'000;
    int steps = 0;
    int64_t seenBlit = -1;

    // Tests that loop over cases call SetUp again on the same fixture, so each engine field a run
    // reads is reset here; the new widgets replace the engine's pointers, while the earlier ones
    // stay children of window.
    void SetUp() override
    {
        core::resetRunValues();
        core::resetSettings();
        display::resetPreparation();
        fake.clock.autoAdvance = 20;
        steps = 0;
        pumps = 0;
        // Starting from the current blit time keeps a blit left over from an earlier case from
        // counting as a step.
        seenBlit = e.stats.LastBlitTime;
        onPump = nullptr;
        e.scroll.ScrollDirection = 1;
        e.scroll.EndReached = 0;
        e.requests.ScreenBlanked = 0;
        e.requests.TextSizeRequest = 0;
        e.requests.ResizeRestart = 0;
        e.requests.ReverseToBackwardRequested = e.requests.ReverseToForwardRequested = 0;
        QWidget* w = window.get();
        e.window = w;
        e.Picture1 = new display::ScrollSurface(w);
        e.Picture1->setSurfaceSize(W, H);
        e.Picture2 = new platform::Picture(w);
        e.Picture2->setSurfaceSize(W, 40);
        for (platform::Picture** p : {&e.Picture3, &e.Picture4, &e.Picture5, &e.Picture6, &e.Picture7, &e.Picture10})
            *p = new platform::Picture(w);
        e.Picture3->setSurfaceSize(37, H);
        e.Label1 = new QLabel(w);
        e.Label4 = new QLabel(w);
        e.Image1 = new QLabel(w);
        e.Command3 = new QPushButton(w);
        e.VScroll1 = new platform::FlatScrollBar(Qt::Vertical, w);
        e.Vscroll2 = new platform::UpDown(w);
        e.layout.TextAreaHeight = H;
        e.layout.TextAreaWidth = W;
        e.clocks.CounterFrequency = platform::Clock::kFrequency;
        e.setup.DisplayReady = 1;
        e.input.AxisMaxSeen = 655;
        e.linePicture.LinePictureHeight = 40;
        display::DeadZoneBounds(0, e.setup.DeadZoneLow, e.setup.DeadZoneHigh);
        display::installDisplayInput(e);
        platform::setPumpHook([this] {
            ++pumps;
            if (e.stats.LastBlitTime != seenBlit) {
                seenBlit = e.stats.LastBlitTime;
                if (seenBlit != 0)
                    ++steps;
            }
            if (onPump)
                onPump();
            // This bounds a run that never ends: setting DisplayCommand and RunState to 0 makes
            // the loop leave, and the failure is recorded instead of hanging the test.
            if (pumps > pumpLimit) {
                ADD_FAILURE() << "run did not end";
                core::run().DisplayCommand = 1;
                core::run().RunState = 0;
            }
        });
    }
    void TearDown() override { platform::setPumpHook({}); }

    // A script of `lines` lines of `height` rows each.
    void makeScript(int lines, int height)
    {
        display::Preparation& p = display::preparation();
        p.RowMap.clear();
        for (int l = 1; l <= lines; ++l)
            for (int y = 0; y < height; ++y)
                p.RowMap.push_back({l, height, y});
        // RowMapLastRow is the last filled row and the 1001 entries appended after it are empty;
        // makeScript(100, 20) gives 2000 rows, RowMapLastRow 1999, TotalRows 2000 and a table of
        // 3001.
        p.RowMapLastRow = int(p.RowMap.size()) - 1;
        p.TotalRows = int(p.RowMap.size());
        p.RowMap.resize(p.RowMap.size() + 1001);
        p.LineTable.clear();
        // The line table holds 11 more entries than lines; line l starts at character l * 10 and
        // is 9 long.
        for (int l = 0; l < lines + 11; ++l)
            p.LineTable.push_back({l * 10, 9});
        e.setup.ScriptLineCount = lines;
        core::run().LineCount = lines;
        e.VScroll1->setMin(0);
        e.VScroll1->setMax(lines);
        e.linePicture.LinePictureHeight = height;
    }
    // A timed run of four minutes over 24,000 rows (10 ms a step), ready
    // for its Start; the clock moves only when the test moves it.
    void setUpFourMinuteTimedRun()
    {
        // 600 lines of 40 rows make the 24,000 rows; 240 s over 24,000 steps gives the 10 ms a
        // step.
        makeScript(600, 40);
        core::settings().TimedDurationSeconds = 240;
        core::settings().FullScreenDisplay = 0;
        fake.clock.autoAdvance = 0;
        core::run().RunState = 3;
    }
    void setMarkers(std::initializer_list<int> lines)
    {
        display::Preparation& p = display::preparation();
        p.MarkerCount = 0;
        for (int l : lines)
            p.insertMarker(l);
    }
    // Scrolling forward from the first screen at a fast speed.
    void startForward(double speed = 0)
    {
        // The run starts at row H - 20 = 100, the first row below the 100 script rows on screen.
        core::run().ScrollRow = H - 20;
        e.scroll.ScrollDirection = 1;
        e.scroll.SignedScrollStep = core::settings().ScrollStepPixels;
        core::settings().ScrollSpeed = speed;
        // The speed table is rebuilt after the speed is set, so the run paces from the new speed.
        e.BuildSpeedTable();
        core::run().RunState = 0;
    }
    // Runs until `n` steps were made, then leaves with Esc.
    display::RunExit runSteps(int n)
    {
        // This replaces any onPump the test set; steps counts only blits seen by the pump hook.
        onPump = [this, n] {
            if (steps >= n)
                core::run().DisplayCommand = 1;
        };
        return display::RunLoop(e);
    }
    int64_t now() { return fake.clock.now; }
};

} // namespace dtest
