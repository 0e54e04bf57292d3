#include "RunFixture.h"

#include <QCoreApplication>
#include <QLabel>
#include <QRandomGenerator>
#include <QBackingStore>
#include <QTextBlock>
#include <QTextCursor>

#include "core/Form31.h"
#include "display/Form14.h"
#include "display/PositionBar.h"
#include "display/StepPacer.h"
#include "display/TalentWindow.h"
#include "platform/RichTextBox.h"

using namespace display;
using dtest::RunFixture;

namespace {

using testsupport::noise;

class RunLoopTest : public RunFixture {};

} // namespace

// One step moves the script rows by the step and copies the new strip in at
// the edge it uncovers; the margins stay as they are.
TEST_F(RunLoopTest, StepsMoveExactlyTheRowsOfTheStepGeometry)
{
    struct Case {
        bool forward;
        int s;
    };
    for (const Case c : {Case{true, 1}, Case{true, 2}, Case{false, 1}, Case{false, 2}}) {
        SCOPED_TRACE(testing::Message() << (c.forward ? "forward" : "backward") << " step " << c.s);
        SetUp();
        makeScript(20, 40);
        core::settings().ScrollStepPixels = c.s;
        const QImage screen = noise(W, H, 1);
        const QImage line = noise(W, 40, 2);
        e.Picture1->blitFrom(screen, 0, 0, 0, 0, W, H);
        e.Picture2->image() = line;
        startForward(c.forward ? 0 : 255);
        if (!c.forward) {
            e.scroll.ScrollDirection = -1;
            e.scroll.SignedScrollStep = -c.s;
            core::run().ScrollRow = 60; // line 2, 20 rows in
            e.linePicture.LastRenderedLine = 1;
        } else {
            e.linePicture.LastRenderedLine = 2; // row 100 lies in line 3
        }
        const int rowBefore = core::run().ScrollRow;
        runSteps(1);
        const int row = core::run().ScrollRow;
        EXPECT_EQ(row, rowBefore + (c.forward ? c.s : -c.s));
        QImage expected = screen;
        const int offset = preparation().row(row).offset;
        if (c.forward) {
            platform::bitBlt(expected, 0, 10, W, H - 15, screen, 0, 10 + c.s);
            platform::bitBlt(expected, 0, H - 9 - c.s, W, c.s, line, 0, offset);
        } else {
            platform::bitBlt(expected, 0, 10 + c.s, W, H - 18, screen, 0, 10);
            platform::bitBlt(expected, 0, 10, W, c.s, line, 0, offset);
        }
        EXPECT_EQ(e.Picture1->snapshot(), expected);
        TearDown();
    }
}

// Each duty of the 91-step cycle happens on its own step and on no other.
TEST_F(RunLoopTest, DutyScheduleUpdatesEachClockOnItsStep)
{
    makeScript(200, 40);
    startForward(0);
    e.Label1->setText("x");
    e.Label4->setText("x");
    struct Seen {
        int counter;
        QString label1, label4, timeText;
        int bar;
        double stepSeconds;
        int row;
    };
    std::vector<Seen> seen;
    int lastSteps = 0;
    onPump = [&] {
        if (steps != lastSteps) {
            lastSteps = steps;
            seen.push_back({e.stats.StepCounter, e.Label1->text(), e.Label4->text(), e.clocks.TimeText,
                            e.VScroll1->Value(), e.stats.StepSeconds, core::run().ScrollRow});
        }
        if (steps >= 183)
            core::run().DisplayCommand = 1;
    };
    RunLoop(e);
    ASSERT_GE(seen.size(), 183u);
    for (size_t i = 1; i < seen.size(); ++i) {
        const Seen& a = seen[i - 1];
        const Seen& b = seen[i];
        SCOPED_TRACE(testing::Message() << "step counter " << b.counter);
        EXPECT_EQ(b.counter, (a.counter + 1) % 91);
        if (b.label4 != a.label4) {
            EXPECT_EQ(b.counter, 0);
        }
        if (b.bar != a.bar) {
            EXPECT_EQ(b.counter, 15);
        }
        if (b.counter == 15) {
            EXPECT_EQ(b.bar, preparation().row(b.row).line - 1);
        }
        if (b.label1 != a.label1) {
            EXPECT_EQ(b.counter, 45);
        }
        if (b.timeText != a.timeText) {
            EXPECT_TRUE(b.counter == 30 || b.counter == 75);
        }
        if (b.stepSeconds != a.stepSeconds) {
            EXPECT_EQ(b.counter, 90);
        }
    }
    EXPECT_EQ(seen.front().counter, 0); // the first step after the loop's start does duty 0
    EXPECT_GT(e.stats.StepSeconds, 0.0);
    EXPECT_EQ(seen[91].label4, seen[76].timeText); // the remaining time worked out at 75 shows at 0
    EXPECT_EQ(e.Label1->text(), "00:00");
}

TEST(RunTexts, ElapsedAndRemainingClocks)
{
    EXPECT_EQ(ElapsedText(0), "00:00");
    EXPECT_EQ(ElapsedText(75.3), "01:15");
    EXPECT_EQ(ElapsedText(125), "02:05");
    EXPECT_EQ(ElapsedText(6000), "100:00");
    EXPECT_EQ(RemainingText(100, 0), "00:00");
    EXPECT_EQ(RemainingText(125, 1.0), "02:05");
    EXPECT_EQ(RemainingText(3600 + 125, 1.0), "1:02:05");
}

// In split range the direction follows the side of 128; 130 after forward
// scrolling turns about without moving. A fractional speed between 127 and
// 128 (a fine wheel) must not turn about on every pass.
TEST_F(RunLoopTest, SplitRangeTurnsOnceForTheSpeedSide)
{
    struct Case {
        double speed;
        int direction;
        int rowShift;
    };
    for (const Case c : {Case{130, -1, -(H - 20)}, Case{127.5, -1, -(H - 20)}, Case{127.4, 1, 0}, Case{119, 1, 1},
                         Case{137, -1, -(H - 20) - 1}}) {
        SCOPED_TRACE(c.speed);
        SetUp();
        makeScript(50, 40);
        startForward(c.speed);
        const int row = core::run().ScrollRow;
        int passes = 0;
        onPump = [&] {
            if (++passes >= 200)
                core::run().DisplayCommand = 1;
        };
        RunLoop(e);
        EXPECT_EQ(e.scroll.ScrollDirection, c.direction);
        if (c.speed >= 119.5 && c.speed <= 136.5) {
            EXPECT_EQ(core::run().ScrollRow, row + c.rowShift);
        } // stood still after at most one turn
        else
            EXPECT_EQ(e.scroll.ScrollDirection > 0, core::run().ScrollRow > row);
        TearDown();
    }
}

// Forward to the end: the display stops there; pushing the speed past the
// dead zone resumes backward from the other edge of the text area.
TEST_F(RunLoopTest, EndStopResumesReversedPastTheDeadZone)
{
    makeScript(10, 20); // 200 rows, 100 on screen
    startForward(0);
    int stopRow = -1, firstBack = -1, stepsAtStop = 1 << 30;
    onPump = [&] {
        if (core::run().RunState == 1 && stopRow < 0) {
            stopRow = core::run().ScrollRow;
            stepsAtStop = steps;
            core::settings().ScrollSpeed = 120; // dead zone: stays stopped
        } else if (stopRow >= 0 && pumps > 5000 && double(core::settings().ScrollSpeed) == 120) {
            EXPECT_EQ(core::run().RunState, 1);
            core::settings().ScrollSpeed = 200;
        } else if (e.scroll.ScrollDirection == -1 && firstBack < 0 && steps > stepsAtStop) {
            firstBack = core::run().ScrollRow;
            core::run().DisplayCommand = 1;
        }
    };
    RunLoop(e);
    EXPECT_EQ(stopRow, 200);                  // one row past the last one drawn
    EXPECT_EQ(firstBack, 200 - (H - 19) - 1); // the other edge, then one step back
}

// A bookmark jump while stopped at the end redraws from the marked line; the
// run then goes on backward from the top row of that screen, without a seam.
TEST_F(RunLoopTest, BookmarkJumpWhileStoppedLeavesNoSeam)
{
    for (int s : {1, 2}) {
        SCOPED_TRACE(s);
        SetUp();
        makeScript(10, 20);
        core::settings().FullRangeSpeedControl = 1;
        core::settings().ScrollStepPixels = s;
        setMarkers({2});
        startForward(0);
        int firstBack = -1;
        onPump = [&] {
            if (core::run().RunState == 1 && core::run().BookmarkJumpRequest == 0 && firstBack < 0 &&
                e.scroll.ScrollDirection == 1)
                SendKey(e, vk::PgUp);
            else if (e.scroll.ScrollDirection == -1 && firstBack < 0 && core::run().RunState == 0) {
                firstBack = core::run().ScrollRow;
                core::run().DisplayCommand = 1;
            }
        };
        RunLoop(e);
        // Line 2 (0-based) starts at row 40: the top row shown. The first
        // backward step takes the row just above it.
        EXPECT_EQ(e.VScroll1->Value(), 2);
        EXPECT_EQ(firstBack, 40 - s);
        TearDown();
    }
}

// PgDn / PgUp while the display waits: the search starts beside the bar's
// line (one back scrolling forward, one on scrolling backward) and keeps two
// lines clear of it; a previous jump with nothing before it, or with no marks
// at all, goes to line 0. The display stays ready.
TEST_F(RunLoopTest, BookmarkJumpsWhileWaiting)
{
    struct Case {
        const char* name;
        int dir;
        std::vector<int> marks;
        int key;
        int bar;
    };
    const Case cases[] = {
        {"next, forward", 1, {5, 30}, vk::PgDn, 30},
        {"previous, forward", 1, {5, 30}, vk::PgUp, 5},
        {"previous, backward", -1, {5, 9, 30}, vk::PgUp, 9},
        {"next, backward", -1, {12, 13, 30}, vk::PgDn, 13},
        {"previous with none far enough before", 1, {8, 30}, vk::PgUp, 0},
        {"previous without marks", 1, {}, vk::PgUp, 0},
        {"next without marks", 1, {}, vk::PgDn, 10},
        {"next with none after", 1, {5}, vk::PgDn, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        makeScript(50, 20);
        for (int m : c.marks)
            preparation().insertMarker(m);
        e.scroll.ScrollDirection = c.dir;
        SetPositionBarAndRedraw(e, 10);
        core::run().RunState = 3;
        long long sentAt = -1;
        onPump = [&] {
            if (sentAt < 0) {
                sentAt = pumps;
                SendKey(e, c.key);
            } else if (pumps > sentAt + 200) {
                core::run().DisplayCommand = 1;
            }
        };
        RunLoop(e);
        EXPECT_EQ(e.VScroll1->Value(), c.bar);
        EXPECT_EQ(core::run().BookmarkJumpRequest, 0);
        EXPECT_EQ(core::run().RunState, 3);
        TearDown();
    }
}

// A next-bookmark jump at the end with no later mark still ends the stop and
// reverses, but draws nothing: the run must go on from the stopped screen's
// top edge exactly as a plain reversal does, not one row off.
TEST_F(RunLoopTest, NextBookmarkWithNoLaterMarkReversesLikeAPlainResume)
{
    for (int s : {1, 2}) {
        SCOPED_TRACE(s);
        SetUp();
        makeScript(10, 20);
        core::settings().FullRangeSpeedControl = 1;
        core::settings().ScrollStepPixels = s;
        setMarkers({2}); // only before the end
        startForward(0);
        int stopRow = -1, firstBack = -1, stepsAtStop = 0, barAtStop = -1;
        onPump = [&] {
            if (core::run().RunState == 1 && stopRow < 0) {
                stopRow = core::run().ScrollRow;
                stepsAtStop = steps;
                barAtStop = e.VScroll1->Value();
                SendKey(e, vk::PgDn);
            } else if (e.scroll.ScrollDirection == -1 && firstBack < 0 && steps > stepsAtStop) {
                firstBack = core::run().ScrollRow;
                core::run().DisplayCommand = 1;
            }
        };
        RunLoop(e);
        ASSERT_GE(stopRow, 0);
        EXPECT_EQ(e.VScroll1->Value(), barAtStop); // not moved to the earlier mark
        EXPECT_EQ(firstBack, stopRow - (H - 20 + s) - s);
        TearDown();
    }
}

// Auto-looping: at the end the display waits 4 s, draws the first screen and
// waits its 4 s start wait again; both waits are counted on the counter, so
// midnight inside them neither stretches nor cuts them. Esc ends a wait.
TEST_F(RunLoopTest, AutoLoopRestartsAfterItsWaitsAcrossMidnight)
{
    makeScript(10, 20);
    core::settings().AutoLooping = 1;
    fake.clock.midnightOffset = 86400 - 5; // midnight falls in the restart
    startForward(0);
    std::vector<int64_t> waitStarts;
    double lastWait = -1;
    int64_t firstStepAfter = -1;
    int stepsAtRestart = -1;
    onPump = [&] {
        if (e.clocks.StartWaitTime != lastWait) {
            lastWait = e.clocks.StartWaitTime;
            waitStarts.push_back(now());
            if (waitStarts.size() == 3)
                stepsAtRestart = steps;
        }
        if (stepsAtRestart >= 0 && steps > stepsAtRestart && firstStepAfter < 0) {
            firstStepAfter = now();
            core::run().DisplayCommand = 1;
        }
    };
    RunLoop(e);
    ASSERT_EQ(waitStarts.size(), 3u);
    const double restartWait = double(waitStarts[2] - waitStarts[1]) / platform::Clock::kFrequency;
    const double startWait = double(firstStepAfter - waitStarts[2]) / platform::Clock::kFrequency;
    EXPECT_NEAR(restartWait, 4.0, 0.1);
    EXPECT_NEAR(startWait, 4.0, 0.1);
    EXPECT_EQ(e.scroll.ScrollDirection, 1);

    // Esc during the start wait ends the run at once.
    SetUp();
    makeScript(10, 20);
    core::settings().AutoLooping = 1;
    startForward(0);
    const int64_t t0 = now();
    onPump = [&] {
        if (now() - t0 > platform::Clock::kFrequency)
            SendKey(e, vk::Escape);
    };
    EXPECT_EQ(RunLoop(e), RunExit::EndOfRun);
    EXPECT_LT(now() - t0, 2 * platform::Clock::kFrequency);
    EXPECT_EQ(steps, 0);
}

// "]" while running: the loop passes through one waiting pass, enlarges every
// character of the editor's text by one whole point (within 5..100) and hands
// back for a new preparation from the position bar's line; "[" reduces the
// same way. "[" at the end stop walks every character the same way. The
// status window names the change meanwhile.
TEST_F(RunLoopTest, TextSizeChangeMidRunAndFromTheStop)
{
    struct Case {
        bool fromStop;
        int key;
        std::vector<double> sizes;
        std::vector<double> expected;
        const char* status; // what the status window shows meanwhile
    };
    const Case cases[] = {
        {false, vk::BracketClose, {10.5, 11.5, 99, 100, 120}, {11, 13, 100, 100, 100}, "Enlarging Text Size"},
        {false, vk::BracketOpen, {10.5, 11.5, 6}, {9, 11, 5}, "Reducing Text Size"},
        {true, vk::BracketOpen, {3, 5, 6}, {5, 5, 5}, "Resizing Prompter Text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        SetUp();
        makeScript(c.fromStop ? 10 : 100, 20);
        platform::RichTextBox rtb;
        QTextCursor cur(rtb.document());
        for (double size : c.sizes) {
            QTextCharFormat f;
            f.setFontPointSize(size);
            cur.insertText("ab", f);
        }
        e.rtb1 = &rtb;
        core::run().SuppressEditorEvents = 1;
        startForward(0);
        QStringList status;
        onPump = [&] {
            if (auto* s = platform::Forms::instance<core::Form31>(); s && s->isVisible())
                status << s->Label1->text();
            if (!c.fromStop && steps == 30)
                SendKey(e, c.key);
            if (c.fromStop && core::run().RunState == 1)
                SendKey(e, c.key);
        };
        EXPECT_EQ(RunLoop(e), RunExit::TextSizeChange);
        ASSERT_FALSE(status.isEmpty());
        EXPECT_EQ(status.first().toStdString(), c.status);
        platform::Forms::unload<core::Form31>();
        std::vector<double> got, expected;
        for (QTextBlock b = rtb.document()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                for (int k = 0; k < it.fragment().length(); ++k)
                    got.push_back(it.fragment().charFormat().fontPointSize());
        for (double size : c.expected)
            expected.insert(expected.end(), 2, size); // two characters each
        EXPECT_EQ(got, expected);
        EXPECT_EQ(e.requests.TextSizeRequest, 0);
        EXPECT_EQ(e.requests.ResizeRestart, 1);
        EXPECT_EQ(core::run().RunStartMode, 1);
        EXPECT_EQ(core::run().StartLine, e.VScroll1->Value());
        EXPECT_EQ(core::run().DisplayStartLine, e.VScroll1->Value());
        e.rtb1 = nullptr;
        TearDown();
    }
}

// A running scroll keeps the speed table's pace however long each step's own
// drawing takes, and makes up a stall of up to half a second: afterwards the
// steps are due where they were. Of a longer stall what lies beyond half a
// second is forgiven.
TEST_F(RunLoopTest, PaceHoldsTheTableRateAndMakesUpStalls)
{
    for (const int64_t stall : {int64_t(0), int64_t(500'000), int64_t(10'000'000)}) {
        SCOPED_TRACE(stall);
        SetUp();
        makeScript(400, 40);
        core::settings().FullRangeSpeedControl = 1;
        startForward(127);
        const int64_t wait = std::llround(e.speedTable.at(127) * 10'000);
        int64_t t20 = 0, tEnd = 0;
        int row20 = 0, rowEnd = 0;
        int lastSteps = 0;
        onPump = [&] {
            if (steps == lastSteps)
                return;
            lastSteps = steps;
            fake.clock.now += 3'000; // each step's drawing costs 0.3 ms
            if (steps == 20) {
                t20 = e.stats.LastBlitTime;
                row20 = core::run().ScrollRow;
            }
            if (steps == 50)
                fake.clock.now += stall;
            if (row20 > 0 && core::run().ScrollRow - row20 >= 600 && tEnd == 0) {
                tEnd = e.stats.LastBlitTime;
                rowEnd = core::run().ScrollRow;
                core::run().DisplayCommand = 1;
            }
        };
        RunLoop(e);
        ASSERT_GT(tEnd, 0);
        const int64_t extra = (tEnd - t20) - (rowEnd - row20) * wait;
        const int64_t forgiven = std::max<int64_t>(0, stall - CatchUp::kForgiveTicks);
        EXPECT_LT(std::llabs(extra - forgiven), forgiven > 0 ? wait + 5'000 : 5'000);
        TearDown();
    }
}

namespace {
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* ev) override
    {
        if (ev->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};
} // namespace

// Steps faster than the frame rate are shown at most once a frame on both
// text areas, the operator's and the talent's: a fast scroll is not painted
// on every step, nor left unpainted.
TEST_F(RunLoopTest, FastStepsArePaintedAtMostOnceAFrame)
{
    makeScript(400, 40);
    TalentWindow talent(false);
    talent.Picture1->setSurfaceSize(W, H);
    talent.Picture1->resize(W, H);
    talent.Picture2->setSurfaceSize(W, 40);
    talent.resize(W, H);
    e.talent = &talent;
    // The other controls stand beside the text area, as in a display
    // window, so their own repaints do not reach it.
    for (QWidget* c : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        c->move(W + 10, 0);
    e.Picture1->setGeometry(0, 0, W, H);
    window->resize(2 * W + 200, H);
    window->show();
    talent.show();
    core::settings().FullRangeSpeedControl = 1;
    startForward(0); // 1 ms a step
    PaintCounter operatorPaints, talentPaints;
    e.Picture1->installEventFilter(&operatorPaints);
    talent.Picture1->installEventFilter(&talentPaints);
    int64_t first = 0, last = 0;
    onPump = [&] {
        if (steps == 1 && first == 0)
            first = e.stats.LastBlitTime;
        last = e.stats.LastBlitTime;
        if (steps >= 600)
            core::run().DisplayCommand = 1;
    };
    RunLoop(e);
    const double frames = double(last - first) / (platform::Clock::kFrequency / 60.0);
    EXPECT_GT(frames, 30);
    for (const PaintCounter* p : {&operatorPaints, &talentPaints}) {
        EXPECT_LE(p->paints, frames + 3) << (p == &operatorPaints ? "operator" : "talent");
        EXPECT_GE(p->paints, frames / 2);
    }
}

// What the window shows after a fast scroll, a reversal and a stop is the
// text area's own picture: moving the shown pixels instead of repainting
// them loses no row.
TEST_F(RunLoopTest, ShownPixelsFollowTheTextAreaThroughScrollsAndStops)
{
    makeScript(60, 40);
    for (QWidget* c : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        c->move(W + 10, 0);
    e.Picture1->setGeometry(0, 0, W, H);
    e.Picture2->hide(); // the line picture is never shown (nor resized by showing)
    window->resize(2 * W + 200, H);
    window->show();
    // Every line a different noise, so a row in the wrong place shows.
    std::vector<QImage> lines;
    for (int l = 0; l < 61; ++l)
        lines.push_back(noise(W, 40, 100 + l));
    e.rtb2 = nullptr;
    startForward(60);
    core::settings().FullRangeSpeedControl = 1;
    e.BuildSpeedTable();
    auto shown = [&] {
        e.Picture1->present(); // the frame comes: what was drawn since the last one goes out
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        // The window's backing store: the pixels the window system was given.
        const auto* store = dynamic_cast<QImage*>(window->backingStore()->paintDevice());
        return store ? store->copy(0, 0, W, H).convertToFormat(QImage::Format_RGB32) : QImage();
    };
    int phase = 0;
    onPump = [&] {
        // The line picture holds the noise of the line being drawn.
        if (e.linePicture.LastRenderedLine >= 0 && e.linePicture.LastRenderedLine < int(lines.size()))
            e.Picture2->image() = lines[size_t(e.linePicture.LastRenderedLine)];
        if (phase == 0 && steps >= 150) {
            phase = 1;
            EXPECT_EQ(shown(), e.Picture1->snapshot());
            e.requests.ReverseToBackwardRequested = 1;
        } else if (phase == 1 && steps >= 260) {
            phase = 2;
            core::run().DisplayCommand = 1;
        }
    };
    RunLoop(e);
    EXPECT_EQ(phase, 2);
    EXPECT_EQ(shown(), e.Picture1->snapshot());
}
