/*
 * Checks the core's small windows: the status window driven by showStatus and closeStatus, the
 * dual-monitor notice's layout and text, the splash animation and the ways it ends, and two splash
 * helpers, the page wrapper and the AND/OR raster copies. The form tests run on CoreFormTest,
 * whose pump hook answers the notice and the exit question. SplashTest extends that hook to press
 * Enter or click Start once the splash has run a chosen number of steps. Loading the splash
 * returns only after its animation has ended, so each test reads the splash's counters straight
 * after the load.
 */
#include "FormTestFixture.h"

#include "core/Form2.h"
#include "core/Form31.h"
#include "platform/Picture.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include "core/SettingsFile.h"
#include <QLabel>

TEST_F(CoreFormTest, StatusWindowShowsTextUntilClosed)
{
    // Until its caller names the step, it shows its own text.
    EXPECT_EQ(platform::Forms::load<core::Form31>()->Label1->text(), "Converting File.");
    // Unloaded so that showStatus is what loads and shows the window checked below.
    platform::Forms::unload<core::Form31>();
    core::showStatus("Loading File.");
    auto* s = platform::Forms::instance<core::Form31>();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(s->Label1->text(), "Loading File.");
    // The status window comes up at a fixed 315 by 50 pixels.
    EXPECT_EQ(s->size(), QSize(315, 50));
    core::closeStatus();
    // closeStatus unloads the window rather than only hiding it.
    EXPECT_FALSE(platform::Forms::isLoaded<core::Form31>());
}

TEST_F(CoreFormTest, NoticeLayoutAndText)
{
    auto* n = platform::Forms::load<core::Form11>();
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->size(), QSize(613, 450));
    // With the check box at x = (613 - 328) / 2 = 142, the expected rectangle is (365, 420, 105,
    // 25): 223 to the right of the box and 30 up from the window's 450-pixel height.
    EXPECT_EQ(n->OK->geometry(), QRect(n->Check1->x() + 223, 450 - 30, 105, 25));
    EXPECT_EQ(n->Check1->x(), (613 - 328) / 2);
    EXPECT_EQ(n->Check1->text(), "Ignore This Message From Now On");
    // Paragraphs are parted by an empty CRLF line, so splitting on two CRLF pairs gives exactly
    // five.
    const QStringList paragraphs = core::Form11::noticeText().split("\r\n\r\n");
    ASSERT_EQ(paragraphs.size(), 5);
    EXPECT_TRUE(paragraphs[1].endsWith("a single \"Multi-Head\" video card."));
    EXPECT_FALSE(core::Form11::noticeText().endsWith("\n"));
    // Written for the desktop the program runs on.
    EXPECT_FALSE(core::Form11::noticeText().contains("Windows"));
    EXPECT_TRUE(paragraphs[2].startsWith("Your multiple-monitor configuration needs to be set so that the desktop "
                                         "is extended to the second display."));
}

// The splash: Start, Enter, or the end of the first pass after 15 s.
class SplashTest : public CoreFormTest {
protected:
    // The base operator runs first, so a notice or exit question is answered before any splash
    // input; with no splash loaded nothing more happens.
    void onPump() override
    {
        CoreFormTest::onPump();
        auto* s = platform::Forms::instance<core::Form2>();
        if (!s)
            return;
        // The test is for equality, so the key goes in on one pump only: the one where stepsRun
        // equals pressAtStep.
        if (pressAtStep > 0 && s->stepsRun == pressAtStep) {
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(s, &enter);
        }
        if (clickAtStep > 0 && s->stepsRun == clickAtStep)
            emit s->StartButton->Click();
    }
    // Step counts at which Enter is pressed or Start clicked; zero sends nothing.
    int pressAtStep = 0, clickAtStep = 0;
};

TEST_F(SplashTest, WithoutInputEndsAfterTheFirstPassPast15Seconds)
{
    // The suppression flag is written to the file and the in-memory settings are reset, so it
    // reaches the splash and the main window only by way of the file.
    core::settings().SuppressDualScreenNotice = 1;
    ASSERT_TRUE(core::WriteSettingsFile());
    core::resetSettings();
    // Read before the load so that endedAt minus t0 spans the whole animation.
    const long long t0 = fake.clock.now;
    auto* s = platform::Forms::load<core::Form2>();
    ASSERT_NE(s, nullptr);
    // Phases 1 and 2 (300 steps), then 300-step passes: the one ending near
    // 14.4 s is short of 15 s, the one ending near 16.8 s is not.
    EXPECT_EQ(s->stepsRun, 2100);
    EXPECT_EQ(s->passes, 7);
    const double seconds = double(s->endedAt - t0) / platform::Clock::kFrequency;
    EXPECT_GT(seconds, 16.8);
    EXPECT_LT(seconds, 17.5);
    EXPECT_TRUE(s->versionDrawn);
    // The main window loads from the event loop and unloads the splash.
    platform::pumpEvents();
    EXPECT_TRUE(platform::Forms::isLoaded<core::Form1>());
    EXPECT_FALSE(platform::Forms::isLoaded<core::Form2>());
}

TEST_F(SplashTest, EnterOrStartEndsTheAnimationAtOnce)
{
    struct Case {
        const char* what;
        int enterAt, clickAt, steps;
        bool bar;
    };
    // Enter at step 10 comes before the bar is drawn and Start at step 120 after it, so barDrawn
    // tells the two cases apart.
    for (const Case& c : {Case{"enter in phase 1", 10, 0, 10, false}, Case{"start in phase 2", 0, 120, 120, true}}) {
        SCOPED_TRACE(c.what);
        // TearDown then SetUp give each case a fresh fixture; SetUp resets the settings, so the
        // flag is set and written after it.
        TearDown();
        SetUp();
        core::settings().SuppressDualScreenNotice = 1;
        ASSERT_TRUE(core::WriteSettingsFile());
        pressAtStep = c.enterAt;
        clickAtStep = c.clickAt;
        auto* s = platform::Forms::load<core::Form2>();
        ASSERT_NE(s, nullptr);
        // The animation stops on the very step the input arrives, so stepsRun equals that step.
        EXPECT_EQ(s->stepsRun, c.steps);
        EXPECT_EQ(s->barDrawn, c.bar);
        EXPECT_EQ(s->size(), QSize(498, 366));
        platform::pumpEvents(); // the main window's load follows
        EXPECT_TRUE(platform::Forms::isLoaded<core::Form1>());
    }
}

TEST_F(CoreFormTest, SplashEndsAtOnceWhenAnotherCopyRuns)
{
    core::run().AnotherInstanceRunning = true;
    auto* s = platform::Forms::load<core::Form2>();
    ASSERT_NE(s, nullptr);
    // With another copy running, the splash asks to end the program without showing itself or
    // running a step.
    EXPECT_TRUE(s->endProgram());
    EXPECT_FALSE(s->isVisible());
    EXPECT_EQ(s->stepsRun, 0);
}

// The page under the title reads as a script: whole words, wrapped within
// the page, paragraphs parted by a blank line.
TEST(SplashPage, ReadsAsAScriptWrappedAtWords)
{
    QFont f(QStringLiteral("Times New Roman"));
    f.setPixelSize(13);
    const QFontMetrics fm(f);
    const QStringList lines = core::Form2::pageLines(fm, 397, 36);
    ASSERT_EQ(lines.size(), 36);
    QString prose;
    for (const QString& line : lines) {
        EXPECT_LE(fm.horizontalAdvance(line), 397) << line.toStdString();
        EXPECT_EQ(line, line.trimmed());
        // Blank lines become newlines and the other lines are joined with one space, so the prefix
        // check runs across wrapped line breaks.
        prose += line.isEmpty() ? QStringLiteral("\n") : line + u' ';
    }
    EXPECT_TRUE(prose.startsWith("Good evening, and welcome to the six o'clock news. Our top story tonight: "))
        << prose.toStdString();
    EXPECT_TRUE(lines.contains(QString())) << "paragraphs are parted";
}

TEST(SplashRasterOps, AndThenOrDrawsTransparently)
{
    QImage dst(4, 1, QImage::Format_RGB32);
    dst.fill(QColor(0x80, 0x80, 0x80));
    QImage mask(4, 1, QImage::Format_RGB32), art(4, 1, QImage::Format_RGB32);
    mask.fill(Qt::white);
    art.fill(Qt::black);
    mask.setPixel(1, 0, qRgb(0, 0, 0));
    art.setPixel(1, 0, qRgb(0, 0, 200));
    // A white mask pixel keeps the grey under AND, and black art adds nothing under OR; at pixel 1
    // the black mask clears to zero and OR then puts in the art's (0, 0, 200).
    core::andBlt(dst, 0, 0, 4, 1, mask, 0, 0);
    core::orBlt(dst, 0, 0, 4, 1, art, 0, 0);
    EXPECT_EQ(QColor(dst.pixel(0, 0)), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(QColor(dst.pixel(1, 0)), QColor(0, 0, 200));
    // Clipped at the edges, never out of range.
    core::andBlt(dst, 3, 0, 10, 5, mask, -2, 0);
}
