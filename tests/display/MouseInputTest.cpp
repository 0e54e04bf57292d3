#include "RunFixture.h"

#include <QMouseEvent>
#include <QWheelEvent>

using namespace display;
using dtest::RunFixture;

namespace {

class MouseInputTest : public RunFixture {
public:
    void SetUp() override
    {
        RunFixture::SetUp();
        makeScript(100, 20);
        e.input.SkipNextMouseMove = 0;
        e.input.DragAnchorX = e.input.DragAnchorY = 0;
        core::settings().ControllerType = 0; // an ordinary mouse
        core::settings().ScrollSpeed = 100;
        e.PlaceSpeedThumb();
    }

    double speed() const { return double(core::settings().ScrollSpeed); }

    // Events go through the display's own handler, as the window routes them.
    void mouse(QWidget* target, QEvent::Type type, QPointF local, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QMouseEvent ev(type, local, target->mapToGlobal(local), button, held, Qt::NoModifier);
        EXPECT_TRUE(e.eventHandler(target, &ev));
    }
    void wheel(int delta, bool ctrl)
    {
        QWheelEvent ev(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton,
                       ctrl ? Qt::ControlModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
        EXPECT_TRUE(e.eventHandler(e.Picture1, &ev));
    }
};

} // namespace

// In full-range mode a drag with the right button asks for a direction: down
// means backward, up means forward, and either one sets the run going. Within
// the +-5 pixel band, sideways, or in split-range mode it does nothing, and it
// never touches the speed.
TEST_F(MouseInputTest, RightDragRequestsADirectionInFullRange)
{
    struct Case {
        const char* name;
        int fullRange;
        int dx, dy;
        int back, fwd, runState, anchorY;
    };
    const Case cases[] = {
        {"5 down: inside the band", 1, 0, 5, 0, 0, 1, 30},
        {"5 up: inside the band", 1, 0, -5, 0, 0, 1, 30},
        {"6 down: backward, running", 1, 0, 6, 1, 0, 0, 36},
        {"6 up: forward, running", 1, 0, -6, 0, 1, 0, 24},
        {"sideways only", 1, 40, 0, 0, 0, 1, 30},
        {"split range", 0, 0, 20, 0, 0, 1, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        core::settings().FullRangeSpeedControl = c.fullRange;
        core::run().RunState = 1; // paused
        const QPoint thumb = e.Image1->pos();
        mouse(e.Picture1, QEvent::MouseMove, QPointF(30, 30), Qt::NoButton, Qt::RightButton);
        mouse(e.Picture1, QEvent::MouseMove, QPointF(30 + c.dx, 30 + c.dy), Qt::NoButton, Qt::RightButton);
        EXPECT_EQ(e.requests.ReverseToBackwardRequested, c.back);
        EXPECT_EQ(e.requests.ReverseToForwardRequested, c.fwd);
        EXPECT_EQ(core::run().RunState, c.runState);
        EXPECT_EQ(e.input.DragAnchorY, c.anchorY);
        EXPECT_EQ(speed(), 100);
        EXPECT_EQ(e.Image1->pos(), thumb);
        TearDown();
    }
}

// During a run the right press pauses it; dragging on downward sets it going
// again, and the run turns backward at its next step.
TEST_F(MouseInputTest, RightDragDownTurnsARunningScrollBackward)
{
    core::settings().FullRangeSpeedControl = 1;
    startForward(0);
    int stepsAtDrag = -1;
    int rowAtTurn = 0;
    onPump = [&] {
        if (steps == 200 && stepsAtDrag < 0) { // well clear of the script's top
            stepsAtDrag = steps;
            mouse(e.Picture1, QEvent::MouseButtonPress, QPointF(30, 30), Qt::RightButton, Qt::RightButton);
            // The press itself is the pause toggle: running becomes paused.
            EXPECT_EQ(core::run().RunState, 1);
            mouse(e.Picture1, QEvent::MouseMove, QPointF(30, 30), Qt::NoButton, Qt::RightButton);
            mouse(e.Picture1, QEvent::MouseMove, QPointF(30, 40), Qt::NoButton, Qt::RightButton);
            EXPECT_EQ(core::run().RunState, 0);
            EXPECT_EQ(e.requests.ReverseToBackwardRequested, 1);
            rowAtTurn = core::run().ScrollRow;
        } else if (stepsAtDrag >= 0 && steps >= stepsAtDrag + 5) {
            core::run().DisplayCommand = 1;
        }
    };
    RunLoop(e);
    EXPECT_EQ(e.scroll.ScrollDirection, -1);
    EXPECT_EQ(e.requests.ReverseToBackwardRequested, 0);
    EXPECT_LT(core::run().ScrollRow, rowAtTurn - (H - 20)); // over to the top edge, then on upward
    EXPECT_TRUE(e.Picture4->isHidden());
    EXPECT_FALSE(e.Picture5->isHidden());
}

// A wheel notch moves the speed by 2, or by 24 with Ctrl held (the coarse
// flag); the clamp is on the side the wheel turns toward, and the thumb
// follows the new speed.
TEST_F(MouseInputTest, WheelDeltaAndCoarseFlag)
{
    struct Case {
        double start;
        int delta;
        bool ctrl;
        double speed;
        int thumbLeft;
    };
    const Case cases[] = {
        {100, -120, false, 102, 227}, {100, -120, true, 124, 208}, {100, 120, false, 98, 230},
        {100, 120, true, 76, 249},    {254, -120, false, 255, 94}, {250, -120, true, 255, 94},
        {1, 120, false, 0, 315},      {20, 120, true, 0, 315},     {100, -30, false, 100.5, 228},
        {100, -30, true, 106, 223},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " delta " << c.delta << " ctrl " << c.ctrl);
        core::settings().ScrollSpeed = c.start;
        e.PlaceSpeedThumb();
        wheel(c.delta, c.ctrl);
        EXPECT_DOUBLE_EQ(speed(), c.speed);
        EXPECT_EQ(e.Image1->x(), c.thumbLeft);
    }
}

// The thumb follows the pointer's travel since the press, stops at 94..315,
// and the speed follows its position: 255 at 94, 0 at 315. Moves with no
// button change nothing.
TEST_F(MouseInputTest, ThumbDragSetsTheSpeed)
{
    struct Case {
        const char* name;
        std::vector<int> travel; // pointer travel since the press, one entry per move
        bool held;
        int left;
        double speed;
    };
    const Case cases[] = {
        {"no travel", {0}, true, 228, 100},
        {"20 right", {20}, true, 248, 77},
        {"20 left in steps", {-5, -12, -20}, true, 208, 123},
        {"past the left end", {-500}, true, 94, 255},
        {"past the right end", {500}, true, 315, 0},
        {"out past the end and back", {-500, -30}, true, 198, 135},
        {"no button", {40}, false, 228, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::settings().ScrollSpeed = 100;
        e.PlaceSpeedThumb();
        ASSERT_EQ(e.Image1->x(), 228);
        const int y = e.Image1->y();
        // Event positions are local to the thumb, which moves under the pointer.
        const int pressAt = 228 + 5;
        mouse(e.Image1, QEvent::MouseButtonPress, QPointF(5, 2), Qt::LeftButton, Qt::LeftButton);
        for (int t : c.travel)
            mouse(e.Image1, QEvent::MouseMove, QPointF(pressAt + t - e.Image1->x(), 2), Qt::NoButton,
                  c.held ? Qt::LeftButton : Qt::NoButton);
        EXPECT_EQ(e.Image1->x(), c.left);
        EXPECT_EQ(e.Image1->y(), y);
        EXPECT_EQ(speed(), c.speed);
    }
}
