// A stall in the middle of a run (a pump that takes 300 ms, as a paint does
// while the display server stops answering): the next pass draws every row
// the clock has reached, on both text areas, and shows them together.
#include "RunFixture.h"

#include <QBackingStore>
#include <QCoreApplication>

#include "display/FramePresenter.h"
#include "display/TalentWindow.h"
#include "display/TimedRunLoop.h"

using namespace display;
using dtest::RunFixture;

namespace {

using testsupport::noise;

constexpr int64_t kStall = 3 * platform::Clock::kFrequency / 10;

struct Case {
    bool forward;
    bool fullRange;
    int step;
};

// The end of a run: where it stood and what both text areas held.
struct Outcome {
    int row = 0;
    QImage operatorArea, talentArea;
};

class StallPacingTest : public RunFixture {
public:
    std::unique_ptr<TalentWindow> talent;
    int startRow = 0;

    void TearDown() override
    {
        talent.reset();
        RunFixture::TearDown();
    }

    // One endless line whose picture is noise: every script row's strip is a
    // row of its own, so a row drawn in the wrong place, or not drawn, shows.
    void setUpCase(const Case& c)
    {
        talent.reset();
        SetUp();
        Preparation& p = preparation();
        p.RowMap.clear();
        for (int r = 0; r < 20'000; ++r)
            p.RowMap.push_back({1, 40, r % 40});
        p.RowMapLastRow = int(p.RowMap.size()) - 1;
        p.TotalRows = int(p.RowMap.size());
        p.RowMap.resize(p.RowMap.size() + 1001);
        p.LineTable = {{0, 9}};
        e.ScriptLineCount = 1;
        e.LastRenderedLine = 0; // the line is drawn: the picture stays
        e.Picture1->blitFrom(noise(W, H, 1), 0, 0, 0, 0, W, H);
        e.Picture2->image() = noise(W, 40, 2);

        talent = std::make_unique<TalentWindow>(false);
        talent->Picture1->setSurfaceSize(W, H);
        talent->Picture1->setGeometry(0, 0, W, H);
        talent->Picture1->blitFrom(noise(W, H, 3), 0, 0, 0, 0, W, H);
        talent->Picture2->setSurfaceSize(W, 40);
        talent->Picture2->image() = noise(W, 40, 4);
        talent->Picture3->hide(); // the cue strip would cover the text area's corner
        talent->resize(W, H);
        e.talent = talent.get();

        // The other controls stand beside the text area, as in a display
        // window, so what the window shows of it is its own picture.
        for (QWidget* w : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            w->move(W + 10, 0);
        e.Picture1->setGeometry(0, 0, W, H);
        e.Picture1->show();
        e.Picture2->hide();
        window->resize(2 * W + 200, H);
        window->show();
        talent->show();

        core::settings().ScrollStepPixels = c.step;
        core::settings().FullRangeSpeedControl = c.fullRange ? 1 : 0;
        // Split range: below 128 forward, above it backward, as far from the
        // middle either way. Full range: the direction is the run's own.
        core::settings().ScrollSpeed = c.fullRange || c.forward ? 60 : 195;
        e.BuildSpeedTable();
        startRow = c.forward ? 5'000 : 15'000;
        core::run().ScrollRow = startRow;
        e.ScrollDirection = c.forward ? 1 : -1;
        e.SignedScrollStep = e.ScrollDirection * c.step;
        core::run().RunState = 0;
    }

    int64_t waitTicks() const
    {
        return std::llround(e.speedTable.at(StepSpeed()) * double(platform::Clock::kFrequency) / 1000.0);
    }

    Outcome outcome() const
    {
        return {core::run().ScrollRow, e.Picture1->snapshot(), talent->Picture1->snapshot()};
    }
};

// The pixels the window system was given for `area`.
QImage shown(QWidget* area)
{
    QWidget* top = area->window();
    const auto* store = dynamic_cast<QImage*>(top->backingStore()->paintDevice());
    if (!store)
        return {};
    const QPoint at = area->mapTo(top, QPoint(0, 0));
    return store->copy(QRect(at, area->size())).convertToFormat(QImage::Format_RGB32);
}

QString name(const Case& c)
{
    return QStringLiteral("%1, %2 range, step %3")
        .arg(c.forward ? "forward" : "backward", c.fullRange ? "full" : "split")
        .arg(c.step);
}

const Case kCases[] = {
    {true, false, 1}, {false, false, 1}, {true, true, 1}, {false, true, 1}, {true, false, 2},
};

} // namespace

// After the stall the row count is where the clock says from the run's
// first step, the rows the stall cost are all on the screen (nothing
// skipped, the talent window the same), and what the windows show is that
// picture, a frame after the stall.
TEST_F(StallPacingTest, TheNextFrameShowsTheRowTheClockHasReached)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(name(c).toStdString());
        setUpCase(c);
        const int sign = c.forward ? 1 : -1;
        auto taken = [&](int row0) { return (row0 - core::run().ScrollRow) * -sign / c.step; };
        int64_t anchor = 0;
        int row0 = 0, lastSteps = 0, pumpsOnStep = 0, phase = 0;
        int64_t takenBefore = 0;
        onPump = [&] {
            if (steps != lastSteps) {
                lastSteps = steps;
                pumpsOnStep = 0;
            } else {
                ++pumpsOnStep;
            }
            if (steps == 1 && anchor == 0) {
                // The first step anchors the schedule.
                anchor = e.LastBlitTime;
                row0 = core::run().ScrollRow;
            }
            if (phase == 0 && steps >= 100) {
                phase = 1;
                takenBefore = taken(row0);
                fake.clock.now += kStall;
            } else if (phase == 1 && pumpsOnStep == 0) {
                // The first pass after the stall is drawn.
                phase = 2;
                const int64_t due = (fake.clock.now - anchor) / waitTicks();
                EXPECT_GE(taken(row0), due - 1);
                EXPECT_LE(taken(row0), due);
                EXPECT_GT(taken(row0) - takenBefore, kStall / waitTicks() - 2);
            } else if (phase == 2 && pumpsOnStep == 0) {
                ADD_FAILURE() << "the next step came before the stall's rows were shown";
                core::run().DisplayCommand = 1;
            } else if (phase == 2 && pumpsOnStep == 1) {
                phase = 3;
                // One pump later, before the next step: the rows drawn are shown.
                EXPECT_EQ(shown(e.Picture1), e.Picture1->snapshot());
                EXPECT_EQ(shown(talent->Picture1), talent->Picture1->snapshot());
                core::run().DisplayCommand = 1;
            }
        };
        RunLoop(e);
        ASSERT_EQ(phase, 3);
        const Outcome stalled = outcome();

        // The same run without the stall, up to the same row: the same pictures.
        setUpCase(c);
        onPump = [&] {
            if ((core::run().ScrollRow - stalled.row) * sign >= 0)
                core::run().DisplayCommand = 1;
        };
        RunLoop(e);
        const Outcome steady = outcome();
        ASSERT_EQ(steady.row, stalled.row);
        EXPECT_EQ(steady.operatorArea, stalled.operatorArea);
        EXPECT_EQ(steady.talentArea, stalled.talentArea);
        TearDown();
    }
}


// A timed run that stalls twice, in the middle and a second before its end,
// still shows its last row when the duration runs out: the rows each stall
// cost are drawn at the next pass, and no step's time is added to the plan.
TEST_F(StallPacingTest, ATimedRunEndsOnTimeAfterStalls)
{
    constexpr int64_t kFreq = platform::Clock::kFrequency;
    makeScript(150, 40); // 6000 rows in 60 s
    core::settings().TimedDurationSeconds = 60;
    core::settings().FullScreenDisplay = 0;
    fake.clock.autoAdvance = 0;
    core::run().RunState = 3;
    TimedRun t(e, {});
    bool started = false;
    int stalls = 0;
    onPump = [&] {
        fake.clock.now += 40'000; // 4 ms a pump
        if (!started) {
            started = true;
            t.StartReset();
            return;
        }
        const int64_t into = t.pacing.started() ? fake.clock.now - t.pacing.startTick() : 0;
        if ((stalls == 0 && into >= 30 * kFreq) || (stalls == 1 && into >= 59 * kFreq)) {
            ++stalls;
            fake.clock.now += kStall;
        }
        if (t.lastRowShownTick >= 0)
            core::run().DisplayCommand = 1;
    };
    t.run();
    EXPECT_EQ(stalls, 2);
    ASSERT_GE(t.lastRowShownTick, 0);
    const int64_t took = t.lastRowShownTick - t.pacing.startTick();
    EXPECT_LE(std::llabs(took - 60 * kFreq), FramePresenter::kFrameTicks) << took;
}
