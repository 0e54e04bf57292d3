// What the engine does differently for a mirrored profile, and the window
// hooks every profile goes through: clocks, panel, keys.
#include "RunFixture.h"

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

namespace {

// The cue arrow with its top at row `top` of the strip, sampled: the five
// one-pixel bands (dark, light, white, light, dark grey) across the upright
// base, at its ends and across both slanted edges, the dark fill, and the
// background around them. x counts from the base: a plain arrow has its base
// at x = 0 and points right, a mirrored one has it at x = 37 and points left.
void expectCueArrow(const QImage& strip, int top, bool mirrored, QRgb back)
{
    const QRgb D = qRgb(128, 128, 128), L = qRgb(192, 192, 192), Wh = qRgb(255, 255, 255), B = back;
    struct Pixel {
        int x, y;
        QRgb colour;
    };
    // clang-format off
    const Pixel pixels[] = {
        // across the base, halfway down, into the fill
        {0, 36, D}, {1, 36, L}, {2, 36, Wh}, {3, 36, L}, {4, 36, D}, {20, 36, D}, {32, 37, D},
        // the bands' upper and lower ends on the base
        {0, 0, D}, {1, 2, L}, {2, 4, Wh}, {3, 6, L}, {4, 8, D},
        {0, 72, D}, {1, 71, L}, {2, 69, Wh}, {3, 67, L}, {4, 65, D},
        // across the upper and the lower edge, near the base and near the point
        {10, 9, B}, {10, 10, D}, {10, 11, L}, {10, 12, Wh}, {10, 13, L}, {10, 14, D}, {10, 15, D},
        {10, 58, D}, {10, 59, D}, {10, 60, L}, {10, 61, Wh}, {10, 62, L}, {10, 63, D}, {10, 64, B},
        {30, 29, B}, {30, 30, D}, {30, 31, L}, {30, 32, Wh}, {30, 33, L}, {30, 34, D},
        {30, 39, D}, {30, 40, L}, {30, 41, Wh}, {30, 42, L}, {30, 43, D}, {30, 44, B},
        // outside: above, below, beside the base's top, past the point
        {0, -1, B}, {0, 74, B}, {1, 0, B}, {38, 36, B}, {37, 20, B},
    };
    // clang-format on
    const QImage img = strip.convertToFormat(QImage::Format_RGB32);
    for (const Pixel& p : pixels) {
        const int x = mirrored ? 37 - p.x : p.x, y = top + p.y;
        if (x < 0 || y < 0 || x >= img.width() || y >= img.height())
            continue;
        EXPECT_EQ(img.pixel(x, y) | 0xFF000000u, p.colour | 0xFF000000u) << "at " << p.x << "," << p.y;
    }
}

} // namespace

// The up-down draws the arrow at its value: pointing right for the standard
// display, left for the mirrored one; at the top of the strip and below it.
TEST_F(MirroredProfileTest, CueArrowFacesTheText)
{
    e.Picture3->setSurfaceSize(40, H);
    e.Vscroll2->setMin(H - 74);
    e.Vscroll2->setMax(0);
    for (const bool mirrored : {false, true})
        for (const int top : {0, 10, H - 74}) {
            SCOPED_TRACE(testing::Message() << (mirrored ? "mirrored " : "plain ") << top);
            e.profile = DisplayProfile::forKind(mirrored ? MirroredDisplay : StandardDisplay);
            e.Vscroll2->setValue(top);
            e.ArrowChanged();
            EXPECT_EQ(core::settings().ArrowPosition, top);
            expectCueArrow(e.Picture3->image(), top, mirrored, e.Picture3->BackColor().rgb());
        }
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
