// The mirrored display's stages, control strip and input.
#include "ClockInk.h"
#include "Form20Fixture.h"

#include "display/DisplayKeys.h"
#include "display/Form4.h"
#include "display/Preparation.h"
#include "display/variants/Form6.h"
#include "display/variants/MirroredLayout.h"
#include "platform/CB.h"
#include "platform/Controls.h"
#include "platform/Cursor.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/Picture.h"

#include <QLabel>
#include <QMouseEvent>
#include <QWheelEvent>

using mtest::Form20Fixture;
using variants::Form20;

namespace {

class Form20Test : public Form20Fixture {
protected:
    // The window set up and placed, first screen drawn, as the run loop
    // finds it.
    void stage(Form20& w, int lines = 40)
    {
        rtb1->setTextRTF(mtest::numberedScriptRtf(lines));
        ASSERT_TRUE(w.SetUp());
        w.PreparationPass();
        w.Placement();
        w.engine.FillFirstScreen();
    }
    static void mouse(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QMouseEvent ev(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &ev);
    }
    static void press(QWidget* target, int x, Qt::MouseButton button = Qt::LeftButton)
    {
        mouse(target, QEvent::MouseButtonPress, QPointF(x, 10), button, button);
        mouse(target, QEvent::MouseButtonRelease, QPointF(x, 10), button, Qt::NoButton);
    }
    static double speed() { return core::settings().ScrollSpeed; }
};

} // namespace

TEST_F(Form20Test, StagesLayTheMirroredWindowOut)
{
    core::settings().FullRangeSpeedControl = 1;
    core::settings().ScrollSpeed = 200;
    Form20 w;
    stage(w);
    display::DisplayEngine& e = w.engine;
    // One monitor is enough and no talent window is loaded.
    EXPECT_TRUE(platform::Dialogs::shown().isEmpty());
    EXPECT_EQ(e.talent, nullptr);
    EXPECT_EQ(core::run().PreparingDisplayKind, 2);
    EXPECT_TRUE(w.isVisible());

    const variants::MirroredStrip s = variants::mirroredStrip(1920, 1080);
    EXPECT_EQ(w.Command3->geometry(), s.Command3);
    EXPECT_EQ(e.Vscroll2->geometry(), s.Vscroll2);
    EXPECT_EQ(e.Picture6->geometry(), s.Picture6);
    EXPECT_EQ(e.Picture4->geometry(), s.Indicators);
    EXPECT_EQ(w.Statuspic->geometry(), s.Statuspic);
    EXPECT_TRUE(w.Statuspic->isVisible());
    for (QLabel* l : {e.Label1, e.Label4, e.Label5, e.Label6})
        EXPECT_TRUE(!l || !l->isVisible());

    // Text column rounded half to even; the bar on its left, the 50-pixel
    // cue strip on its right.
    EXPECT_EQ(e.layout.TextColumnLeft, 360); // (1920 - 57 - 2 x (599 - 28)) / 2 = 360.5
    const QRect area = e.Picture1->geometry();
    EXPECT_EQ(area, variants::mirroredTextArea(1920, 1080, 360));
    EXPECT_EQ(e.VScroll1->geometry().right() + 1, area.left());
    EXPECT_EQ(e.Picture3->geometry(), QRect(area.right() + 1, area.top(), 50, area.height()));
    EXPECT_EQ(e.Picture2->surfaceWidth(), 1920);

    // Full range folds a fast backward speed; the thumb stands further right
    // the faster the speed.
    EXPECT_EQ(speed(), 55);
    EXPECT_EQ(e.Image1->x(), 71); // 0.8667 x 55 + 23
    EXPECT_EQ(e.Picture6->image(), variants::mirroredSpeedBar(false));
    w.EndOfRun();
    EXPECT_FALSE(w.isVisible());
}

TEST_F(Form20Test, FullScreenAtLoadShiftsLeftAndHidesTheClockPanel)
{
    core::settings().FullScreenDisplay = 1;
    Form20 w;
    stage(w);
    display::DisplayEngine& e = w.engine;
    const QRect normal = variants::mirroredTextArea(1920, 1080, e.layout.TextColumnLeft);
    EXPECT_EQ(e.Picture1->pos(), normal.topLeft() + QPoint(-10, 20));
    EXPECT_EQ(e.Picture3->pos(), QPoint(normal.right() + 1 - 10, 20));
    EXPECT_FALSE(w.Statuspic->isVisible());
    EXPECT_FALSE(w.Command3->isVisible());
    EXPECT_FALSE(e.VScroll1->isVisible());

    // F10 leaves full screen: back to the right and up, the panel shown.
    display::SendKey(e, display::vk::F10);
    EXPECT_EQ(e.Picture1->pos(), normal.topLeft());
    EXPECT_TRUE(w.Statuspic->isVisible());
    EXPECT_TRUE(w.Command3->isVisible());
    // And enters it again the same way as at load.
    display::SendKey(e, display::vk::F10);
    EXPECT_EQ(e.Picture1->pos(), normal.topLeft() + QPoint(-10, 20));
    EXPECT_FALSE(w.Statuspic->isVisible());
    w.EndOfRun();
}

// The RF remote's right button toggles full screen. Leaving it, the mirrored
// display keeps what the run set up for the remote: Exit and the arrow
// spinner hidden, the pointer invisible and held inside the text area at its
// new place. The standard display shows both again with the default pointer.
TEST_F(Form20Test, RemoteLeavesFullScreenWithTheControllerLayout)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<display::DisplayWindow>()> make;
        bool keepsLayout;
    };
    const Case cases[] = {
        {"mirrored", [] { return std::make_unique<Form20>(); }, true},
        {"standard", [] { return std::make_unique<display::Form4>(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::settings().ControllerType = int(core::RfWirelessController);
        core::settings().FullScreenDisplay = 0;
        platform::Cursor::release();
        const std::unique_ptr<display::DisplayWindow> w = c.make();
        rtb1->setTextRTF(mtest::numberedScriptRtf(40));
        ASSERT_TRUE(w->SetUp());
        w->PreparationPass();
        w->Placement();
        w->engine.FillFirstScreen();
        display::DisplayEngine& e = w->engine;
        ASSERT_EQ(e.setup.TriggerOrWirelessController, 1);
        ASSERT_FALSE(e.Command3->isVisible());
        const QPoint normal = e.Picture1->pos();

        press(e.Picture1, 50, Qt::RightButton);
        ASSERT_EQ(int(core::settings().FullScreenDisplay), 1);
        ASSERT_NE(e.Picture1->pos(), normal);
        press(e.Picture1, 50, Qt::RightButton);
        EXPECT_EQ(int(core::settings().FullScreenDisplay), 0);
        EXPECT_EQ(e.Picture1->pos(), normal);
        EXPECT_TRUE(e.Picture6->isVisible());
        EXPECT_TRUE(e.VScroll1->isVisible());
        EXPECT_EQ(e.Command3->isVisible(), !c.keepsLayout);
        EXPECT_EQ(e.Vscroll2->isVisible(), !c.keepsLayout);
        EXPECT_EQ(e.Picture1->testAttribute(Qt::WA_SetCursor), c.keepsLayout) << "own (invisible) pointer";
        if (c.keepsLayout) {
            EXPECT_EQ(e.Picture1->cursor().shape(), Qt::BitmapCursor);
            EXPECT_EQ(platform::Cursor::confinement(),
                      QRect(e.Picture1->mapToGlobal(QPoint(0, 0)), e.Picture1->size()));
        }
        // A right press never pauses with the remote.
        EXPECT_EQ(core::run().RunState, core::RunStateReady);
        w->EndOfRun();
    }
}

TEST_F(Form20Test, MirroredSpeedBarThumbAndWheel)
{
    Form20 w;
    stage(w);
    display::DisplayEngine& e = w.engine;
    core::run().RunState = 3;
    press(e.Picture6, 312); // run zone on the right
    EXPECT_EQ(core::run().RunState, 0);
    press(e.Picture6, 290); // pause zone
    EXPECT_EQ(core::run().RunState, 1);
    press(e.Picture6, 100);
    EXPECT_EQ(speed(), 84);
    EXPECT_EQ(e.Image1->x(), 96);
    EXPECT_EQ(core::run().RunState, 1);

    // A drag into the run zone sets the top speed and does not start.
    mouse(e.Picture6, QEvent::MouseButtonPress, QPointF(200, 10), Qt::LeftButton, Qt::LeftButton);
    mouse(e.Picture6, QEvent::MouseMove, QPointF(330, 10), Qt::NoButton, Qt::LeftButton);
    mouse(e.Picture6, QEvent::MouseButtonRelease, QPointF(330, 10), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(speed(), 255);
    EXPECT_EQ(e.Image1->x(), 244);
    EXPECT_EQ(core::run().RunState, 1);

    // The thumb dragged to its left end gives 0, to its right end 254.
    mouse(e.Image1, QEvent::MouseButtonPress, QPointF(4, 10), Qt::LeftButton, Qt::LeftButton);
    mouse(e.Image1, QEvent::MouseMove, QPointF(-400, 10), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(e.Image1->x(), 23);
    EXPECT_EQ(speed(), 0);
    mouse(e.Image1, QEvent::MouseButtonPress, QPointF(4, 10), Qt::LeftButton, Qt::LeftButton);
    mouse(e.Image1, QEvent::MouseMove, QPointF(400, 10), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(e.Image1->x(), 244);
    EXPECT_EQ(speed(), 254);

    // Keys and the wheel move the thumb by the mirrored rule too.
    core::settings().ScrollSpeed = 100;
    display::SendKey(e, display::vk::Down); // +20
    EXPECT_EQ(speed(), 120);
    EXPECT_EQ(e.Image1->x(), 127);
    core::settings().ScrollSpeed = 1;
    QWheelEvent wheel(QPointF(10, 10), e.Picture1->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(e.Picture1, &wheel);
    EXPECT_EQ(speed(), 0);
    EXPECT_EQ(e.Image1->x(), 23);
    w.EndOfRun();
}

TEST_F(Form20Test, BlankScreenHidesTheClockPanelAndIgnoresTheRightButton)
{
    Form20 w;
    stage(w);
    display::DisplayEngine& e = w.engine;
    core::run().RunState = 1;
    const QImage before = e.Picture1->snapshot();
    display::SendKey(e, display::vk::F12);
    ASSERT_EQ(e.requests.ScreenBlanked, 1);
    EXPECT_FALSE(w.Statuspic->isVisible());
    EXPECT_FALSE(e.Picture3->isVisible());
    // A right click on the blank screen neither resumes nor pauses.
    press(e.Picture1, 50, Qt::RightButton);
    EXPECT_EQ(core::run().RunState, 1);
    display::SendKey(e, display::vk::F12);
    EXPECT_EQ(e.requests.ScreenBlanked, 0);
    EXPECT_TRUE(w.Statuspic->isVisible());
    EXPECT_EQ(e.Picture1->snapshot(), before);
    w.EndOfRun();
}

TEST_F(Form20Test, CueArrowStandsRightOfTheTextPointingLeft)
{
    Form20 w;
    stage(w);
    display::DisplayEngine& e = w.engine;
    const int v = e.Vscroll2->Min() / 2;
    e.Vscroll2->setValue(v);
    EXPECT_EQ(core::settings().ArrowPosition, v);
    const QImage strip = e.Picture3->image().convertToFormat(QImage::Format_RGB32);
    const QRgb back = e.Picture3->BackColor().rgb() | 0xFF000000u, grey = qRgb(128, 128, 128);
    // The upright base on the right at x = 37, the fill between the two
    // slanted edges that meet at the left.
    for (int y = v; y < v + 73; ++y)
        EXPECT_EQ(strip.pixel(37, y), grey) << y;
    for (int a = 5; a <= 32; ++a)
        for (int y = v + 41 - a; y < v + 32 + a; ++y)
            ASSERT_EQ(strip.pixel(a, y), grey) << a << "," << y;
    for (int y = 0; y < strip.height(); ++y)
        for (int x = 38; x < strip.width(); ++x)
            ASSERT_EQ(strip.pixel(x, y), back) << x << "," << y;
    for (int x = 0; x < strip.width(); ++x) {
        EXPECT_EQ(strip.pixel(x, v - 1), back);
        EXPECT_EQ(strip.pixel(x, v + 74), back);
    }
    w.EndOfRun();
}

TEST_F(Form20Test, ClocksArePrintedAndCopiedMirrored)
{
    Form20 w;
    stage(w);
    w.showClock(true, QStringLiteral("01:05"));
    QImage source(w.elapsedsource->image().size(), QImage::Format_RGB32);
    QImage want = w.ElapsedTime->image().copy();
    variants::showMirroredClock(source, want, QStringLiteral("01:05"));
    EXPECT_EQ(w.ElapsedTime->image(), want);
    w.EndOfRun();
}

// The clocks hold the widest text they show: every pixel printed into the
// source reaches the clock, none at its edges, and the clock panel still
// ends before the speed bar with the captions clear of the clocks.
TEST_F(Form20Test, ClocksHoldTheirWidestText)
{
    Form20 w;
    stage(w);
    display::DisplayEngine& e = w.engine;
    for (const QString& text : mtest::widestClockTexts()) {
        e.ShowClock(display::DisplayClock::Elapsed, text);
        e.ShowClock(display::DisplayClock::Remaining, text);
        mtest::expectClockShowsItsWholeSource(w.elapsedsource->image(), w.ElapsedTime->image(), 2, text);
        mtest::expectClockShowsItsWholeSource(w.remainingsource->image(), w.Remainingtime->image(), 2, text);
    }
    EXPECT_LT(w.ElapsedTime->geometry().right(), w.Picture11->geometry().left());
    EXPECT_LT(w.Remainingtime->geometry().right(), w.Picture12->geometry().left());
    EXPECT_LT(w.Statuspic->geometry().right(), e.Picture6->geometry().left());
    EXPECT_GT(w.Statuspic->geometry().left(), w.Command3->geometry().right());
    EXPECT_EQ(w.ElapsedTime->image().size(), w.ElapsedTime->size());
    w.EndOfRun();
}

TEST_F(Form20Test, EndOfRunAsksTheMirroredQuestion)
{
    struct Case {
        const char* what;
        bool yes;
        bool closeInstead;
    };
    for (const Case c :
         {Case{"Yes", true, false}, Case{"No", false, false}, Case{"closed by the desktop", false, true}}) {
        SCOPED_TRACE(c.what);
        core::run().BookmarkAnswer = 1; // an earlier run's Yes
        Form20 w;
        stage(w, 6);
        display::DisplayEngine& e = w.engine;
        const QString text = rtb1->Text();
        e.bookmarks.NewBookmarkChars = {int(text.indexOf(QStringLiteral("Line 3")))};
        e.bookmarks.NewBookmarkCount = 1;
        bool asked = false;
        operatorStep = nullptr;
        platform::setPumpHook([&] {
            auto* q = platform::Forms::instance<variants::Form6>();
            if (asked || !q || !q->isVisible())
                return;
            asked = true;
            if (c.closeInstead) {
                q->close();
            } else {
                press(c.yes ? static_cast<QWidget*>(q->CB2) : q->CB1, 5);
            }
        });
        w.EndOfRun();
        platform::setPumpHook({});
        EXPECT_TRUE(asked);
        EXPECT_TRUE(platform::Dialogs::shown().isEmpty()) << "no message box";
        EXPECT_EQ(rtb1->Text(), c.yes ? QString(text).insert(text.indexOf(QStringLiteral("Line 3")), u'^') : text);
    }
}
