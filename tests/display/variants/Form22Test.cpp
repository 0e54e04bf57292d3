#include "ClockInk.h"
#include "TimedWindowFixture.h"
#include "VirtualStick.h"
#include "core/StartPrompting.h"
#include "display/FramePresenter.h"
#include "display/variants/Form21.h"
#include "display/variants/Form22.h"
#include "display/variants/Form28.h"
#include "display/variants/MirroredLayout.h"
#include "platform/CB.h"
#include "platform/Controls.h"
#include "platform/Joystick.h"
#include "platform/Picture.h"

#include <QApplication>
#include <QLabel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace display;
using variants::Form22;
using variants::TimedDisplayWindow;
using variants::TimedMirroredWindow;

namespace {

constexpr int64_t kFreq = platform::Clock::kFrequency;

class Form22Test : public dtest::TimedWindowFixture {
protected:
    void SetUp() override
    {
        TimedWindowFixture::SetUp();
        core::settings().DisplayConfiguration = 1;
    }

    // The text area and the step count at the first pass that has taken
    // `captureAt` steps, and how long the run took to its last row.
    struct Run {
        QImage area;
        int64_t steps = -1;
        int64_t took = -1;
    };
    Run timedRun(const char* form, int configuration, int captureAt)
    {
        core::settings().DisplayConfiguration = configuration;
        core::settings().TimedDurationSeconds = 10;
        Run r;
        bool started = false;
        onPump = [&] {
            auto* w = qobject_cast<TimedDisplayWindow*>(platform::Forms::find(form));
            if (!w)
                return;
            TimedRun& t = w->timedRun();
            if (!started && t.waitingForStart()) {
                started = true;
                t.afterPass = [&r, &t, w, captureAt] {
                    if (r.steps < 0 && t.pacing.stepsTaken() >= captureAt) {
                        r.steps = t.pacing.stepsTaken();
                        r.area = w->engine.Picture1->snapshot();
                    }
                };
                t.StartReset();
            }
            if (t.lastRowShownTick >= 0 && core::run().RunState == 3)
                core::run().DisplayCommand = 1;
        };
        platform::Forms::load(form);
        auto* w = qobject_cast<TimedDisplayWindow*>(platform::Forms::find(form));
        if (w) {
            r.took = w->timedRun().lastRowShownTick - w->timedRun().pacing.startTick();
            platform::Forms::unload(form);
        }
        core::run().DisplayCommand = 0;
        return r;
    }

    // What a mirrored print of `text` into a w x h target shows: the text
    // printed black on white at the top left, column c landing on column
    // w - inset - c; the columns right of the origin keep `back`.
    static QImage mirroredPrint(const QString& text, const QFont& font, int w, int h, int inset, QColor back)
    {
        QImage src(w, h, QImage::Format_RGB32);
        src.fill(Qt::white);
        {
            QPainter p(&src);
            p.setFont(font);
            p.setPen(Qt::black);
            p.drawText(QRect(0, 0, w, h), Qt::AlignLeft | Qt::AlignTop, text);
        }
        QImage out(w, h, QImage::Format_RGB32);
        out.fill(back);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x <= w - inset; ++x)
                out.setPixel(x, y, src.pixel(w - inset - x, y));
        return out;
    }
    static int differing(const QImage& a, const QImage& b)
    {
        if (a.size() != b.size())
            return -1;
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    }
    // The window set up and shown as a run's first stretch leaves it.
    static void prepare(TimedMirroredWindow& w)
    {
        ASSERT_TRUE(w.SetUp());
        w.PreparationPass();
        w.Placement();
        core::run().RunState = 3;
    }
    static void key(QWidget* to, Qt::Key k, const QString& text = QString())
    {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier, text);
        QApplication::sendEvent(to, &e);
    }
};

} // namespace

// The same script paced to the same duration by the plain and the mirrored
// timed display: both end on time, and at the same step every row of the
// mirrored text area is the plain one's row reversed, with one row a step
// and with two (turbo).
TEST_F(Form22Test, RunEndsOnTimeEveryRowMirroredAgainstThePlainRun)
{
    oneScreen();
    numberedScript(40);
    // The editor's zoom, as the start of a run sets it.
    rtb1->setZoom(30, 10);
    for (int turbo : {0, 1}) {
        SCOPED_TRACE(turbo);
        core::settings().TurboMode = turbo;
        const Run mirrored = timedRun("Form22", 1, 700);
        const Run plain = timedRun("Form21", 0, 700);
        ASSERT_GE(plain.steps, 700);
        ASSERT_EQ(mirrored.steps, plain.steps);
        EXPECT_LE(std::llabs(plain.took - 10 * kFreq), FramePresenter::kFrameTicks) << plain.took;
        EXPECT_LE(std::llabs(mirrored.took - 10 * kFreq), FramePresenter::kFrameTicks) << mirrored.took;
        // The two text areas differ in width by the rounding of the column
        // margin; the plain one's columns are compared.
        ASSERT_EQ(mirrored.area.height(), plain.area.height());
        const int W = mirrored.area.width();
        const int common = std::min(W, plain.area.width());
        int text = 0, wrong = 0;
        for (int y = 0; y < plain.area.height(); ++y)
            for (int x = 0; x < common; ++x) {
                const QRgb want = plain.area.pixel(x, y);
                text += want != plain.area.pixel(0, 0);
                wrong += mirrored.area.pixel(W - 1 - x, y) != want;
            }
        EXPECT_GT(text, 1000); // there is script text on the screen
        EXPECT_EQ(wrong, 0);
    }
}

// Start and Reset are two buttons; AwaitingStart says which is on offer.
TEST_F(Form22Test, StartAndResetFacesFollowAwaitingStart)
{
    oneScreen();
    numberedScript(5);
    Form22 w;
    prepare(w);
    TimedRun& t = w.timedRun();
    EXPECT_EQ(t.AwaitingStart, 1);
    EXPECT_FALSE(w.Command1->isHidden());
    EXPECT_TRUE(w.Command2->isHidden());
    EXPECT_FALSE(w.HScroll1->isHidden());

    emit w.Command1->Click();
    EXPECT_EQ(t.AwaitingStart, 0);
    EXPECT_EQ(core::run().RunState, 0);
    EXPECT_TRUE(w.Command1->isHidden());
    EXPECT_FALSE(w.Command2->isHidden());
    EXPECT_TRUE(w.HScroll1->isHidden());

    emit w.Command2->Click();
    EXPECT_EQ(core::run().DisplayCommand, 3);
    // A press on the text area while Reset is on offer asks for a reset too.
    core::run().DisplayCommand = 0;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w.engine.Picture1, &press);
    EXPECT_EQ(core::run().DisplayCommand, 3);
    EXPECT_EQ(t.AwaitingStart, 0);
    key(w.engine.Picture1, Qt::Key_Escape);
    EXPECT_EQ(core::run().DisplayCommand, 1);
    w.EndOfRun();
}

// Full screen from the start: only the text area and the cue strip show,
// moved 10 left and 20 down. Space starts with no button shown; F10 brings
// back Exit and Reset (not the duration bar) and the windowed places, and
// a second F10 leaves as the first entered.
TEST_F(Form22Test, FullScreenStartAndToggleAreMirrored)
{
    oneScreen();
    numberedScript(5);
    core::settings().FullScreenDisplay = 1;
    core::settings().ArrowVisible = 1;
    Form22 w;
    prepare(w);
    DisplayEngine& e = w.engine;
    const QPoint area = e.Picture1->pos(), cue = e.Picture3->pos();
    EXPECT_EQ(area, QPoint(e.layout.TextColumnLeft + 19 - 10, 20));
    EXPECT_EQ(cue.x(), area.x() + e.Picture1->width());
    for (QWidget* c : std::initializer_list<QWidget*>{w.Command1, w.Command2, w.Command3, w.Image2, w.Picture4,
                                                      w.HScroll1, w.ElapsedTime, w.Remainingtime, w.Picture11,
                                                      w.Picture12, e.VScroll1, e.Vscroll2})
        EXPECT_TRUE(c->isHidden()) << c->objectName().toStdString();
    EXPECT_FALSE(e.Picture1->isHidden());
    EXPECT_FALSE(e.Picture3->isHidden());

    key(e.Picture1, Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(core::run().RunState, 0);
    EXPECT_TRUE(w.Command1->isHidden());
    EXPECT_TRUE(w.Command2->isHidden());

    key(e.Picture1, Qt::Key_F10);
    EXPECT_EQ(int(core::settings().FullScreenDisplay.toInt()), 0);
    EXPECT_FALSE(w.Command3->isHidden());
    EXPECT_FALSE(w.Command2->isHidden());
    EXPECT_TRUE(w.Command1->isHidden());
    EXPECT_TRUE(w.HScroll1->isHidden());
    EXPECT_EQ(e.Picture1->pos(), area + QPoint(10, -20));
    EXPECT_EQ(e.Picture3->pos(), cue + QPoint(10, -20));
    key(e.Picture1, Qt::Key_F10);
    EXPECT_EQ(e.Picture1->pos(), area);
    EXPECT_EQ(e.Picture3->pos(), cue);
    w.EndOfRun();
}

// A whole cycle in a loaded window: at the end of the script Reset and the
// duration bar are on offer (in full screen no button shows); the end
// leaves TimeText as the last housekeeping made it; a reset brings Start and
// the bar back; the duration read-out is drawn at every set-up, even when
// the bar's value did not change.
TEST_F(Form22Test, EndOfScriptResetAndReadOut)
{
    oneScreen();
    numberedScript(10);
    for (int full : {0, 1}) {
        SCOPED_TRACE(full);
        core::settings().FullScreenDisplay = full;
        core::settings().TimedDurationSeconds = 3599; // the bar's own value at load
        Form22* w = nullptr;
        int stage = 0;
        QString timeTextInRun;
        QImage readout;
        onPump = [&] {
            if (!w && (w = platform::Forms::instance<Form22>()) == nullptr)
                return;
            TimedRun& t = w->timedRun();
            if (stage == 0 && t.waitingForStart()) {
                readout = w->Picture4->image().copy();
                core::settings().TimedDurationSeconds = 10;
                w->HScroll1->setValue(10);
                t.afterPass = [&] { timeTextInRun = w->engine.clocks.TimeText; };
                t.StartReset();
                stage = 1;
            } else if (stage == 1 && t.lastRowShownTick >= 0 && core::run().RunState == 3) {
                EXPECT_EQ(t.AwaitingStart, 0);
                EXPECT_TRUE(w->Command1->isHidden());
                EXPECT_EQ(w->Command2->isHidden(), full == 1);
                EXPECT_EQ(w->HScroll1->isHidden(), full == 1);
                EXPECT_EQ(w->engine.clocks.TimeText, timeTextInRun);
                key(w->engine.Picture1, Qt::Key_Space, QStringLiteral(" "));
                stage = 2;
            } else if (stage == 2 && t.waitingForStart()) {
                EXPECT_EQ(t.AwaitingStart, 1);
                EXPECT_EQ(w->Command1->isHidden(), full == 1);
                EXPECT_TRUE(w->Command2->isHidden());
                core::run().DisplayCommand = 1;
                stage = 3;
            }
        };
        platform::Forms::load("Form22");
        EXPECT_EQ(stage, 3);
        EXPECT_EQ(
            differing(readout, mirroredPrint(QStringLiteral("59:59"), variants::arialBold(27), 80, 33, 7, Qt::white)),
            0);
        platform::Forms::unload("Form22");
        core::run().DisplayCommand = 0;
    }
}

// The duration bar runs from 3599 at its left end to 10 at its right; a
// change sets the duration and draws the read-out mirrored, 7 pixels in from
// the right edge. The clocks go through the engine's clock hook and are
// mirrored the same way; every hidden source is as large as its target.
TEST_F(Form22Test, ReversedDurationBarAndMirroredPrints)
{
    core::settings().TimedDurationSeconds = 30;
    Form22 w;
    EXPECT_EQ(w.HScroll1->minimum(), 10);
    EXPECT_EQ(w.HScroll1->maximum(), 3599);
    EXPECT_EQ(w.HScroll1->value(), 3599);
    EXPECT_TRUE(w.HScroll1->invertedAppearance());
    EXPECT_EQ(int(core::settings().TimedDurationSeconds), 30); // building the bar set nothing

    w.HScroll1->setValue(125);
    EXPECT_EQ(int(core::settings().TimedDurationSeconds), 125);
    EXPECT_EQ(differing(w.Picture4->image(),
                        mirroredPrint(QStringLiteral("02:05"), variants::arialBold(27), 80, 33, 7, Qt::white)),
              0);

    w.engine.ShowClock(DisplayClock::Elapsed, QStringLiteral("01:23"));
    w.engine.ShowClock(DisplayClock::Remaining, QStringLiteral("1:02:05"));
    EXPECT_EQ(differing(w.ElapsedTime->image(), mirroredPrint(QStringLiteral("01:23"), variants::clockFont(),
                                                              w.ElapsedTime->width(), 16, 7, Qt::white)),
              0);
    EXPECT_EQ(differing(w.Remainingtime->image(), mirroredPrint(QStringLiteral("1:02:05"), variants::clockFont(),
                                                                w.Remainingtime->width(), 16, 7, Qt::white)),
              0);
    EXPECT_TRUE(w.engine.Label1->text().isEmpty());
    EXPECT_EQ(w.elapsedsource->image().size(), w.ElapsedTime->image().size());
    EXPECT_EQ(w.remainingsource->image().size(), w.Remainingtime->image().size());
    EXPECT_EQ(w.Picture5->image().size(), w.Picture4->image().size());
}

// The timed mirrored clocks (Form28's too) hold the widest text they show:
// the whole print reaches the clock, none of it at the clock's edges, and the
// captions stand clear of the clocks.
TEST_F(Form22Test, ClocksHoldTheirWidestText)
{
    Form22 w;
    for (const QString& text : mtest::widestClockTexts()) {
        w.engine.ShowClock(DisplayClock::Elapsed, text);
        w.engine.ShowClock(DisplayClock::Remaining, text);
        mtest::expectClockShowsItsWholeSource(w.elapsedsource->image(), w.ElapsedTime->image(),
                                              variants::kTimedMirroredPrintInset, text);
        mtest::expectClockShowsItsWholeSource(w.remainingsource->image(), w.Remainingtime->image(),
                                              variants::kTimedMirroredPrintInset, text);
    }
    const auto s = variants::timedMirroredStrip(1024, 768, TimedDisplayWindow::durationGroupLeft(1024));
    EXPECT_EQ(s.ElapsedTime.size(), w.ElapsedTime->image().size());
    EXPECT_LT(s.ElapsedTime.right(), s.Picture11.left());
    EXPECT_LT(s.Image2.right(), s.ElapsedTime.left());
    EXPECT_LT(s.Picture11.right(), s.Vscroll2.left());
}

// The mirrored strip: every control stands at the mirror place of the timed
// display's, Exit at the left edge. On a 1024 x 768 screen the places are
// those of the layout table; at 680 pixels or less Start no longer lies on
// Exit.
TEST_F(Form22Test, StripIsTheMirrorOfTheTimedStrip)
{
    const auto s = variants::timedMirroredStrip(1024, 768, TimedDisplayWindow::durationGroupLeft(1024));
    EXPECT_EQ(s.Command3, QRect(0, 733, 68, 33));
    EXPECT_EQ(s.Command1, QRect(242, 733, 80, 33));
    EXPECT_EQ(s.HScroll1, QRect(332, 733, 100, 33));
    EXPECT_EQ(s.Picture4, QRect(435, 733, 80, 33));
    EXPECT_EQ(s.Image2, QRect(520, 738, 120, 33));
    // The clocks, 65 pixels as stored or as wide as their widest text, and
    // their captions right of them.
    const int clock = variants::timedMirroredClockSize().width();
    EXPECT_GE(clock, 65);
    EXPECT_EQ(s.ElapsedTime, QRect(650, 733, clock, 16));
    EXPECT_EQ(s.Remainingtime, QRect(650, 750, clock, 16));
    EXPECT_EQ(s.Picture11, QRect(650 + clock, 733, 80, 16));
    EXPECT_EQ(s.Picture12, QRect(650 + clock, 750, 80, 16));
    EXPECT_EQ(s.Vscroll2, QRect(1006, 733, 18, 32));
    for (int W : {640, 680, 681, 1920}) {
        SCOPED_TRACE(W);
        const auto n = variants::timedMirroredStrip(W, 480, TimedDisplayWindow::durationGroupLeft(W));
        EXPECT_GT(n.Command1.left(), n.Command3.right());
        EXPECT_EQ(n.Command1.left(), W - TimedDisplayWindow::durationGroupLeft(W) - 540);
    }
}

// The text column's margin is rounded half to even (29.5 and 30.5 both give
// 30); the position bar stands left of the text area, the 40-pixel cue
// strip right of it.
TEST_F(Form22Test, TextColumnAndTheBarsBesideIt)
{
    core::run().ScreenWidthPx = 1024;
    core::run().ScreenHeightPx = 768;
    struct Case {
        int rtbWidth, left;
    };
    for (const Case c : {Case{480, 30}, Case{479, 30}}) {
        rtb1->resize(c.rtbWidth, 400);
        Form22 w;
        w.engine.rtb1 = rtb1.get();
        const QRect area = w.textAreaRect(1024, 768, 0, 0);
        EXPECT_EQ(w.engine.layout.TextColumnLeft, c.left) << c.rtbWidth;
        EXPECT_EQ(area, QRect(c.left + 19, 0, 985 - 2 * c.left - 20, 768 - 36));
    }
    core::run().ScreenWidthPx = 1920;
    core::run().ScreenHeightPx = 1080;
    oneScreen();
    numberedScript(3);
    Form22 w;
    prepare(w);
    const QRect area = w.engine.Picture1->geometry();
    EXPECT_EQ(w.engine.VScroll1->geometry(), QRect(area.left() - 19, area.top(), 19, area.height()));
    EXPECT_EQ(w.engine.Picture3->geometry(), QRect(area.right() + 1, area.top(), 40, area.height()));
    w.EndOfRun();
}

// The foot controller is set up as the hand controller is, so its buttons
// can start the run.
TEST_F(Form22Test, FootControllerIsSetUp)
{
    ASSERT_TRUE(platform::Joystick::create()) << SDL_GetError();
    {
        testsupport::VirtualStick stick(2, 2);
        ASSERT_TRUE(stick.ok()) << SDL_GetError();
        oneScreen();
        numberedScript(3);
        for (int type : {10, 12}) {
            core::settings().ControllerType = type;
            core::run().ControllerApi = 0;
            Form22 w;
            prepare(w);
            EXPECT_NE(core::run().ControllerApi, 0) << type;
            w.EndOfRun();
        }
    }
    platform::Joystick::release();
}

// Form28 is Form22 on the run order: it reads MainBox (kind 14), hides the
// run-order window for the run, leaves the editor's text and selection
// alone, and its Exit button has colour type 1 where Form22's has 3. The
// run order's start picks it, the editor's start picks Form22.
TEST_F(Form22Test, RunOrderTwinDiffersInItsFivePlaces)
{
    EXPECT_EQ(core::ChooseRunOrderDisplay(1, 1), QByteArray("Form28"));
    EXPECT_EQ(core::ChooseDisplay(1, 1), QByteArray("Form22"));
    EXPECT_TRUE(platform::Forms::hasFactory("Form22"));
    EXPECT_TRUE(platform::Forms::hasFactory("Form28"));

    oneScreen();
    numberedScript(3);
    rtb1->select(5, 3);
    platform::RichTextBox mainBox;
    mainBox.resize(640, 400);
    mainBox.setBackColor(QColor(0, 0, 96));
    QString body;
    for (int i = 1; i <= 12; ++i)
        body += QStringLiteral("Run order line %1\\par ").arg(i);
    mainBox.setTextRTF(QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Liberation Sans;}}\\f0\\fs54 ") + body +
                       QStringLiteral("}"));
    mainBox.select(7, 2);
    core::run().MainBox = &mainBox;
    auto* runOrder = new QWidget;
    runOrder->setObjectName(QStringLiteral("Runorder"));
    platform::Forms::adopt("Runorder", runOrder);
    runOrder->show();

    bool checked = false;
    onPump = [&] {
        auto* w = platform::Forms::instance<variants::Form28>();
        if (!w || checked || !w->timedRun().waitingForStart())
            return;
        checked = true;
        EXPECT_TRUE(runOrder->isHidden());
        EXPECT_EQ(w->engine.rtb1, &mainBox);
        EXPECT_EQ(w->engine.Picture1->BackColor(), QColor(0, 0, 96));
        EXPECT_EQ(w->Command3->coltype(), 1);
        core::run().DisplayCommand = 1;
    };
    platform::Forms::load("Form28");
    EXPECT_TRUE(checked);
    EXPECT_EQ(core::run().PreparingDisplayKind, 14);
    EXPECT_EQ(core::run().LineCount, 12);
    EXPECT_EQ(mainBox.SelStart(), 0);
    EXPECT_EQ(mainBox.SelLength(), 0);
    EXPECT_EQ(rtb1->SelStart(), 5);
    EXPECT_EQ(rtb1->SelLength(), 3);
    platform::Forms::unload("Form28");
    platform::Forms::unload("Runorder");
    core::run().MainBox = nullptr;

    Form22 editorTwin;
    EXPECT_EQ(editorTwin.Command3->coltype(), 3);
}
