// Whole runs of both run-order displays, and the runs where the standard
// machinery's guards must hold on them too: the position bar in full screen
// and after a jump, the split-range centre, the automatic loop's waits
// across midnight and under Esc, a text area taller than the row table, and
// a blanked screen that something tries to resume.
#include "RunOrderFixture.h"

#include "display/DisplayKeys.h"
#include "display/Preparation.h"
#include "platform/Controls.h"
#include "platform/Screens.h"

using mtest::RunWatch;
using rotest::RunOrderFixture;
using rotest::Traits;

namespace {

template <class T> class RunOrderRunTest : public RunOrderFixture {
protected:
    // Runs the window from its load: started once ready, `running` called on
    // every pump while it runs until it asks to leave (returns true).
    void runStarted(T& w, const std::function<bool(display::DisplayEngine&, RunWatch&)>& running)
    {
        RunWatch watch;
        bool started = false;
        run(w, [&](display::DisplayWindow& d) {
            watch.stepped(d.engine);
            if (!started) {
                if (watch.ready(d.engine)) {
                    started = true;
                    watch.steps = 0;
                    core::run().RunState = 0;
                }
                return;
            }
            if (core::run().DisplayCommand == 0 && running(d.engine, watch))
                core::run().DisplayCommand = 1;
        });
        EXPECT_TRUE(started) << "the display never stood ready";
    }
};

using Windows = testing::Types<variants::Form25, variants::Form26>;
TYPED_TEST_SUITE(RunOrderRunTest, Windows);

} // namespace

// From the run order's load to the return: the run-order window and its text
// are the display's, the editor's script and caret are left alone, and the
// display hands back without showing the run-order window itself (the run
// order shows it once the load has returned).
TYPED_TEST(RunOrderRunTest, WholeRunOnTheJoinedTextAndBack)
{
    this->join({rotest::numbered(QStringLiteral("Story"), 40), rotest::numbered(QStringLiteral("Weather"), 30)});
    const QString editorText = this->rtb1->Text();
    this->rtb1->select(25, 0);
    TypeParam w;
    bool runOrderHidden = false;
    int shownLine = -1;
    this->runStarted(w, [&](display::DisplayEngine& e, RunWatch& watch) {
        runOrderHidden = !this->runOrderWindow->isVisible();
        if (watch.steps < 700)
            return false;
        shownLine = display::preparation().row(core::run().ScrollRow - e.layout.TextAreaHeight + 20).line;
        return true;
    });
    EXPECT_TRUE(runOrderHidden);
    EXPECT_EQ(w.engine.rtb1, this->mainBox.get());
    EXPECT_EQ(core::run().PreparingDisplayKind, Traits<TypeParam>::kind);
    EXPECT_EQ(core::run().LineCount, 40 + 1 + 30);
    // The stop line (counted from 1) is the line at the top of the screen
    // as the run stopped, and goes to MainBox's caret, not the editor's.
    EXPECT_GT(shownLine, 1);
    EXPECT_GE(core::run().StopLine, shownLine);
    EXPECT_LE(core::run().StopLine, shownLine + 1);
    if (Traits<TypeParam>::stopLineInMainBox) {
        EXPECT_EQ(this->mainBox->SelStart(), display::preparation().line(core::run().StopLine - 1).start);
    }
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(this->runOrderWindow->isVisible());
    EXPECT_EQ(this->rtb1->Text(), editorText);
    EXPECT_EQ(this->rtb1->SelStart(), 25);
    EXPECT_EQ(this->questionsAnswered, 0);
    EXPECT_TRUE(platform::Dialogs::shown().isEmpty());
}

// Full screen: the scroll step keeps the position bar on the text, so line
// keys and bookmark jumps count from where the text is.
TYPED_TEST(RunOrderRunTest, FullScreenKeepsThePositionBarOnTheText)
{
    core::settings().FullScreenDisplay = 1;
    core::settings().ScrollSpeed = 40;
    this->join({rotest::numbered(QStringLiteral("Story"), 80)});
    TypeParam w;
    int bar = -1, line = -1;
    this->runStarted(w, [&](display::DisplayEngine& e, RunWatch& watch) {
        if (watch.steps < 500)
            return false;
        bar = e.VScroll1->Value();
        line = display::preparation().row(core::run().ScrollRow).line - 1;
        return true;
    });
    EXPECT_GT(bar, 0);
    EXPECT_LE(bar, line);
    EXPECT_GE(bar, display::preparation().row(core::run().ScrollRow - 91).line - 1);
}

// A jump by the position bar leaves the reading edge where the standard
// display leaves it: forward the bottom row of the screen, so the next step
// brings in the row after it.
TYPED_TEST(RunOrderRunTest, PositionBarRedrawLeavesTheStandardRow)
{
    this->join({rotest::numbered(QStringLiteral("Story"), 80)});
    TypeParam w;
    this->stage(w);
    display::DisplayEngine& e = w.engine;
    const display::Preparation& p = display::preparation();
    e.SetPositionBar(30);
    EXPECT_EQ(core::run().ScrollRow, p.firstRowOfLine(31) + e.layout.TextAreaHeight - 20);
    e.scroll.ScrollDirection = -1;
    e.SetPositionBar(20);
    EXPECT_EQ(core::run().ScrollRow, p.firstRowOfLine(21));
    w.EndOfRun();
}

// A speed between the split range's two centre values stands still instead
// of turning the direction on every pass.
TYPED_TEST(RunOrderRunTest, SpeedBetweenTheCentreValuesStandsStill)
{
    core::settings().ScrollSpeed = 127.5;
    this->join({rotest::numbered(QStringLiteral("Story"), 60)});
    TypeParam w;
    int turns = 0, last = 1, passes = 0;
    this->runStarted(w, [&](display::DisplayEngine& e, RunWatch& watch) {
        EXPECT_EQ(watch.steps, 0);
        turns += e.scroll.ScrollDirection != last;
        last = e.scroll.ScrollDirection;
        return ++passes >= 3000;
    });
    EXPECT_LE(turns, 1);
}

// The automatic loop's 4 s waits end 4 s after they began, midnight or not,
// and Esc ends them at once.
TYPED_TEST(RunOrderRunTest, AutoLoopWaitsAcrossMidnightAndUnderEsc)
{
    core::settings().AutoLooping = 1;
    this->join({rotest::numbered(QStringLiteral("Story"), 20)});
    this->fake.clock.midnightOffset = 86400 - 2; // midnight inside the first wait
    // The counter when each 4 s wait began (the time of day it began at).
    auto watchWaits = [this](std::function<void(display::DisplayWindow&, int64_t)> atWait) {
        return [this, atWait, seen = 0.0](display::DisplayWindow& d) mutable {
            if (d.engine.clocks.StartWaitTime != seen) {
                seen = d.engine.clocks.StartWaitTime;
                atWait(d, this->fake.clock.now);
            }
        };
    };
    {
        TypeParam w;
        int64_t waitBegan = -1, firstStep = -1;
        double beganAt = 0;
        RunWatch watch;
        auto waits = watchWaits([&](display::DisplayWindow& d, int64_t now) {
            if (waitBegan < 0) {
                waitBegan = now;
                beganAt = d.engine.clocks.StartWaitTime;
            }
        });
        this->run(w, [&](display::DisplayWindow& d) {
            waits(d);
            if (watch.stepped(d.engine) && firstStep < 0) {
                firstStep = this->fake.clock.now;
                core::run().DisplayCommand = 1;
            }
        });
        ASSERT_GE(firstStep, 0) << "the loop never started";
        EXPECT_GT(beganAt, 86400 - 4) << "midnight falls inside the wait";
        EXPECT_NEAR(double(firstStep - waitBegan) / platform::Clock::kFrequency, 4.0, 0.1);
    }
    {
        TypeParam w;
        int64_t escAt = -1;
        this->run(w, watchWaits([&](display::DisplayWindow& d, int64_t now) {
                      if (escAt < 0) {
                          this->key(d, Qt::Key_Escape);
                          escAt = now;
                      }
                  }));
        ASSERT_GE(escAt, 0);
        EXPECT_LT(this->fake.clock.now - escAt, platform::Clock::kFrequency) << "the wait ignored Esc";
    }
}

// A two-line run order on a 4000-row screen: the screen reaches past every
// spare row of the table, and every read there counts as past the end.
TYPED_TEST(RunOrderRunTest, TextAreaTallerThanTheRowTable)
{
    platform::Screens::setOverride(QList<platform::ScreenInfo>{{1, QRect(0, 0, 1920, 4000), QRect(0, 0, 1920, 3960)}});
    core::run().ScreenHeightPx = 4000;
    this->join({rotest::numbered(QStringLiteral("Story"), 2)});
    TypeParam w;
    ASSERT_TRUE(w.SetUp());
    w.PreparationPass();
    w.Placement();
    display::DisplayEngine& e = w.engine;
    ASSERT_GT(e.layout.TextAreaHeight, display::preparation().rowCount());
    EXPECT_FALSE(e.FillFirstScreen());
    EXPECT_EQ(e.scroll.EndReached, 1);
    e.SetPositionBar(1);
    e.scroll.ScrollDirection = -1;
    core::run().ScrollRow = e.layout.TextAreaHeight + 5000;
    e.ComputeStopLine();
    EXPECT_GE(core::run().StopLine, 0);
    EXPECT_LE(core::run().StopLine, 1);
    w.EndOfRun();
}

// F12 while running pauses and blanks; while blanked nothing resumes the
// run, and the second F12 brings back exactly the screen that was left,
// which the run then goes on from.
TYPED_TEST(RunOrderRunTest, BlankScreenComesBackAsItWasLeft)
{
    core::settings().ScrollSpeed = 40;
    this->join({rotest::numbered(QStringLiteral("Story"), 80)});
    TypeParam w;
    enum { Scrolling, Blanked, Restored, Resumed } phase = Scrolling;
    QImage left;
    int rowLeft = -1, blankPumps = 0, stepsBlanked = 0;
    this->runStarted(w, [&](display::DisplayEngine& e, RunWatch& watch) {
        auto* d = static_cast<display::DisplayWindow*>(e.window);
        switch (phase) {
        case Scrolling:
            if (watch.steps >= 200) {
                this->key(*d, Qt::Key_F12);
                phase = Blanked;
            }
            return false;
        case Blanked:
            if (e.requests.ScreenBlanked == 0)
                return false;
            if (left.isNull()) {
                left = e.Picture10->image().copy();
                rowLeft = core::run().ScrollRow;
                stepsBlanked = watch.steps;
            }
            // Every way of resuming is ignored while the screen is blank.
            this->key(*d, Qt::Key_Space);
            {
                QMouseEvent down(QEvent::MouseButtonPress, QPointF(50, 50), e.Picture1->mapToGlobal(QPointF(50, 50)),
                                 Qt::RightButton, Qt::RightButton, Qt::NoModifier);
                QCoreApplication::sendEvent(e.Picture1, &down);
            }
            if (++blankPumps < 300)
                return false;
            EXPECT_EQ(watch.steps, stepsBlanked);
            EXPECT_EQ(core::run().ScrollRow, rowLeft);
            this->key(*d, Qt::Key_F12);
            EXPECT_EQ(e.requests.ScreenBlanked, 0);
            EXPECT_EQ(e.Picture1->snapshot(), left);
            phase = Restored;
            return false;
        case Restored:
            this->key(*d, Qt::Key_Space);
            watch.steps = 0;
            phase = Resumed;
            return false;
        case Resumed: return watch.steps >= 50;
        }
        return true;
    });
    EXPECT_EQ(phase, Resumed);
    EXPECT_FALSE(left.isNull());
    EXPECT_GE(core::run().ScrollRow, rowLeft + 45) << "the run goes on from the screen it left";
}
