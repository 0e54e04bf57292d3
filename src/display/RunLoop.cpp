#include "display/RunLoop.h"

#include <QAbstractButton>
#include <cmath>
#include <cstdlib>

#include "core/Form31.h"
#include "core/RunValues.h"
#include "core/Settings.h"
#include "core/module3.h"
#include "display/ControllerInput.h"
#include "display/DisplayKeys.h"
#include "display/FramePresenter.h"
#include "display/PositionBar.h"
#include "display/StepDuties.h"
#include "display/StepPacer.h"
#include "display/TextSizeStep.h"
#include "display/TimedPacing.h"
#include "platform/Clock.h"
#include "platform/Controls.h"
#include "platform/Pump.h"
#include "platform/RichTextBox.h"
#include "platform/Rounding.h"

namespace display {

using platform::roundHalfEven;

QString ElapsedText(double seconds)
{
    const int m = int(std::floor(seconds / 60.0));
    const int s = int(std::floor(seconds)) - m * 60;
    const int n = m * 100 + s;
    if (n < 0)
        return QStringLiteral("00:00");
    return QStringLiteral("%1:%2").arg(n / 100, 2, 10, QLatin1Char('0')).arg(n % 100, 2, 10, QLatin1Char('0'));
}

QString ElapsedClockText(DisplayEngine& e)
{
    const double now = DisplayEngine::timer();
    if (e.clocks.ElapsedClockStart > now)
        e.clocks.ElapsedClockStart = now;
    return ElapsedText(now - e.clocks.ElapsedClockStart);
}

QString RemainingText(int rows, double stepSeconds, int rowsPerStep)
{
    // StepSeconds is the time of one step, and a step moves rowsPerStep rows
    // (two in turbo): count the steps still to go, not the rows.
    const int perStep = std::max(1, rowsPerStep);
    const int steps = (std::max(0, rows) + perStep - 1) / perStep;
    return TimedClockText(double(steps) * stepSeconds);
}

int StepSpeed() { return roundHalfEven(double(core::settings().ScrollSpeed)); }

namespace {

constexpr int64_t kFreq = platform::Clock::kFrequency;
constexpr int64_t kFootRepeat = 80'000;   // counts between repeated foot keys
constexpr int64_t kStartWait = 4 * kFreq; // the auto-loop waits

enum class Next {
    StartWait,
    StartOfLoop,
    Head,
    StateCheck,
    Step,
    Stop,
    StopEndReached,
    FirstScreen,
    TextSize,
    TextSizeFromStop,
    EndOfRun
};

class Runner {
public:
    explicit Runner(DisplayEngine& engine) : e(engine), in(inputOf(engine)), frames_(engine)
    {
        pacer_.setFrameTicks(frames_.frameTicks());
    }
    RunExit run();

private:
    DisplayEngine& e;
    DisplayInput& in;
    core::RunValues& rv = core::run();
    core::Settings& st = core::settings();
    const Preparation& prep = preparation();
    FramePresenter frames_;
    StepPacer pacer_;
    // The run keeps the bar where the top row's line is; a row without a
    // line (0) asks for -1, which the bar refuses, so it stays.
    StepDuties duties_{e,
                       {[this] { return prep.row(rv.ScrollRow).line - 1; }, [this] { expireBookmarkIndicator(); },
                        [this] {
                            return RemainingText(prep.RowMapLastRow - rv.ScrollRow, e.stats.StepSeconds,
                                                 e.scrollStepPixels());
                        }}};

    // ---- small helpers ----
    static int64_t counter() { return platform::clock().counter(); }
    static double timer() { return DisplayEngine::timer(); }
    // Every loop of the run pumps here, so a step drawn but not yet shown is
    // presented once its frame comes, whatever the run is waiting for. It is
    // presented before the events are processed, so its paint happens in this
    // same pump, before any further step draws into the text area.
    void pump()
    {
        presentPending();
        platform::pumpEvents();
    }
    static void idle() { platform::clock().sleepMicros(500); }
    int step() const { return st.ScrollStepPixels; }
    bool hand() const { return int(double(st.ControllerType)) == core::UsbHandController; }
    bool fullRange() const { return st.FullRangeSpeedControl == 1; }
    bool fullScreen() const { return core::fullScreenNonZero(st); }
    int64_t freq() const { return e.clocks.CounterFrequency > 0 ? e.clocks.CounterFrequency : kFreq; }

    // The pacing wait presents what is still pending as soon as its frame
    // comes; `now` presents at once (a stop, the end of the run).
    void present(bool now = false) { frames_.present(now); }
    void presentPending() { frames_.presentPending(); }
    void expireBookmarkIndicator()
    {
        if (e.bookmarks.BookmarkShownTime == 0)
            return;
        const double t = timer();
        if (t > e.bookmarks.BookmarkShownTime + 2 || e.bookmarks.BookmarkShownTime > t) {
            if (e.Picture7)
                e.Picture7->hide();
            e.bookmarks.BookmarkShownTime = 0;
        }
    }
    void focus()
    {
        if (e.Picture1)
            e.Picture1->setFocus();
    }
    // Waits 80,000 counts on the counter, pumping events.
    void footRepeatWait()
    {
        const int64_t start = counter();
        while (std::llabs(counter() - start) < kFootRepeat) {
            pump();
            idle();
        }
    }

    // ---- controllers ----
    bool readFailed() const
    {
        return rv.ControllerApi == core::WinmmJoystick ? rv.JoyGetPosResult != 0 : !in.DirectInputReadOk;
    }
    bool anyDirectDown() const { return directButtonDown(in, 0) || directButtonDown(in, 1) || directButtonDown(in, 2); }
    // Holds the run while `held` says a button is down, re-reading with
    // `read` and pumping events. Returns true when a reading showed the
    // button released; false when the wait ended on Esc, a failed read or
    // the safety bound (the button's action is then dropped).
    template <class Read, class Held> bool waitRelease(Read read, Held held, bool footSpacing = false)
    {
        // The run stands while the button is held: no step is owed for that
        // time, and the pace starts again after it.
        pacer_.restart();
        const int64_t start = counter();
        for (;;) {
            read();
            if (readFailed())
                return false;
            if (!held())
                return true;
            pump();
            if (footSpacing)
                footRepeatWait();
            if (rv.DisplayCommand == core::CommandExitToEditor || counter() - start >= kReleaseWaitBound)
                return false;
            idle();
        }
    }
    void readJoy() { joyread3(e); }
    int readHand();
    int readFoot(bool spaced);
    void handAction(int code);
    void pollStartWait();
    void pollWaiting();
    bool stopControllers();

    // ---- stages ----
    void autoLoopStartWait();
    Next waitWhileStopped();
    Next scrollPass();
    bool scrollSteps(int speed);
    bool scrollStep(int64_t waitTicks);
    void paceStep();
    void stepSchedule();
    Next betweenSteps();
    void serveRequests();
    Next enterStop(bool endReachedAtStart);
    Next autoLoopRestart();
    Next stopProper();
    Next stopWait(bool& jumped);
    bool textSizeRefused();
    void textSizeChange(bool fromStop);
};

// ---------------------------------------------------------------------------

int Runner::readHand()
{
    in.Button1Pressed = in.Button2Pressed = 0;
    if (rv.ControllerApi == core::WinmmJoystick) {
        joyread(e);
        if (readFailed())
            return 0;
        const uint32_t w = rv.JoystickInfo.wButtons;
        if (w == 1 && st.ControllerButton1Action != 10) {
            if (waitRelease([this] { readJoy(); }, [this] { return rv.JoystickInfo.wButtons == 1; }))
                in.Button1Pressed = 1;
        } else if (w == 2 && st.ControllerButton2Action != 10) {
            if (waitRelease([this] { readJoy(); }, [this] { return rv.JoystickInfo.wButtons == 2; }))
                in.Button2Pressed = 1;
        }
    } else if (rv.ControllerApi == core::DirectInputJoystick) {
        joyread2(e);
        if (readFailed())
            return 0;
        // Both buttons held add up to 0 in eight bits: neither acts.
        const uint8_t sum = uint8_t(in.DirectInputState.rgbButtons[0] + in.DirectInputState.rgbButtons[1]);
        if (sum != 0) {
            if (directButtonDown(in, 0) && st.ControllerButton1Action != 10) {
                if (waitRelease([this] { joyread2(e); }, [this] { return directButtonDown(in, 0); }))
                    in.Button1Pressed = 1;
            } else if (directButtonDown(in, 1) && st.ControllerButton2Action != 10) {
                if (waitRelease([this] { joyread2(e); }, [this] { return directButtonDown(in, 1); }))
                    in.Button2Pressed = 1;
            }
        }
    }
    return in.Button1Pressed ? 1 : in.Button2Pressed ? 2 : 0;
}

int Runner::readFoot(bool spaced)
{
    in.Button1Pressed = in.Button2Pressed = in.Button3Pressed = 0;
    if (rv.ControllerApi == core::WinmmJoystick) {
        joyread3(e);
        if (readFailed())
            return 0;
        const uint32_t w = rv.JoystickInfo.wButtons;
        if (w == 1)
            in.Button1Pressed = 1;
        else if (w == 2)
            in.Button2Pressed = 1;
        else if (w == 3 && waitRelease([this] { readJoy(); }, [this] { return rv.JoystickInfo.wButtons == 3; }))
            in.Button3Pressed = 1;
    } else if (rv.ControllerApi == core::DirectInputJoystick) {
        if (spaced) {
            if (std::llabs(counter() - in.LastFootPollTime) < kFootRepeat)
                return 0;
            in.LastFootPollTime = counter();
        }
        joyread4(e);
        if (readFailed())
            return 0;
        if (directButtonDown(in, 0))
            in.Button1Pressed = 1;
        else if (directButtonDown(in, 1))
            in.Button2Pressed = 1;
        else if (directButtonDown(in, 2) &&
                 waitRelease([this] { joyread4(e); }, [this] { return directButtonDown(in, 2); }))
            in.Button3Pressed = 1;
    }
    return in.Button1Pressed ? 1 : in.Button2Pressed ? 2 : in.Button3Pressed ? 3 : 0;
}

void Runner::handAction(int code)
{
    switch (code) {
    case 0: rv.BookmarkJumpRequest = 1; break;
    case 1: rv.BookmarkJumpRequest = 2; break;
    case 2: SendKey(e, vk::Space); break;
    case 3: SetPositionBarAndRedraw(e, 0); break;
    case 4: SetPositionBarAndRedraw(e, e.VScroll1 ? e.VScroll1->Max() : 0); break;
    case 5: SendKey(e, vk::F10); break;
    case 6: SendKey(e, vk::Escape); break;
    case 7: SendKey(e, vk::B); break;
    default: break; // 8, 9: nothing after the release
    }
}

void Runner::pollStartWait()
{
    if (rv.ControllerApi == core::WinmmJoystick) {
        if (hand())
            joyread(e);
        else
            joyread3(e);
        if (!readFailed() && rv.JoystickInfo.wButtons != 0) {
            waitRelease([this] { readJoy(); }, [this] { return rv.JoystickInfo.wButtons != 0; });
            rv.RunState = core::RunStateRunning;
        }
    } else if (rv.ControllerApi == core::DirectInputJoystick) {
        const bool isHand = hand();
        if (isHand)
            joyread2(e);
        else
            joyread4(e);
        if (!readFailed() && anyDirectDown()) {
            if (isHand)
                waitRelease([this] { joyread2(e); }, [this] { return anyDirectDown(); });
            else
                waitRelease([this] { joyread4(e); }, [this] { return anyDirectDown(); }, true);
            rv.RunState = core::RunStateRunning;
        }
    }
}

void Runner::pollWaiting()
{
    if (rv.ControllerApi == core::WinmmJoystick) {
        if (!hand()) {
            joyread3(e); // a multimedia foot controller cannot start the run here
            return;
        }
        joyread(e);
        if (!readFailed() && rv.JoystickInfo.wButtons != 0 &&
            waitRelease([this] { readJoy(); }, [this] { return rv.JoystickInfo.wButtons != 0; }))
            rv.RunState = core::RunStateRunning;
    } else if (rv.ControllerApi == core::DirectInputJoystick) {
        if (hand()) {
            joyread2(e);
            if (!readFailed() && anyDirectDown() &&
                waitRelease([this] { joyread2(e); }, [this] { return anyDirectDown(); }))
                rv.RunState = core::RunStateRunning;
            return;
        }
        joyread4(e);
        if (readFailed())
            return;
        if (directButtonDown(in, 0)) {
            SendKey(e, vk::Right);
            footRepeatWait();
        } else if (directButtonDown(in, 1)) {
            SendKey(e, vk::Left);
            footRepeatWait();
        } else if (directButtonDown(in, 2) &&
                   waitRelease([this] { joyread4(e); }, [this] { return directButtonDown(in, 2); })) {
            rv.RunState = core::RunStateRunning;
        }
    }
}

bool Runner::stopControllers()
{
    if (rv.ControllerApi == core::NoControllerApi)
        return false;
    if (hand()) {
        const int m = readHand();
        if (fullRange())
            return m != 0; // any button resumes, reversed
        if (m == 1)
            handAction(st.ControllerButton1Action);
        else if (m == 2)
            handAction(st.ControllerButton2Action);
        return false;
    }
    const int m = readFoot(false);
    if (m == 1 || m == 2) {
        SendKey(e, m == 1 ? vk::Right : vk::Left);
        footRepeatWait();
    } else if (m == 3) {
        SendKey(e, vk::Space);
    }
    return false;
}

// ---------------------------------------------------------------------------

void Runner::autoLoopStartWait()
{
    e.clocks.StartWaitTime = timer();
    // Measured on the counter, so midnight cannot stretch or cut the wait.
    const int64_t start = counter();
    while (counter() - start < kStartWait) {
        pump();
        if (rv.DisplayCommand == core::CommandExitToEditor)
            break;
        pollStartWait();
        idle();
    }
    rv.RunState = core::RunStateRunning;
}

Next Runner::waitWhileStopped()
{
    // Only a real pause breaks the pacing schedule: between two steps of a
    // running scroll this passes straight through, and restarting the
    // schedule there would add every pass's own time to each step's wait.
    const bool stopped = rv.RunState != core::RunStateRunning;
    if (stopped) {
        present(true);
        pacer_.restart();
    }
    while (rv.RunState != core::RunStateRunning) {
        if (!e.requests.ScreenBlanked) {
            expireBookmarkIndicator();
            if (rv.RunState == core::RunStateReady)
                e.clocks.ElapsedClockStart = timer();
            pump();
            pollWaiting();
            if (rv.RunState != core::RunStateReady) {
                e.ShowClock(DisplayClock::Elapsed, ElapsedClockText(e));
            }
            for (int i = 0; i < 50; ++i)
                pump();
            if (rv.DisplayCommand == core::CommandExitToEditor)
                return Next::EndOfRun;
            ServeBookmarkJump(e, true);
            e.stats.StepWindowStart = counter();
        }
        pump();
        idle();
        if (e.requests.BlankAfterPause) {
            e.requests.BlankAfterPause = false;
            SendKey(e, vk::F12);
        }
        if (rv.RunState == core::RunStateEnlargeText) {
            e.requests.TextSizeRequest = 1;
            rv.RunState = core::RunStateRunning;
        } else if (rv.RunState == core::RunStateReduceText) {
            e.requests.TextSizeRequest = 2;
            rv.RunState = core::RunStateRunning;
        }
    }
    if (e.requests.TextSizeRequest == 1 || e.requests.TextSizeRequest == 2)
        return Next::TextSize;
    return Next::Step;
}

Next Runner::scrollPass()
{
    const int speed = StepSpeed();
    bool moved = false;
    if (!fullRange()) {
        // The direction follows the side of 128 the speed is on; the screen
        // keeps its content and the next step goes on from the other edge,
        // on a schedule of its own.
        if (e.scroll.ScrollDirection > 0 && speed > 127) {
            rv.ScrollRow = rv.ScrollRow - e.layout.TextAreaHeight + 20;
            pacer_.restart();
            e.scroll.ScrollDirection = -1;
            e.scroll.SignedScrollStep = e.scroll.ScrollDirection * step();
            if (!fullScreen())
                ShowDirectionIndicator(e);
        } else if (e.scroll.ScrollDirection <= 0 && speed < 128) {
            rv.ScrollRow = rv.ScrollRow + e.layout.TextAreaHeight - 20;
            pacer_.restart();
            e.scroll.ScrollDirection = 1;
            e.scroll.SignedScrollStep = e.scroll.ScrollDirection * step();
            if (!fullScreen())
                ShowDirectionIndicator(e);
        }
        if (speed < e.setup.DeadZoneLow || speed > e.setup.DeadZoneHigh) {
            if (scrollSteps(speed))
                return Next::Stop;
            paceStep();
            moved = true;
        } else {
            e.ShowClock(DisplayClock::Elapsed, ElapsedClockText(e));
            expireBookmarkIndicator();
            pump();
        }
    } else if (speed < 244) {
        if (scrollSteps(speed))
            return Next::Stop;
        paceStep();
        expireBookmarkIndicator();
        pump();
        moved = true;
    } else {
        expireBookmarkIndicator();
        pump();
        e.clocks.TimeText = ElapsedClockText(e);
        e.ShowClock(DisplayClock::Elapsed, e.clocks.TimeText);
    }
    if (!moved) {
        // Standing still: show what is still pending and give the processor
        // away.
        pacer_.restart();
        presentPending();
        idle();
    }
    if (rv.DisplayCommand == core::CommandExitToEditor) {
        pump();
        return Next::EndOfRun;
    }
    return betweenSteps();
}

// The step this pass takes and, when the schedule has another due already
// (a late pass), every step due after it, without pumping in between. The
// schedule makes steps owed after a stall of the machine or of the display
// server up gently (StepPacer), so the text never jumps; the first step
// after a stall is shown at once. A pass draws at most a frame's worth of
// steps before it shows them and looks at the keys again, and none while the
// display server has not drawn the frame before. True when the end was
// reached.
bool Runner::scrollSteps(int speed)
{
    // While the display server has not drawn the last frame (it is stopped
    // or held), no step is drawn: frames would only queue for it and reach
    // the screen at once when it wakes. The schedule sees the wait as a
    // stall of the run and makes the rows up gently afterwards.
    if (!e.waitForScreen(frames_.frameTicks()))
        return false;
    const int64_t waitTicks = std::llround(e.speedTable.at(speed) * double(freq()) / 1000.0);
    const int64_t frame = frames_.frameTicks();
    const int64_t passStart = counter();
    const bool stalled = pacer_.scheduled() && passStart - pacer_.deadline() >= frame;
    bool ended = scrollStep(waitTicks);
    while (!ended && pacer_.behind(counter()) && counter() - passStart < frame)
        ended = scrollStep(waitTicks);
    present(stalled);
    return ended;
}

bool Runner::scrollStep(int64_t waitTicks)
{
    const bool forward = e.scroll.ScrollDirection > 0;
    rv.ScrollRow += e.scroll.SignedScrollStep;
    if (forward ? prep.row(rv.ScrollRow).line == 0 : rv.ScrollRow <= 0) {
        pacer_.restart();
        return true;
    }
    duties_.countStep();
    e.stats.LastBlitTime = counter();
    e.StepCopy(forward);
    pacer_.schedule(e.stats.LastBlitTime, waitTicks);
    stepSchedule();
    return false;
}

void Runner::stepSchedule()
{
    // In full screen the clocks are hidden; only the position bar follows.
    if (!fullScreen() || e.stats.StepCounter == StepDuties::kPositionBarStep)
        duties_.dutyOfStep();
}

void Runner::paceStep()
{
    e.stats.StepWaitStart = counter();
    // A drawn step waiting for its frame wakes the wait when the frame comes.
    e.stats.CounterNow = pacer_.wait([this] { pump(); }, [this] { return frames_.nextFrame(); });
}

Next Runner::betweenSteps()
{
    if (rv.ControllerApi != core::NoControllerApi) {
        if (hand()) {
            const int m = readHand();
            if (m == 1) {
                if (fullRange())
                    SendKey(e, vk::Space);
                else
                    handAction(st.ControllerButton1Action);
            } else if (m == 2) {
                if (fullRange()) {
                    if (e.scroll.ScrollDirection > 0)
                        e.requests.ReverseToBackwardRequested = 1;
                    else
                        e.requests.ReverseToForwardRequested = 1;
                } else {
                    handAction(st.ControllerButton2Action);
                }
            }
        } else {
            const int m = readFoot(true);
            if (m == 1)
                SendKey(e, vk::Right);
            else if (m == 2)
                SendKey(e, vk::Left);
            else if (m == 3)
                SendKey(e, vk::Space);
        }
    }
    serveRequests();
    return Next::StateCheck;
}

void Runner::serveRequests()
{
    if (e.requests.ReverseToBackwardRequested + e.requests.ReverseToForwardRequested + rv.BookmarkJumpRequest == 0)
        return;
    // A reversal or a jump redraws the screen: the pace starts again after it.
    pacer_.restart();
    if (e.requests.ReverseToBackwardRequested != 0)
        upchange(e);
    else if (e.requests.ReverseToForwardRequested != 0)
        downchange(e);
    else
        ServeBookmarkJump(e);
}

// ---------------------------------------------------------------------------

Next Runner::enterStop(bool endReachedAtStart)
{
    pacer_.restart();
    if (!endReachedAtStart && rv.ScrollRow > 0 && rv.ScrollRow < prep.RowMapLastRow)
        return Next::Head;
    rv.RunState = core::RunStatePaused;
    focus();
    present(true);
    if (e.scroll.EndReached) {
        focus();
        while (rv.DisplayCommand == core::CommandNone) {
            pump();
            idle();
        }
        return Next::EndOfRun;
    }
    if (st.AutoLooping == 1)
        return autoLoopRestart();
    return stopProper();
}

Next Runner::autoLoopRestart()
{
    rv.RunState = core::RunStateRunning;
    if (e.scroll.ScrollDirection == -1) {
        e.scroll.ScrollDirection = 1;
        e.scroll.SignedScrollStep = step();
    }
    e.clocks.StartWaitTime = timer();
    if (!fullScreen()) {
        if (e.Picture4)
            e.Picture4->show();
        if (e.Picture5)
            e.Picture5->hide();
        if (e.Picture7)
            e.Picture7->hide();
    }
    const int64_t start = counter();
    while (counter() - start < kStartWait) {
        pump();
        if (rv.DisplayCommand == core::CommandExitToEditor)
            return Next::EndOfRun;
        if (rv.ControllerApi == core::WinmmJoystick) {
            if (hand())
                joyread(e);
            else
                joyread3(e);
        } else if (rv.ControllerApi == core::DirectInputJoystick) {
            if (hand())
                joyread2(e);
            else
                joyread4(e);
        }
        idle();
    }
    return Next::FirstScreen;
}

// The wait at the stop, until something ends it: Next::EndOfRun for Esc,
// else Next::Stop with `jumped` set when a bookmark jump redrew the screen.
Next Runner::stopWait(bool& jumped)
{
    for (;;) {
        if (e.requests.ScreenBlanked) {
            pump();
            idle();
            continue;
        }
        expireBookmarkIndicator();
        pump();
        if (rv.DisplayCommand == core::CommandExitToEditor)
            return Next::EndOfRun;
        for (int i = 0; i < 500; ++i)
            pump();
        e.ShowClock(DisplayClock::Elapsed, ElapsedClockText(e));
        if (stopControllers())
            break;
        if (rv.BookmarkJumpRequest != 0) {
            const int request = rv.BookmarkJumpRequest;
            rv.BookmarkJumpRequest = 0;
            if (prep.MarkerCount > 0) {
                // A next-bookmark jump that finds no later mark still ends
                // the stop, but draws nothing: the screen is the stopped one.
                jumped = request == 1 ? JumpToNextBookmark(e) : JumpToPreviousBookmark(e);
                break;
            }
        }
        if (!fullRange()) {
            const int speed = StepSpeed();
            if (e.scroll.ScrollDirection > 0 ? speed > e.setup.DeadZoneHigh : speed < e.setup.DeadZoneLow)
                break;
        }
        if (rv.RunState != e.requests.StopEntryRunState)
            break;
        pump();
        idle();
    }
    return Next::Stop;
}

Next Runner::stopProper()
{
    e.requests.StopEntryRunState = rv.RunState;
    // While stopped ScrollRow lies one step past the row last drawn; a jump
    // redraws the screen and leaves it on the row drawn at the edge instead.
    bool jumped = false;
    for (;;) {
        const Next waited = stopWait(jumped);
        if (waited != Next::Stop)
            return waited;
        if (rv.RunState == core::RunStateEnlargeText) {
            e.requests.TextSizeRequest = 1;
            rv.RunState = core::RunStatePaused;
        } else if (rv.RunState == core::RunStateReduceText) {
            e.requests.TextSizeRequest = 2;
            rv.RunState = core::RunStatePaused;
        }
        if (e.requests.TextSizeRequest != 1 && e.requests.TextSizeRequest != 2)
            break;
        if (!textSizeRefused())
            return Next::TextSizeFromStop;
        // Refused: the stop goes on as before the key.
        rv.RunState = e.requests.StopEntryRunState;
    }
    e.scroll.ScrollDirection = -e.scroll.ScrollDirection;
    const int m = jumped ? e.layout.TextAreaHeight - 20
                         : (step() == 1 ? e.layout.TextAreaHeight - 19 : e.layout.TextAreaHeight - 18);
    rv.ScrollRow += e.scroll.ScrollDirection == -1 ? -m : m;
    e.scroll.SignedScrollStep = e.scroll.ScrollDirection * step();
    if (!fullScreen()) {
        ShowDirectionIndicator(e);
    }
    e.requests.ReverseToBackwardRequested = 0;
    e.requests.ReverseToForwardRequested = 0;
    rv.RunState = core::RunStateRunning;
    return Next::StartOfLoop;
}

// ---------------------------------------------------------------------------

// A step that would take the script past what the control can lay out or
// a display can prepare is refused before anything changes: the size stays,
// and the request is dropped.
bool Runner::textSizeRefused()
{
    const int request = e.requests.TextSizeRequest;
    if (!e.rtb1 || textSizeStepFits(*e.rtb1, request == 1 ? 1 : -1))
        return false;
    e.requests.TextSizeRequest = 0;
    return true;
}

void Runner::textSizeChange(bool fromStop)
{
    const int request = e.requests.TextSizeRequest;
    core::showStatus(fromStop       ? QStringLiteral("Resizing Prompter Text")
                     : request == 1 ? QStringLiteral("Enlarging Text Size")
                                    : QStringLiteral("Reducing Text Size"));
    if (e.rtb1)
        stepFontSizes(*e.rtb1->document(), request == 1 ? 1 : -1);
    e.requests.TextSizeRequest = 0;
    if (e.rtb1)
        e.rtb1->setZoom(roundHalfEven(rv.LayoutScaleX * 10), 10);
    rv.RunStartMode = 1;
    const int line = e.VScroll1 ? e.VScroll1->Value() : 0;
    rv.DisplayStartLine = line;
    rv.StartLine = line;
    e.requests.ResizeRestart = true;
}

RunExit Runner::run()
{
    Next next = e.scroll.EndReached ? Next::StopEndReached : Next::StartWait;
    for (;;) {
        switch (next) {
        case Next::StartWait:
            if (st.AutoLooping == 1)
                autoLoopStartWait();
            e.clocks.ElapsedClockStart = timer();
            next = rv.DisplayCommand == core::CommandExitToEditor ? Next::EndOfRun : Next::StartOfLoop;
            break;
        case Next::StartOfLoop:
            e.stats.StepCounter = -1;
            next = Next::Head;
            break;
        case Next::Head:
            e.stats.StepWindowStart = counter();
            next = Next::StateCheck;
            break;
        case Next::StateCheck: next = waitWhileStopped(); break;
        case Next::Step: next = scrollPass(); break;
        case Next::Stop: next = enterStop(false); break;
        case Next::StopEndReached: next = enterStop(true); break;
        case Next::FirstScreen:
            if (!e.FillFirstScreen()) {
                next = Next::StopEndReached;
            } else {
                e.BuildSpeedTable();
                next = Next::StartWait;
            }
            break;
        case Next::TextSize:
            if (textSizeRefused()) {
                // The run goes on as it stood when the key came.
                rv.RunState = e.requests.RunStateBeforeTextSize;
                next = Next::StateCheck;
                break;
            }
            textSizeChange(false);
            return RunExit::TextSizeChange;
        case Next::TextSizeFromStop: textSizeChange(true); return RunExit::TextSizeChange;
        case Next::EndOfRun: present(true); return RunExit::EndOfRun;
        }
    }
}

} // namespace

RunExit RunLoop(DisplayEngine& e)
{
    const platform::PacingTimerSlack tightTimers;
    // The window shell normally installs the input handlers at load; a shell
    // that did not gets them here, with the cue arrow drawn once.
    if (!e.eventHandler) {
        installDisplayInput(e);
        e.ArrowChanged();
    }
    platform::FormBase* form = e.window ? dynamic_cast<platform::FormBase*>(e.window) : nullptr;
    if (form) {
        platform::FormBase::BusyGuard busy(form);
        return Runner(e).run();
    }
    return Runner(e).run();
}

} // namespace display
