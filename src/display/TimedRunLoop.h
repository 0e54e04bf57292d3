#pragma once
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>

#include "display/OneAtATime.h"
#include "display/StepDuties.h"
#include "display/TimedPacing.h"

class QAbstractButton;
class QLabel;
class QScrollBar;
class QWidget;

namespace display {

class DisplayEngine;

// The controls of a timed display that its run drives besides the engine's.
struct TimedControls {
    QAbstractButton* Command1 = nullptr; // Start / Reset: its caption is the run's state
    QScrollBar* HScroll1 = nullptr;      // the duration bar, 10..3599 s
    QLabel* Label3 = nullptr;            // the duration read-out
    // What full screen hides, in the order it hides them.
    QList<QWidget*> panel;
    // With a Reset button of its own (a display whose buttons carry pictures
    // instead of captions), Command1 is Start only and AwaitingStart says
    // which of the two is on offer.
    QAbstractButton* Command2 = nullptr;
    // Draws the duration read-out instead of Label3 (a mirrored picture).
    std::function<void(const QString&)> showDuration;
    // The end of a run shows the elapsed time without keeping it in
    // TimeText (the next run's first remaining clock then shows what the
    // step duties last worked out).
    bool endKeepsTimeText = false;
};

// The duration read-out: minutes × 100 + seconds shown as "00:00".
QString DurationText(int seconds);

// The run of a timed display: the script goes forward only, paced so that
// its last row arrives when the chosen duration has run out, with Start /
// Reset, the duration bar and the clocks; no speed, pause, jumps or
// blanking. It stands on the engine for the first screen (with the timed
// kinds' blank lead-in), the line picture, the step copies, the talent
// window and the clocks, and on TimedPacing for the pace.
//
// One cycle: the first screen; the timing set-up; waiting until a start (the
// Start button, Space, a press on the text area, a controller button
// released); the steps until the end of the script, a reset or an exit; at
// the end of the script, waiting for Reset or Exit. A reset goes back to the
// first screen; an exit (Esc, Exit) returns from run().
//
// The rows shown come from the clock: each pass draws every step that is
// due and presents once; after a stall of the machine or the display server
// the rest of the run is planned again over the time left, so the end holds
// and nothing jumps (TimedPacing::catchUp). Passes come at most once a frame
// of the operator's screen, and exit, reset and a new duration end a wait
// at once.
class TimedRun {
public:
    TimedRun(DisplayEngine& e, TimedControls controls);
    TimedRun(const TimedRun&) = delete;
    TimedRun& operator=(const TimedRun&) = delete;

    // The whole cycle, until the operator leaves (DisplayCommand 1).
    void run();

    // ---- handlers the window connects ----
    // The Start/Reset rule: the Start button, Space, F23 and a press on the
    // text area. "Start": the caption becomes "Reset", the duration bar
    // hides and the run starts; "Reset": a reset is asked for.
    void StartReset();
    // The Reset button of a display with separate Start and Reset buttons:
    // asks for a reset (the focus stays where it is).
    void ResetClicked();
    // The duration bar's change and scroll: the new duration, its read-out,
    // and a new plan from the rows left when a run is going on.
    void DurationChanged(int seconds);
    // The timed displays' keys: the ShuttleXpress remap, Esc, Space (and
    // F23), F9 (cue arrow) and F10 (full screen); every other key only
    // keeps the focus on the text area. key and shift are in/out as for
    // the other displays (a consumed key becomes 0).
    void KeyCommand(int& key, int& shift);
    // F10's toggle of the control strip. A toggle asked for while one is
    // under way (its pumps let keys in) runs after it, never inside it.
    void ToggleFullScreen();

    // True while Start is on offer: Command1's caption reads "Start", or,
    // with separate buttons, AwaitingStart is 1.
    bool captionIsStart() const;
    // 1 while the Start button is on offer, 0 while Reset is (separate
    // buttons only; set at every cycle top).
    int AwaitingStart = 1;
    bool running() const { return running_; }
    // True while the run waits for a start (the ready state).
    bool waitingForStart() const { return waiting_; }

    TimedPacing pacing;
    // Counter reading at which the script's last row was presented, -1
    // before (benchmarks and tests read it).
    int64_t lastRowShownTick = -1;
    // Hook for tests: a run's every pass (after its drawing) calls it.
    std::function<void()> afterPass;

private:
    enum class Outcome { Start, Reset, Exit, Ended };

    void setCaption(bool start);
    void showDuration(const QString& text);
    void showDurationBar(bool show);
    void timingSetUp();
    Outcome waitForStart();
    Outcome waitingPasses();
    bool pollController();
    Outcome runSteps();
    void takeStep();
    bool atEnd() const;
    Outcome endBlock(bool resetAsked);
    void present();
    void focusTextArea();
    int64_t rowsLeft() const;

    DisplayEngine& e;
    TimedControls c;
    // The bar never goes above the first line; there is no duty on step 60.
    StepDuties duties_;
    bool running_ = false;
    bool waiting_ = false;
    bool planChanged_ = false;
    void toggleFullScreenOnce();
    OneAtATime fullScreenToggles_;
};

} // namespace display
