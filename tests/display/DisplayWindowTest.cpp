// The display window base drives its stages through the hooks a variant
// overrides, and the step pacing stands on its own for loops of any shape.
#include "DisplayWindowFixture.h"
#include "TestSupport.h"
#include "core/RunValues.h"
#include "core/Settings.h"
#include "display/DisplayKind.h"
#include "display/DisplayWindow.h"
#include "display/FramePresenter.h"
#include "display/StepPacer.h"
#include "platform/Dialogs.h"
#include "platform/RichTextBox.h"
#include "platform/Screens.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <vector>

using namespace display;

namespace {

// A variant that takes its script from elsewhere, writes accepted marks into
// another control, answers the bookmark question itself and replaces the
// run loop with a scripted one.
class HookedWindow : public DisplayWindow {
public:
    HookedWindow() : DisplayWindow(MirroredDisplay) {}

    platform::RichTextBox* source = nullptr;
    platform::RichTextBox* target = nullptr;
    QWidget* origin = nullptr;
    bool answer = true;
    int asked = 0;
    // What each call of the run loop returns; the last one ends the run.
    std::vector<RunExit> exits;
    int loops = 0;
    bool originHiddenDuringRun = false;
    int firstScreens = 0;

protected:
    platform::RichTextBox* scriptSource() const override { return source; }
    QList<QWidget*> windowsHiddenDuringRun() const override { return {origin}; }
    void returnFromRun() override { origin->show(); }
    bool askAddBookmarks(int count) override
    {
        asked = count;
        return answer;
    }
    platform::RichTextBox* bookmarkTarget() const override { return target; }
    void firstScreen() override { ++firstScreens; }
    RunExit runLoop() override
    {
        originHiddenDuringRun = !origin->isVisible();
        const RunExit exit = exits.at(size_t(loops++));
        if (exit == RunExit::TextSizeChange) {
            engine.requests.ResizeRestart = 1;
        } else {
            engine.bookmarks.NewBookmarkChars = {0};
            engine.bookmarks.NewBookmarkCount = 1;
            core::run().DisplayCommand = 1;
        }
        return exit;
    }
};

class DisplayWindowTest : public dtest::DisplayWindowFixture {
protected:
    void SetUp() override
    {
        DisplayWindowFixture::SetUp();
        core::run().LayoutScaleX = 3.0;
        core::settings().DisplayConfiguration = 1;
        oneScreen();
    }
};

} // namespace

TEST_F(DisplayWindowTest, StagesRunThroughTheVariantsHooks)
{
    platform::RichTextBox script;
    script.resize(640, 400);
    script.setText(QStringLiteral("First line\nSecond line\nThird line"));
    platform::RichTextBox marks;
    marks.setText(QStringLiteral("Elsewhere"));
    QWidget origin;
    origin.show();

    HookedWindow w;
    w.source = &script;
    w.target = &marks;
    w.origin = &origin;
    // A text-size change goes back through the preparation, then the run ends.
    w.exits = {RunExit::TextSizeChange, RunExit::EndOfRun};
    w.formLoad();

    EXPECT_EQ(w.engine.rtb1, &script);
    EXPECT_EQ(core::run().PreparingDisplayKind, MirroredDisplay);
    EXPECT_TRUE(w.engine.profile.mirrored);
    EXPECT_EQ(w.loops, 2);
    EXPECT_EQ(w.firstScreens, 2);
    EXPECT_TRUE(w.originHiddenDuringRun);
    EXPECT_TRUE(origin.isVisible());
    EXPECT_FALSE(w.isVisible());
    // The variant's own question, no message box; the mark goes to its target.
    EXPECT_EQ(w.asked, 1);
    EXPECT_TRUE(platform::Dialogs::shown().isEmpty());
    EXPECT_EQ(marks.Text(), QStringLiteral("^Elsewhere"));
    EXPECT_EQ(script.Text(), QStringLiteral("First line\nSecond line\nThird line"));
    EXPECT_EQ(w.engine.talent, nullptr);
}

TEST_F(DisplayWindowTest, DeclinedBookmarksLeaveTheTarget)
{
    platform::RichTextBox script;
    script.setText(QStringLiteral("One"));
    QWidget origin;
    HookedWindow w;
    w.source = &script;
    w.target = &script;
    w.origin = &origin;
    w.answer = false;
    w.exits = {RunExit::EndOfRun};
    w.formLoad();
    EXPECT_EQ(w.asked, 1);
    EXPECT_EQ(script.Text(), QStringLiteral("One"));
}

// The schedule of a continuous run: step i after the anchor is due i waits
// later, so a late step stays on schedule. Steps owed after a stall are due
// half a wait apart until the schedule is back on the clock, and more than
// half a second owed is forgiven. A pause, or a new speed long after its
// step was due, anchors on the step itself; a new speed on time anchors on
// the moment its step was due.
TEST(StepPacer, StepsAreDueWhereTheClockSaysAndOwedStepsComeAtTwiceThePace)
{
    struct Step {
        int64_t start;
        bool restartFirst;
        int64_t wait;
        int64_t due;
        int64_t owed;
    };
    const int64_t join = StepPacer::kSpeedJoin;
    const int64_t second = platform::Clock::kFrequency;
    const Step steps[] = {
        {0, false, 1000, 1000, 0},    // the first step anchors on itself
        {1050, false, 1000, 2000, 0}, // a little late: stays on schedule
        {2000, false, 1000, 3000, 0}, // on time
        {7500, false, 1000, 8000, 4}, // a stall: the next step half a wait on
        {8000, false, 1000, 8500, 4},
        {8500, false, 1000, 9000, 3},
        {9000, false, 1000, 9500, 3},
        {9500, false, 1000, 10000, 2},
        {10000, false, 1000, 10500, 2},
        {10500, false, 1000, 11000, 1},
        {11000, false, 1000, 11500, 1},
        {11500, false, 1000, 12000, 0},               // caught up: back on the clock
        {12000, false, 500, 12500, 0},                // a new speed on time: from its due moment
        {12900 + join, false, 2000, 14900 + join, 0}, // a new speed late: from itself
        {20000, true, 2000, 22000, 0},                // after a pause
        // Two seconds stopped: half a second of steps stays owed, counting
        // this one, and they come a thousand counts apart.
        {22000 + 2 * second, false, 2000, 23000 + 2 * second, second / 2 / 2000 - 1},
    };
    StepPacer pacer;
    EXPECT_FALSE(pacer.scheduled());
    for (const Step& s : steps) {
        SCOPED_TRACE(s.start);
        if (s.restartFirst)
            pacer.restart();
        EXPECT_EQ(pacer.schedule(s.start, s.wait), s.due);
        EXPECT_TRUE(pacer.scheduled());
        EXPECT_EQ(pacer.owed(s.start), s.owed);
        EXPECT_FALSE(pacer.behind(s.start));
    }
}

// The most steps a frame may move: twice the steps of a frame, plus one.
TEST(StepPacer, AFrameMovesAtMostTwiceItsStepsPlusOne)
{
    const int64_t frame = platform::Clock::kFrequency / 60;
    EXPECT_EQ(CatchUp::frameBound(frame, 167'600.0), 2);    // 60 rows/s
    EXPECT_EQ(CatchUp::frameBound(frame, 46'500.0), 8);     // 215 rows/s
    EXPECT_EQ(CatchUp::frameBound(frame / 2, 46'500.0), 4); // the same on a 120 Hz screen
    EXPECT_EQ(CatchUp::frameBound(frame, frame * 10.0), 1); // slower than the screen
}

// A loop that wakes late on the catch-up line draws what is due, but never
// more steps in one frame than a frame may move.
TEST(StepPacer, ALateLoopNeverMovesMoreThanAFrameMay)
{
    const int64_t frame = platform::Clock::kFrequency / 60;
    const int64_t wait = 46'500; // 215 rows/s: 8 steps a frame at most
    StepPacer pacer;
    pacer.setFrameTicks(frame);
    int64_t now = 10 * frame;
    pacer.schedule(now, wait);
    now += 3'000'000; // 300 ms stopped
    std::map<int64_t, int> perFrame;
    for (int pass = 0; pass < 200; ++pass) {
        pacer.schedule(now, wait);
        ++perFrame[now / frame];
        while (pacer.behind(now)) {
            pacer.schedule(now, wait);
            ++perFrame[now / frame];
        }
        now = pacer.deadline() + (pass % 3 == 0 ? frame * 9 / 10 : 0); // every third wake-up late
    }
    for (const auto& [f, n] : perFrame)
        EXPECT_LE(n, CatchUp::frameBound(frame, double(wait))) << f;
}

// Frames follow the screen's refresh rate; a rate no screen has (none
// reported, nonsense) counts as 60 Hz.
TEST(FramePresenter, FramesFollowTheScreensRate)
{
    struct Case {
        double hz;
        int64_t ticks;
    };
    for (const Case c : {Case{60, 166'667}, Case{50, 200'000}, Case{75, 133'333}, Case{120, 83'333}, Case{144, 69'444},
                         Case{0, FramePresenter::kFrameTicks}, Case{-1, FramePresenter::kFrameTicks},
                         Case{1e9, FramePresenter::kFrameTicks}}) {
        EXPECT_EQ(FramePresenter::frameTicksFor(c.hz), c.ticks) << c.hz;
    }
}

// The wait idles until the step is due instead of waking every half
// millisecond; a frame to show wakes it earlier. Afterwards a step with no
// wait still keeps its distance from the step before.
TEST(StepPacer, WaitIdlesUntilDueWakesForAFrameAndKeepsTheMinimumGap)
{
    testsupport::ScopedFakeClock fake;
    fake.clock.autoAdvance = 7;
    StepPacer pacer;
    std::vector<int64_t> pumps;
    auto pump = [&] { pumps.push_back(fake.clock.now); };
    const int64_t end = pacer.wait(fake.clock.now, 167'000, pump); // a 60 rows/s step
    EXPECT_GE(end, 167'000);
    EXPECT_LT(end, 167'000 + 1'000);
    EXPECT_GE(pumps.size(), 1u);
    EXPECT_LE(pumps.size(), 8u); // not one every half millisecond (33)

    pumps.clear();
    pacer.restart();
    const int64_t from = fake.clock.now;
    int64_t frame = from + 60'000;
    pacer.wait(from, 167'000, pump, [&] { return frame; });
    // A pump at the frame, then no more waking for it.
    const auto atFrame = std::find_if(pumps.begin(), pumps.end(), [&](int64_t t) { return t >= from + 60'000; });
    ASSERT_NE(atFrame, pumps.end());
    EXPECT_LT(*atFrame, from + 60'000 + 1'000);

    const int64_t start = fake.clock.now;
    pacer.restart();
    const int64_t after = pacer.wait(start, 0, {});
    EXPECT_GE(after - start, StepPacer::kMinStepGap);
}
