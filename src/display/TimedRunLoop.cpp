#include "display/TimedRunLoop.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "core/RunValues.h"
#include "core/Settings.h"
#include "display/ControllerInput.h"
#include "display/DisplayEngine.h"
#include "display/DisplayKeys.h"
#include "display/FramePresenter.h"
#include "display/RunLoop.h"
#include "platform/Clock.h"
#include "platform/Controls.h"
#include "platform/Pump.h"

namespace display {

namespace {

// How long a waiting pass gives the processor away between two looks at the
// controller.
constexpr int64_t kWaitingPass = platform::Clock::kFrequency / 100;

const QString kStart = QStringLiteral("Start");
const QString kReset = QStringLiteral("Reset");

core::RunValues& rv() { return core::run(); }
core::Settings& st() { return core::settings(); }
int64_t counter() { return platform::clock().counter(); }
// The run rounds the value, while the window's first screen hides its strip
// only on exactly 1 (fullScreenRoundsToOne): both kept, so a hand-edited value
// behaves as it always has.
bool fullScreen() { return core::fullScreenRoundsNonZero(st()); }

void setLabel(QLabel* l, const QString& t)
{
    if (l && l->text() != t)
        l->setText(t);
}

} // namespace

QString DurationText(int seconds)
{
    const int m = int(std::floor(seconds / 60.0));
    const int n = m * 100 + (seconds - m * 60);
    return QStringLiteral("%1:%2").arg(n / 100, 2, 10, QLatin1Char('0')).arg(n % 100, 2, 10, QLatin1Char('0'));
}

TimedRun::TimedRun(DisplayEngine& engine, TimedControls controls)
    : e(engine), c(std::move(controls)),
      duties_(e, {[] { return std::max(0, preparation().row(rv().ScrollRow).line - 1); }, nullptr,
                  [this] { return TimedClockText(pacing.remainingSeconds(e.stats.StepSeconds)); }})
{
}

bool TimedRun::captionIsStart() const
{
    if (c.Command2)
        return AwaitingStart == 1;
    return !c.Command1 || c.Command1->text() == kStart;
}

// Offers Start or Reset. Separate buttons show only in window mode: in full
// screen the screen stays bare until F10 brings the strip back.
void TimedRun::setCaption(bool start)
{
    if (!c.Command2) {
        if (c.Command1)
            c.Command1->setText(start ? kStart : kReset);
        return;
    }
    AwaitingStart = start ? 1 : 0;
    const bool window = !fullScreen();
    if (c.Command1)
        c.Command1->setVisible(start && window);
    c.Command2->setVisible(!start && window);
}

void TimedRun::showDuration(const QString& text)
{
    if (c.showDuration)
        c.showDuration(text);
    else
        setLabel(c.Label3, text);
}

void TimedRun::showDurationBar(bool show)
{
    if (c.HScroll1)
        c.HScroll1->setVisible(show);
}

void TimedRun::focusTextArea()
{
    if (e.Picture1 && e.Picture1->isVisible())
        e.Picture1->setFocus();
}

int64_t TimedRun::rowsLeft() const { return int64_t(preparation().RowMapLastRow) - rv().ScrollRow; }

// ---------------------------------------------------------------------------
// Handlers

void TimedRun::StartReset()
{
    if (captionIsStart()) {
        setCaption(false);
        showDurationBar(false);
        rv().RunState = core::RunStateRunning;
    } else {
        rv().RunState = core::RunStateRunning;
        rv().DisplayCommand = core::CommandReset;
    }
    focusTextArea();
}

void TimedRun::ResetClicked()
{
    rv().RunState = core::RunStateRunning;
    rv().DisplayCommand = core::CommandReset;
}

void TimedRun::DurationChanged(int seconds)
{
    st().TimedDurationSeconds = seconds;
    showDuration(DurationText(seconds));
    focusTextArea();
    // Before any set-up there are no rows to plan for; the plan takes the
    // duration at the next set-up.
    if (running_) {
        pacing.changeDuration(seconds, counter(), rowsLeft());
        planChanged_ = true;
    } else {
        pacing.changeDuration(seconds, counter(), std::max<int64_t>(0, rowsLeft()));
    }
}

void TimedRun::KeyCommand(int& key, int& shift)
{
    if (!ShuttleRemap(key, shift))
        return;
    if (key == vk::F23 && shift == 0)
        key = vk::Space;
    if (key == vk::Escape)
        rv().DisplayCommand = core::CommandExitToEditor;
    if (key == vk::Space)
        StartReset();
    if (key == vk::F9) {
        ToggleCueArrow(e);
        key = 0;
        return;
    }
    if (key == vk::F10) {
        ToggleFullScreen();
        key = 0;
        return;
    }
    focusTextArea();
}

void TimedRun::ToggleFullScreen()
{
    fullScreenToggles_.run([this] { toggleFullScreenOnce(); });
}

void TimedRun::toggleFullScreenOnce()
{
    st().FullScreenDisplay = st().FullScreenDisplay.toInt() + 1;
    const QPoint shift = e.profile.fullScreenShift();
    if (st().FullScreenDisplay.toInt() > 1) {
        if (e.Picture3)
            e.Picture3->move(e.Picture3->pos() - shift);
        platform::pumpEvents();
        if (e.Picture1)
            e.Picture1->move(e.Picture1->pos() - shift);
        platform::pumpEvents();
        const bool start = captionIsStart();
        for (QWidget* w : c.panel) {
            if (!w)
                continue;
            if (w == c.HScroll1 || (c.Command2 && w == c.Command1))
                w->setVisible(start);
            else if (w == c.Command2)
                w->setVisible(!start);
            else
                w->show();
        }
        st().FullScreenDisplay = 0;
    } else {
        for (QWidget* w : c.panel)
            if (w)
                w->hide();
        platform::pumpEvents();
        if (e.Picture1)
            e.Picture1->move(e.Picture1->pos() + shift);
        platform::pumpEvents();
        if (e.Picture3)
            e.Picture3->move(e.Picture3->pos() + shift);
    }
}

// ---------------------------------------------------------------------------
// The cycle

void TimedRun::run()
{
    for (;;) {
        rv().RunState = core::RunStateReady;
        Outcome o = Outcome::Ended;
        if (e.FillFirstScreen()) {
            timingSetUp();
            o = waitForStart();
            if (o == Outcome::Start)
                o = runSteps();
        } else {
            // The whole script stands on the first screen: nothing to run.
            e.clocks.ElapsedClockStart = DisplayEngine::timer();
            lastRowShownTick = counter();
        }
        if (o == Outcome::Exit)
            break;
        if (endBlock(o == Outcome::Reset) == Outcome::Exit)
            break;
    }
    running_ = false;
    present();
}

void TimedRun::timingSetUp()
{
    const int d = st().TimedDurationSeconds;
    if (c.HScroll1 && d >= c.HScroll1->minimum() && d <= c.HScroll1->maximum())
        c.HScroll1->setValue(d);
    // Drawn at every set-up, also when the bar's value did not change.
    showDuration(DurationText(d));
    e.clocks.CounterFrequency = platform::Clock::kFrequency;
    pacing.setUp(st().TimedDurationSeconds, rowsLeft(), e.scrollStepPixels(), e.clocks.CounterFrequency);
    lastRowShownTick = -1;
    e.stats.StepCounter = -1;
    e.clocks.ElapsedClockStart = DisplayEngine::timer();
    e.stats.StepWindowStart = counter();
}

// Waiting passes until a start, a reset or an exit.
TimedRun::Outcome TimedRun::waitForStart()
{
    waiting_ = true;
    const Outcome o = waitingPasses();
    waiting_ = false;
    return o;
}

TimedRun::Outcome TimedRun::waitingPasses()
{
    for (;;) {
        if (rv().RunState == core::RunStateReady)
            e.clocks.ElapsedClockStart = DisplayEngine::timer();
        platform::pumpEvents();
        if (rv().ControllerApi != core::NoControllerApi && rv().RunState == core::RunStateReady && pollController())
            rv().RunState = core::RunStateRunning;
        if (rv().RunState != core::RunStateReady)
            e.ShowClock(DisplayClock::Elapsed, ElapsedClockText(e));
        WaitForTick(platform::clock(), counter() + kWaitingPass, platform::pumpEvents,
                    [] { return rv().DisplayCommand != core::CommandNone || rv().RunState != core::RunStateReady; });
        if (rv().DisplayCommand == core::CommandExitToEditor)
            return Outcome::Exit;
        if (rv().DisplayCommand == core::CommandReset)
            return Outcome::Reset;
        if (rv().RunState == core::RunStateRunning)
            return Outcome::Start;
    }
}

// A controller button held in the ready state starts the run once it is
// released. The wait for the release also ends on Esc, on a failed read and
// after a bound, and then starts nothing.
bool TimedRun::pollController()
{
    DisplayInput& in = inputOf(e);
    const bool winmm = rv().ControllerApi == core::WinmmJoystick;
    auto read = [&] {
        if (winmm)
            joyread3(e);
        else
            joyread4(e);
        return winmm ? rv().JoyGetPosResult == 0 : in.DirectInputReadOk;
    };
    auto held = [&] {
        if (winmm)
            return rv().JoystickInfo.wButtons != 0;
        return directButtonDown(in, 0) || directButtonDown(in, 1) || directButtonDown(in, 2);
    };
    if (!read() || !held())
        return false;
    const int64_t since = counter();
    for (;;) {
        platform::pumpEvents();
        if (rv().DisplayCommand == core::CommandExitToEditor || counter() - since >= kReleaseWaitBound)
            return false;
        platform::clock().sleepMicros(500);
        if (!read())
            return false;
        if (!held())
            return true;
    }
}

TimedRun::Outcome TimedRun::runSteps()
{
    const platform::PacingTimerSlack tightTimers;
    running_ = true;
    planChanged_ = false;
    e.stats.StepSeconds = 0; // measured afresh; until then the plan's own rate
    e.clocks.TimeText = TimedClockText(pacing.remainingSeconds());
    const int64_t frame = FramePresenter::screenFrameTicks(e.window);
    const int64_t start = counter();
    pacing.start(start);
    e.stats.StepWindowStart = start;
    while (!atEnd()) {
        // Every step that is due, drawn now; a pass draws at most a frame's
        // worth of work before it shows it and looks at the requests again.
        // After a stall the rest is planned anew from here instead.
        // While the display server has not drawn the last frame (stopped or
        // held), nothing is drawn: the frames would reach the screen at once
        // when it wakes. The steps due meanwhile are planned again after it,
        // as after any stall.
        if (!e.waitForScreen(frame)) {
            platform::pumpEvents();
            if (rv().DisplayCommand != core::CommandNone)
                break;
            continue;
        }
        const int64_t passStart = counter();
        pacing.catchUp(passStart, frame, rowsLeft());
        const int64_t due = pacing.stepsDue(passStart);
        int drawn = 0;
        while (pacing.stepsTaken() < due && !atEnd()) {
            takeStep();
            if (++drawn >= std::max(1, e.layout.TextAreaHeight) || counter() - passStart >= frame)
                break;
        }
        if (drawn > 0)
            present();
        if (atEnd()) {
            lastRowShownTick = counter();
            break;
        }
        if (afterPass)
            afterPass();
        if (rv().DisplayCommand != core::CommandNone)
            break;
        // Sleep until the next step is due, and no sooner than the next
        // frame: steps quicker than the screen are drawn together. The last
        // step keeps its own moment.
        // The frame counts from the start of this pass, so a pass whose
        // drawing took a whole frame goes straight on with the next.
        int64_t wake = pacing.nextDeadline();
        if (!pacing.nextIsLast())
            wake = std::max(wake, passStart + frame);
        planChanged_ = false;
        WaitForTick(platform::clock(), wake, platform::pumpEvents,
                    [this] { return rv().DisplayCommand != core::CommandNone || planChanged_; });
        if (rv().DisplayCommand != core::CommandNone)
            break;
    }
    running_ = false;
    if (rv().DisplayCommand == core::CommandExitToEditor) {
        platform::pumpEvents();
        return Outcome::Exit;
    }
    if (rv().DisplayCommand == core::CommandReset) {
        platform::pumpEvents();
        return Outcome::Reset;
    }
    return Outcome::Ended;
}

bool TimedRun::atEnd() const { return rv().ScrollRow + e.scrollStepPixels() > preparation().RowMapLastRow; }

// One step forward: the text area moves up, the row's line is drawn when
// new, the new strip goes in at the bottom, the talent window the same.
void TimedRun::takeStep()
{
    const Preparation& p = preparation();
    const int s = e.scrollStepPixels();
    rv().ScrollRow += s;
    // A row inside the script without a line is passed over.
    while (p.row(rv().ScrollRow).line == 0 && rv().ScrollRow > 0 && rv().ScrollRow < p.RowMapLastRow)
        rv().ScrollRow += s;
    duties_.countStep();
    e.stats.LastBlitTime = counter();
    e.StepCopy(true);
    if (!fullScreen())
        duties_.dutyOfStep();
    pacing.stepTaken(std::max<int64_t>(0, rowsLeft()));
}

void TimedRun::present() { e.PresentTextAreas(); }

// The end of the script, a reset, or a script that fits the first screen.
TimedRun::Outcome TimedRun::endBlock(bool resetAsked)
{
    present();
    const QString elapsed = ElapsedClockText(e);
    e.ShowClock(DisplayClock::Elapsed, elapsed);
    e.ShowClock(DisplayClock::Remaining, QStringLiteral("00:00"));
    if (!c.endKeepsTimeText)
        e.clocks.TimeText = QStringLiteral("00:00");
    rv().RunState = core::RunStateReady;
    if (!fullScreen())
        showDurationBar(true);
    setCaption(false);
    if (!resetAsked && rv().DisplayCommand != core::CommandReset) {
        while (rv().RunState != core::RunStateRunning && rv().DisplayCommand != core::CommandExitToEditor)
            WaitForTick(platform::clock(), counter() + kWaitingPass, platform::pumpEvents, [] {
                return rv().RunState == core::RunStateRunning || rv().DisplayCommand == core::CommandExitToEditor;
            });
        if (rv().DisplayCommand == core::CommandExitToEditor)
            return Outcome::Exit;
    }
    rv().DisplayCommand = core::CommandNone;
    setCaption(true);
    rv().RunState = core::RunStateReady;
    return Outcome::Reset;
}

} // namespace display
