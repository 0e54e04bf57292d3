// The display window base drives its stages through the hooks a variant
// overrides, and the step pacing stands on its own for loops of any shape.
#include "DisplayWindowFixture.h"
#include "TestSupport.h"
#include "core/RunValues.h"
#include "core/Settings.h"
#include "display/DisplayKind.h"
#include "display/DisplayWindow.h"
#include "display/StepPacer.h"
#include "platform/Dialogs.h"
#include "platform/RichTextBox.h"
#include "platform/Screens.h"

#include <gtest/gtest.h>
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
            engine.ResizeRestart = 1;
        } else {
            engine.NewBookmarkChars = {0};
            engine.NewBookmarkCount = 1;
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
// later, so after a late step or a stall the steps are due where the clock
// says and the ones owed are due at once. A pause, or a new speed long
// after its step was due, anchors on the step itself; a new speed on time
// anchors on the moment its step was due.
TEST(StepPacer, StepsAreDueWhereTheClockSays)
{
    struct Step { int64_t start; bool restartFirst; int64_t wait; int64_t due; int64_t owed; };
    const int64_t join = StepPacer::kSpeedJoin;
    const Step steps[] = {
        {0, false, 1000, 1000, 0},       // the first step anchors on itself
        {1050, false, 1000, 2000, 0},    // a little late: stays on schedule
        {2000, false, 1000, 3000, 0},    // on time
        {7500, false, 1000, 4000, 4},    // a stall: the steps it cost are due at once
        {7501, false, 1000, 5000, 3},
        {7502, false, 1000, 6000, 2},
        {7503, false, 1000, 7000, 1},
        {7504, false, 1000, 8000, 0},    // caught up
        {8000, false, 500, 8500, 0},     // a new speed on time: from its due moment
        {8900 + join, false, 2000, 10900 + join, 0}, // a new speed late: from itself
        {20000, true, 2000, 22000, 0},   // after a pause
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
        EXPECT_EQ(pacer.behind(s.start), s.owed > 0);
    }
}

TEST(StepPacer, WaitPumpsUntilDueAndKeepsTheMinimumGap)
{
    testsupport::ScopedFakeClock fake;
    fake.clock.autoAdvance = 7;
    StepPacer pacer;
    int pumps = 0;
    const int64_t end = pacer.wait(fake.clock.now, 50'000, [&] { ++pumps; });
    EXPECT_GE(end, 50'000);
    EXPECT_GT(pumps, 0);
    // A step with no wait still keeps its distance from the step before.
    const int64_t start = fake.clock.now;
    pacer.restart();
    const int64_t after = pacer.wait(start, 0, {});
    EXPECT_GE(after - start, StepPacer::kMinStepGap);
}
