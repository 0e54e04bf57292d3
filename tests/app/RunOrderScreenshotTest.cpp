// Screenshots of the run-order displays on a real X server (Xvfb): Form25
// with its talent window on monitor 2, and the mirrored Form26, each paused
// on a run order's joined text. Each runs in a child process of this binary
// under its own Xvfb; the PNGs go to the build folder's screenshots/.
#include "AppFixture.h"
#include "ScreenshotSupport.h"

#include "display/SpeakerScript.h"
#include "display/variants/Form25.h"
#include "display/variants/Form26.h"

#include <QGuiApplication>
#include <QScreen>
#include <memory>

using apptest::AppTest;
using namespace shots;

namespace {

// Two stories as the run order joins them: two line breaks between them.
QString runOrderRtf()
{
    QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}"
                                 "{\\colortbl;\\red255\\green255\\blue255;}\\f0\\fs54\\cf1 ");
    for (const char* story : {"Top story", "Weather"}) {
        for (int i = 1; i <= 20; ++i)
            rtf += QStringLiteral("%1 line %2\\par ").arg(QLatin1String(story)).arg(i);
        rtf += QStringLiteral("\\par ");
    }
    return rtf + QStringLiteral("}");
}

} // namespace

class RunOrderShots : public AppTest {
protected:
    std::unique_ptr<platform::RichTextBox> mainBox;

    // MainBox as the run order leaves it for its display.
    void joinedRunOrder(core::Form1* f)
    {
        mainBox = std::make_unique<platform::RichTextBox>();
        mainBox->resize(f->rtb1->size());
        mainBox->setBackColor(f->rtb1->BackColor());
        mainBox->setTextRTF(runOrderRtf());
        core::run().MainBox = mainBox.get();
    }
    void TearDown() override
    {
        core::run().MainBox = nullptr;
        AppTest::TearDown();
    }
};

TEST(RunOrderScreenshots, Form25WithItsTalentWindowOnMonitor2)
{
    if (testsupport::isChild())
        GTEST_SKIP() << "parent only";
    const QSize monitor(1920, 1080);
    runUnderXvfb(1920, 1080, true, "ChildForm25Screenshot",
                 {{screenshotDir() + "/form25-monitor1.png", monitor},
                  {screenshotDir() + "/form25-talent-monitor2.png", monitor}},
                 QStringLiteral("RunOrderShots"));
}

TEST(RunOrderScreenshots, Form26)
{
    if (testsupport::isChild())
        GTEST_SKIP() << "parent only";
    runUnderXvfb(1920, 1080, false, "ChildForm26Screenshot", {{screenshotDir() + "/form26.png", {1920, 1080}}},
                 QStringLiteral("RunOrderShots"));
}

TEST_F(RunOrderShots, ChildForm25Screenshot)
{
    if (!testsupport::isChild())
        GTEST_SKIP() << "runs under Xvfb, started by RunOrderScreenshots";
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2);
    core::Form1* f = loadMainWindow();
    ASSERT_NE(f, nullptr);
    joinedRunOrder(f);
    core::settings().DisplayConfiguration = 3;
    PausedRunShot shot(120, [&](display::DisplayEngine& e, bool overdue) {
        auto* talent = platform::Forms::instance<display::SpeakerScript>();
        const QRgb back = e.Picture1->BackColor().rgb();
        const QRect area1(e.Picture1->mapToGlobal(QPoint(0, 0)) - screens[0]->geometry().topLeft(), e.Picture1->size());
        const QRect area2 = talent ? QRect(talent->Picture1->mapToGlobal(QPoint(0, 0)) - screens[1]->geometry().topLeft(),
                                           talent->Picture1->size())
                                   : QRect();
        const QImage m1 = grabScreen(screens[0]);
        const QImage m2 = grabScreen(screens[1]);
        const bool drawn = pixelsOtherThan(m1, area1, back) > 500 && pixelsOtherThan(m2, area2, back) > 500;
        if (!drawn && !overdue)
            return false;
        EXPECT_TRUE(m1.save(shotPath("CORVANE_SHOT1")));
        EXPECT_TRUE(m2.save(shotPath("CORVANE_SHOT2")));
        EXPECT_GT(pixelsOtherThan(m1, area1, back), 500) << "no text on the display";
        EXPECT_NE(talent, nullptr);
        if (talent) {
            EXPECT_EQ(talent->geometry(), screens[1]->geometry());
            EXPECT_TRUE(talent->isVisible());
            EXPECT_GT(pixelsOtherThan(m2, area2, back), 500) << "no text on the talent window";
        }
        EXPECT_FALSE(f->isVisible()) << "the editor is put away for the run";
        return true;
    });
    extraPump = [&] {
        if (auto* d = platform::Forms::instance<variants::Form25>(); d && d->isVisible())
            shot.operate(d->engine);
    };
    platform::Forms::load("Form25");
    EXPECT_TRUE(shot.done());
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(platform::Forms::isLoaded<display::SpeakerScript>());
}

// Mirrored: the Exit button at the left edge, the lines' ragged ends on the
// left of the text area.
TEST_F(RunOrderShots, ChildForm26Screenshot)
{
    if (!testsupport::isChild())
        GTEST_SKIP() << "runs under Xvfb, started by RunOrderScreenshots";
    QScreen* screen = QGuiApplication::primaryScreen();
    core::Form1* f = loadMainWindow();
    ASSERT_NE(f, nullptr);
    joinedRunOrder(f);
    core::settings().DisplayConfiguration = 1;
    variants::Form26* d = nullptr;
    PausedRunShot shot(120, [&](display::DisplayEngine& e, bool overdue) {
        const QImage img = grabScreen(screen);
        const QRect area(e.Picture1->mapToGlobal(QPoint(0, 0)), e.Picture1->size());
        const QRgb back = e.Picture1->BackColor().rgb();
        const bool drawn = pixelsOtherThan(img, area, back) > 500 &&
                           pixelsOtherThan(img, d->Command3->geometry(), qRgb(0, 0, 0)) > 100;
        if (!drawn && !overdue)
            return false;
        EXPECT_TRUE(img.save(shotPath("CORVANE_SHOT1")));
        EXPECT_GT(pixelsOtherThan(img, area, back), 500) << "no text on the display";
        EXPECT_EQ(d->Command3->geometry().left(), 0);
        const QRect rightHalf(area.center().x(), area.top(), area.width() / 2, area.height());
        const QRect leftHalf(area.left(), area.top(), area.width() / 2, area.height());
        EXPECT_GT(pixelsOtherThan(img, rightHalf, back), pixelsOtherThan(img, leftHalf, back))
            << "left-aligned lines read from the right";
        return true;
    });
    extraPump = [&] {
        d = platform::Forms::instance<variants::Form26>();
        if (d && d->isVisible())
            shot.operate(d->engine);
    };
    platform::Forms::load("Form26");
    EXPECT_TRUE(shot.done());
    EXPECT_TRUE(f->isVisible());
}
