/*
 * Drives the step duties one step at a time against a fake clock and checks that each duty fires
 * only on its own slot of the cycle. Step 15 sets the scroll bar from the first callback while
 * scroll events are held back, and step 30 works out the elapsed text, which step 45 shows. Step
 * 60 runs the second callback, step 75 takes the remaining text from the third, and step 90
 * measures the seconds per step. Step 0 shows the remaining clock.
 */
#include <gtest/gtest.h>

#include <QWidget>
#include <memory>

#include "TestSupport.h"
#include "display/DisplayEngine.h"
#include "display/StepDuties.h"
#include "platform/Controls.h"

using namespace display;

// A whole cycle and the first step of the next, one step at a time: every
// duty happens on its own step, on no other, with the values its loop gives.
TEST(StepDuties, EachDutyOnItsOwnStepOfTheCycle)
{
    testsupport::ScopedFakeClock fake;
    auto window = std::make_unique<QWidget>();
    DisplayEngine e;
    e.VScroll1 = new platform::FlatScrollBar(Qt::Vertical, window.get());
    e.VScroll1->setMax(100);
    e.clocks.CounterFrequency = platform::Clock::kFrequency;
    // Starts at -1 so that the first countStep lands on step 0.
    e.stats.StepCounter = -1;
    e.stats.StepWindowStart = 0;
    // The elapsed start lies 65 seconds before now, so the elapsed text worked out on step 30
    // reads 01:05.
    e.clocks.ElapsedClockStart = fake.clock.timer() - 65; // a run 1:05 old
    e.clocks.TimeText = "02:00";

    struct Shown {
        DisplayClock which;
        QString text;
    };
    std::vector<std::pair<int, Shown>> shown;
    std::vector<int> sixty, remaining;
    bool suppressedWhileSet = false;
    QObject::connect(e.VScroll1, &platform::FlatScrollBar::Change,
                     [&] { suppressedWhileSet = e.scroll.SuppressScrollEvent() == 1; });
    e.showClock = [&](DisplayClock which, const QString& text) {
        shown.push_back({e.stats.StepCounter, {which, text}});
    };
    StepDuties duties(e, {[] { return 42; }, [&] { sixty.push_back(e.stats.StepCounter); },
                          [&] {
                              remaining.push_back(e.stats.StepCounter);
                              return QStringLiteral("01:30");
                          }});

    // One step past a full cycle, so step 0 comes twice: first it shows the preset 02:00, then the
    // 01:30 worked out on step 75.
    for (int i = 0; i <= StepDuties::kCycle; ++i) {
        fake.clock.now += 1000; // each step 0.1 ms
        duties.countStep();
        ASSERT_EQ(e.stats.StepCounter, i % StepDuties::kCycle);
        const int barBefore = e.VScroll1->Value();
        const QString textBefore = e.clocks.TimeText;
        const double stepSecondsBefore = e.stats.StepSeconds;
        duties.dutyOfStep();
        SCOPED_TRACE(testing::Message() << "step " << e.stats.StepCounter);
        // Each value changes only on its own step; on every other step it stays equal to what it
        // was before the duty ran.
        EXPECT_EQ(e.VScroll1->Value() != barBefore, e.stats.StepCounter == 15);
        EXPECT_EQ(e.clocks.TimeText != textBefore, e.stats.StepCounter == 30 || e.stats.StepCounter == 75);
        EXPECT_EQ(e.stats.StepSeconds != stepSecondsBefore, e.stats.StepCounter == 90);
    }
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].first, 0);
    EXPECT_EQ(shown[0].second.which, DisplayClock::Remaining);
    EXPECT_EQ(shown[0].second.text, "02:00");
    EXPECT_EQ(shown[1].first, 45);
    EXPECT_EQ(shown[1].second.which, DisplayClock::Elapsed);
    EXPECT_EQ(shown[1].second.text, "01:05"); // worked out on step 30
    EXPECT_EQ(shown[2].first, 0);
    EXPECT_EQ(shown[2].second.text, "01:30"); // worked out on step 75
    EXPECT_EQ(e.VScroll1->Value(), 42);
    EXPECT_TRUE(suppressedWhileSet) << "the bar's own redraw must be held back";
    // Suppression is lifted again once the bar has been set.
    EXPECT_EQ(e.scroll.SuppressScrollEvent(), 0);
    EXPECT_EQ(sixty, std::vector<int>{60});
    EXPECT_EQ(remaining, std::vector<int>{75});
    // 91 steps of 1000 counts at 10,000,000 a second: 0.1 ms a step.
    EXPECT_DOUBLE_EQ(e.stats.StepSeconds, 91 * 1000.0 / 91.0 / 1e7);
    EXPECT_EQ(e.stats.StepWindowStart, e.stats.CounterNow);
}
