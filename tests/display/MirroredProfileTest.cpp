// What the engine does differently for a mirrored profile, and the window
// hooks every profile goes through: clocks, panel, keys.
#include "RunFixture.h"

#include "display/CueArrow.h"
#include "display/DisplayKind.h"

using namespace display;
using dtest::RunFixture;

namespace {

class MirroredProfileTest : public RunFixture {
public:
    void SetUp() override
    {
        RunFixture::SetUp();
        makeScript(50, 20);
        e.profile = DisplayProfile::forKind(MirroredDisplay);
        core::settings().ScrollSpeed = 100;
        core::run().RunState = core::RunStateRunning;
    }
    double speed() const { return double(core::settings().ScrollSpeed); }
};

} // namespace

TEST(DisplayProfile, KindsGiveTheirPresentation)
{
    struct Case {
        int kind;
        bool mirrored, timed, leadIn, runOrder;
    };
    const Case cases[] = {
        {StandardDisplay, false, false, false, false},
        {MirroredDisplay, true, false, false, false},
        {TimedDisplay, false, true, true, false},
        {TimedMirroredDisplay, true, true, true, false},
        {RunOrderKindOffset + StandardDisplay, false, false, false, true},
        {RunOrderKindOffset + TimedMirroredDisplay, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const DisplayProfile p = DisplayProfile::forKind(c.kind);
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_EQ(p.mirrored, c.mirrored);
        EXPECT_EQ(p.timed, c.timed);
        EXPECT_EQ(p.leadIn, c.leadIn);
        EXPECT_EQ(p.runOrder, c.runOrder);
        EXPECT_EQ(p.fullScreenShift(), QPoint(c.mirrored ? -10 : 10, 20));
    }
}

// The mirrored bar: run on the right, pause next to it, speed rising to the
// right; the thumb from 23 (speed 0) to 244.
TEST_F(MirroredProfileTest, SpeedBarAndThumbRunTheOtherWay)
{
    struct Press {
        int x;
        int stateBefore;
        double speedAfter;
        int stateAfter;
    };
    const Press presses[] = {
        {312, core::RunStateReady, 100, core::RunStateRunning},
        {311, core::RunStateRunning, 100, core::RunStatePaused},
        {276, core::RunStatePaused, 100, core::RunStateRunning},
        {275, core::RunStateRunning, 255, core::RunStateRunning},
        {100, core::RunStateRunning, 84, core::RunStateRunning},
        {20, core::RunStateRunning, 0, core::RunStateRunning},
    };
    for (const Press& p : presses) {
        SCOPED_TRACE(p.x);
        core::settings().ScrollSpeed = 100;
        core::run().RunState = p.stateBefore;
        SpeedBarMouseDown(e, p.x);
        EXPECT_EQ(speed(), p.speedAfter);
        EXPECT_EQ(core::run().RunState, p.stateAfter);
    }
    // A drag into the run zone sets the fastest speed and starts nothing.
    core::run().RunState = core::RunStateReady;
    SpeedBarMouseMove(e, 330, true);
    EXPECT_EQ(speed(), 255);
    EXPECT_EQ(core::run().RunState, core::RunStateReady);
    EXPECT_EQ(e.Image1->x(), 244);
    core::settings().ScrollSpeed = 0;
    e.PlaceSpeedThumb();
    EXPECT_EQ(e.Image1->x(), 23);

    // The thumb: its right end gives 254, its left end 0.
    for (auto [travel, left, s] : {std::tuple{500, 244, 254.0}, std::tuple{-500, 23, 0.0}}) {
        core::settings().ScrollSpeed = 100;
        e.PlaceSpeedThumb();
        ThumbMouseDown(e, 0);
        ThumbMouseMove(e, travel, true);
        EXPECT_EQ(e.Image1->x(), left);
        EXPECT_EQ(speed(), s);
    }
}

TEST_F(MirroredProfileTest, CueArrowPointsLeft)
{
    QImage plain(50, 120, QImage::Format_RGB32), mirrored(50, 120, QImage::Format_RGB32);
    drawCueArrow(plain, 10, qRgb(0, 0, 0));
    drawCueArrow(mirrored, 10, qRgb(0, 0, 0), true);
    // The bevel is the plain arrow's reflected about x = 18.5.
    for (int y = 10; y < 84; ++y)
        for (int x = 0; x <= 4; ++x)
            EXPECT_EQ(mirrored.pixel(37 - x, y), plain.pixel(x, y)) << x << "," << y;
    // Tip on the left, base on the right.
    EXPECT_NE(mirrored.pixel(1, 10 + 37), qRgb(0, 0, 0));
    EXPECT_NE(mirrored.pixel(37, 10 + 40), qRgb(0, 0, 0));
    EXPECT_EQ(mirrored.pixel(0, 10 + 10), qRgb(0, 0, 0));

    // The up-down draws it mirrored into the strip.
    e.Vscroll2->setMin(40);
    e.Vscroll2->setMax(0);
    e.Vscroll2->setValue(10);
    e.ArrowChanged();
    QImage expect = e.Picture3->image().copy();
    drawCueArrow(expect, 10, e.Picture3->BackColor().rgb(), true);
    EXPECT_EQ(e.Picture3->image(), expect);
}

// Clocks go through the window's hook, the panel is the window's list, and
// the text-size keys and B can be switched off.
TEST_F(MirroredProfileTest, ClocksPanelAndKeysFollowTheWindow)
{
    std::vector<std::pair<DisplayClock, QString>> shown;
    e.showClock = [&](DisplayClock c, const QString& t) { shown.emplace_back(c, t); };
    e.ShowClock(DisplayClock::Remaining, QStringLiteral("01:02"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, DisplayClock::Remaining);
    EXPECT_EQ(shown[0].second, QStringLiteral("01:02"));
    EXPECT_EQ(e.Label4->text(), QString()); // the labels are not the clocks here

    QWidget status(window.get());
    e.PanelWidgets = {e.Command3, e.Picture6, &status, e.VScroll1, e.Vscroll2};
    e.Picture1->move(100, 0);
    window->show();
    SendKey(e, vk::F10);
    EXPECT_TRUE(status.isHidden());
    EXPECT_FALSE(e.Label1->isHidden()); // not on this window's panel
    EXPECT_EQ(e.Picture1->pos(), QPoint(90, 20));
    SendKey(e, vk::F10);
    EXPECT_FALSE(status.isHidden());
    EXPECT_EQ(e.Picture1->pos(), QPoint(100, 0));

    e.profile.textSizeKeys = false;
    e.profile.bookmarkKey = false;
    core::run().RunState = core::RunStatePaused;
    SendKey(e, vk::BracketClose);
    SendKey(e, vk::BracketOpen);
    EXPECT_EQ(core::run().RunState, core::RunStatePaused);
    core::run().ScrollRow = 300;
    SendKey(e, vk::B);
    EXPECT_EQ(e.bookmarks.NewBookmarkCount, 0);
    e.profile.bookmarkKey = true;
    SendKey(e, vk::B);
    EXPECT_EQ(e.bookmarks.NewBookmarkCount, 1);
}

// In full range a drag with the right or the middle button turns the
// standard display's direction and sets it running; the mirrored display
// leaves direction, run state and speed alone, however far it goes.
TEST_F(MirroredProfileTest, DragWithAnotherButtonTurnsNothing)
{
    core::settings().FullRangeSpeedControl = 1;
    core::settings().ControllerType = 0;
    e.input.SkipNextMouseMove = 0;
    for (const int buttons : {2, 4, 6}) {
        for (const int dy : {30, -30}) {
            SCOPED_TRACE(testing::Message() << "buttons " << buttons << ", dy " << dy);
            core::run().RunState = core::RunStatePaused;
            e.input.DragAnchorX = e.input.DragAnchorY = 0;
            TextAreaMouseMove(e, buttons, 30, 40);
            TextAreaMouseMove(e, buttons, 30, 40 + dy);
            EXPECT_EQ(e.requests.ReverseToBackwardRequested, 0);
            EXPECT_EQ(e.requests.ReverseToForwardRequested, 0);
            EXPECT_EQ(core::run().RunState, core::RunStatePaused);
            EXPECT_EQ(speed(), 100);
        }
    }
    // The same drag on the standard profile does turn it.
    e.profile = DisplayProfile::forKind(StandardDisplay);
    e.input.DragAnchorX = e.input.DragAnchorY = 0;
    TextAreaMouseMove(e, 2, 30, 40);
    TextAreaMouseMove(e, 2, 30, 70);
    EXPECT_EQ(e.requests.ReverseToBackwardRequested, 1);
    EXPECT_EQ(core::run().RunState, core::RunStateRunning);
}
