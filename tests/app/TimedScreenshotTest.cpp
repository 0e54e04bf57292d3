// Screenshots of the timed displays on a real X server (Xvfb): Form21 from
// the editor's Start with its talent window on monitor 2, Form27 on a run
// order's joined text, and their mirrored twins Form22 and Form28. Each runs in a child process of this binary under
// its own Xvfb; the PNGs go to the build folder's screenshots/.
#include "AppFixture.h"
#include "ScreenshotSupport.h"

#include "display/SpeakerScript.h"
#include "display/TalentWindow.h"
#include "display/variants/Form21.h"
#include "display/variants/Form22.h"
#include "display/variants/Form27.h"
#include "display/variants/Form28.h"
#include "platform/RichTextBox.h"
#include "runorder/Runorder.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>

using apptest::AppTest;

namespace {

using namespace shots;

QString scriptRtf(const QString& what, int lines)
{
    // \cf1 picks the colour table's second entry, white, because the first entry is the default.
    // \fs54 counts half-points, so the text is 27 points, and \qc centres each paragraph.
    QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}"
                                 "{\\colortbl;\\red255\\green255\\blue255;}\\f0\\fs54\\cf1\\qc ");
    for (int i = 1; i <= lines; ++i)
        rtf += QStringLiteral("%1 line %2\\par ").arg(what).arg(i);
    return rtf + QStringLiteral("}");
}

} // namespace

// Fixture for the child side: each parent test below passes runUnderXvfb a child test's name and
// this fixture's name, and that child photographs one display.
class TimedShots : public AppTest {
protected:
    // A timed run-order display photographed as the run-order window's Start
    // brings it up, on a run order of the editor's text.
    void photographRunOrderRun(const QString& what, int configuration,
                               const std::function<variants::TimedDisplayWindow*()>& find)
    {
        core::Form1* f = loadMainWindow();
        ASSERT_NE(f, nullptr);
        // Forty lines are enough for ScrollRow to pass the threshold in photographTimedRun before
        // the text runs out.
        f->rtb1->setTextRTF(scriptRtf(what, 40));
        // A dark blue page: what a window leaves unpainted shows against it.
        f->rtb1->setBackColor(QColor(0, 0, 128));
        const QString folder = inFolder(QStringLiteral("Scripts/"));
        ASSERT_TRUE(QDir().mkpath(folder));
        // The folder is created and set as RunOrderFolder before the run-order window is loaded.
        core::settings().RunOrderFolder = folder;
        // The settings are made before the window loads and before Start, so the run reads them.
        useTimedConfiguration(configuration);
        auto* window = qobject_cast<runorder::Runorder*>(platform::Forms::load("Runorder"));
        ASSERT_NE(window, nullptr);
        window->show();
        // Exactly one grid row must carry this text. AddOne adds that row to the run order, so the
        // run plays the editor's forty lines.
        const auto found = window->MSFlexGrid1->findItems(QStringLiteral("CURRENT EDITOR TEXT"), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        window->AddOne(found.first()->row());
        photographTimedRun(find, [window] { window->StartRunOrder(); });
        // The hook ends the run by setting DisplayCommand, and the run-order window must then be
        // showing again.
        EXPECT_TRUE(window->isVisible()) << "the run-order window is back";
    }

    // Timed Display on, 20 s, in the given display configuration.
    static void useTimedConfiguration(int configuration)
    {
        core::settings().DisplayConfiguration = configuration;
        core::settings().TimedDisplay = 1;
        core::settings().TimedDurationSeconds = 20;
    }

    // Runs a timed display until some rows have scrolled in, then grabs the
    // screens and leaves. `load` starts the display. Before the start and while
    // it runs, the display and its talent window show nothing outside their
    // controls.
    void photographTimedRun(const std::function<variants::TimedDisplayWindow*()>& find,
                            const std::function<void()>& load)
    {
        // screens[1] is used only when a talent window exists or more than one screen is present.
        const QList<QScreen*> screens = QGuiApplication::screens();
        // started means the pre-start grabs are taken and the click is sent. done means the shots
        // are taken or the limit was hit. inside keeps the hook from acting again while a grab is
        // under way.
        bool started = false, done = false, inside = false;
        // The hook runs on each pass of the fixture's event loop while load() is still inside the
        // display, so the whole photograph is taken from here.
        extraPump = [&] {
            variants::TimedDisplayWindow* d = find();
            // Does nothing until the display exists and is visible, and nothing more once done.
            if (inside || done || !d || !d->isVisible())
                return;
            display::TimedRun& run = d->timedRun();
            display::TalentWindow* talent = d->engine.talent;
            // At the first visible moment while the run waits for its start, both windows are
            // checked for ink outside their controls. The click on Picture1 then starts the run.
            if (!started && run.waitingForStart()) {
                inside = true;
                grabClean(screens[0], d);
                if (talent)
                    grabClean(screens[1], talent);
                inside = false;
                started = true;
                QTest::mouseClick(d->engine.Picture1, Qt::LeftButton);
                return;
            }
            // Waits for a scroll depth set by the layout. For example, TextAreaHeight 600 needs
            // ScrollRow above 600 - 20 + 300 = 880.
            if (started &&
                core::run().ScrollRow > d->engine.layout.TextAreaHeight - 20 + d->engine.layout.TextAreaHeight / 2) {
                inside = true;
                // Pixels inside Picture1 that differ from its back colour count as text. grabWhen
                // keeps grabbing until more than 500 of them differ.
                const QRgb back = d->engine.Picture1->BackColor().rgb();
                const QRect area1(d->engine.Picture1->mapToGlobal(QPoint(0, 0)), d->engine.Picture1->size());
                const QImage m1 =
                    grabWhen(screens[0], [&](const QImage& img) { return pixelsOtherThan(img, area1, back) > 500; });
                EXPECT_TRUE(m1.save(qEnvironmentVariable("CORVANE_SHOT1")));
                EXPECT_GT(pixelsOtherThan(m1, area1, back), 500) << "no text on the display";
                expectNoStrayInk(m1, d, screens[0]);
                EXPECT_FALSE(run.captionIsStart()) << "Reset is on offer while the run goes";
                if (screens.size() > 1) {
                    EXPECT_NE(talent, nullptr);
                    QRect area2;
                    // area2 is taken relative to monitor 2's top-left corner because the image of
                    // screens[1] starts at that corner.
                    if (talent)
                        area2 = QRect(talent->Picture1->mapToGlobal(QPoint(0, 0)) - screens[1]->geometry().topLeft(),
                                      talent->Picture1->size());
                    const QImage m2 = grabWhen(
                        screens[1], [&](const QImage& img) { return pixelsOtherThan(img, area2, back) > 500; });
                    EXPECT_TRUE(m2.save(qEnvironmentVariable("CORVANE_SHOT2")));
                    if (talent) {
                        EXPECT_GT(pixelsOtherThan(m2, area2, back), 500) << "no text on the talent window";
                        expectNoStrayInk(m2, talent, screens[1]);
                    }
                }
                // Setting DisplayCommand to 1 ends the run, so load() can return. The timeout
                // branch ends it the same way.
                core::run().DisplayCommand = 1;
                done = true;
                inside = false;
            }
            // A bound on the pump count, so a run that never scrolls far enough fails instead of
            // hanging.
            if (!done && platform::pumpCount() > 5'000'000) {
                ADD_FAILURE() << "the timed run did not reach the screenshot";
                core::run().DisplayCommand = 1;
                done = true;
            }
        };
        // load() starts the display. It returns only after the hook has set DisplayCommand, so
        // done must be true by then.
        load();
        EXPECT_TRUE(done);
    }
};

// Parent side: it is skipped inside a child. Otherwise it starts the named child test under a 1920
// x 1080 Xvfb, with true and one expected 1920 x 1080 image per monitor.
TEST(TimedScreenshots, Form21WithItsTalentWindowOnMonitor2)
{
    if (testsupport::isChild())
        GTEST_SKIP() << "parent only";
    const QSize monitor(1920, 1080);
    runUnderXvfb(1920, 1080, true, "ChildTimedForm21Screenshot",
                 {{screenshotDir() + "/form21-monitor1.png", monitor},
                  {screenshotDir() + "/form21-talent-monitor2.png", monitor}},
                 QStringLiteral("TimedShots"));
}

TEST(TimedScreenshots, Form27)
{
    if (testsupport::isChild())
        GTEST_SKIP() << "parent only";
    // With false, a single image is expected, because this configuration has no talent window.
    runUnderXvfb(1920, 1080, false, "ChildTimedForm27Screenshot", {{screenshotDir() + "/form27.png", {1920, 1080}}},
                 QStringLiteral("TimedShots"));
}

TEST(TimedScreenshots, Form27WithItsTalentWindowOnMonitor2)
{
    if (testsupport::isChild())
        GTEST_SKIP() << "parent only";
    const QSize monitor(1920, 1080);
    runUnderXvfb(1920, 1080, true, "ChildTimedForm27TalentScreenshot",
                 {{screenshotDir() + "/form27-monitor1.png", monitor},
                  {screenshotDir() + "/form27-talent-monitor2.png", monitor}},
                 QStringLiteral("TimedShots"));
}

TEST(TimedScreenshots, Form22)
{
    if (testsupport::isChild())
        GTEST_SKIP() << "parent only";
    runUnderXvfb(1920, 1080, false, "ChildTimedForm22Screenshot", {{screenshotDir() + "/form22.png", {1920, 1080}}},
                 QStringLiteral("TimedShots"));
}

TEST(TimedScreenshots, Form28)
{
    if (testsupport::isChild())
        GTEST_SKIP() << "parent only";
    runUnderXvfb(1920, 1080, false, "ChildTimedForm28Screenshot", {{screenshotDir() + "/form28.png", {1920, 1080}}},
                 QStringLiteral("TimedShots"));
}

// Child side: it runs only inside the process started by the parent. Configuration 3 and the
// editor's Start bring up Form21 together with its talent window.
TEST_F(TimedShots, ChildTimedForm21Screenshot)
{
    if (!testsupport::isChild())
        GTEST_SKIP() << "runs under Xvfb, started by TimedScreenshots";
    core::Form1* f = loadMainWindow();
    ASSERT_NE(f, nullptr);
    f->rtb1->setTextRTF(scriptRtf(QStringLiteral("Timed evening news"), 40));
    useTimedConfiguration(3);
    photographTimedRun([] { return platform::Forms::instance<variants::Form21>(); }, [f] { f->StartButton->click(); });
    // After the timed run, no SpeakerScript window may be loaded.
    EXPECT_FALSE(platform::Forms::isLoaded<display::SpeakerScript>());
}

TEST_F(TimedShots, ChildTimedForm27Screenshot)
{
    if (!testsupport::isChild())
        GTEST_SKIP() << "runs under Xvfb, started by TimedScreenshots";
    // Configuration 0 through the run order gives Form27 on one monitor.
    photographRunOrderRun(QStringLiteral("Run order story"), 0,
                          [] { return platform::Forms::instance<variants::Form27>(); });
}

TEST_F(TimedShots, ChildTimedForm27TalentScreenshot)
{
    if (!testsupport::isChild())
        GTEST_SKIP() << "runs under Xvfb, started by TimedScreenshots";
    // Configuration 3 through the run order adds the talent window on monitor 2.
    photographRunOrderRun(QStringLiteral("Run order story"), 3,
                          [] { return platform::Forms::instance<variants::Form27>(); });
    EXPECT_FALSE(platform::Forms::isLoaded<display::SpeakerScript>());
}

TEST_F(TimedShots, ChildTimedForm22Screenshot)
{
    if (!testsupport::isChild())
        GTEST_SKIP() << "runs under Xvfb, started by TimedScreenshots";
    core::Form1* f = loadMainWindow();
    ASSERT_NE(f, nullptr);
    f->rtb1->setTextRTF(scriptRtf(QStringLiteral("Mirrored timed news"), 40));
    // Configuration 1 and the editor's Start give the mirrored Form22.
    useTimedConfiguration(1);
    photographTimedRun([] { return platform::Forms::instance<variants::Form22>(); }, [f] { f->StartButton->click(); });
}

TEST_F(TimedShots, ChildTimedForm28Screenshot)
{
    if (!testsupport::isChild())
        GTEST_SKIP() << "runs under Xvfb, started by TimedScreenshots";
    // Configuration 1 through the run order gives the mirrored Form28.
    photographRunOrderRun(QStringLiteral("Mirrored run order story"), 1,
                          [] { return platform::Forms::instance<variants::Form28>(); });
}
