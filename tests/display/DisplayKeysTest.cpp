/*
 * Tests the display's key handling through DisplayKeyCommand, in stage order and by command-table
 * row, along with the speed controls (key rate, speed bar, wheel and mouse), find previous/next,
 * blanking with a talent window, full-screen toggling and the find dialog. RunFixture supplies the
 * engine e, a fake clock, the sizes W and H, a window, an onPump hook run while events are pumped,
 * and SendKey. DisplayKeyCommand rewrites the key it is given: 0 when consumed, otherwise the key
 * left for the caller. The table tests call SetUp and TearDown themselves for every case, so each
 * starts from fresh globals.
 */
#include "RunFixture.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "display/Form14.h"
#include "display/PositionBar.h"
#include "display/TalentWindow.h"
#include "platform/CB.h"
#include "platform/Forms.h"
#include "platform/RichTextBox.h"

using namespace display;
using dtest::RunFixture;

namespace {

// Every test starts running (RunState 0) at speed 100. From the cases: 1 is paused, 3 is ready,
// and 10 and 11 are requests to enlarge or reduce the text.
class KeysTest : public RunFixture {
public:
    void SetUp() override
    {
        RunFixture::SetUp();
        // The script's scroll bar runs to 50, which the "0" and F15 cases rely on.
        makeScript(50, 20);
        core::settings().ScrollSpeed = 100;
        core::run().RunState = 0;
    }
    core::Settings& st() { return core::settings(); }
    core::RunValues& rv() { return core::run(); }
    // A fresh fixture, the set-up, then the key: the key as the command left it.
    int pressAfresh(const std::function<void(KeysTest&)>& setup, int key, int shift)
    {
        SetUp();
        setup(*this);
        DisplayKeyCommand(e, key, shift);
        return key;
    }
};

// One pipeline case: its name, the changes made after a fresh SetUp, the key and shift mask, and
// the checks on the state afterwards.
struct KeyCase {
    const char* name;
    std::function<void(KeysTest&)> setup;
    int key, shift;
    std::function<void(KeysTest&)> check;
};

} // namespace

// Every stage of the key pipeline, in order: text size first, the remote and
// ShuttleXpress remaps, F12, line moves, then the command table.
TEST_F(KeysTest, PipelineTable)
{
    auto none = [](KeysTest&) {};
    // Reversing a speed gives 255 - speed: 100 becomes 155 and 128 becomes 127. Arrow steps are
    // capped at 255, so Left at 254 gives 255.
    const KeyCase cases[] = {
        {"] in any state, also blanked",
         [](KeysTest& t) {
             t.rv().RunState = 1;
             t.e.requests.ScreenBlanked = 1;
         },
         vk::BracketClose, 0, [](KeysTest& t) { EXPECT_EQ(t.rv().RunState, 10); }},
        {"[ asks to reduce", none, vk::BracketOpen, 0, [](KeysTest& t) { EXPECT_EQ(t.rv().RunState, 11); }},
        {"Space pauses", none, vk::Space, 0, [](KeysTest& t) { EXPECT_EQ(t.rv().RunState, 1); }},
        {"Space from ready runs", [](KeysTest& t) { t.rv().RunState = 3; }, vk::Space, 0,
         [](KeysTest& t) { EXPECT_EQ(t.rv().RunState, 0); }},
        {"Space drops a size request", [](KeysTest& t) { t.rv().RunState = 10; }, vk::Space, 0,
         [](KeysTest& t) { EXPECT_EQ(t.rv().RunState, 0); }},
        {"Space ignored while looping", [](KeysTest& t) { t.st().AutoLooping = 1; }, vk::Space, 0,
         [](KeysTest& t) { EXPECT_EQ(t.rv().RunState, 0); }},
        {"Enter runs", [](KeysTest& t) { t.rv().RunState = 1; }, vk::Enter, 0,
         [](KeysTest& t) { EXPECT_EQ(t.rv().RunState, 0); }},
        {"Esc leaves", none, vk::Escape, 0, [](KeysTest& t) { EXPECT_EQ(t.rv().DisplayCommand, 1); }},
        {"Esc ignored while blanked and paused",
         [](KeysTest& t) {
             t.rv().RunState = 1;
             t.e.requests.ScreenBlanked = 1;
         },
         vk::Escape, 0, [](KeysTest& t) { EXPECT_EQ(t.rv().DisplayCommand, 0); }},
        {"F12 while running pauses and arms the blank", none, vk::F12, 0,
         [](KeysTest& t) {
             EXPECT_EQ(t.rv().RunState, 1);
             EXPECT_EQ(t.e.requests.BlankAfterPause, 1);
         }},
        {"F12 while paused blanks", [](KeysTest& t) { t.rv().RunState = 1; }, vk::F12, 0,
         [](KeysTest& t) { EXPECT_EQ(t.e.requests.ScreenBlanked, 1); }},
        {"Left +2 capped", [](KeysTest& t) { t.st().ScrollSpeed = 254; }, vk::Left, 0,
         [](KeysTest& t) { EXPECT_EQ(double(t.st().ScrollSpeed), 255); }},
        {"Right -2", none, vk::Right, 0, [](KeysTest& t) { EXPECT_EQ(double(t.st().ScrollSpeed), 98); }},
        {"Up -20", none, vk::Up, 0, [](KeysTest& t) { EXPECT_EQ(double(t.st().ScrollSpeed), 80); }},
        {"Down +20", none, vk::Down, 0, [](KeysTest& t) { EXPECT_EQ(double(t.st().ScrollSpeed), 120); }},
        {"End split forward", none, vk::End, 0, [](KeysTest& t) { EXPECT_EQ(double(t.st().ScrollSpeed), 127); }},
        {"End split backward", [](KeysTest& t) { t.st().ScrollSpeed = 200; }, vk::End, 0,
         [](KeysTest& t) { EXPECT_EQ(double(t.st().ScrollSpeed), 128); }},
        {"Home split backward", [](KeysTest& t) { t.st().ScrollSpeed = 200; }, vk::Home, 0,
         [](KeysTest& t) { EXPECT_EQ(double(t.st().ScrollSpeed), 255); }},
        {"End full range", [](KeysTest& t) { t.st().FullRangeSpeedControl = 1; }, vk::End, 0,
         [](KeysTest& t) { EXPECT_EQ(double(t.st().ScrollSpeed), 255); }},
        {"F24 split mirrors 128", [](KeysTest& t) { t.st().ScrollSpeed = 128; }, vk::F24, 0,
         [](KeysTest& t) { EXPECT_EQ(double(t.st().ScrollSpeed), 127); }},
        {"F24 full range requests backward", [](KeysTest& t) { t.st().FullRangeSpeedControl = 1; }, vk::F24, 0,
         [](KeysTest& t) {
             EXPECT_EQ(t.e.requests.ReverseToBackwardRequested, 1);
             EXPECT_EQ(t.e.requests.StopEntryRunState, 99);
         }},
        {"Backspace split does nothing", none, vk::Back, 0,
         [](KeysTest& t) {
             EXPECT_EQ(double(t.st().ScrollSpeed), 100);
             EXPECT_EQ(t.e.requests.ReverseToBackwardRequested, 0);
         }},
        {"PgDn next bookmark", none, vk::PgDn, 0, [](KeysTest& t) { EXPECT_EQ(t.rv().BookmarkJumpRequest, 1); }},
        {"PgUp previous bookmark", none, vk::PgUp, 0, [](KeysTest& t) { EXPECT_EQ(t.rv().BookmarkJumpRequest, 2); }},
        {"RF remote: B pauses", [](KeysTest& t) { t.st().ControllerType = 21; }, vk::B, 0,
         [](KeysTest& t) {
             EXPECT_EQ(t.rv().RunState, 1);
             EXPECT_EQ(t.e.bookmarks.NewBookmarkCount, 0);
         }},
        {"RF remote: Right is next bookmark", [](KeysTest& t) { t.st().ControllerType = 21; }, vk::Right, 0,
         [](KeysTest& t) { EXPECT_EQ(t.rv().BookmarkJumpRequest, 1); }},
        {"Shuttle button 1 (F24) reverses", [](KeysTest& t) { t.st().ShuttleButton1Action = 5; }, vk::F24, 0,
         [](KeysTest& t) { EXPECT_EQ(double(t.st().ScrollSpeed), 155); }},
        {"Shuttle button 2 (Shift+F22) previous bookmark", none, vk::F22, ShiftMask,
         [](KeysTest& t) { EXPECT_EQ(t.rv().BookmarkJumpRequest, 2); }},
        {"Shuttle button 4 (Shift+F23) next bookmark", none, vk::F23, ShiftMask,
         [](KeysTest& t) { EXPECT_EQ(t.rv().BookmarkJumpRequest, 1); }},
        {"Shuttle button 5 (F23) pauses", none, vk::F23, 0, [](KeysTest& t) { EXPECT_EQ(t.rv().RunState, 1); }},
        {"Shuttle button with action 0 does nothing", [](KeysTest& t) { t.st().ShuttleButton5Action = 0; }, vk::F23, 0,
         [](KeysTest& t) { EXPECT_EQ(t.rv().RunState, 0); }},
        {"Shuttle button 2 set to reverse", [](KeysTest& t) { t.st().ShuttleButton2Action = 5; }, vk::F22, ShiftMask,
         [](KeysTest& t) { EXPECT_EQ(double(t.st().ScrollSpeed), 155); }},
        {"F9 hides the arrow", none, vk::F9, 0, [](KeysTest& t) { EXPECT_EQ(t.st().ArrowVisible, 0); }},
        {"F15 at the bar's end does nothing", [](KeysTest& t) { t.e.VScroll1->setValue(50); }, vk::F15, 0,
         [](KeysTest& t) { EXPECT_EQ(t.e.VScroll1->Value(), 50); }},
        {"F17 moves four lines", [](KeysTest& t) { t.e.VScroll1->setValue(10); }, vk::F17, 0,
         [](KeysTest& t) { EXPECT_EQ(t.e.VScroll1->Value(), 14); }},
        {"F22 alone moves eight lines up", [](KeysTest& t) { t.e.VScroll1->setValue(10); }, vk::F22, 0,
         [](KeysTest& t) { EXPECT_EQ(t.e.VScroll1->Value(), 2); }},
        {"0 goes to the last line", none, vk::D0, 0, [](KeysTest& t) { EXPECT_EQ(t.e.VScroll1->Value(), 50); }},
        {"5 without a fourth section mark stays", [](KeysTest& t) { t.e.VScroll1->setValue(7); }, 53, 0,
         [](KeysTest& t) { EXPECT_EQ(t.e.VScroll1->Value(), 7); }},
        {"B adds a bookmark once", [](KeysTest& t) { SendKey(t.e, vk::B); }, vk::B, 0,
         [](KeysTest& t) {
             EXPECT_EQ(t.e.bookmarks.NewBookmarkCount, 1);
             EXPECT_EQ(preparation().MarkerCount, 1);
         }},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's SetUp has already run once for the test, but each case calls it again so
        // no case sees another's changes.
        SetUp();
        c.setup(*this);
        // Copies, because DisplayKeyCommand may rewrite the key and shift it is given.
        int key = c.key, shift = c.shift;
        DisplayKeyCommand(e, key, shift);
        c.check(*this);
        TearDown();
    }
}

// Each row of the command table acts only with its shift state and its
// condition; otherwise the key goes on to the rows below and the steering
// keys (or, while looping, stays for the caller).
TEST_F(KeysTest, CommandRowsActOnlyWithTheirShiftAndCondition)
{
    struct Row {
        const char* name;
        std::function<void(KeysTest&)> setup;
        int key, shift;
        // 0 means the command consumed the key; the key itself means it was left for the caller.
        int keyAfter;
        std::function<void(KeysTest&)> check;
    };
    auto none = [](KeysTest&) {};
    auto looping = [](KeysTest& t) { t.st().AutoLooping = 1; };
    // Speed 100 is the fixture's value, so an unchanged speed shows the row did not act.
    auto speedStays = [](KeysTest& t) { EXPECT_EQ(double(t.st().ScrollSpeed), 100); };
    const Row rows[] = {
        {"F13 with Shift", looping, vk::F13, ShiftMask, vk::F13, speedStays},
        {"F14 before the display is ready", [](KeysTest& t) { t.e.setup.DisplayReady = 0; }, vk::F14, 0, 0, speedStays},
        {"F24 before the display is ready",
         [](KeysTest& t) {
             t.st().AutoLooping = 1;
             t.e.setup.DisplayReady = 0;
         },
         vk::F24, 0, vk::F24, speedStays},
        {"Shift+F22 while looping stays itself", looping, vk::F22, ShiftMask, vk::F22,
         [](KeysTest& t) { EXPECT_EQ(t.rv().BookmarkJumpRequest, 0); }},
        {"Ctrl+F22 is no Shift+F22", none, vk::F22, CtrlMask, 0,
         [](KeysTest& t) { EXPECT_EQ(t.rv().BookmarkJumpRequest, 0); }},
        {"F23 while looping", looping, vk::F23, 0, vk::F23, [](KeysTest& t) { EXPECT_EQ(t.rv().RunState, 0); }},
        {"1 goes to the first line, also while looping",
         [](KeysTest& t) {
             t.st().AutoLooping = 1;
             t.e.VScroll1->setValue(10);
         },
         vk::D1, ShiftMask, 0, [](KeysTest& t) { EXPECT_EQ(t.e.VScroll1->Value(), 0); }},
        {"3 goes to the second section mark", [](KeysTest&) { preparation().SectionMarkLines[2] = 30; }, vk::D1 + 2, 0,
         0, [](KeysTest& t) { EXPECT_EQ(t.e.VScroll1->Value(), 30); }},
        {"Backspace with full range reverses", [](KeysTest& t) { t.st().FullRangeSpeedControl = 1; }, vk::Back, 0, 0,
         [](KeysTest& t) { EXPECT_EQ(t.e.requests.ReverseToBackwardRequested, 1); }},
        {"Backspace split while looping stays itself", looping, vk::Back, 0, vk::Back,
         [](KeysTest& t) { EXPECT_EQ(t.e.requests.ReverseToBackwardRequested, 0); }},
        {"B while looping", looping, vk::B, 0, vk::B,
         [](KeysTest& t) { EXPECT_EQ(t.e.bookmarks.NewBookmarkCount, 0); }},
        {"B on a display without the bookmark key", [](KeysTest& t) { t.e.profile.bookmarkKey = false; }, vk::B, 0, 0,
         [](KeysTest& t) { EXPECT_EQ(t.e.bookmarks.NewBookmarkCount, 0); }},
        {"B with 998 markers", [](KeysTest&) { preparation().MarkerCount = 998; }, vk::B, 0, 0,
         [](KeysTest& t) { EXPECT_EQ(t.e.bookmarks.NewBookmarkCount, 0); }},
        {"F9 while looping", looping, vk::F9, 0, 0, [](KeysTest& t) { EXPECT_EQ(t.st().ArrowVisible, 0); }},
        {"Esc while looping asks to leave and stays", looping, vk::Escape, 0, vk::Escape,
         [](KeysTest& t) { EXPECT_EQ(t.rv().DisplayCommand, 1); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(pressAfresh(r.setup, r.key, r.shift), r.keyAfter);
        r.check(*this);
        // One row turns the bookmark key off, so it is turned back on before the next row.
        e.profile.bookmarkKey = true;
        TearDown();
    }
}

// F13/F14 step with the key rate: 2 first, 10 within 10 ms, 1 after 90 ms.
TEST_F(KeysTest, SpeedKeyStepFollowsTheKeyRate)
{
    // The clock is advanced by ms * 10'000 ticks per press, so gaps between presses of 10, 11, 90
    // and 91 ms give steps of 10, 9, 2 and 1 after the first step of 2.
    fake.clock.advanceSeconds(1); // the millisecond clock reads 0 as "no press yet"
    const std::pair<int64_t, double> presses[] = {{0, 102}, {10, 112}, {11, 121}, {90, 123}, {91, 124}};
    for (const auto& [ms, expected] : presses) {
        fake.clock.now += ms * 10'000;
        SendKey(e, vk::F13);
        EXPECT_EQ(double(core::settings().ScrollSpeed), expected) << "after " << ms << " ms";
    }
}

// Speed bar, wheel and mouse keep the speed within 0..255.
TEST_F(KeysTest, SpeedBarWheelAndMouse)
{
    auto speed = [] { return double(core::settings().ScrollSpeed); };
    // A speed-bar click sets the speed from the click position and clamps it at 255. A click from
    // the ready state (3) also starts running.
    SpeedBarMouseDown(e, 200);
    EXPECT_EQ(speed(), 136);
    SpeedBarMouseDown(e, 93);
    EXPECT_EQ(speed(), 255);
    SpeedBarMouseDown(e, 72);
    EXPECT_EQ(speed(), 255);
    core::run().RunState = 3;
    SpeedBarMouseDown(e, 50);
    EXPECT_EQ(core::run().RunState, 0);

    core::settings().ScrollSpeed = 254;
    // The wheel result is clamped at both ends. A -30 delta from 0 gives 0.5, so the speed keeps
    // fractions.
    WheelInput(e, -120, 0);
    EXPECT_EQ(speed(), 255);
    core::settings().ScrollSpeed = 1;
    WheelInput(e, 120, 0);
    EXPECT_EQ(speed(), 0);
    WheelInput(e, -30, 0);
    EXPECT_EQ(speed(), 0.5);

    // Ordinary mouse: a left drag of 3 pixels to the left at 253 gives 255.
    core::settings().ScrollSpeed = 253;
    // The skip flag is cleared so the first move below is not ignored.
    e.input.SkipNextMouseMove = 0;
    // The first move with the button held sets the drag point; moving 3 pixels left from there
    // raises 253 past the cap.
    TextAreaMouseMove(e, 1, 30, 30);
    TextAreaMouseMove(e, 1, 27, 30);
    EXPECT_EQ(speed(), 255);
    TextAreaMouseUp(e);
    // Trigger controller: 10 pixels right of the middle at 100 gives 95.
    e.setup.TriggerOrWirelessController = 1;
    core::settings().ScrollSpeed = 100;
    e.input.DragAnchorX = W / 2;
    e.input.DragAnchorY = H / 2;
    TextAreaMouseMove(e, 0, W / 2 + 10, H / 2);
    EXPECT_EQ(speed(), 95);
    EXPECT_EQ(e.input.SkipNextMouseMove, 1);
}

// Find Previous scans for the last match before the selection and must give
// the editor's change handling back as it found it.
TEST_F(KeysTest, FindPreviousKeepsEditorEventsSuppressed)
{
    // A local box with four lines whose spans are "Alpha" (0, 5), "beta" (6, 4), "alpha" (11, 5)
    // and "gamma" (17, 5). The upper-case search text matches both alphas, since the search
    // ignores case.
    platform::RichTextBox rtb;
    rtb.setText("Alpha\nbeta\nalpha\ngamma\n");
    display::Preparation& p = preparation();
    p.LineTable = {{0, 5}, {6, 4}, {11, 5}, {17, 5}};
    e.setup.ScriptLineCount = 4;
    e.VScroll1->setMax(4);
    e.rtb1 = &rtb;
    // Suppression is on before the search and must still be on after each find.
    core::run().SuppressEditorEvents = 1;
    core::run().LastSearchText = "ALPHA";
    rtb.setSelStart(17);
    EXPECT_TRUE(FindPreviousInScript(e));
    EXPECT_EQ(rtb.SelStart(), 11);
    EXPECT_EQ(e.VScroll1->Value(), 2);
    EXPECT_EQ(core::run().SuppressEditorEvents, 1);
    EXPECT_TRUE(FindPreviousInScript(e)); // the match at the very first character
    EXPECT_EQ(rtb.SelStart(), 0);
    EXPECT_FALSE(FindPreviousInScript(e)); // nothing before the first character
    rtb.setSelStart(8);
    core::run().LastSearchText = "gamma";
    EXPECT_FALSE(FindPreviousInScript(e));
    EXPECT_EQ(rtb.SelStart(), 8); // selection restored
    EXPECT_TRUE(FindNextInScript(e));
    EXPECT_EQ(e.VScroll1->Value(), 3);
    EXPECT_EQ(core::run().SuppressEditorEvents, 1);
    // The box is local, so the engine's pointer to it is cleared before it is destroyed.
    e.rtb1 = nullptr;
}

namespace {
// A deterministic pattern; different seeds give different images, so each window's restore can be
// told apart.
QImage pattern(int w, int h, int seed)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 7 + seed * 31) & 255, (y * 5 + seed) & 255, (x * y + seed * 3) & 255));
    return img;
}
} // namespace

// F12 while paused blanks both text areas, the panel and the cue strips; a
// second F12 brings back exactly what was shown, on the talent window too.
TEST_F(KeysTest, BlankAndRestoreWithATalentWindow)
{
    TalentWindow talent(false);
    talent.Picture1->setSurfaceSize(W, H);
    e.talent = &talent;
    // The arrow is shown, so the cue strips are visible before the blank.
    st().ArrowVisible = 1;
    const QImage shown = pattern(W, H, 1), talentShown = pattern(W, H, 2);
    e.Picture1->blitFrom(shown, 0, 0, 0, 0, W, H);
    talent.Picture1->blitFrom(talentShown, 0, 0, 0, 0, W, H);
    // Paused, because F12 while running only pauses and arms the blank.
    rv().RunState = 1;

    SendKey(e, vk::F12);
    ASSERT_EQ(e.requests.ScreenBlanked, 1);
    QImage blank(W, H, QImage::Format_RGB32);
    // Each window blanks to its own background colour.
    blank.fill(e.Picture1->BackColor());
    EXPECT_EQ(e.Picture1->snapshot(), blank);
    blank.fill(talent.Picture1->BackColor());
    EXPECT_EQ(talent.Picture1->snapshot(), blank);
    for (QWidget* w : std::initializer_list<QWidget*>{e.VScroll1, e.Picture6, e.Label1, e.Picture3, talent.Picture3})
        EXPECT_TRUE(w->isHidden()) << w->metaObject()->className();

    SendKey(e, vk::F12);
    EXPECT_EQ(e.requests.ScreenBlanked, 0);
    EXPECT_EQ(e.Picture1->snapshot(), shown);
    EXPECT_EQ(talent.Picture1->snapshot(), talentShown);
    for (QWidget* w : std::initializer_list<QWidget*>{e.VScroll1, e.Picture6, e.Label1, e.Picture3, talent.Picture3})
        EXPECT_FALSE(w->isHidden()) << w->metaObject()->className();
}

// F10 takes the display to full screen (panel hidden, text area and cue strip
// 10 right and 20 down) and a second F10 puts every control back.
TEST_F(KeysTest, FullScreenToggleHidesThePanelAndShiftsTheText)
{
    // Known starting positions make the 10-right, 20-down shift measurable.
    e.Picture1->move(40, 0);
    e.Picture3->move(0, 0);
    const QPoint text = e.Picture1->pos(), cue = e.Picture3->pos();
    st().FullScreenDisplay = 0;

    SendKey(e, vk::F10);
    EXPECT_EQ(double(st().FullScreenDisplay), 1);
    EXPECT_EQ(e.Picture1->pos(), text + QPoint(10, 20));
    EXPECT_EQ(e.Picture3->pos(), cue + QPoint(10, 20));
    for (QWidget* w : std::initializer_list<QWidget*>{e.Command3, e.Picture6, e.Label1, e.Label4, e.VScroll1,
                                                      e.Vscroll2, e.Picture4})
        EXPECT_TRUE(w->isHidden()) << w->metaObject()->className();

    SendKey(e, vk::F10);
    EXPECT_EQ(double(st().FullScreenDisplay), 0);
    EXPECT_EQ(e.Picture1->pos(), text);
    EXPECT_EQ(e.Picture3->pos(), cue);
    for (QWidget* w : std::initializer_list<QWidget*>{e.Command3, e.Picture6, e.Label1, e.Label4, e.VScroll1,
                                                      e.Vscroll2, e.Picture4})
        EXPECT_FALSE(w->isHidden()) << w->metaObject()->className();
}

// The find dialog: its texts; "No More Matches." is held for 1.2 s, during
// which a button only selects the text; then Enter is Find Next with the
// box's text, Find Previous asks -1, and Esc leaves with no search text and
// the action as it was.
TEST_F(KeysTest, FindDialogHoldsNoMoreMatchesAndTakesEnterAndEsc)
{
    // The form is loaded here and unloaded at the end, so later tests get a fresh one.
    Form14* f = platform::Forms::load<Form14>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->FindNext->tx(), "Find Next");
    EXPECT_EQ(f->FindPrevious->tx(), "Find Previous");
    EXPECT_EQ(f->ExitButton->tx(), "Exit");
    EXPECT_EQ(f->Label1->text(), "Enter text to search for.\r\nSearch is not case sensitive.");

    // Keys go to Text1, the dialog's text box, as if typed there.
    auto press = [f](int key) {
        QKeyEvent k(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(f->Text1, &k); // typed in the text box
    };
    // Converts clock ticks since a start time into seconds using the clock's frequency.
    auto seconds = [this](int64_t since) { return double(now() - since) / platform::Clock::kFrequency; };

    // "gamma" is the last search text the dialog should offer; "old" must be overwritten by a
    // confirmed search.
    rv().LastSearchText = "gamma";
    rv().SearchRequestText = "old";
    rv().DialogDone = 0;
    f->Label1->setText(QStringLiteral("No More Matches."));
    const int64_t t0 = now();
    double clickedAt = -1, enterAt = -1;
    int doneAfterClick = -1;
    QString labelAfterHold;
    // Runs inside the modal loop. At 0.5 s, still within the 1.2 s hold, it clicks Find Next,
    // which must not end the dialog. After 1.3 s it records the label and presses Return.
    onPump = [&] {
        const double t = seconds(t0);
        if (clickedAt < 0 && t > 0.5) {
            clickedAt = t;
            f->FindNext->click();
            doneAfterClick = rv().DialogDone;
        } else if (enterAt < 0 && t > 1.3) {
            enterAt = t;
            labelAfterHold = f->Label1->text();
            press(Qt::Key_Return);
        }
    };
    f->showModal();
    EXPECT_EQ(doneAfterClick, 0);
    EXPECT_EQ(f->Text1->selectedText(), "gamma");
    EXPECT_EQ(labelAfterHold, Form14::promptText());
    ASSERT_GT(enterAt, 0);
    EXPECT_LT(seconds(t0) - enterAt, 0.1); // Enter ended the dialog at once
    EXPECT_EQ(rv().DialogDone, 1);
    EXPECT_EQ(rv().SearchRequestText, "gamma");
    EXPECT_EQ(rv().SearchAction, 1);
    EXPECT_TRUE(f->isHidden());

    // Find Previous, then Esc: no hold this time.
    onPump = [&] { f->FindPrevious->click(); };
    rv().DialogDone = 0;
    f->showModal();
    EXPECT_EQ(rv().SearchAction, -1);
    EXPECT_EQ(rv().SearchRequestText, "gamma");
    const int64_t t1 = now();
    // Esc must end the dialog at once and clear the request text, leaving the action at -1.
    onPump = [&] { press(Qt::Key_Escape); };
    rv().DialogDone = 0;
    f->showModal();
    EXPECT_LT(seconds(t1), 0.2);
    EXPECT_TRUE(rv().SearchRequestText.isEmpty());
    EXPECT_EQ(rv().SearchAction, -1);
    onPump = nullptr;
    platform::Forms::unload<Form14>();
}

// A second F10 that arrives while the first one leaves full screen (its
// pumps let keys in) runs after it: the display goes back to full screen in
// one piece, its text area shifted once and its panel hidden.
TEST_F(KeysTest, FullScreenKeyWhileLeavingRunsAfterIt)
{
    // The window is shown so the full-screen change runs on a visible window.
    window->show();
    e.Picture1->move(40, 0);
    e.Picture3->move(0, 0);
    st().FullScreenDisplay = 0;
    SendKey(e, vk::F10);
    ASSERT_EQ(double(st().FullScreenDisplay), 1);
    const QPoint text = e.Picture1->pos(), cue = e.Picture3->pos();
    bool sent = false;
    // Sends the second F10 only once, from the first pump while leaving full screen.
    onPump = [&] {
        if (!sent) {
            sent = true;
            SendKey(e, vk::F10);
        }
    };
    SendKey(e, vk::F10);
    onPump = nullptr;
    EXPECT_TRUE(sent);
    // The display ends in full screen at the positions the first F10 gave, so the text was shifted
    // only once.
    EXPECT_EQ(double(st().FullScreenDisplay), 1);
    EXPECT_EQ(e.Picture1->pos(), text);
    EXPECT_EQ(e.Picture3->pos(), cue);
    for (QWidget* w : std::initializer_list<QWidget*>{e.Command3, e.Picture6, e.Label1, e.VScroll1, e.Vscroll2})
        EXPECT_TRUE(w->isHidden()) << w->metaObject()->className();
}
