// Screenshots on a real X server (Xvfb): the main window at two screen
// sizes, and a running display with its talent window on monitor 2. Each
// runs in a child process of this binary under its own Xvfb; the PNGs go to
// the build folder's screenshots/ for a person to look at.
#include "AppFixture.h"
#include "PausedRunShot.h"
#include "ScreenshotSupport.h"

#include "core/Layout.h"
#include "display/Form4.h"
#include "display/SpeakerScript.h"
#include "display/variants/Form20.h"

#include <QComboBox>
#include <QDir>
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

namespace {

// A script as a file brings it: white text in a font of its own.
QString eveningNewsRtf(int lines)
{
    QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}"
                                 "{\\colortbl;\\red255\\green255\\blue255;}\\f0\\fs54\\cf1 ");
    for (int i = 1; i <= lines; ++i)
        rtf += QStringLiteral("Line %1 of the evening news\\par ").arg(i);
    return rtf + QStringLiteral("}");
}

} // namespace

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
    runUnderXvfb(
        monitor.width(), monitor.height(), true, "ChildTwoMonitorRunScreenshot",
        {{screenshotDir() + "/display-monitor1.png", monitor}, {screenshotDir() + "/talent-monitor2.png", monitor}},
        "PausedRunShot");
}

TEST(AppScreenshots, RunningMirroredDisplay)
{
    if (testsupport::isChild())
        GTEST_SKIP() << "parent only";
    const QSize screen(1920, 1080);
    runUnderXvfb(screen.width(), screen.height(), false, "ChildMirroredRunScreenshot",
                 {{screenshotDir() + "/mirrored-display.png", screen}}, "PausedRunShot");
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
    for (const char* name : {"rtb1", "StartButton", "ExitButton", "SetupButton", "LoadText", "SaveText", "SC1", "TB8",
                             "HScroll1", "Combo2", "Label18"}) {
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
               std::all_of(buttons.begin(), buttons.end(), [&](platform::CB* b) { return buttonShown(img, b); }) &&
               strayInk(img, f, screen, qRgb(0, 0, 0)).pixels == 0;
    });
    ASSERT_TRUE(shot.save(shotPath("CORVANE_SHOT1")));
    expectNoStrayInk(shot, f, screen, qRgb(0, 0, 0));
    for (platform::CB* b : swatches)
        EXPECT_TRUE(swatchShown(shot, b)) << b->objectName().toStdString();
    for (platform::CB* b : buttons)
        EXPECT_TRUE(buttonShown(shot, b)) << b->objectName().toStdString();
}

TEST_F(PausedRunShot, ChildTwoMonitorRunScreenshot)
{
    if (!testsupport::isChild())
        GTEST_SKIP() << "runs under Xvfb, started by AppScreenshots";
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2);
    core::Form1* f = loadMainWindow();
    ASSERT_NE(f, nullptr);
    f->rtb1->setTextRTF(eveningNewsRtf(40));
    ASSERT_GT(f->rtb1->lineCount(), 30);
    core::settings().DisplayConfiguration = 3;

    photographPausedRun([] { return platform::Forms::instance<display::Form4>(); }, [&] { f->StartButton->click(); },
                        photographWithTalent);
    EXPECT_TRUE(platform::Dialogs::shown().isEmpty());
    EXPECT_FALSE(platform::Forms::isLoaded<display::SpeakerScript>());
}

// The mirrored display running: the text reads right to left, the Exit
// button stands at the left edge and the cue strip right of the text.
TEST_F(PausedRunShot, ChildMirroredRunScreenshot)
{
    if (!testsupport::isChild())
        GTEST_SKIP() << "runs under Xvfb, started by AppScreenshots";
    QScreen* screen = QGuiApplication::primaryScreen();
    core::Form1* f = loadMainWindow();
    ASSERT_NE(f, nullptr);
    f->rtb1->setTextRTF(eveningNewsRtf(40));
    core::settings().DisplayConfiguration = 1;

    // Photograph once the paused frame and the strip have reached the X server.
    auto photograph = [&](display::DisplayWindow* dw, bool lastChance) {
        auto* d = static_cast<variants::Form20*>(dw);
        display::DisplayEngine& e = d->engine;
        const QImage shot = grabScreen(screen);
        const QRect area(e.Picture1->mapToGlobal(QPoint(0, 0)), e.Picture1->size());
        const QRgb back = e.Picture1->BackColor().rgb();
        const bool drawn = pixelsOtherThan(shot, area, back) > 500 &&
                           pixelsOtherThan(shot, d->Command3->geometry(), qRgb(0, 0, 0)) > 100 &&
                           strayInk(shot, d, screen).pixels == 0;
        if (!drawn && !lastChance)
            return false;
        EXPECT_EQ(d->geometry(), screen->geometry());
        EXPECT_TRUE(shot.save(shotPath("CORVANE_SHOT1")));
        expectNoStrayInk(shot, d, screen);
        EXPECT_GT(pixelsOtherThan(shot, area, back), 500) << "no text on the display";
        // Left-aligned lines reversed: their ink starts at the right edge
        // and leaves a ragged margin on the left.
        int inkLeft = area.right(), inkRight = area.left();
        for (int x = area.left(); x <= area.right(); ++x)
            if (pixelsOtherThan(shot, QRect(x, area.top(), 1, area.height()), back) > 0) {
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x);
            }
        EXPECT_LT(area.right() - inkRight, 60);
        EXPECT_GT(inkLeft - area.left(), 4 * (area.right() - inkRight));
        EXPECT_EQ(d->Command3->geometry().left(), 0);
        EXPECT_GT(pixelsOtherThan(shot, d->Command3->geometry(), qRgb(0, 0, 0)), 100) << "no Exit button";
        EXPECT_GT(e.Picture3->geometry().left(), e.Picture1->geometry().right());
        EXPECT_TRUE(d->Statuspic->isVisible());
        return true;
    };
    photographPausedRun([] { return platform::Forms::instance<variants::Form20>(); }, [&] { f->StartButton->click(); },
                        photograph);
    EXPECT_TRUE(platform::Dialogs::shown().isEmpty());
}
