#pragma once
#include <QObject>
#include <array>
#include <cstdint>
#include <vector>

#include "display/OneAtATime.h"
#include "platform/Joystick.h"

class QEvent;
class QMouseEvent;

namespace display {

class DisplayEngine;

// The input side of a display window: what its speed bar, wheel, mouse and
// controllers keep between events. One per display window (a child object of
// the window, so it lives exactly as long as the window object); the run
// loop and the handlers reach it through inputOf().
class DisplayInput : public QObject {
    Q_OBJECT
public:
    explicit DisplayInput(DisplayEngine& e, QObject* parent);

    DisplayEngine& engine;

    // Last five speeds computed from the controller axis, oldest first. Not
    // cleared at the start of a run.
    std::array<int16_t, 5> SpeedHistory{};
    int RawAxisValue = 0;
    platform::DirectInputState DirectInputState;
    bool DirectInputReadOk = true; // the last poll answered
    double LastSpeedKeyTime = 0;   // ms clock of the last F13/F14, 0 before the first
    int ThumbDragStartX = 0;       // pixels
    // Button markers of one controller reading.
    int Button1Pressed = 0, Button2Pressed = 0, Button3Pressed = 0;
    // Counter reading of the last DirectInput poll of the foot controller.
    int64_t LastFootPollTime = 0;
    // Full-screen toggles, one at a time (a toggle pumps events between its
    // moves).
    OneAtATime FullScreenToggles;

    // Routes one event of the display's controls (installed as the engine's
    // event handler). Returns true when consumed.
    bool handleEvent(QObject* o, QEvent* ev);
};

// Creates (once) the input object of e's window and installs the engine's
// event, position-bar and cue-arrow hooks. The window shell calls it at load.
DisplayInput& installDisplayInput(DisplayEngine& e);
// The input object of e's window, created on first use.
DisplayInput& inputOf(DisplayEngine& e);

// ---- speed ----
// Speed bar (Picture6) mouse-down / drag at x pixels of the bar.
void SpeedBarMouseDown(DisplayEngine& e, int x);
void SpeedBarMouseMove(DisplayEngine& e, int x, bool buttonDown);
// Thumb (Image1) drag: x relative to the thumb, in pixels.
void ThumbMouseDown(DisplayEngine& e, int x);
void ThumbMouseMove(DisplayEngine& e, int x, bool buttonDown);
// A wheel delta (120 a notch) and its flag (non-zero: coarse).
void WheelInput(DisplayEngine& e, int delta, int flag);

// ---- text-area mouse ----
// button: 1 left, 2 right (mouse-down); buttons: bit mask (mouse-move).
void TextAreaMouseDown(DisplayEngine& e, int button);
void TextAreaMouseMove(DisplayEngine& e, int buttons, double x, double y);
void TextAreaMouseUp(DisplayEngine& e);
// Shows or hides the operator's panel (PanelWidgets) with the direction and
// bookmark indicators: full screen and the blanked screen hide it.
void SetPanelVisible(DisplayEngine& e, bool on);
// The RF remote's right button and the full-screen key share this toggle.
void ToggleFullScreen(DisplayEngine& e, bool fromKey);

// ---- controllers ----
// Multimedia joystick 0 read into run().JoystickInfo; the axis becomes the
// speed (joyread) or is left alone (joyread3).
void joyread(DisplayEngine& e);
void joyread3(DisplayEngine& e);
// The DirectInput-style device into DirectInputState; axis to speed
// (joyread2) or buttons only (joyread4).
void joyread2(DisplayEngine& e);
void joyread4(DisplayEngine& e);
bool directButtonDown(const DisplayInput& in, int index);

// ---- direction and jumps ----
void upchange(DisplayEngine& e);
void downchange(DisplayEngine& e);
int findline(DisplayEngine& e);
// Shows the direction indicator of ScrollDirection (outside full screen).
void ShowDirectionIndicator(DisplayEngine& e);
// The full-range reverse of the remote, F24 and Backspace: asks the run to
// turn round, shows at once the indicator of the direction it turns to
// (outside full screen) and has a stopped run leave its stop.
void RequestReverse(DisplayEngine& e);

} // namespace display
