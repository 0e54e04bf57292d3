// A stall in the middle of a run (the program stopped, or a pump that waits
// while the display server does not answer): the text never jumps. The rows
// owed are made up over the frames that follow, never more in one frame
// than twice the rows a frame moves plus one; an untimed run forgives what
// is owed beyond half a second, a timed run keeps its end.
#include "RunFixture.h"

#include <QCoreApplication>
#include <QEvent>

#include "display/FramePresenter.h"
#include "display/StepPacer.h"
#include "display/TalentWindow.h"
#include "display/TimedRunLoop.h"

using namespace display;
using dtest::RunFixture;

namespace {

using testsupport::noise;

constexpr int64_t kFreq = platform::Clock::kFrequency;
constexpr int64_t kFrame = FramePresenter::kFrameTicks; // the offscreen screen's 60 Hz
// The stalls: a hiccup, a freeze, a paused machine.
constexpr int64_t kStalls[] = {3 * kFreq / 10, 3 * kFreq, 60 * kFreq};

// Records the row a text area shows at each of its paints.
class PaintLog : public QObject {
public:
    struct Paint {
        int64_t at;
        int row;
    };
    std::vector<Paint> paints;
    bool eventFilter(QObject*, QEvent* ev) override
    {
        if (ev->type() == QEvent::Paint)
            paints.push_back({platform::clock().counter(), core::run().ScrollRow});
        return false;
    }
};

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
        e.setup.ScriptLineCount = 1;
        e.linePicture.LastRenderedLine = 0; // the line is drawn: the picture stays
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
        e.scroll.ScrollDirection = c.forward ? 1 : -1;
        e.scroll.SignedScrollStep = e.scroll.ScrollDirection * c.step;
        core::run().RunState = 0;
    }

    int64_t waitTicks() const
    {
        return std::llround(e.speedTable.at(StepSpeed()) * double(platform::Clock::kFrequency) / 1000.0);
    }

    Outcome outcome() const { return {core::run().ScrollRow, e.Picture1->snapshot(), talent->Picture1->snapshot()}; }
};

// The frames a moment of `ticks` spans: at least the one it falls in.
int64_t frames(int64_t ticks) { return std::max<int64_t>(1, (ticks + kFrame - 1) / kFrame); }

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

// After each stall no paint shows more rows than a frame may move; the run
// makes up what it owes, up to half a second of rows, and forgives the rest:
// two seconds after the stall it stands where the clock says less what was
// forgiven. Every row it passed is drawn: the pictures equal those of a run
// without the stall at the same row, on both text areas.
TEST_F(StallPacingTest, AnUntimedRunMakesUpAtMostHalfASecondGently)
{
    for (const Case& c : kCases) {
        for (const int64_t stall : kStalls) {
            SCOPED_TRACE(name(c).toStdString() + ", stall " + std::to_string(stall / 10'000) + " ms");
            setUpCase(c);
            const int sign = c.forward ? 1 : -1;
            const int64_t w = waitTicks();
            const int64_t bound = CatchUp::frameBound(kFrame, double(w)) * c.step;
            PaintLog log;
            e.Picture1->installEventFilter(&log);
            auto taken = [&](int row0) { return (core::run().ScrollRow - row0) * sign / c.step; };
            int64_t anchor = 0, resumed = 0;
            int row0 = 0;
            size_t paintsBefore = 0;
            onPump = [&] {
                if (steps == 1 && anchor == 0) {
                    anchor = e.stats.LastBlitTime; // the first step anchors the schedule
                    row0 = core::run().ScrollRow;
                }
                if (resumed == 0 && steps >= 100) {
                    paintsBefore = log.paints.size();
                    fake.clock.now += stall;
                    resumed = fake.clock.now;
                } else if (resumed != 0 && fake.clock.now - resumed >= 2 * kFreq) {
                    core::run().DisplayCommand = 1;
                }
            };
            RunLoop(e);
            e.Picture1->removeEventFilter(&log);
            ASSERT_GT(resumed, 0);
            ASSERT_GT(log.paints.size(), paintsBefore + 10);

            // No paint after the stall moves more than a frame may (a paint
            // that comes later than a frame after the one before may carry
            // the rows of the frames between).
            for (size_t i = paintsBefore + 1; i < log.paints.size(); ++i) {
                const int64_t since = log.paints[i].at - std::max(log.paints[i - 1].at, resumed);
                EXPECT_LE(std::abs(log.paints[i].row - log.paints[i - 1].row), frames(since) * bound) << i;
            }

            // Owed beyond half a second (counting the step taken at once) is
            // forgiven; the stall came within a step of a step's due moment.
            const int64_t dueByClock = (fake.clock.now - anchor) / w;
            const int64_t forgiven = std::max<int64_t>(0, stall - CatchUp::kForgiveTicks) / w;
            EXPECT_NEAR(double(taken(row0)), double(dueByClock - forgiven), 2.0);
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
}

// A timed run of four minutes that stalls a quarter in: no pass after the
// stall moves more than a frame of the first plan may (the rest is planned
// again over the time left, not drawn at once), and the last row still
// arrives when the duration runs out. A stall that ends too near the end
// for that, or after it, makes the rest up at twice the pace, never at
// once: the end slips instead.
TEST_F(StallPacingTest, ATimedRunSpreadsWhatAStallOwesAndEndsOnTime)
{
    // When the stall begins and when the run resumes, from the start.
    struct TimedCase {
        int64_t at;
        int64_t resume;
    };
    const TimedCase cases[] = {
        {60 * kFreq, 60 * kFreq + kStalls[0]},
        {60 * kFreq, 60 * kFreq + kStalls[1]},
        {60 * kFreq, 60 * kFreq + kStalls[2]},
        {235 * kFreq, 240 * kFreq - kFreq / 100}, // 10 ms before the end
        {235 * kFreq, 239 * kFreq},               // 1 s before the end
        {235 * kFreq, 245 * kFreq},               // after the end
    };
    for (const TimedCase& tc : cases) {
        SCOPED_TRACE("stalled at " + std::to_string(tc.at / 10'000) + " ms, resumed at " +
                     std::to_string(tc.resume / 10'000) + " ms");
        SetUp();
        setUpFourMinuteTimedRun();
        TimedRun t(e, {});
        const int64_t w = 240 * kFreq / 23'999;
        const int64_t bound = CatchUp::frameBound(kFrame, double(w));
        int64_t stalledAt = -1, resumed = -1, lastPass = 0;
        int lastRow = -1;
        t.afterPass = [&] {
            const int64_t now = fake.clock.now;
            if (resumed >= 0 && lastRow >= 0) {
                const int64_t since = now - std::max(lastPass, resumed);
                EXPECT_LE(core::run().ScrollRow - lastRow, frames(since) * bound) << (now - resumed);
            }
            lastRow = core::run().ScrollRow;
            lastPass = now;
        };
        bool started = false;
        onPump = [&] {
            fake.clock.now += 40'000; // 4 ms a pump
            if (!started) {
                started = true;
                t.StartReset();
                return;
            }
            if (resumed < 0 && t.pacing.started() && fake.clock.now - t.pacing.startTick() >= tc.at) {
                stalledAt = fake.clock.now - t.pacing.startTick();
                fake.clock.now = t.pacing.startTick() + tc.resume;
                resumed = fake.clock.now;
            }
            if (t.lastRowShownTick >= 0)
                core::run().DisplayCommand = 1;
        };
        t.run();
        ASSERT_GE(resumed, 0);
        ASSERT_GE(t.lastRowShownTick, 0);
        const int64_t took = t.lastRowShownTick - t.pacing.startTick();
        // The rows left were planned for the time from the stall to the end;
        // at twice the pace they take half of it from the resume, unless
        // the end leaves more.
        const int64_t end = std::max(240 * kFreq, tc.resume + (240 * kFreq - stalledAt) / 2);
        EXPECT_LE(std::llabs(took - end), end == 240 * kFreq ? kFrame : 4 * kFrame) << took;
        TearDown();
    }
}
