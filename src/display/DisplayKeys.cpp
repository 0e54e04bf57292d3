#include "display/DisplayKeys.h"

#include <QAbstractButton>
#include <QPainter>
#include <QLabel>
#include <algorithm>

#include "core/RunValues.h"
#include "core/Settings.h"
#include "display/ControllerInput.h"
#include "display/DisplayEngine.h"
#include "display/Form14.h"
#include "platform/Clock.h"
#include "platform/Controls.h"
#include "platform/Pump.h"

namespace display {

namespace {

core::Settings& st() { return core::settings(); }
core::RunValues& rv() { return core::run(); }
double speed() { return double(st().ScrollSpeed); }

void setSpeedClamped(DisplayEngine& e, double v)
{
    st().ScrollSpeed = std::clamp(v, 0.0, 255.0);
    e.PlaceSpeedThumb();
}

void pauseToggle(DisplayEngine& e)
{
    rv().RunState += 1;
    if (rv().RunState > core::RunStatePaused)
        rv().RunState = core::RunStateRunning;
    if (st().FullRangeSpeedControl == 1)
        e.StopEntryRunState = 99;
}

void reverse(DisplayEngine& e)
{
    if (st().FullRangeSpeedControl == 1)
        RequestReverse(e);
    else
        setSpeedClamped(e, 255 - speed());
}

// F13/F14: the step grows with the key rate (auto-repeat, quick presses).
int speedKeyStep(DisplayEngine& e)
{
    DisplayInput& in = inputOf(e);
    const double now = platform::clock().timeMs();
    int step = 2;
    if (in.LastSpeedKeyTime != 0) {
        const double el = now - in.LastSpeedKeyTime;
        if (el < 0)
            step = 2;
        else if (el <= 10)
            step = 10;
        else if (el <= 90)
            step = 10 - (int(el) - 1) / 10;
        else
            step = 1;
    }
    in.LastSpeedKeyTime = now;
    return step;
}

// Moves the bar without holding back its change handling, then redraws: the
// change handler redraws as well when the bar took the value.
void barTo(DisplayEngine& e, int value)
{
    if (e.VScroll1)
        e.VScroll1->setValue(value);
    e.RedrawFromPositionBar();
}

int barValue(const DisplayEngine& e) { return e.VScroll1 ? e.VScroll1->Value() : 0; }
int barMax(const DisplayEngine& e) { return e.VScroll1 ? e.VScroll1->Max() : 0; }
int barMin(const DisplayEngine& e) { return e.VScroll1 ? e.VScroll1->Min() : 0; }

bool standsStill(const DisplayEngine& e)
{
    const double s = speed();
    if (rv().RunState > core::RunStateRunning)
        return true;
    if (st().FullRangeSpeedControl == 0)
        return s >= e.DeadZoneLow && s <= e.DeadZoneHigh;
    return s >= 250;
}

void setCueVisible(DisplayEngine& e, bool on)
{
    if (e.Picture3)
        e.Picture3->setVisible(on);
    if (e.talent && e.talent->Picture3)
        e.talent->Picture3->setVisible(on);
}


// The engine's bookmark also shows the indicator and starts its 2 s.
void addBookmark(DisplayEngine& e) { e.AddBookmarkAtTop(); }

// The ShuttleXpress action codes and the keys they stand for.
bool shuttleKey(int action, int& key, int& shift)
{
    switch (action) {
    case 1: key = vk::Escape; shift = 0; return true;
    case 2: key = vk::F23; shift = ShiftMask; return true;
    case 3: key = vk::F23; shift = 0; return true;
    case 4: key = vk::F22; shift = ShiftMask; return true;
    case 5: key = vk::F24; shift = 0; return true;
    case 6: key = vk::F9; shift = 0; return true;
    case 7: key = vk::F12; shift = 0; return true;
    case 8: key = vk::F10; shift = 0; return true;
    default: key = 0; shift = 0; return false;
    }
}

} // namespace

void ToggleCueArrow(DisplayEngine& e)
{
    st().ArrowVisible += 1;
    if (st().ArrowVisible < 2) {
        setCueVisible(e, true);
    } else {
        st().ArrowVisible = 0;
        setCueVisible(e, false);
    }
}

bool ShuttleRemap(int& key, int& shift)
{
    // Each button is replaced once by its action's key.
    int action = -1;
    if (key == vk::F24 && shift == 0)
        action = st().ShuttleButton1Action;
    else if (key == vk::F22 && shift == ShiftMask)
        action = st().ShuttleButton2Action;
    else if (key == vk::F24 && shift != 0)
        action = st().ShuttleButton3Action;
    else if (key == vk::F23 && shift != 0)
        action = st().ShuttleButton4Action;
    else if (key == vk::F23 && shift == 0)
        action = st().ShuttleButton5Action;
    return action < 0 || shuttleKey(action, key, shift);
}

void ToggleBlankScreen(DisplayEngine& e)
{
    const bool withControls = !core::fullScreenNonZero(st());
    TalentWindow* t = e.talent;
    if (e.ScreenBlanked == 0) {
        if (e.Picture10 && e.Picture1) {
            e.Picture10->setSurfaceSize(e.Picture1->surfaceWidth(), e.Picture1->surfaceHeight());
            e.Picture10->move(e.Picture10->x(), int(rv().ScreenHeightPx) + 100);
            e.Picture10->image() = e.Picture1->snapshot();
        }
        if (t && t->Picture10 && t->Picture1 && e.Picture1) {
            t->Picture10->setSurfaceSize(e.Picture1->surfaceWidth(), e.Picture1->surfaceHeight());
            t->Picture10->move(t->Picture10->x(), int(rv().ScreenHeightPx) + 100);
            t->Picture10->image() = t->Picture1->image().copy(0, 0, e.Picture1->surfaceWidth(), e.Picture1->surfaceHeight());
        }
        if (withControls)
            SetPanelVisible(e, false);
        if (st().ArrowVisible == 1)
            setCueVisible(e, false);
        if (e.Picture1)
            e.Picture1->Cls();
        if (t && t->Picture1)
            t->Picture1->Cls();
        platform::pumpEvents();
        e.ScreenBlanked = 1;
        return;
    }
    if (withControls)
        SetPanelVisible(e, true);
    if (st().ArrowVisible == 1)
        setCueVisible(e, true);
    if (e.Picture10 && e.Picture1) {
        const QImage& saved = e.Picture10->image();
        e.Picture1->blitFrom(saved, 0, 0, 0, 0, saved.width(), saved.height());
        e.Picture1->changed();
    }
    if (t && t->Picture10 && t->Picture1) {
        const QImage saved = t->Picture10->image();
        QPainter p(&t->Picture1->image());
        p.drawImage(0, 0, saved);
        p.end();
        t->Picture1->changed();
    }
    e.ScreenBlanked = 0;
}

void SendKey(DisplayEngine& e, int key)
{
    int k = key, s = 0;
    DisplayKeyCommand(e, k, s);
}

void DisplayKeyCommand(DisplayEngine& e, int& key, int& shift)
{
    int& state = rv().RunState;
    // Text-size requests come first and act in every state.
    if (key == vk::BracketClose && e.profile.textSizeKeys) {
        state = core::RunStateEnlargeText;
        return;
    }
    if (key == vk::BracketOpen && e.profile.textSizeKeys) {
        state = core::RunStateReduceText;
        return;
    }
    // The RF remote's keys.
    if (int(double(st().ControllerType)) == core::RfWirelessController) {
        if (key == vk::B)
            key = vk::Space;
        else if (key == vk::Right)
            key = vk::PgDn;
        else if (key == vk::Left)
            key = vk::PgUp;
    }
    if (!ShuttleRemap(key, shift))
        return; // an unassigned button does nothing

    // F12 while running pauses first; the paused phase then blanks.
    if (key == vk::F12 && state == core::RunStateRunning) {
        e.BlankAfterPause = 1;
        key = vk::Space;
    }
    if (state > core::RunStateRunning) {
        if (key == vk::F12) {
            ToggleBlankScreen(e);
            key = 0;
            return;
        }
        if (e.ScreenBlanked == 1) {
            key = 0;
            return;
        }
    }
    // Line moves.
    if (e.DisplayReady == 1) {
        int n = 0;
        bool up = false;
        switch (key) {
        case vk::F15: n = 1; up = true; break;
        case vk::F16: n = 2; up = true; break;
        case vk::F17: n = 4; up = true; break;
        case vk::F18: n = 8; up = true; break;
        case vk::F19: n = -1; break;
        case vk::F20: n = -2; break;
        case vk::F21: n = -4; break;
        case vk::F22: if (shift == 0) n = -8; break;
        default: break;
        }
        if (n != 0) {
            const bool guard = up ? barValue(e) < barMax(e) : barValue(e) > 0;
            if (guard)
                barTo(e, barValue(e) + n);
            key = 0;
            return;
        }
    }
    if (e.EscapeBlocked == 0) {
        const bool looping = st().AutoLooping == 1;
        const bool ready = e.DisplayReady == 1;
        if (key == vk::Escape)
            rv().DisplayCommand = core::CommandExitToEditor; // and on to the rows below
        if (key == vk::F13 && shift == 0 && ready) {
            setSpeedClamped(e, speed() + speedKeyStep(e));
            key = 0;
            return;
        }
        if (key == vk::F14 && shift == 0 && ready) {
            setSpeedClamped(e, speed() - speedKeyStep(e));
            key = 0;
            return;
        }
        if (key == vk::F24 && shift == 0 && ready) {
            reverse(e);
            key = 0;
            return;
        }
        if (key == vk::F22 && shift == ShiftMask && ready && !looping)
            key = vk::PgUp;
        else if (key == vk::F23 && shift != 0 && ready && !looping)
            key = vk::PgDn;
        else if (key == vk::F23 && shift == 0 && ready && !looping) {
            pauseToggle(e);
            key = 0;
            return;
        }
        if (key == vk::D1) {
            barTo(e, barMin(e));
            key = 0;
            return;
        }
        if (key > vk::D1 && key <= vk::D9) {
            const int line = preparation().sectionMark(key - vk::D0 - 1);
            if (line != 0)
                barTo(e, line);
            key = 0;
            return;
        }
        if (key == vk::D0) {
            barTo(e, barMax(e));
            key = 0;
            return;
        }
        if (key == vk::Back && st().FullRangeSpeedControl == 1) {
            reverse(e);
            key = 0;
            return;
        }
        if (key == vk::F3 && !rv().LastSearchText.isEmpty()) {
            DisplayFindAgain(e);
            key = 0;
            return;
        }
        if (key == vk::F && !looping && standsStill(e)) {
            DisplayFind(e);
            key = 0;
            return;
        }
        if (key == vk::B && e.profile.bookmarkKey && !looping && preparation().MarkerCount < 998) {
            addBookmark(e);
            key = 0;
            return;
        }
        if (key == vk::F9) {
            ToggleCueArrow(e);
            key = 0;
            return;
        }
        if (key == vk::F10) {
            ToggleFullScreen(e, true);
            key = 0;
            return;
        }
        if (!looping) {
            switch (key) {
            case vk::Enter: state = core::RunStateRunning; break;
            case vk::Space: pauseToggle(e); break;
            case vk::PgUp: rv().BookmarkJumpRequest = 2; break;
            case vk::PgDn: rv().BookmarkJumpRequest = 1; break;
            case vk::End:
                if (st().FullRangeSpeedControl == 1)
                    setSpeedClamped(e, 255);
                else
                    setSpeedClamped(e, speed() <= 127 ? 127 : 128);
                break;
            case vk::Home:
                if (st().FullRangeSpeedControl == 1)
                    setSpeedClamped(e, 0);
                else
                    setSpeedClamped(e, speed() > 127 ? 255 : 0);
                break;
            case vk::Left: setSpeedClamped(e, speed() + 2); break;
            case vk::Right: setSpeedClamped(e, speed() - 2); break;
            case vk::Up: setSpeedClamped(e, speed() - 20); break;
            case vk::Down: setSpeedClamped(e, speed() + 20); break;
            case vk::F23: pauseToggle(e); break;
            default: break;
            }
            key = 0;
            return;
        }
    }
    if (e.Picture1)
        e.Picture1->setFocus();
}

} // namespace display
