#pragma once
#include <QString>
#include <cstdint>

namespace core {

// The shared values of a prompter run and of the windows that talk to each
// other through them. One instance, reached by run(); tests reset it.
// Add a field here (with a comment) rather than a global of your own.
struct RunValues {
    // ---- run ----
    int StartLine = 0;          // where a run starts (0-based line)
    int StopLine = 0;           // line at the top of the screen when the run stopped
    int RunState = 3;           // 0 running, 1 paused, 3 ready, 10/11 text-size requests
    int DisplayCommand = 0;     // 0 none, 1 exit, 3 reset
    int BookmarkJumpRequest = 0; // 0 none, 1 next, 2 previous
    int ScrollRow = 0;          // the display's current row in RowMap
    int SuppressEditorEvents = 0;
    bool PrompterRunning = false;
    QString ScriptRtf;          // RTF handed to a display
    int ControllerApi = 0;      // 0 none, 1 multimedia joystick, 2 DirectInput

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
    QString ProgramFolder;      // the executable's folder, ending with "/"

    // GetMonitorRect's out values.
    int MonitorLeft = 0;
    int MonitorTop = 0;
    int MonitorWidth = 0;
    int MonitorHeight = 0;

    // ---- dialogs ----
    int DialogDone = 0;
    int LastAnswer = 0;         // 6 Yes, 7 No, 2 Cancel
    int NoticeClosed = 1;
    QString LastSearchText;     // last text searched anywhere (display or editor)
};

RunValues& run();
void resetRunValues();

} // namespace core
