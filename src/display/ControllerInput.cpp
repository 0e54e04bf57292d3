/*
 * Turns mouse, wheel, key and joystick input on the display into changes of scroll speed, run
 * state, direction requests and full-screen layout. installDisplayInput points the engine's event
 * hook at DisplayInput::handleEvent. That dispatches by event type and by source widget: Picture1
 * (the text area), Picture6 (the speed bar) and Image1 (the thumb). Speed is the shared setting
 * ScrollSpeed, kept to 0..255 after most changes, and the thumb is placed only while speed lies in
 * that range. Per-engine state sits partly in e.input and partly in the DisplayInput that inputOf
 * finds or creates. The joystick readers record the previous speed before reading so axisToSpeed
 * can tell whether it moved.
 */
#include "display/ControllerInput.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>

#include "core/RunValues.h"
#include "core/Settings.h"
#include "core/module3.h"
#include "display/CueArrow.h"
#include "display/DisplayEngine.h"
#include "display/DisplayKeys.h"
#include "display/PositionBar.h"
#include "platform/Controls.h"
#include "platform/Cursor.h"
#include "platform/Pump.h"
#include "platform/Rounding.h"

namespace display {

using platform::roundHalfEven;

namespace {

core::Settings& st() { return core::settings(); }
core::RunValues& rv() { return core::run(); }

void focusTextArea(DisplayEngine& e)
{
    if (e.Picture1)
        e.Picture1->setFocus();
}

void setSpeed(double v) { st().ScrollSpeed = v; }
double speed() { return double(st().ScrollSpeed); }

// Thumb only while the speed lies within the bar.
void thumbIfInRange(DisplayEngine& e)
{
    // A speed outside 0..255 leaves the thumb where it was.
    if (speed() >= 0 && speed() <= 255)
        e.PlaceSpeedThumb();
}

void clampSpeed()
{
    if (speed() > 255)
        setSpeed(255);
    else if (speed() < 0)
        setSpeed(0);
}

// Pause toggle of the mouse and the speed bar: leaving the ready state
// starts the elapsed clock.
void togglePause(DisplayEngine& e)
{
    // Only leaving the ready state restarts the elapsed clock; later toggles keep it running.
    if (rv().RunState == core::RunStateReady)
        e.clocks.ElapsedClockStart = DisplayEngine::timer();
    // RunState steps by one, and any value past RunStatePaused wraps back to RunStateRunning.
    rv().RunState += 1;
    if (rv().RunState > core::RunStatePaused)
        rv().RunState = core::RunStateRunning;
}

// Saturates rather than wrapping: 40000 gives 32767 and -40000 gives -32768.
int16_t to16(long v) { return static_cast<int16_t>(std::clamp<long>(v, -32768, 32767)); }

// Axis to speed, shared by joyread and joyread2.
void axisToSpeed(DisplayEngine& e, long yAxis)
{
    DisplayInput& in = inputOf(e);
    // The axis is scaled by 0.01 and floored: 32767 gives 327.
    const int raw = to16(static_cast<long>(std::floor(double(yAxis) * 0.01)));
    in.RawAxisValue = raw;
    // Until a positive maximum has been seen, the divisor is 1, which avoids a division by zero.
    const int maxSeen = e.input.AxisMaxSeen > 0 ? e.input.AxisMaxSeen : 1;
    // Scales the axis so the largest deflection seen maps to 255. With maxSeen 327, raw 327 gives
    // 255 and raw 163 gives about 127.1.
    double s = 255.0 / maxSeen * raw;
    // Shifts the history one place toward the front; the newest value goes at the back, giving a
    // sliding window.
    for (size_t i = 0; i + 1 < in.SpeedHistory.size(); ++i)
        in.SpeedHistory[i] = in.SpeedHistory[i + 1];
    in.SpeedHistory.back() = to16(roundHalfEven(s));
    int16_t sum = 0;
    for (int16_t v : in.SpeedHistory)
        sum = to16(long(sum) + v);
    // The speed is the floor of a fifth of the history's sum; the sum is saturated at each
    // addition.
    s = std::floor(sum * 0.2);
    setSpeed(s);
    // When the speed is unchanged, the clamp, the seen range and the thumb are all left alone.
    if (s == e.input.PreviousSpeed)
        return;
    clampSpeed();
    // The seen range grows only on a change, so the 255 / maxSeen scale tightens as the stick
    // reaches further.
    if (raw > e.input.AxisMaxSeen)
        e.input.AxisMaxSeen = raw;
    if (raw < e.input.AxisMinSeen)
        e.input.AxisMinSeen = raw;
    e.PlaceSpeedThumb();
}

} // namespace

DisplayInput::DisplayInput(DisplayEngine& e, QObject* parent) : QObject(parent), engine(e)
{
    setObjectName(QStringLiteral("DisplayInput"));
}

DisplayInput& inputOf(DisplayEngine& e)
{
    // Owned by the display window; a bare engine (no window yet) hangs it on
    // the application object instead.
    QObject* owner = e.window ? static_cast<QObject*>(e.window) : QCoreApplication::instance();
    // Searches only the owner's direct children and matches by engine identity, so each engine
    // gets its own DisplayInput. The first call creates one parented to the owner, and Qt deletes
    // it with that owner.
    if (owner) {
        for (auto* in : owner->findChildren<DisplayInput*>(QString(), Qt::FindDirectChildrenOnly))
            if (&in->engine == &e)
                return *in;
    }
    return *new DisplayInput(e, owner);
}

DisplayInput& installDisplayInput(DisplayEngine& e)
{
    DisplayInput& in = inputOf(e);
    // The hook keeps a reference to in, which lives as long as its owner.
    e.eventHandler = [&in](QObject* o, QEvent* ev) { return in.handleEvent(o, ev); };
    e.positionBarChanged = nullptr; // the engine's own handling
    e.arrowChanged = [&e] {
        if (!e.Picture3 || !e.Vscroll2)
            return;
        // The arrow position is saved to settings first, and the drawing reads it back from there.
        // The cue strip is then copied to the talent display and focus returns to the text area.
        core::settings().ArrowPosition = e.Vscroll2->Value();
        drawCueArrow(e.Picture3->image(), core::settings().ArrowPosition, e.Picture3->BackColor().rgb(),
                     e.profile.mirrored);
        e.Picture3->changed();
        e.CopyCueStripToTalent();
        focusTextArea(e);
    };
    return in;
}

bool DisplayInput::handleEvent(QObject* o, QEvent* ev)
{
    DisplayEngine& e = engine;
    const QEvent::Type t = ev->type();
    // Key presses on the text area or window are consumed even when keyCodeOf gives 0 and no
    // command runs.
    if (t == QEvent::KeyPress && (o == e.Picture1 || o == e.window)) {
        auto* k = static_cast<QKeyEvent*>(ev);
        int key = keyCodeOf(k);
        int shift = shiftStateOf(k);
        if (key != 0)
            DisplayKeyCommand(e, key, shift);
        return true;
    }
    if (t == QEvent::Wheel && (o == e.Picture1 || o == e.window || o == e.Picture6)) {
        const auto [delta, flag] = platform::WheelHelper::fromEvent(static_cast<QWheelEvent*>(ev));
        WheelInput(e, delta, flag);
        return true;
    }
    const bool mouse = t == QEvent::MouseButtonPress || t == QEvent::MouseMove || t == QEvent::MouseButtonRelease;
    if (!mouse)
        return false;
    auto* m = static_cast<QMouseEvent*>(ev);
    const QPointF pos = m->position();
    if (o == e.Picture1) {
        if (t == QEvent::MouseButtonPress) {
            // Button codes: 1 left, 2 right, 4 any other button.
            const int button = m->button() == Qt::LeftButton ? 1 : m->button() == Qt::RightButton ? 2 : 4;
            TextAreaMouseDown(e, button);
        } else if (t == QEvent::MouseMove) {
            // A bitmask of the held buttons: 1 left, 2 right, 4 middle.
            const int buttons = (m->buttons() & Qt::LeftButton ? 1 : 0) | (m->buttons() & Qt::RightButton ? 2 : 0) |
                                (m->buttons() & Qt::MiddleButton ? 4 : 0);
            TextAreaMouseMove(e, buttons, pos.x(), pos.y());
        } else {
            TextAreaMouseUp(e);
        }
        return true;
    }
    if (o == e.Picture6) {
        if (t == QEvent::MouseButtonPress)
            SpeedBarMouseDown(e, int(std::floor(pos.x())));
        else if (t == QEvent::MouseMove)
            SpeedBarMouseMove(e, int(std::floor(pos.x())), m->buttons() != Qt::NoButton);
        // Press and move events on the bar are consumed; the release is passed on.
        return t != QEvent::MouseButtonRelease;
    }
    if (o == e.Image1) {
        if (t == QEvent::MouseButtonPress)
            ThumbMouseDown(e, int(std::floor(pos.x())));
        else if (t == QEvent::MouseMove)
            ThumbMouseMove(e, int(std::floor(pos.x())), m->buttons() != Qt::NoButton);
        return t != QEvent::MouseButtonRelease;
    }
    return false;
}

// ---- speed bar, thumb, wheel ----

void SpeedBarMouseDown(DisplayEngine& e, int x)
{
    // barZone splits the bar: Run starts the run, Pause toggles it, and Speed sets the speed from
    // x and clamps it.
    switch (e.profile.barZone(x)) {
    case DisplayProfile::BarZone::Run: rv().RunState = core::RunStateRunning; break;
    case DisplayProfile::BarZone::Pause: togglePause(e); break;
    case DisplayProfile::BarZone::Speed:
        setSpeed(e.profile.barSpeed(x));
        clampSpeed();
        e.PlaceSpeedThumb();
        break;
    case DisplayProfile::BarZone::Nothing: break;
    }
    focusTextArea(e);
}

void SpeedBarMouseMove(DisplayEngine& e, int x, bool buttonDown)
{
    if (buttonDown) {
        // While the button is held, the drag x goes through barDragX before it is mapped to a
        // speed.
        setSpeed(e.profile.barSpeed(e.profile.barDragX(x)));
        clampSpeed();
        e.PlaceSpeedThumb();
    }
    focusTextArea(e);
}

// Records where inside the thumb it was grabbed, for ThumbMouseMove.
void ThumbMouseDown(DisplayEngine& e, int x) { inputOf(e).ThumbDragStartX = x; }

void ThumbMouseMove(DisplayEngine& e, int x, bool buttonDown)
{
    if (buttonDown && e.Image1) {
        // Keeps the grab point under the pointer. A thumb at 100 grabbed at x 5 and moved to x 12
        // gets left 107.
        int left = roundHalfEven(double(x) + e.Image1->x() - inputOf(e).ThumbDragStartX);
        // Clamped to the bar's travel before the speed is read from the position.
        left = std::clamp(left, e.profile.thumbMinLeft(), e.profile.thumbMaxLeft());
        e.Image1->move(left, e.Image1->y());
        setSpeed(e.profile.thumbSpeed(left));
        clampSpeed();
    }
    focusTextArea(e);
}

void WheelInput(DisplayEngine& e, int delta, int flag)
{
    // flag picks the divisor: delta 120 gives 24 with flag set and 2 without. A positive delta
    // lowers the speed.
    const double d = flag != 0 ? delta / 5.0 : delta / 60.0;
    setSpeed(speed() - d);
    // Clamps only in the direction of travel: a negative delta, which raises speed, is capped at
    // 255, and a non-negative one is floored at 0.
    if (delta < 0 && speed() > 255)
        setSpeed(255);
    if (delta >= 0 && speed() < 0)
        setSpeed(0);
    thumbIfInRange(e);
}

// ---- text-area mouse ----

void ShowDirectionIndicator(DisplayEngine& e)
{
    if (e.Picture4)
        e.Picture4->setVisible(e.scroll.ScrollDirection == 1);
    if (e.Picture5)
        e.Picture5->setVisible(e.scroll.ScrollDirection == -1);
}

void RequestReverse(DisplayEngine& e)
{
    // The direction pictures swap only outside full screen. The request flags are set either way.
    const bool withControls = !core::fullScreenNonZero(st());
    if (e.scroll.ScrollDirection > 0) {
        e.requests.ReverseToBackwardRequested = 1;
        if (withControls && e.Picture4 && e.Picture5) {
            e.Picture4->hide();
            e.Picture5->show();
        }
    } else {
        e.requests.ReverseToForwardRequested = 1;
        if (withControls && e.Picture4 && e.Picture5) {
            e.Picture5->hide();
            e.Picture4->show();
        }
    }
    e.requests.StopEntryRunState = 99;
}

void TextAreaMouseDown(DisplayEngine& e, int button)
{
    // A blanked screen ignores clicks.
    if (e.requests.ScreenBlanked)
        return;
    const int type = int(double(st().ControllerType));
    // On an RF wireless controller, the right button toggles full screen instead of pausing.
    if (type == core::RfWirelessController && button == 2) {
        ToggleFullScreen(e, false);
        return;
    }
    if (button == 2) {
        togglePause(e);
        focusTextArea(e);
        return;
    }
    if (button == 1 && e.setup.TriggerOrWirelessController) {
        if (rv().RunState == core::RunStateReady) {
            e.clocks.ElapsedClockStart = DisplayEngine::timer();
            rv().RunState = core::RunStateRunning;
            focusTextArea(e);
        } else if (st().FullRangeSpeedControl == 1) {
            RequestReverse(e);
        } else {
            // Reflects the speed within the bar: 55 becomes 200.
            setSpeed(255 - speed());
            if (speed() > 255)
                setSpeed(255);
            thumbIfInRange(e);
        }
        return;
    }
    focusTextArea(e);
}

void TextAreaMouseMove(DisplayEngine& e, int buttons, double x, double y)
{
    if (e.requests.ScreenBlanked)
        return;
    // Skips the move caused by the QCursor::setPos recentring below.
    if (e.input.SkipNextMouseMove) {
        e.input.SkipNextMouseMove = false;
        return;
    }
    if (e.setup.TriggerOrWirelessController) {
        // An anchor of 0 means unset, so the first move of a gesture sets it.
        if (e.input.DragAnchorX == 0)
            e.input.DragAnchorX = roundHalfEven(x);
        if (e.input.DragAnchorY == 0)
            e.input.DragAnchorY = roundHalfEven(y);
        const double ax = e.input.DragAnchorX, ay = e.input.DragAnchorY;
        bool changed = false;
        // There is a one-pixel dead zone. Moving right lowers the speed by half the distance: 10
        // pixels right from 200 gives 195.
        if (x > ax + 1) {
            setSpeed(std::floor(speed() - (x - ax) * 0.5));
            changed = true;
        } else if (x < ax - 1) {
            setSpeed(std::floor(speed() + (ax - x) * 0.5));
            changed = true;
        }
        if (changed) {
            clampSpeed();
            thumbIfInRange(e);
        }
        changed = false;
        // Moving down raises the speed by half the distance, capped at 255; moving up lowers it,
        // floored at 0.
        if (y > ay + 1) {
            setSpeed(std::floor(speed() + (y - ay) * 0.5));
            if (speed() > 255)
                setSpeed(255);
            changed = true;
        } else if (y < ay - 1) {
            setSpeed(std::floor(speed() - (ay - y) * 0.5));
            if (speed() < 0)
                setSpeed(0);
            changed = true;
        }
        if (changed)
            thumbIfInRange(e);
        // Back to the middle after every move; the move that causes is skipped.
        if (e.Picture1) {
            // Recentres the pointer on the text area and makes the centre the new anchor, so every
            // move is measured from the middle.
            const int cx = e.Picture1->width() / 2;
            const int cy = e.Picture1->height() / 2;
            e.input.DragAnchorX = cx;
            e.input.DragAnchorY = cy;
            e.input.SkipNextMouseMove = true;
            QCursor::setPos(e.Picture1->mapToGlobal(QPoint(cx, cy)));
        }
        focusTextArea(e);
        return;
    }
    // With no button held, a move does nothing but refocus.
    if (buttons == 0) {
        focusTextArea(e);
        return;
    }
    if (e.input.DragAnchorX == 0)
        e.input.DragAnchorX = roundHalfEven(x);
    if (e.input.DragAnchorY == 0)
        e.input.DragAnchorY = roundHalfEven(y);
    const double ax = e.input.DragAnchorX, ay = e.input.DragAnchorY;
    if (buttons == 1) {
        // A left drag sideways changes the speed by the full distance, leftward raising it. The
        // anchor then follows the pointer, so the next move counts from here.
        if (x > ax + 1 || x < ax - 1) {
            setSpeed(speed() + (ax - x));
            clampSpeed();
            thumbIfInRange(e);
            e.input.DragAnchorX = roundHalfEven(x);
        }
        if (y > ay + 1) {
            setSpeed(speed() + (y - ay));
            if (speed() > 255)
                setSpeed(255);
        } else if (y < ay - 1) {
            setSpeed(speed() - (ay - y));
            if (speed() < 0)
                setSpeed(0);
        }
        // Vertical moves use the anchor read before this move; it is updated only after the speed
        // has changed.
        if (y > ay + 1 || y < ay - 1) {
            thumbIfInRange(e);
            e.input.DragAnchorY = roundHalfEven(y);
        }
    } else if (st().FullRangeSpeedControl == 1 && e.profile.dragTurnsDirection) {
        // With another button, full-range control and a profile that allows it, a vertical drag of
        // more than 5 pixels requests a reverse and sets the run going. Down asks for backward, up
        // for forward.
        if (y > ay + 5) {
            e.requests.ReverseToBackwardRequested = 1;
            e.input.DragAnchorY = roundHalfEven(y);
            rv().RunState = core::RunStateRunning;
        } else if (y < ay - 5) {
            e.requests.ReverseToForwardRequested = 1;
            e.input.DragAnchorY = roundHalfEven(y);
            rv().RunState = core::RunStateRunning;
        }
    }
    focusTextArea(e);
}

void TextAreaMouseUp(DisplayEngine& e)
{
    // Zero anchors mark the next drag's first move as its starting point.
    e.input.DragAnchorX = 0;
    e.input.DragAnchorY = 0;
    focusTextArea(e);
}

// ---- full screen ----

void SetPanelVisible(DisplayEngine& e, bool on)
{
    for (QWidget* w : e.panel())
        if (w)
            w->setVisible(on);
    // Picture7 is hidden in both cases. On showing, the direction pictures follow ScrollDirection
    // instead of being shown together.
    if (!on) {
        if (e.Picture7)
            e.Picture7->hide();
        if (e.Picture4)
            e.Picture4->hide();
        if (e.Picture5)
            e.Picture5->hide();
    } else {
        if (e.Picture7)
            e.Picture7->hide();
        ShowDirectionIndicator(e);
    }
}

static void toggleFullScreenOnce(DisplayEngine& e, bool fromKey)
{
    auto moveBy = [](QWidget* w, int dx, int dy) {
        if (w)
            w->move(w->x() + dx, w->y() + dy);
    };
    const bool mouseController = e.setup.TriggerOrWirelessController;
    const QPoint shift = e.profile.fullScreenShift();
    auto confine = [&] {
        if (e.Picture1)
            core::ConfineCursorPixels(QRect(e.Picture1->mapToGlobal(QPoint(0, 0)), e.Picture1->size()));
    };
    // 0 becomes 1 on entering full screen. From 1 it becomes 2, which takes the leaving branch and
    // is reset to 0.
    st().FullScreenDisplay = double(st().FullScreenDisplay) + 1;
    if (double(st().FullScreenDisplay) > 1) {
        // The remote's own toggle may keep what the run set up for a
        // mouse-type controller: Exit and the arrow spinner hidden, the
        // pointer invisible and held inside the text area where it now is.
        const bool keepControllerLayout = !fromKey && mouseController && e.profile.remoteKeepsControllerLayout;
        // Leaving: the cue strip and the text area move back by the shift, with events pumped
        // between the steps.
        moveBy(e.Picture3, -shift.x(), -shift.y());
        platform::pumpEvents();
        moveBy(e.Picture1, -shift.x(), -shift.y());
        // The pointer stays confined when a key toggled with a mouse-type controller, or when the
        // controller layout is kept.
        if ((fromKey || keepControllerLayout) && mouseController)
            confine();
        if (keepControllerLayout && e.Picture1)
            e.Picture1->setCursor(platform::Cursor::invisible());
        platform::pumpEvents();
        SetPanelVisible(e, true);
        if (keepControllerLayout) {
            if (e.Command3)
                e.Command3->hide();
            if (e.Vscroll2)
                e.Vscroll2->hide();
        }
        st().FullScreenDisplay = 0;
        // The normal cursor returns only when the controller layout is not kept.
        if (e.Picture1 && !keepControllerLayout)
            e.Picture1->unsetCursor();
    } else {
        SetPanelVisible(e, false);
        platform::pumpEvents();
        // Entering: the panel is hidden first, then the text area, and later the cue strip, move
        // by the shift.
        moveBy(e.Picture1, shift.x(), shift.y());
        // Confines and hides the pointer unless a key toggled without a mouse-type controller.
        if (!fromKey || mouseController) {
            confine();
            // The text area's own invisible pointer: a controller drives
            // the display, and a pointer would stand in the text.
            if (e.Picture1)
                e.Picture1->setCursor(platform::Cursor::invisible());
        }
        platform::pumpEvents();
        moveBy(e.Picture3, shift.x(), shift.y());
    }
}

void ToggleFullScreen(DisplayEngine& e, bool fromKey)
{
    inputOf(e).FullScreenToggles.run([&e, fromKey] { toggleFullScreenOnce(e, fromKey); });
}

// ---- controllers ----

void joyread(DisplayEngine& e)
{
    // The previous speed is recorded first, so axisToSpeed can tell whether the speed changed.
    e.input.PreviousSpeed = to16(roundHalfEven(speed()));
    core::ReadJoystick(0, rv().JoystickInfo);
    e.input.JoystickReadResult = rv().JoyGetPosResult;
    if (rv().JoyGetPosResult != 0)
        return; // a failed read changes nothing but the previous speed
    axisToSpeed(e, long(rv().JoystickInfo.wYpos));
}

// Reads the joystick for its status and buttons only; the speed is left alone.
void joyread3(DisplayEngine& e)
{
    core::ReadJoystick(0, rv().JoystickInfo);
    e.input.JoystickReadResult = rv().JoyGetPosResult;
}

void joyread2(DisplayEngine& e)
{
    e.input.PreviousSpeed = to16(roundHalfEven(speed()));
    DisplayInput& in = inputOf(e);
    in.DirectInputReadOk = core::PollDirectInputJoystick(in.DirectInputState);
    // A failed poll leaves the speed untouched.
    if (!in.DirectInputReadOk)
        return;
    axisToSpeed(e, in.DirectInputState.lY);
}

void joyread4(DisplayEngine& e)
{
    DisplayInput& in = inputOf(e);
    in.DirectInputReadOk = core::PollDirectInputJoystick(in.DirectInputState);
}

bool directButtonDown(const DisplayInput& in, int index)
{
    // Indexes outside 0..31 count as not pressed.
    return index >= 0 && index < 32 && in.DirectInputState.rgbButtons[index] != 0;
}

// ---- direction and jumps ----

void upchange(DisplayEngine& e)
{
    e.requests.ReverseToBackwardRequested = 0;
    if (e.scroll.ScrollDirection != 1)
        return;
    // Turning backward moves the row back by the text-area height less 20: row 1000 with height
    // 400 gives 620. Nothing happens unless the direction was forward.
    rv().ScrollRow = rv().ScrollRow - e.layout.TextAreaHeight + 20;
    e.scroll.ScrollDirection = -1;
    e.scroll.SignedScrollStep = e.scroll.ScrollDirection * st().ScrollStepPixels;
    if (!core::fullScreenNonZero(st()))
        ShowDirectionIndicator(e);
}

void downchange(DisplayEngine& e)
{
    e.requests.ReverseToForwardRequested = 0;
    if (e.scroll.ScrollDirection != -1)
        return;
    // Turning forward adds the same amount, so 620 returns to 1000 and undoes upchange.
    rv().ScrollRow = rv().ScrollRow + e.layout.TextAreaHeight - 20;
    e.scroll.ScrollDirection = 1;
    e.scroll.SignedScrollStep = st().ScrollStepPixels;
    if (!core::fullScreenNonZero(st()))
        ShowDirectionIndicator(e);
}

int findline(DisplayEngine& e)
{
    const int value = e.VScroll1 ? e.VScroll1->Value() : 0;
    // The neighbour line is the scroll value plus 1 when going backward and minus 1 otherwise. The
    // result is always 0.
    e.scroll.NeighbourLine_ = e.scroll.ScrollDirection == -1 ? value + 1 : value - 1;
    return 0;
}

} // namespace display
