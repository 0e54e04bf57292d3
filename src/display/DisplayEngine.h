#pragma once
#include "display/DisplayProfile.h"
#include "display/Preparation.h"
#include "display/ScrollSurface.h"
#include "display/SpeedTable.h"
#include "display/TalentWindow.h"
#include "platform/Picture.h"
#include "platform/ScreenTransport.h"
#include <QColor>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QEvent;
class QLabel;
class QObject;
class QWidget;

namespace platform {
class FlatScrollBar;
class LineRenderer;
class RichTextBox;
class UpDown;
}

namespace display {

// The two clocks of a display; how they are drawn is the window's (labels,
// or mirrored pictures).
enum class DisplayClock { Elapsed, Remaining };

// How a run loop hands back to the display window.
enum class RunExit {
    EndOfRun,       // DisplayCommand was 1: go to the end of the run
    TextSizeChange, // ResizeRestart is set: prepare and lay out again
};

class DisplayEngine;
class DisplayWindow;
class StepDuties;

// The run's clocks: what the elapsed and remaining clocks are worked out
// from.
struct RunClocks {
    int64_t CounterFrequency = 0; // counter counts a second the step times are measured in
    double ElapsedClockStart = 0; // time of day the elapsed clock counts from
    double StartWaitTime = 0;     // time of day the auto-loop's start wait began
    QString TimeText;             // clock text worked out on one step, shown on a later one
};

// What the scroll steps measure about themselves: the 91-step cycle of the
// step duties and the time one step takes.
class StepStats {
public:
    int StepCounter = 0;         // step of the duty cycle, 0 to 90 (-1 before the first)
    int64_t StepWindowStart = 0; // counter reading at the start of the present 91-step window
    double StepSeconds = 0;      // time of one step in seconds, measured over the last window
    int64_t LastBlitTime = 0;    // counter reading of the last step copy
    int64_t StepWaitStart = 0;   // counter reading when the untimed loop's pacing wait began
    int64_t CounterNow = 0;      // counter reading at the end of the last pacing wait or window
};

// What the keys, the mouse and the controllers ask of the run (and the run
// of the window: a new preparation), left for whoever serves it next.
struct InputRequests {
    // Turn round at the next pass (1 asked, 0 not). Left int: the loop adds
    // them to BookmarkJumpRequest to see whether anything is asked.
    int ReverseToForwardRequested = 0;
    int ReverseToBackwardRequested = 0;
    int TextSizeRequest = 0;        // 0 none, 1 enlarge, 2 reduce
    int RunStateBeforeTextSize = 0; // RunState when ] or [ came: a refused step goes back to it
    bool ResizeRestart = false;     // a text-size change asks for a new preparation and first screen
    bool ScreenBlanked = false;     // the operator blanked the screen (F12): the run holds
    bool BlankAfterPause = false;   // blank the screen once the pause has begun
    // RunState when the stop began; the keys and the mouse set 99 so that a
    // stopped run leaves its stop.
    int StopEntryRunState = 0;
};

// Where the run stands and which way it goes.
class ScrollState {
public:
    int ScrollDirection = 1;  // 1 forward, -1 backward
    int SignedScrollStep = 1; // rows a step moves ScrollRow: ScrollDirection x ScrollStepPixels
    bool EndReached = false;  // the script ended on the screen: the run waits at its end
    // True while the engine sets the position bar itself: its change
    // handler then only keeps the focus instead of redrawing.
    bool SuppressScrollEvent() const { return SuppressScrollEvent_; }
    // The bar's line next to the top row in the present direction, as
    // findline left it (the bookmark jumps search from it).
    int NeighbourLine() const { return NeighbourLine_; }

private:
    friend class DisplayEngine; // sets the position bar
    friend int findline(DisplayEngine& e);
    bool SuppressScrollEvent_ = false;
    int NeighbourLine_ = 0;
};

// Values the window's set-up and each preparation pass fix for the run.
class RunSetup {
public:
    int ScriptLineCount = 0;                  // display lines of the prepared script
    int RunStartLine = 0;                     // line the run starts from (0: the top)
    int DeadZoneLow = 120;                    // split-range speeds from DeadZoneLow ...
    int DeadZoneHigh = 136;                   // ... to DeadZoneHigh stand still
    bool DisplayReady = false;                // the window is set up: the keys that wait for it act
    bool TriggerOrWirelessController = false; // the controller drives the mouse (trigger or wireless)
};

// Where the text area and the control strip are on the screen.
class DisplayLayout {
public:
    int TextAreaHeight = 0;   // text area (Picture1) height in pixels
    int TextAreaWidth = 0;    // text area width in pixels
    double LayoutOffsetX = 0; // control strip's origin x
    double LayoutOffsetY = 0; // control strip's origin y
    int TextColumnLeft = 0;   // margin left of the text column, from the window's text-area placement
    // Smallest font size fitted to the screen in this run; never grows.
    int FittedFontSize() const { return FittedFontSize_; }

private:
    friend class DisplayWindow; // fits the fonts
    int FittedFontSize_ = 0;
};

// The line picture (Picture2): which script line it holds and how it is
// drawn and copied.
class LinePicture {
public:
    int LinePictureHeight = 0;            // height of the line picture (the present row's line)
    int LastRenderedLine = -1;            // 0-based line now in the line picture
    int LineOffsetX = 0;                  // source x of strips in the line picture
    int CentreOffsetX = 0;                // LineOffsetX of a centred script
    int ScriptAlignment = 0;              // 0 left, 1 centred, 2 right
    QColor LineImageBackColor{Qt::black}; // the line picture's back colour
    // Where the drawing of a line leaves the script's caret: on the last
    // character of the line drawn last (on its first for an empty or
    // story-break line). Display find searches on from there.
    int RenderedLineCaret() const { return RenderedLineCaret_; }

private:
    friend class DisplayEngine; // draws the lines
    int RenderedLineCaret_ = 0;
};

// What the mouse and controller handlers keep between events and the
// window's set-up resets (the input side's own memory is in DisplayInput).
struct InputValues {
    bool SkipNextMouseMove = false; // ignore the next text-area mouse move (one the program caused)
    int DragAnchorX = 0;            // where the present drag began (0: none yet)
    int DragAnchorY = 0;            // the same in y
    int AxisMaxSeen = 0;            // largest controller axis reading so far
    int AxisMinSeen = 0;            // smallest controller axis reading so far
    int JoystickReadResult = 0;     // result of the last multimedia joystick read (0: read)
    int PreviousSpeed = 0;          // speed before the last controller read
};

// The bookmarks the B key adds during this run.
struct RunBookmarks {
    int NewBookmarkCount = 0; // bookmarks added this run
    // Character positions in the script of the bookmarks added this run, in
    // the order of adding (the end of the run inserts the marks there).
    std::vector<int> NewBookmarkChars;
    double BookmarkShownTime = 0; // time of day the bookmark indicator was shown (0: hidden)
};

// One prompter run's surfaces and values, and the operations every display
// window shares. The window shell creates the widgets and sets the pointers;
// the engine draws into the Picture surfaces and never shows anything
// itself. Values are named as the rest of the program names them.
//
// Text-area geometry: script rows are shown from y = 10 to
// TextAreaHeight - 10; the top and bottom 10 rows are a margin that the step
// copies leave out. Use the TextArea* methods below rather than poking
// Picture1's image, so the text area can change representation.
class DisplayEngine {
public:
    DisplayEngine();
    ~DisplayEngine();
    DisplayEngine(const DisplayEngine&) = delete;
    DisplayEngine& operator=(const DisplayEngine&) = delete;

    DisplayProfile profile;

    // ---- controls (owned by the window shell) ----
    QWidget* window = nullptr;
    ScrollSurface* Picture1 = nullptr;      // text area
    platform::Picture* Picture2 = nullptr;  // line picture (hidden, screen wide)
    platform::Picture* Picture3 = nullptr;  // cue strip left of the text area
    platform::Picture* Picture4 = nullptr;  // forward indicator
    platform::Picture* Picture5 = nullptr;  // backward indicator
    platform::Picture* Picture6 = nullptr;  // speed bar
    platform::Picture* Picture7 = nullptr;  // bookmark indicator
    platform::Picture* Picture8 = nullptr;  // full-range speed-bar picture (hidden)
    platform::Picture* Picture9 = nullptr;  // split-range speed-bar picture (hidden)
    platform::Picture* Picture10 = nullptr; // text area while blanked (hidden)
    QLabel* Image1 = nullptr;               // speed-bar thumb
    QLabel* Label1 = nullptr;               // elapsed clock
    QLabel* Label4 = nullptr;               // remaining clock
    QLabel* Label5 = nullptr;               // "Remaining:"
    QLabel* Label6 = nullptr;               // "Elapsed:"
    QAbstractButton* Command3 = nullptr;    // Exit
    // The operator's panel: hidden in full screen and while the screen is
    // blanked, shown again after. Empty means the standard panel (panel()).
    std::vector<QWidget*> PanelWidgets;
    // PanelWidgets, or when it is empty the standard panel: Command3,
    // Picture6, Label1, Label4, Label5, Label6, VScroll1 and Vscroll2.
    std::vector<QWidget*> panel() const;
    platform::FlatScrollBar* VScroll1 = nullptr; // position bar, Value = 0-based top line
    platform::UpDown* Vscroll2 = nullptr;        // cue-arrow up-down: Min (bottom) .. 0 (top)
    platform::RichTextBox* rtb1 = nullptr;       // the script source (editor or run order)
    platform::RichTextBox* rtb2 = nullptr;       // scaled working copy (hidden)
    platform::RichTextBox* RTB3 = nullptr;       // one-line copy (hidden)
    TalentWindow* talent = nullptr;              // SpeakerScript / SpeakerScriptM, or none

    // ---- values of the run, by concern ----
    RunClocks clocks;        // what the clocks are worked out from
    StepStats stats;         // duty-cycle step and measured step time
    InputRequests requests;  // what input asks of the run, served at its next pass
    ScrollState scroll;      // direction, step and end of the run
    RunSetup setup;          // fixed by the set-up and each preparation pass
    DisplayLayout layout;    // text area and control strip on the screen
    LinePicture linePicture; // the line picture and how its strips are copied
    InputValues input;       // what the mouse and controller handlers keep
    RunBookmarks bookmarks;  // bookmarks added this run
    SpeedTable speedTable;   // the step wait of every speed, built for each first screen

    // ---- hooks the input side installs ----
    // Events of Picture1, Picture6, VScroll1, Vscroll2 and the window go here
    // first (return true to consume). Exit's mouse-down is handled by the shell.
    std::function<bool(QObject*, QEvent*)> eventHandler;
    // Called when VScroll1's value changes. When empty the engine does the
    // standard change handling (focus while SuppressScrollEvent is set,
    // otherwise RedrawFromPositionBar).
    std::function<void()> positionBarChanged;
    // The cue-arrow up-down's change handler (draws the arrow at its value
    // and copies Picture3 to the talent window). When empty the engine only
    // copies Picture3 to the talent window.
    std::function<void()> arrowChanged;
    // Shows a clock's text. When empty the engine writes it into Label1
    // (elapsed) or Label4 (remaining).
    std::function<void(DisplayClock, const QString&)> showClock;

    // Shows a clock's text through showClock, or in its label (where an
    // unchanged text is not set again).
    void ShowClock(DisplayClock which, const QString& text);

    // ---- geometry helpers ----
    bool hasTalent() const { return talent != nullptr; }
    // Primary screen width in pixels.
    int screenWidthPx() const;
    int textBottomStripY() const { return layout.TextAreaHeight - 9 - scrollStepPixels(); }
    int scrollStepPixels() const;

    // ---- first screen and speed table ----
    // Speed values at display load (step size, full-range speed fold, clamp).
    void InitSpeedValues();
    // Places the speed-bar thumb for ScrollSpeed.
    void PlaceSpeedThumb();
    // Dead-zone bounds and position-bar range for a preparation pass.
    void PreparePassValues();
    // Draws the first screenful (or, for a start line, has the position bar
    // redraw from that line). Returns false when the script ended within the
    // first screen: EndReached is then set and the run goes to the end stop.
    bool FillFirstScreen();
    void BuildSpeedTable();

    // ---- line picture and renderer ----
    // Gives the line picture (and the talent's) height h and the paragraph
    // record the matching line spacing.
    void SetLinePictureHeight(int h);
    // Draws 1-based script line L into the line picture (and the talent's).
    void RenderLine(int L);
    // Ensures the line picture holds the line of `row` at the row's height
    // (the work shared by the first screen, the redraw and the scroll step).
    void PrepareLineForRow(int row);

    // ---- text area (Picture1) ----
    void ClearTextArea();
    // The step's self-copy: forward moves rows up by the step, backward down.
    void TextAreaSelfCopy(bool forward);
    // One scroll step's drawing, for any run loop: the text area (and the
    // talent's) moves by the step, then the strip of row ScrollRow comes in
    // at the bottom edge (forward) or the top edge (backward). Pacing and
    // presentation are the loop's (StepPacer, FramePresenter).
    void StepCopy(bool forward);
    // Shows what the steps drew on the operator's and the talent's text
    // areas, and marks the frame for screenTakenLastFrame().
    void PresentTextAreas();
    // Whether the display server has drawn the last frame shown. A run
    // draws no step while it has not: the screen would show the frames
    // waiting for it all at once when it catches up, so the run stands as
    // in a stall of its own and its pacing makes the rows up gently after.
    // Never waits; always true off X.
    bool screenTakenLastFrame();
    // The wait of a run whose last frame the display server has not drawn:
    // true at once when it has. Otherwise the processor is given away in the
    // event loop (input ends the idling at once) and the answer is false.
    // The idling doubles from a millisecond up to `frameTicks` while the
    // frame stays missing, and up to four frames once it has been missing a
    // quarter of a second: a short hold is seen within a frame of its end,
    // and a stopped server costs about fifteen wake-ups a second, in which
    // the run still reads its controllers.
    bool waitForScreen(int64_t frameTicks);
    // Copies the strip of row ScrollRow from the line picture to y.
    void StripToTextArea(int destY);
    void StripToTextArea(int row, int destY, int height);
    // Clears Picture1 and draws the screen from `startRow` down. Returns
    // false when a row past the script's end was met (the screen is partly
    // drawn).
    bool DrawScreenFromRow(int startRow);
    // The position bar's redraw from its line (VScroll1.Value + 1).
    void RedrawFromPositionBar();
    // Sets the position bar's value without running the redraw.
    void SetPositionBarSilently(int value);
    // Sets the position bar's value and lets its change handler run.
    void SetPositionBar(int value);
    // VScroll1's change handler (the shell connects the bar's Change here).
    void onPositionBarChange();

    // ---- talent window operations (nothing without a talent window) ----
    void TalentFillStrip();
    void TalentBottomStrip();
    void TalentTopStrip();
    void TalentFillRow();
    void TalentScrollUp();
    void TalentScrollDown();
    // Copies the whole text area / cue strip to the talent window.
    void CopyTextAreaToTalent();
    void CopyCueStripToTalent();
    // Runs the cue-arrow up-down's change handling (Vscroll2's Change).
    void ArrowChanged();

    // ---- bookmarks and the end of the run ----
    // The 1-based line at the top of the text in the present direction
    // (without the end-of-script case); 0 when the row is outside RowMap.
    // `ok` tells whether the row existed.
    int TopRowLine(bool* ok = nullptr) const;
    // The B key's bookmark: refused while AutoLooping, when MarkerCount is
    // 998 or more, or NewBookmarkLines is full. Stores StopLine. Returns true
    // when a bookmark was added.
    bool AddBookmarkAtTop();
    // After a new preparation (text-size change): puts this run's bookmarks
    // back into MarkerLines and NewBookmarkLines on their lines of the new
    // layout.
    void RestoreNewBookmarks();
    // StopLine for the end of the run (top row's line, clamped).
    void ComputeStopLine();

    // Time of day as the clocks read it.
    static double timer();

private:
    std::unique_ptr<platform::LineRenderer> renderer_;
    platform::ScreenFence screenFence_;
    int64_t screenLook_ = 0;      // the last idling of waitForScreen, in counts; 0: none yet
    int64_t screenWaitStart_ = 0; // when waitForScreen began to wait
};

// The run loop, defined with the run loop (display/RunLoop.cpp): from the
// start wait (or, when EndReached is set after FillFirstScreen, straight into
// the stop at the end of the script) until the run ends or a text-size
// change asks for a new preparation.
RunExit RunLoop(DisplayEngine& e);

} // namespace display
