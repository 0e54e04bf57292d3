#include "RunFixture.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

#include "display/FramePresenter.h"
#include "display/TimedRunLoop.h"
#include "platform/Joystick.h"
#include "VirtualStick.h"

#include <SDL.h>

using namespace display;
using dtest::RunFixture;

namespace {

// A timed run on the engine of the run fixture, with the timed display's own
// controls, a script behind the timed kinds' blank lead-in, and a clock that
// moves 4 ms at every event pump (so the waits end without the test choosing
// when).
class TimedRunTest : public RunFixture {
public:
    static constexpr int64_t kFreq = platform::Clock::kFrequency;
    static constexpr int64_t kFrame = FramePresenter::kFrameTicks;
    QPushButton* Command1 = nullptr;
    QScrollBar* HScroll1 = nullptr;
    QLabel* Label3 = nullptr;
    std::unique_ptr<TimedRun> t;
    int64_t pumpAdvance = 40'000;

    void SetUp() override
    {
        RunFixture::SetUp();
        core::settings().FullScreenDisplay = 0;
        Command1 = new QPushButton(QStringLiteral("Start"), window.get());
        HScroll1 = new QScrollBar(Qt::Horizontal, window.get());
        HScroll1->setRange(10, 3599);
        HScroll1->setValue(10);
        Label3 = new QLabel(window.get());
        TimedControls c;
        c.Command1 = Command1;
        c.HScroll1 = HScroll1;
        c.Label3 = Label3;
        c.panel = {Command1, e.Command3, HScroll1, Label3, e.Label1};
        t = std::make_unique<TimedRun>(e, c);
        QObject::connect(HScroll1, &QScrollBar::valueChanged, [this](int v) { t->DurationChanged(v); });
        e.positionBarChanged = [] {};
        core::run().RunState = 3;
        fake.clock.autoAdvance = 0;
    }
    void TearDown() override
    {
        t.reset();
        RunFixture::TearDown();
    }

    // `lines` lines of `height` rows behind a lead-in of H - 20 blank rows.
    void makeTimedScript(int lines, int height)
    {
        makeScript(lines, height);
        Preparation& p = preparation();
        const int lead = H - 20;
        const RowTable script = p.RowMap;
        p.RowMap.clear();
        for (int r = 0; r < lead; ++r)
            p.RowMap.push_back({-1, lead, r});
        for (size_t r = 0; r < script.size(); ++r)
            p.RowMap.push_back(script[r]);
        p.RowMapLastRow += lead;
    }
    // Plays `script` at each pump (with the pump's clock advance), runs the
    // whole cycle and returns when it leaves.
    void play(std::function<void()> script)
    {
        onPump = [this, script] {
            fake.clock.now += pumpAdvance;
            if (script)
                script();
        };
        t->run();
    }
    int firstTextRow() const { return H - 20; }
};

} // namespace

// Whole runs of one minute and of half an hour end with their last row shown
// when the duration has run out, within a frame; in turbo too.
TEST_F(TimedRunTest, RunsEndOnTimeWithinAFrame)
{
    struct Case {
        int seconds;
        int lines;
        int step;
    };
    for (const Case c : {Case{60, 60, 1}, Case{1800, 700, 1}, Case{60, 61, 2}}) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s, step " << c.step);
        SetUp();
        makeTimedScript(c.lines, 40);
        core::settings().ScrollStepPixels = c.step;
        core::settings().TimedDurationSeconds = c.seconds;
        bool started = false;
        play([&] {
            if (!started) {
                started = true;
                t->StartReset();
            }
            if (t->lastRowShownTick >= 0)
                core::run().DisplayCommand = 1;
        });
        ASSERT_GE(t->lastRowShownTick, 0);
        const int64_t took = t->lastRowShownTick - t->pacing.startTick();
        EXPECT_LE(std::llabs(took - c.seconds * kFreq), kFrame) << took;
        // The last row is on the screen, and no step went past it.
        EXPECT_GT(core::run().ScrollRow + c.step, preparation().RowMapLastRow);
        EXPECT_LE(core::run().ScrollRow, preparation().RowMapLastRow);
        // Re-planned every 91 steps.
        EXPECT_EQ(t->pacing.replans(), int(t->pacing.stepsTaken() / 91));
        TearDown();
    }
}

// Start, Reset and Exit from the ready, running and ended states.
TEST_F(TimedRunTest, StartResetAndExitInEveryState)
{
    makeTimedScript(10, 40); // 400 rows
    core::settings().TimedDurationSeconds = 10;
    int phase = 0;
    int64_t exitAsked = 0;
    std::vector<QString> captions;
    play([&] {
        auto& rv = core::run();
        switch (phase) {
        case 0: // ready: Start
            if (!t->waitingForStart())
                break;
            EXPECT_EQ(Command1->text(), "Start");
            EXPECT_EQ(rv.ScrollRow, firstTextRow());
            t->StartReset();
            EXPECT_EQ(Command1->text(), "Reset");
            EXPECT_FALSE(HScroll1->isVisibleTo(window.get()));
            phase = 1;
            break;
        case 1: // running: Reset after some steps
            if (rv.ScrollRow > firstTextRow() + 50) {
                t->StartReset();
                EXPECT_EQ(rv.DisplayCommand, 3);
                phase = 2;
            }
            break;
        case 2: // back to the first screen, ready again
            if (t->waitingForStart()) {
                EXPECT_EQ(Command1->text(), "Start");
                EXPECT_EQ(rv.ScrollRow, firstTextRow());
                EXPECT_TRUE(HScroll1->isVisibleTo(window.get()));
                t->StartReset();
                phase = 3;
            }
            break;
        case 3: // run to the end
            if (t->lastRowShownTick >= 0 && rv.RunState == 3) {
                EXPECT_EQ(Command1->text(), "Reset");
                EXPECT_EQ(e.Label4->text(), "00:00");
                EXPECT_TRUE(HScroll1->isVisibleTo(window.get()));
                t->StartReset(); // ended: back to ready
                phase = 4;
            }
            break;
        case 4:
            if (t->waitingForStart()) {
                t->StartReset();
                phase = 5;
            }
            break;
        case 5: // running: Exit is honoured within a frame
            if (rv.ScrollRow > firstTextRow() + 20 && exitAsked == 0) {
                rv.DisplayCommand = 1;
                exitAsked = fake.clock.now;
            }
            break;
        default: break;
        }
    });
    EXPECT_EQ(phase, 5);
    EXPECT_LE(fake.clock.now - exitAsked, kFrame);

    // Exit while waiting for the start.
    SetUp();
    makeTimedScript(10, 40);
    play([&] {
        if (t->waitingForStart())
            core::run().DisplayCommand = 1;
    });
    EXPECT_EQ(core::run().ScrollRow, firstTextRow());
    EXPECT_EQ(Command1->text(), "Start");
}

// An empty script ends within the first screen: the ended state at once.
TEST_F(TimedRunTest, AScriptOnTheFirstScreenEndsAtOnce)
{
    makeTimedScript(0, 40);
    bool checked = false;
    play([&] {
        if (!checked && core::run().RunState == 3 && Command1->text() == "Reset") {
            checked = true;
            EXPECT_EQ(e.scroll.EndReached, 1);
            core::run().DisplayCommand = 1;
        }
    });
    EXPECT_TRUE(checked);
}

// A stall of 300 ms in the middle of a run: the next pass plans the rest
// again over the time left instead of drawing the owed rows at once, and
// the plan still ends when the duration runs out.
TEST_F(TimedRunTest, AStallIsSpreadOverTheTimeLeft)
{
    makeTimedScript(150, 40); // 6000 rows in 60 s
    core::settings().TimedDurationSeconds = 60;
    bool started = false, stalled = false, checked = false;
    int rowBefore = 0;
    t->afterPass = [&] {
        if (stalled && !checked) {
            checked = true;
            // The first pass after the stall plans again and draws nothing.
            EXPECT_EQ(core::run().ScrollRow, rowBefore);
            EXPECT_EQ(t->pacing.stepsDue(fake.clock.now), t->pacing.stepsTaken());
            EXPECT_EQ(t->pacing.deadline(t->pacing.stepsTaken() + t->pacing.stepsLeft()), t->pacing.endTick());
            core::run().DisplayCommand = 1;
        }
    };
    play([&] {
        if (!started) {
            started = true;
            t->StartReset();
        }
        if (!stalled && core::run().ScrollRow >= firstTextRow() + 3000) {
            stalled = true;
            rowBefore = core::run().ScrollRow;
            fake.clock.now += 3 * kFreq / 10;
        }
    });
    EXPECT_TRUE(checked);
}

// The duration bar: its read-out, no trouble in a fresh window with no rows
// planned, and a change during the run plans the rest from the rows left.
TEST_F(TimedRunTest, DurationBarReplansFromTheRowsLeft)
{
    preparation().RowMap.clear();
    t->DurationChanged(125);
    EXPECT_EQ(Label3->text(), "02:05");
    EXPECT_EQ(core::settings().TimedDurationSeconds, 125);
    HScroll1->setValue(3599);
    EXPECT_EQ(Label3->text(), "59:59");

    makeTimedScript(150, 40);
    core::settings().TimedDurationSeconds = 60;
    bool started = false, changed = false;
    play([&] {
        if (!started) {
            started = true;
            t->StartReset();
        }
        if (!changed && core::run().ScrollRow >= firstTextRow() + 1500) { // a quarter, 15 s in
            changed = true;
            HScroll1->show();
            HScroll1->setValue(120);
        }
        if (t->lastRowShownTick >= 0)
            core::run().DisplayCommand = 1;
    });
    ASSERT_TRUE(changed);
    EXPECT_LE(std::llabs(t->lastRowShownTick - t->pacing.startTick() - 120 * kFreq), kFrame);
}

// The timed displays' few keys; the ShuttleXpress buttons remapped first.
TEST_F(TimedRunTest, ReducedKeys)
{
    auto key = [&](int k, int shift = 0) {
        t->KeyCommand(k, shift);
        return k;
    };
    core::settings().ArrowVisible = 1;
    EXPECT_EQ(key(vk::F9), 0);
    EXPECT_EQ(core::settings().ArrowVisible, 0);
    EXPECT_EQ(key(vk::F9), 0);
    EXPECT_EQ(core::settings().ArrowVisible, 1);

    for (int k : {int(vk::Enter), int(vk::PgUp), int(vk::Up), int(vk::D1), int(vk::F12), int(vk::F13), int(vk::B),
                  int(vk::F), int(vk::BracketClose)}) {
        key(k);
        EXPECT_EQ(core::run().RunState, 3) << k;
        EXPECT_EQ(core::run().DisplayCommand, 0) << k;
        EXPECT_EQ(Command1->text(), "Start") << k;
    }
    key(vk::F24); // button 1: "Reverse Direction" does nothing here
    EXPECT_EQ(Command1->text(), "Start");
    key(vk::F23); // button 5: "Pause/Resume" acts as Space
    EXPECT_EQ(Command1->text(), "Reset");
    EXPECT_EQ(core::run().RunState, 0);
    key(vk::Space);
    EXPECT_EQ(core::run().DisplayCommand, 3);
    key(vk::Escape);
    EXPECT_EQ(core::run().DisplayCommand, 1);
}

// F10 hides the panel and moves the text area; a second F10 that arrives
// inside the first (its pumps let keys in) runs after it, so two presses
// always come back to the starting layout.
TEST_F(TimedRunTest, FullScreenToggleIsNotReentered)
{
    window->show();
    e.Picture1->move(50, 0);
    e.Picture3->move(10, 0);
    const QPoint p1 = e.Picture1->pos(), p3 = e.Picture3->pos();
    bool sent = false;
    onPump = [&] {
        if (!sent) {
            sent = true;
            int k = vk::F10, s = 0;
            t->KeyCommand(k, s);
        }
    };
    int k = vk::F10, s = 0;
    t->KeyCommand(k, s);
    EXPECT_TRUE(sent);
    EXPECT_EQ(core::settings().FullScreenDisplay.toInt(), 0);
    EXPECT_EQ(e.Picture1->pos(), p1);
    EXPECT_EQ(e.Picture3->pos(), p3);
    EXPECT_TRUE(Command1->isVisible());
    EXPECT_TRUE(HScroll1->isVisible());

    // During a run the bar stays hidden when the panel comes back.
    onPump = nullptr;
    Command1->setText("Reset");
    t->ToggleFullScreen();
    EXPECT_FALSE(Command1->isVisible());
    t->ToggleFullScreen();
    EXPECT_TRUE(Command1->isVisible());
    EXPECT_FALSE(HScroll1->isVisible());
}

// The same while leaving full screen: the second F10 waits for the first to
// bring the panel back and then takes the display to full screen again, so
// the text area is shifted once, not twice.
TEST_F(TimedRunTest, FullScreenKeyWhileLeavingRunsAfterIt)
{
    window->show();
    e.Picture1->move(50, 0);
    e.Picture3->move(10, 0);
    int k = vk::F10, s = 0;
    t->KeyCommand(k, s);
    ASSERT_EQ(core::settings().FullScreenDisplay.toInt(), 1);
    const QPoint p1 = e.Picture1->pos(), p3 = e.Picture3->pos();
    bool sent = false;
    onPump = [&] {
        if (!sent) {
            sent = true;
            int k2 = vk::F10, s2 = 0;
            t->KeyCommand(k2, s2);
        }
    };
    k = vk::F10;
    s = 0;
    t->KeyCommand(k, s);
    onPump = nullptr;
    EXPECT_TRUE(sent);
    EXPECT_EQ(core::settings().FullScreenDisplay.toInt(), 1);
    EXPECT_EQ(e.Picture1->pos(), p1);
    EXPECT_EQ(e.Picture3->pos(), p3);
    EXPECT_FALSE(Command1->isVisible());
    EXPECT_FALSE(HScroll1->isVisible());
}

// A start line inside the script leaves the run in the blank lead-in: it
// scrolls through blank rows into the script without drawing a line that is
// not there.
TEST_F(TimedRunTest, AStartLineRunsThroughTheLeadIn)
{
    makeTimedScript(5, 40);
    e.setup.RunStartLine = 3;
    core::run().RunStartMode = 1;
    core::settings().TimedDurationSeconds = 10;
    bool started = false;
    play([&] {
        if (!started) {
            started = true;
            EXPECT_EQ(core::run().ScrollRow, 0);
            t->StartReset();
        }
        if (t->lastRowShownTick >= 0)
            core::run().DisplayCommand = 1;
    });
    EXPECT_GE(t->lastRowShownTick, 0);
    EXPECT_LE(std::llabs(t->lastRowShownTick - t->pacing.startTick() - 10 * kFreq), kFrame);
}

// A controller button held while the run waits starts it only once released
// (the caption stays "Start"); unplugged while held, or Esc while held, the
// wait ends and nothing starts.
TEST_F(TimedRunTest, ControllerStartWaitsForTheReleaseWithABound)
{
    for (int ending : {0, 1, 2}) { // 0 released, 1 unplugged, 2 Esc
        SCOPED_TRACE(ending);
        SetUp();
        ASSERT_TRUE(platform::Joystick::create()) << SDL_GetError();
        auto stick = std::make_unique<testsupport::VirtualStick>(2, 2);
        ASSERT_TRUE(stick->ok()) << SDL_GetError();
        makeTimedScript(10, 40);
        core::settings().TimedDurationSeconds = 10;
        core::run().ControllerApi = 1;
        long long heldAt = -1;
        bool startedWhileHeld = false;
        play([&] {
            if (heldAt < 0 && t->waitingForStart()) {
                stick->button(0, true);
                heldAt = pumps;
            } else if (heldAt >= 0 && pumps - heldAt < 200) {
                startedWhileHeld |= core::run().RunState == 0;
            } else if (heldAt >= 0 && pumps - heldAt == 200) {
                if (ending == 0)
                    stick->button(0, false);
                else if (ending == 1)
                    stick->detach();
                else
                    core::run().DisplayCommand = 1;
            } else if (heldAt >= 0 && (t->pacing.started() || pumps - heldAt > 400)) {
                core::run().DisplayCommand = 1;
            }
        });
        EXPECT_FALSE(startedWhileHeld);
        EXPECT_EQ(t->pacing.started(), ending == 0);
        EXPECT_EQ(Command1->text(), QStringLiteral("Start"));
        stick.reset();
        platform::Joystick::release();
        TearDown();
    }
}
