#pragma once
#include <QString>
#include <cstdint>
#include <vector>

#include "platform/Joystick.h"

namespace platform {
class RichTextBox;
}

namespace core {

// RunState values.
enum RunStateValue : int {
    RunStateRunning = 0,
    RunStatePaused = 1,
    RunStateReady = 3,
    RunStateEnlargeText = 10, // the ] key asks the run for a larger text
    RunStateReduceText = 11,  // the [ key asks for a smaller one
};
// DisplayCommand values.
enum DisplayCommandValue : int {
    CommandNone = 0,
    CommandExitToEditor = 1,
    CommandReset = 3, // the timed displays' Reset
};
// ControllerApi values: how the hand or foot controller is read.
enum ControllerApiValue : int {
    NoControllerApi = 0,
    WinmmJoystick = 1,       // the multimedia joystick interface
    DirectInputJoystick = 2, // the DirectInput-style device
};

// One script of a joined run order: where its characters stand in the run
// order's text (the separator in front of it excluded) and where it came from.
struct RunOrderSegment {
    int start = 0;           // character index in MainBox
    int length = 0;          // characters of the script
    QString entry;           // the display-order entry as shown ("STORY 1.RTF", "CURRENT EDITOR TEXT")
    QString path;            // the script file; empty for the editor's text
    bool editorText = false; // the editor's text as it was when the run order started
};

// The shared values of a prompter run and of the windows that talk to each
// other through them. One instance, reached by run(); tests reset it.
// Add a field here (with a comment) rather than a global of your own.
struct RunValues {
    // ---- run ----
    int StartLine = 0;           // where a run starts (0-based line)
    int StopLine = 0;            // line at the top of the screen when the run stopped
    int RunState = 3;            // 0 running, 1 paused, 3 ready, 10/11 text-size requests
    int DisplayCommand = 0;      // 0 none, 1 exit, 3 reset
    int BookmarkJumpRequest = 0; // 0 none, 1 next, 2 previous
    int ScrollRow = 0;           // the display's current row in RowMap
    int SuppressEditorEvents = 0;
    bool PrompterRunning = false;
    QString ScriptRtf;      // RTF handed to a display
    int ControllerApi = 0;  // 0 none, 1 multimedia joystick, 2 DirectInput
    int DisplayOpen = 0;    // 1 while a display window's run is on the stack
    int PrintLineStart = 0; // first line printed; a run puts a negative value back to 0
    // Set to 1 by a display that ended without running (e.g. "Display 2 Not
    // Available"); the editor then keeps its caret. Cleared before each load.
    int DisplayEndedAtOnce = 0;
    // Set by the executable when another copy of the program holds the
    // instance lock; the splash then ends the program at once.
    bool AnotherInstanceRunning = false;
    // Joystick services (module3): the last multimedia reading, its status
    // (0 = success), and 1 once AcquireDirectInputJoystick readied a device.
    platform::JoystickInfo JoystickInfo;
    int JoyGetPosResult = 0;
    int DirectInputJoystickReady = 0;

    // ---- run order ----
    // The joined run-order text: the run-order window's hidden rich-text box
    // `MainBox`, the script source of the run-order displays (Form25 to
    // Form28). The run order sets it, with the segments, just before it
    // loads one of them; the display hides the run-order window and the
    // editor at its start and shows the editor at its end, and the run order
    // shows its own window again once the display's load has returned.
    platform::RichTextBox* MainBox = nullptr;
    // The scripts of MainBox in display order.
    std::vector<RunOrderSegment> RunOrderSegments;

    // ---- preparation inputs ----
    int PreparingDisplayKind = 0; // 1 Form4, 2 Form20, 3 Form21, 4 Form22, 11-14 run-order twins
    int LineCount = 0;
    double LineHeightFactor = 1.0;
    double FontScaleFactor = 1.0;

    // ---- screen and layout ----
    float ScreenWidthPx = 1920;
    float ScreenHeightPx = 1080;
    double LayoutScaleX = 3.0;
    double LayoutScaleY = 2.25;
    int ScreenBitsPerPixel = 32;
    int HighColorScreen = 0;
    QString ProgramFolder; // the executable's folder, ending with "/"

    // GetMonitorRect's out values.
    int MonitorLeft = 0;
    int MonitorTop = 0;
    int MonitorWidth = 0;
    int MonitorHeight = 0;
    // Monitor 2's rectangle in pixels, where a talent window places itself
    // (set by the display just before it loads the talent window).
    int TalentDisplayLeft = 0;
    int TalentDisplayTop = 0;
    int TalentDisplayWidth = 0;
    int TalentDisplayHeight = 0;

    // ---- dialogs ----
    int DialogDone = 0;
    int LastAnswer = 0;     // 6 Yes, 7 No, 2 Cancel
    int BookmarkAnswer = 0; // the mirrored bookmark question: 1 Yes, 0 No
    int NoticeClosed = 1;
    QString LastSearchText; // last text searched anywhere (display or editor)
    // Search protocol between a find dialog and its caller: the dialog's text
    // when a search button was pressed (empty = the dialog was left) and what
    // was asked (1 find next, -1 find previous; the editor adds its own codes).
    QString SearchRequestText;
    int SearchAction = 0;
    // The program-wide loop counter; the controller setup dialog also reads
    // 1 in it as its exit request.
    double SharedLoopCounter = 0;
    // 1 once the joystick calibration tool was started from the controller
    // setup dialog, until the restart notice (or a choice that makes it moot)
    // clears it. Outlives the dialog's window.
    int CalibrationStarted = 0;
    // 1 when ControllerType is 20 or 21 (controllers that act as a mouse).
    int TriggerOrWirelessController = 0;
    // Scratch result of the last joystick read or count.
    double JoystickReadResult = 0;

    // ---- editor ----
    // Start values of the next prompter run: RunStartMode 0 starts from the
    // first line, 1 from StartLine; DisplayStartLine holds the same line.
    int DisplayStartLine = 0;
    int RunStartMode = 0;
    // The colour slot the colour editor works on (1..24; 99 after a save,
    // 0 after leaving without saving).
    int EditedColorSlot = 0;
    // Left by the last undo or redo step for the editor's view restore: the
    // step's first visible line and the caret read back after it.
    int UndoRestoredTopLine = 0;
    int UndoRestoredCaret = 0;

    // ---- script files and printing ----
    // The printing-options dialog's answer: 0 nothing, 1 story rundown,
    // 2 the text (all of it, or the selection).
    int PrintChoice = 0;

    // ---- appearance switches (ClsAppearanceEffects) ----
    // The program's own rendering switches; the desktop's are never touched.
    // Displays draw text without antialiasing while FontSmoothing is false.
    struct AppearanceSwitches {
        bool DropShadows = true;
        bool DragFullWindows = true;
        bool FontSmoothing = true;
        int FontSmoothingType = 2;
        bool MinRestoreAnimations = true;
        bool MenuAnimation = true;
        bool CursorShadow = true;
        bool MenuFade = true;
        bool KeyboardCues = false;
        bool UIEffects = true;
        bool Refuse = false; // tests: every operation fails
    } Appearance;
};

RunValues& run();
void resetRunValues();

} // namespace core
