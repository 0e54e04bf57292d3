#include "TimedWindowFixture.h"
#include "core/RunValues.h"
#include "core/Settings.h"
#include "display/FramePresenter.h"
#include "display/Install.h"
#include "display/SpeakerScript.h"
#include "display/variants/Form21.h"
#include "display/variants/Form22.h"
#include "display/variants/Form27.h"
#include "display/variants/Form28.h"
#include "display/variants/Install.h"
#include "platform/CB.h"
#include "platform/Controls.h"
#include "platform/Cursor.h"
#include "platform/Pump.h"
#include "platform/RichTextBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <vector>

using namespace display;
using variants::Form21;

namespace {

class Form21Test : public dtest::TimedWindowFixture {};

} // namespace

TEST_F(Form21Test, DurationGroupIsCentredWhenExitHasRoom)
{
    struct Case {
        int W, G;
    };
    for (const Case c : {Case{640, 30}, Case{680, 30}, Case{681, 70}, Case{800, 130}, Case{1024, 242}, Case{1920, 690}})
        EXPECT_EQ(variants::TimedDisplayWindow::durationGroupLeft(c.W), c.G) << c.W;
}

// The editor's script paced to its duration in a real window: a stored
// duration below 10 s is raised to 10, Start begins the run, the last row
// arrives when the 10 s have run out, Exit hands the editor its line back.
TEST_F(Form21Test, WholeRunEndsOnTimeAndReturns)
{
    oneScreen();
    QString body;
    for (int i = 1; i <= 40; ++i)
        body += QStringLiteral("Line number %1 of the script\\par ").arg(i);
    script(body);
    core::settings().TimedDurationSeconds = 5;
    Form21* w = nullptr;
    bool started = false;
    bool checkedReady = false;
    onPump = [&] {
        if (!w)
            w = platform::Forms::instance<Form21>();
        if (!w || !w->timedRun().waitingForStart() || started) {
            if (w && w->timedRun().lastRowShownTick >= 0 && core::run().RunState == 3)
                core::run().DisplayCommand = 1; // Exit at the end
            return;
        }
        checkedReady = true;
        EXPECT_EQ(w->Label3->text(), QStringLiteral("00:10"));
        EXPECT_EQ(w->Command1->text(), QStringLiteral("Start"));
        EXPECT_TRUE(w->HScroll1->isVisible());
        EXPECT_FALSE(w->engine.Picture6->isVisible());
        EXPECT_EQ(w->engine.Picture1->cursor().shape(), Qt::ArrowCursor);
        // The first screen: the script's first row at the bottom, the rest blank.
        EXPECT_EQ(core::run().ScrollRow, w->engine.layout.TextAreaHeight - 20);
        started = true;
        emit w->Command1->Click();
        EXPECT_EQ(w->Command1->text(), QStringLiteral("Reset"));
        EXPECT_FALSE(w->HScroll1->isVisible());
    };
    platform::Forms::load("Form21");
    w = platform::Forms::instance<Form21>();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(checkedReady);
    EXPECT_EQ(core::settings().TimedDurationSeconds, 10);
    const int64_t took = w->timedRun().lastRowShownTick - w->timedRun().pacing.startTick();
    EXPECT_LE(std::llabs(took - 10 * platform::Clock::kFrequency), FramePresenter::kFrameTicks) << took;
    EXPECT_FALSE(w->isVisible());
    EXPECT_GE(core::run().StopLine, 0);
    platform::Forms::unload<Form21>();
}

// Keys arrive through the text area; labels and the cue strip hand the
// keyboard back to it; the press on the text area is Start/Reset.
TEST_F(Form21Test, TextAreaTakesTheKeysAndThePress)
{
    oneScreen();
    script(QStringLiteral("One\\par Two\\par Three\\par "));
    Form21 w;
    ASSERT_TRUE(w.SetUp());
    w.PreparationPass();
    w.Placement();
    DisplayEngine& e = w.engine;
    core::run().RunState = 3;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(e.Picture1, &press);
    EXPECT_EQ(core::run().RunState, 0);
    EXPECT_EQ(w.Command1->text(), QStringLiteral("Reset"));
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(e.Picture1, &space);
    EXPECT_EQ(core::run().DisplayCommand, 3);
    // A speed key does nothing here.
    core::run().DisplayCommand = 0;
    const double speed = double(core::settings().ScrollSpeed);
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(e.Picture1, &up);
    EXPECT_EQ(double(core::settings().ScrollSpeed), speed);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(e.Picture1, &esc);
    EXPECT_EQ(core::run().DisplayCommand, 1);
    w.EndOfRun();
}

TEST_F(Form21Test, InstallRegistersTheTimedDisplay)
{
    variants::install();
    EXPECT_TRUE(platform::Forms::hasFactory("Form21"));
    EXPECT_TRUE(platform::Forms::hasFactory("Form27"));
}

// Form27 is the same timed run on the run order's joined text: it reads
// MainBox, prepares it as the run-order kind and ends on time.
TEST_F(Form21Test, RunOrderTwinPromptsMainBox)
{
    oneScreen();
    platform::RichTextBox mainBox;
    mainBox.resize(640, 400);
    QString body;
    for (int i = 1; i <= 30; ++i)
        body += QStringLiteral("Run order line %1\\par ").arg(i);
    mainBox.setTextRTF(QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Liberation Sans;}}\\f0\\fs54 ") + body +
                       QStringLiteral("}"));
    core::run().MainBox = &mainBox;
    script(QStringLiteral("The editor's own script\\par "));
    core::settings().TimedDurationSeconds = 20;
    variants::TimedDisplayWindow* w = nullptr;
    bool started = false;
    onPump = [&] {
        if (!w)
            w = platform::Forms::instance<variants::Form27>();
        if (!w)
            return;
        if (!started && w->timedRun().waitingForStart()) {
            started = true;
            w->timedRun().StartReset();
        }
        if (w->timedRun().lastRowShownTick >= 0 && core::run().RunState == 3)
            core::run().DisplayCommand = 1;
    };
    platform::Forms::load("Form27");
    w = platform::Forms::instance<variants::Form27>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->engine.rtb1, &mainBox);
    EXPECT_EQ(core::run().PreparingDisplayKind, 13);
    EXPECT_EQ(core::run().LineCount, 30); // one line a paragraph of MainBox
    const int64_t took = w->timedRun().lastRowShownTick - w->timedRun().pacing.startTick();
    EXPECT_LE(std::llabs(took - 20 * platform::Clock::kFrequency), FramePresenter::kFrameTicks) << took;
    EXPECT_FALSE(w->isVisible());
    platform::Forms::unload<variants::Form27>();
    core::run().MainBox = nullptr;
}

// The text column's margin is measured against the timed displays' 21-pixel
// position bar and rounded down: 29.5 gives 29, so the text area of a
// 1024-pixel screen with a 480-pixel editor text starts at 69, 907 wide.
TEST_F(Form21Test, TextColumnMarginUsesTheTimedPositionBar)
{
    core::run().ScreenWidthPx = 1024;
    core::run().ScreenHeightPx = 768;
    rtb1->resize(480, 400);
    Form21 w;
    w.engine.rtb1 = rtb1.get();
    const QRect area = w.textAreaRect(1024, 768, 0, 0);
    EXPECT_EQ(w.engine.layout.TextColumnLeft, 29);
    EXPECT_EQ(area.left(), 69);
    EXPECT_EQ(area.width(), 907);
    EXPECT_EQ(area.height(), 768 - 36);
}

// What a person sees on a button: a flat face of `face` (the rows above and
// below the caption inside the frame are that colour alone, no gradient),
// the caption in black, and nothing white.
static void expectFlatFaceWithBlackCaption(platform::CB* b, const QColor& face)
{
    const QImage img = b->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_GT(img.height(), 10);
    int offFace = 0, white = 0, black = 0;
    for (int y = 1; y < img.height() - 1; ++y)
        for (int x = 1; x < img.width() - 1; ++x) {
            const QColor c = img.pixelColor(x, y);
            if ((y <= 3 || y >= img.height() - 4) && c != face)
                ++offFace;
            if (c.red() >= 250 && c.green() >= 250 && c.blue() >= 250)
                ++white;
            if (c.red() < 64 && c.green() < 64 && c.blue() < 64)
                ++black;
        }
    EXPECT_EQ(offFace, 0) << "the face is not flat";
    EXPECT_EQ(white, 0) << "white on the face";
    EXPECT_GT(black, 20) << "no black caption";
}

// Start/Reset and Exit of every timed display, captioned or mirrored: black
// on the flat light face, in the high-colour look and in the low-colour look
// at 8 bits per pixel or fewer.
TEST_F(Form21Test, ButtonFacesAreFlatWithBlackCaptions)
{
    oneScreen();
    script(QStringLiteral("One\\par "));
    core::run().MainBox = rtb1.get();
    const QColor face(236, 233, 216);
    const std::vector<std::pair<const char*, std::function<std::unique_ptr<variants::TimedDisplayWindow>()>>> forms{
        {"Form21", [] { return std::make_unique<Form21>(); }},
        {"Form27", [] { return std::make_unique<variants::Form27>(); }},
        {"Form22", [] { return std::make_unique<variants::Form22>(); }},
        {"Form28", [] { return std::make_unique<variants::Form28>(); }},
    };
    for (const auto& [name, make] : forms) {
        for (int bits : {8, 24}) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(bits) + " bits");
            core::run().ScreenBitsPerPixel = bits;
            core::run().HighColorScreen = bits > 8 ? 1 : 0;
            const std::unique_ptr<variants::TimedDisplayWindow> w = make();
            ASSERT_TRUE(w->SetUp());
            QList<platform::CB*> buttons{w->Command1, w->Command3};
            if (auto* mirrored = qobject_cast<variants::TimedMirroredWindow*>(w.get()))
                buttons << mirrored->Command2;
            for (platform::CB* b : buttons) {
                SCOPED_TRACE(b->objectName().toStdString());
                EXPECT_EQ(b->bcol(), face);
                EXPECT_EQ(b->lowColor(), bits <= 8);
                if (!b->tx().isEmpty()) {
                    EXPECT_TRUE(b->captionFont().bold());
                    EXPECT_EQ(b->captionFont().family(), QStringLiteral("Arial"));
                    EXPECT_EQ(b->textSize(), 18);
                }
                expectFlatFaceWithBlackCaption(b, face);
            }
            w->EndOfRun();
        }
    }
    core::run().MainBox = nullptr;
}

// At the end of a run Form27 hides itself before the talent window goes;
// Form21 lets the talent window go first.
TEST_F(Form21Test, TearDownOrderAroundTheTalentWindow)
{
    platform::Screens::setOverride(
        QList<platform::ScreenInfo>{{1, QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)},
                                    {2, QRect(1920, 0, 1920, 1080), QRect(1920, 0, 1920, 1040)}});
    core::settings().DisplayConfiguration = 3;
    numberedScript(10);
    platform::RichTextBox mainBox;
    mainBox.resize(640, 400);
    mainBox.setTextRTF(rtb1->TextRTF());
    core::run().MainBox = &mainBox;
    for (const char* form : {"Form21", "Form27"}) {
        SCOPED_TRACE(form);
        int displayVisibleWhenTalentWent = -1;
        bool hooked = false;
        onPump = [&] {
            auto* w = qobject_cast<variants::TimedDisplayWindow*>(platform::Forms::find(form));
            if (!w || hooked || !w->timedRun().waitingForStart())
                return;
            hooked = true;
            ASSERT_NE(w->engine.talent, nullptr);
            QObject::connect(w->engine.talent, &QObject::destroyed,
                             [&, w] { displayVisibleWhenTalentWent = w->isVisible() ? 1 : 0; });
            core::run().DisplayCommand = 1;
        };
        platform::Forms::load(form);
        EXPECT_TRUE(hooked);
        EXPECT_EQ(displayVisibleWhenTalentWent, QByteArray(form) == "Form21" ? 1 : 0);
        platform::Forms::unload(form);
        core::run().DisplayCommand = 0;
    }
    core::run().MainBox = nullptr;
}

// The timed displays do no pointer set-up: with the trigger or the RF
// remote the pointer stays the ordinary arrow and free from the set-up on,
// through the whole preparation and the first screen, Exit and the arrow
// spinner stay, and nothing is held afterwards either.
TEST_F(Form21Test, NoPointerSetUpWithAMouseController)
{
    oneScreen();
    numberedScript(60);
    for (const char* form : {"Form21", "Form22"}) {
        for (int controller : {int(core::TriggerController), int(core::RfWirelessController)}) {
            SCOPED_TRACE(testing::Message() << form << ", controller " << controller);
            core::settings().ControllerType = controller;
            core::run().DisplayCommand = 0;
            int pumpsSeen = 0;
            bool held = false, pointerChanged = false, checkedFirstScreen = false;
            onPump = [&] {
                auto* w = qobject_cast<variants::TimedDisplayWindow*>(platform::Forms::find(form));
                if (!w)
                    return;
                ++pumpsSeen;
                held |= platform::Cursor::isConfined();
                pointerChanged |= w->engine.Picture1->cursor().shape() != Qt::ArrowCursor;
                if (!checkedFirstScreen && w->timedRun().waitingForStart()) {
                    checkedFirstScreen = true;
                    EXPECT_TRUE(w->Command3->isVisible());
                    EXPECT_TRUE(w->engine.Vscroll2->isVisible());
                    EXPECT_FALSE(w->engine.setup.TriggerOrWirelessController);
                    core::run().DisplayCommand = 1;
                }
            };
            platform::Forms::load(form);
            EXPECT_TRUE(checkedFirstScreen);
            EXPECT_GT(pumpsSeen, 1);
            EXPECT_FALSE(held) << "the pointer was held inside the text area";
            EXPECT_FALSE(pointerChanged) << "the text area's pointer was not the ordinary arrow";
            EXPECT_FALSE(platform::Cursor::isConfined());
            platform::Forms::unload(form);
            platform::Cursor::release();
        }
    }
}
