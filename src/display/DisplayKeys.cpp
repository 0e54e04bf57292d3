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
        e.requests.StopEntryRunState = 99;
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
        return s >= e.setup.DeadZoneLow && s <= e.setup.DeadZoneHigh;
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
    case 1:
        key = vk::Escape;
        shift = 0;
        return true;
    case 2:
        key = vk::F23;
        shift = ShiftMask;
        return true;
    case 3:
        key = vk::F23;
        shift = 0;
        return true;
    case 4:
        key = vk::F22;
        shift = ShiftMask;
        return true;
    case 5:
        key = vk::F24;
        shift = 0;
        return true;
    case 6:
        key = vk::F9;
        shift = 0;
        return true;
    case 7:
        key = vk::F12;
        shift = 0;
        return true;
    case 8:
        key = vk::F10;
        shift = 0;
        return true;
    default:
        key = 0;
        shift = 0;
        return false;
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

namespace {

// The text areas (the display's and the talent's) kept in their hidden
// copies, and cleared to their back colour.
void storeTextAreas(DisplayEngine& e)
{
    TalentWindow* t = e.talent;
    if (e.Picture10 && e.Picture1) {
        e.Picture10->setSurfaceSize(e.Picture1->surfaceWidth(), e.Picture1->surfaceHeight());
        e.Picture10->move(e.Picture10->x(), int(rv().ScreenHeightPx) + 100);
        e.Picture10->image() = e.Picture1->snapshot();
    }
    if (t && t->Picture10 && t->Picture1 && e.Picture1) {
        t->Picture10->setSurfaceSize(e.Picture1->surfaceWidth(), e.Picture1->surfaceHeight());
        t->Picture10->move(t->Picture10->x(), int(rv().ScreenHeightPx) + 100);
        t->Picture10->image() =
            t->Picture1->image().copy(0, 0, e.Picture1->surfaceWidth(), e.Picture1->surfaceHeight());
    }
}

void clearTextAreas(DisplayEngine& e)
{
    if (e.Picture1)
        e.Picture1->Cls();
    if (e.talent && e.talent->Picture1)
        e.talent->Picture1->Cls();
}

} // namespace

void KeepScreenBlanked(DisplayEngine& e)
{
    if (!e.requests.ScreenBlanked)
        return;
    storeTextAreas(e);
    clearTextAreas(e);
}

void ToggleBlankScreen(DisplayEngine& e)
{
    const bool withControls = !core::fullScreenNonZero(st());
    TalentWindow* t = e.talent;
    if (!e.requests.ScreenBlanked) {
        storeTextAreas(e);
        if (withControls)
            SetPanelVisible(e, false);
        if (st().ArrowVisible == 1)
            setCueVisible(e, false);
        clearTextAreas(e);
        platform::pumpEvents();
        e.requests.ScreenBlanked = true;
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
    e.requests.ScreenBlanked = false;
}

void SendKey(DisplayEngine& e, int key)
{
    int k = key, s = 0;
    DisplayKeyCommand(e, k, s);
}

namespace {

// The stages of a key, in the order the key meets them. A stage returns true
// when it has dealt with the key: the later stages and the focus then do not
// see it.

// ] and [ ask the run for a larger or smaller text, in every state. The
// state they come in is kept: a step the script cannot take is refused, and
// the run goes on as it was.
bool textSizeStage(DisplayEngine& e, int key)
{
    if ((key != vk::BracketClose && key != vk::BracketOpen) || !e.profile.textSizeKeys)
        return false;
    const int state = rv().RunState;
    if (state != core::RunStateEnlargeText && state != core::RunStateReduceText)
        e.requests.RunStateBeforeTextSize = state;
    rv().RunState = key == vk::BracketClose ? core::RunStateEnlargeText : core::RunStateReduceText;
    return true;
}

// The RF remote's keys become the keyboard's, the ShuttleXpress buttons the
// keys of their actions. A button without an action does nothing.
bool remoteRemapStage(int& key, int& shift)
{
    if (int(double(st().ControllerType)) == core::RfWirelessController) {
        if (key == vk::B)
            key = vk::Space;
        else if (key == vk::Right)
            key = vk::PgDn;
        else if (key == vk::Left)
            key = vk::PgUp;
    }
    return !ShuttleRemap(key, shift);
}

// F12 while running pauses first (the paused phase then blanks); F12 while
// the run stands blanks or restores, and a blanked screen takes no other key.
bool blankStage(DisplayEngine& e, int& key)
{
    const int state = rv().RunState;
    if (key == vk::F12 && state == core::RunStateRunning) {
        e.requests.BlankAfterPause = true;
        key = vk::Space;
    }
    if (state > core::RunStateRunning) {
        if (key == vk::F12) {
            ToggleBlankScreen(e);
            key = 0;
            return true;
        }
        if (e.requests.ScreenBlanked) {
            key = 0;
            return true;
        }
    }
    return false;
}

// The lines F15-F18 move the position bar on (1, 2, 4, 8) and F19-F21 and
// F22 without Shift move it back; 0 for any other key.
int lineMoveOf(int key, int shift)
{
    switch (key) {
    case vk::F15: return 1;
    case vk::F16: return 2;
    case vk::F17: return 4;
    case vk::F18: return 8;
    case vk::F19: return -1;
    case vk::F20: return -2;
    case vk::F21: return -4;
    case vk::F22: return shift == 0 ? -8 : 0;
    default: return 0;
    }
}

// A line move, once the display is ready, stays within the bar.
bool lineMoveStage(DisplayEngine& e, int& key, int shift)
{
    if (!e.setup.DisplayReady)
        return false;
    const int n = lineMoveOf(key, shift);
    if (n == 0)
        return false;
    const bool guard = n > 0 ? barValue(e) < barMax(e) : barValue(e) > 0;
    if (guard)
        barTo(e, barValue(e) + n);
    key = 0;
    return true;
}

// What a row of the command table asks of the shift state.
enum class ShiftRule { Any, None, Held, ShiftOnly };

bool shiftMatches(ShiftRule rule, int shift)
{
    switch (rule) {
    case ShiftRule::None: return shift == 0;
    case ShiftRule::Held: return shift != 0;
    case ShiftRule::ShiftOnly: return shift == ShiftMask;
    case ShiftRule::Any: break;
    }
    return true;
}

// A row of the command table: a key (or a run of keys) that, with its shift
// state and its condition, does its action and is used up, or passes on to
// the rows below as another key.
struct CommandRow {
    int key = 0;
    int lastKey = 0; // the last of a run of keys starting at key; 0 for one key
    ShiftRule shift = ShiftRule::Any;
    bool (*when)(const DisplayEngine&) = nullptr; // none: always
    void (*act)(DisplayEngine&, int key) = nullptr;
    int becomes = 0; // instead of an action: the key it passes on as

    bool matches(const DisplayEngine& e, int k, int s) const
    {
        const bool keyMatches = lastKey == 0 ? k == key : k >= key && k <= lastKey;
        return keyMatches && shiftMatches(shift, s) && (!when || when(e));
    }
};

bool looping() { return st().AutoLooping == 1; }
bool ready(const DisplayEngine& e) { return e.setup.DisplayReady; }
bool readyNotLooping(const DisplayEngine& e) { return ready(e) && !looping(); }
bool fullRange(const DisplayEngine&) { return st().FullRangeSpeedControl == 1; }
bool searchedBefore(const DisplayEngine&) { return !rv().LastSearchText.isEmpty(); }
bool findable(const DisplayEngine& e) { return !looping() && standsStill(e); }
bool bookmarkable(const DisplayEngine& e)
{
    return e.profile.bookmarkKey && !looping() && preparation().MarkerCount < 998;
}

// The actions of the command table.
void faster(DisplayEngine& e, int) { setSpeedClamped(e, speed() + speedKeyStep(e)); }
void slower(DisplayEngine& e, int) { setSpeedClamped(e, speed() - speedKeyStep(e)); }
void reverseKey(DisplayEngine& e, int) { reverse(e); }
void pauseKey(DisplayEngine& e, int) { pauseToggle(e); }
void toFirstLine(DisplayEngine& e, int) { barTo(e, barMin(e)); }
void toLastLine(DisplayEngine& e, int) { barTo(e, barMax(e)); }
// 2-9: the section mark of that number less one, when the script has one.
void toSectionMark(DisplayEngine& e, int key)
{
    const int line = preparation().sectionMark(key - vk::D0 - 1);
    if (line != 0)
        barTo(e, line);
}
void findAgain(DisplayEngine& e, int) { DisplayFindAgain(e); }
void findText(DisplayEngine& e, int) { DisplayFind(e); }
void bookmark(DisplayEngine& e, int) { addBookmark(e); }
void cueArrow(DisplayEngine& e, int) { ToggleCueArrow(e); }
void fullScreenKey(DisplayEngine& e, int) { ToggleFullScreen(e, true); }

// The command table, tried from the top: the first row that matches acts.
const CommandRow kCommandRows[] = {
    // The foot pedal's and ShuttleXpress's keys, once the display is ready.
    {.key = vk::F13, .shift = ShiftRule::None, .when = ready, .act = faster},
    {.key = vk::F14, .shift = ShiftRule::None, .when = ready, .act = slower},
    {.key = vk::F24, .shift = ShiftRule::None, .when = ready, .act = reverseKey},
    {.key = vk::F22, .shift = ShiftRule::ShiftOnly, .when = readyNotLooping, .becomes = vk::PgUp},
    {.key = vk::F23, .shift = ShiftRule::Held, .when = readyNotLooping, .becomes = vk::PgDn},
    {.key = vk::F23, .shift = ShiftRule::None, .when = readyNotLooping, .act = pauseKey},
    // The position bar's jumps.
    {.key = vk::D1, .act = toFirstLine},
    {.key = vk::D1 + 1, .lastKey = vk::D9, .act = toSectionMark},
    {.key = vk::D0, .act = toLastLine},
    // Backspace reverses only with the full-range speed control.
    {.key = vk::Back, .when = fullRange, .act = reverseKey},
    {.key = vk::F3, .when = searchedBefore, .act = findAgain},
    {.key = vk::F, .when = findable, .act = findText},
    {.key = vk::B, .when = bookmarkable, .act = bookmark},
    {.key = vk::F9, .act = cueArrow},
    {.key = vk::F10, .act = fullScreenKey},
};

// The keys that steer a run that is not looping by itself. Any other key
// does nothing.
void steeringKey(DisplayEngine& e, int key)
{
    switch (key) {
    case vk::Enter: rv().RunState = core::RunStateRunning; break;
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
}

// Esc asks to leave and goes on to the rows; then the command table; then,
// unless the run loops by itself, the steering keys take every key left.
bool commandStage(DisplayEngine& e, int& key, int shift)
{
    if (key == vk::Escape)
        rv().DisplayCommand = core::CommandExitToEditor;
    for (const CommandRow& row : kCommandRows) {
        if (!row.matches(e, key, shift))
            continue;
        if (row.becomes != 0) {
            key = row.becomes;
            continue;
        }
        row.act(e, key);
        key = 0;
        return true;
    }
    if (looping())
        return false;
    steeringKey(e, key);
    key = 0;
    return true;
}

} // namespace

void DisplayKeyCommand(DisplayEngine& e, int& key, int& shift)
{
    if (textSizeStage(e, key) || remoteRemapStage(key, shift) || blankStage(e, key) || lineMoveStage(e, key, shift) ||
        commandStage(e, key, shift))
        return;
    if (e.Picture1)
        e.Picture1->setFocus();
}

} // namespace display
