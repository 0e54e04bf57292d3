// Screenshots on a real X server (Xvfb): the main window at two screen
// sizes, and a running display with its talent window on monitor 2. Each
// runs in a child process of this binary under its own Xvfb; the PNGs go to
// the build folder's screenshots/ for a person to look at.
#include "AppFixture.h"
#include "ScreenshotSupport.h"

#include "core/Layout.h"
#include "display/Form4.h"
#include "display/SpeakerScript.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <algorithm>

using apptest::AppTest;

using namespace shots;

// ---- parents (run in the normal offscreen test process) ----

TEST(AppScreenshots, MainWindowAtTwoScreenSizes)
{
    if (testsupport::isChild())
        GTEST_SKIP() << "parent only";
    for (const QSize size : {QSize(1024, 768), QSize(1920, 1080)}) {
        SCOPED_TRACE(size.width());
        const QString png = screenshotDir() + QStringLiteral("/form1-%1x%2.png").arg(size.width()).arg(size.height());
        runUnderXvfb(size.width(), size.height(), false, "ChildMainWindowScreenshot", {{png, size}});
    }
}

TEST(AppScreenshots, RunningDisplayAndTalentWindowOnTwoMonitors)
{
    if (testsupport::isChild())
        GTEST_SKIP() << "parent only";
    const QSize monitor(1280, 720);
    runUnderXvfb(monitor.width(), monitor.height(), true, "ChildTwoMonitorRunScreenshot",
                 {{screenshotDir() + "/display-monitor1.png", monitor},
                  {screenshotDir() + "/talent-monitor2.png", monitor}});
}

// ---- children (run only under Xvfb, started by the parents above) ----

TEST_F(AppTest, ChildMainWindowScreenshot)
{
    if (!testsupport::isChild())
        GTEST_SKIP() << "runs under Xvfb, started by AppScreenshots";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QScreen* screen = QGuiApplication::primaryScreen();
    core::Form1* f = loadMainWindow();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    f->rtb1->setFocus();
    QTest::keyClicks(f->rtb1, QStringLiteral("Good evening, and welcome."));

    // The window covers the screen, and every control sits where the layout
    // for this screen puts it.
    EXPECT_EQ(f->geometry(), screen->geometry());
    core::LayoutInput in;
    in.scaleX = core::run().LayoutScaleX;
    in.scaleY = core::run().LayoutScaleY;
    in.screenWidthPx = core::run().ScreenWidthPx;
    in.combo2TextWidth = QFontMetrics(f->Picture1->font()).horizontalAdvance(QStringLiteral("27"));
    in.frame1Height = f->Frame1->height();
    in.combo2Height = f->Combo2->sizeHint().height();
    const core::LayoutResult layout = core::computeMainWindowLayout(in);
    EXPECT_DOUBLE_EQ(in.screenWidthPx, screen->geometry().width());
    for (const char* name : {"rtb1", "StartButton", "ExitButton", "SetupButton", "LoadText", "SaveText", "SC1",
                             "TB8", "HScroll1", "Combo2", "Label18"}) {
        auto* w = f->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(w, nullptr) << name;
        const core::LayoutRect& r = layout.at(QString::fromLatin1(name));
        const QRect want(int(std::lround(r.left)), int(std::lround(r.top)), int(std::lround(r.width)),
                         int(std::lround(r.height)));
        if (QByteArray(name) == "Label18") {
            EXPECT_EQ(w->pos(), want.topLeft()) << name;
        } else {
            EXPECT_EQ(w->geometry(), want) << name;
        }
        // The font size list is sized by its text and may touch the edge.
        if (QByteArray(name) != "Combo2") {
            EXPECT_TRUE(f->rect().contains(w->geometry())) << name << " leaves the window";
        }
    }

    if (screen->geometry().size() == QSize(1024, 768)) {
        // Known places on this screen, worked out by hand from the 640 x 480 grid.
        EXPECT_EQ(f->SC1->geometry(), QRect(17, 33, 27, 31));
        EXPECT_EQ(f->SC8->geometry(), QRect(213, 33, 27, 31));
        EXPECT_EQ(f->rtb1->geometry(), QRect(256, 13, 512, 627));
        EXPECT_EQ(f->ExitButton->geometry(), QRect(788, 650, 206, 54));
    }
    // What reaches the screen: the colour swatches in their colours, the
    // buttons drawn over the black window.
    const QList<platform::CB*> swatches{f->SC1, f->TC3, f->TB8};
    const QList<platform::CB*> buttons{f->StartButton, f->ExitButton};
    auto swatchShown = [](const QImage& shot, platform::CB* b) {
        return (shot.pixel(b->geometry().center()) & 0xFFFFFF) == (b->bcol().rgb() & 0xFFFFFF);
    };
    auto buttonShown = [](const QImage& shot, platform::CB* b) {
        return pixelsOtherThan(shot, b->geometry(), qRgb(0, 0, 0)) > b->width() * b->height() / 2;
    };
    const QImage shot = grabWhen(screen, [&](const QImage& img) {
        return std::all_of(swatches.begin(), swatches.end(), [&](platform::CB* b) { return swatchShown(img, b); }) &&
               std::all_of(buttons.begin(), buttons.end(), [&](platform::CB* b) { return buttonShown(img, b); });
    });
    ASSERT_TRUE(shot.save(shotPath("CORVANE_SHOT1")));
    for (platform::CB* b : swatches)
        EXPECT_TRUE(swatchShown(shot, b)) << b->objectName().toStdString();
    for (platform::CB* b : buttons)
        EXPECT_TRUE(buttonShown(shot, b)) << b->objectName().toStdString();
}

TEST_F(AppTest, ChildTwoMonitorRunScreenshot)
{
    if (!testsupport::isChild())
        GTEST_SKIP() << "runs under Xvfb, started by AppScreenshots";
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2);
    core::Form1* f = loadMainWindow();
    ASSERT_NE(f, nullptr);
    // A script as a file brings it: white text in a font of its own.
    QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}"
                                 "{\\colortbl;\\red255\\green255\\blue255;}\\f0\\fs54\\cf1 ");
    for (int i = 1; i <= 40; ++i)
        rtf += QStringLiteral("Line %1 of the evening news\\par ").arg(i);
    f->rtb1->setTextRTF(rtf + QStringLiteral("}"));
    ASSERT_GT(f->rtb1->lineCount(), 30);
    core::settings().DisplayConfiguration = 3;

    enum { WaitingForFirstScreen, Scrolling, Pausing, Done } phase = WaitingForFirstScreen;
    int steps = 0;
    int pumpsWaiting = 0;
    QElapsedTimer sinceStart;
    QElapsedTimer sincePause;
    sinceStart.start();
    int64_t lastBlit = 0;
    bool inside = false;
    extraPump = [&] {
        auto* d = platform::Forms::instance<display::Form4>();
        if (inside || phase == Done || !d || !d->isVisible())
            return;
        display::DisplayEngine& e = d->engine;
        switch (phase) {
        case WaitingForFirstScreen:
            // The first screen stands once the run loop has the keys and
            // has waited a while.
            if (core::run().RunState != 3 || !e.eventHandler || !e.Picture1->isVisible()) {
                pumpsWaiting = 0;
            } else if (++pumpsWaiting > 20) {
                lastBlit = e.LastBlitTime;
                phase = Scrolling;
                QTest::keyClick(e.Picture1, Qt::Key_Space);
            }
            break;
        case Scrolling:
            if (e.LastBlitTime != lastBlit) {
                lastBlit = e.LastBlitTime;
                if (++steps == 120) {
                    QTest::keyClick(e.Picture1, Qt::Key_Space); // pause
                    phase = Pausing;
                    sincePause.start();
                }
            }
            break;
        case Pausing: {
            // Photograph both monitors while the run is still on the stack,
            // once the paused frame has reached the X server on both.
            inside = true;
            auto* talent = platform::Forms::instance<display::SpeakerScript>();
            const QRgb back = e.Picture1->BackColor().rgb();
            const QRect area1(e.Picture1->mapToGlobal(QPoint(0, 0)) - screens[0]->geometry().topLeft(),
                              e.Picture1->size());
            const QRect area2 = talent ? QRect(talent->Picture1->mapToGlobal(QPoint(0, 0)) -
                                                   screens[1]->geometry().topLeft(),
                                               talent->Picture1->size())
                                       : QRect();
            const QImage m1 = grabScreen(screens[0]);
            const QImage m2 = grabScreen(screens[1]);
            const bool drawn = pixelsOtherThan(m1, area1, back) > 500 && (!talent || pixelsOtherThan(m2, area2, back) > 500);
            if (!drawn && sincePause.elapsed() < 30000) {
                inside = false;
                break;
            }
            EXPECT_NE(talent, nullptr);
            EXPECT_EQ(d->geometry(), screens[0]->geometry());
            EXPECT_TRUE(m1.save(shotPath("CORVANE_SHOT1")));
            EXPECT_TRUE(m2.save(shotPath("CORVANE_SHOT2")));
            EXPECT_GT(pixelsOtherThan(m1, area1, back), 500) << "no text on the display";
            if (talent) {
                EXPECT_EQ(talent->geometry(), screens[1]->geometry());
                EXPECT_TRUE(m2.rect().contains(area2)) << "talent text area leaves monitor 2";
                EXPECT_GT(pixelsOtherThan(m2, area2, back), 500) << "no text on the talent window";
            }
            QTest::keyClick(e.Picture1, Qt::Key_Escape);
            phase = Done;
            inside = false;
            break;
        }
        case Done:
            break;
        }
        if (phase != Done && sinceStart.elapsed() > 80000) {
            ADD_FAILURE() << "the run did not reach the screenshot (" << steps << " steps)";
            core::run().DisplayCommand = 1;
            phase = Done;
        }
    };
    f->StartButton->click();
    EXPECT_EQ(phase, Done);
    EXPECT_TRUE(platform::Dialogs::shown().isEmpty());
    EXPECT_FALSE(platform::Forms::isLoaded<display::SpeakerScript>());
}
