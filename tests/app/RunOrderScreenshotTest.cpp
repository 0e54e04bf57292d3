// Screenshots of the run-order displays on a real X server (Xvfb): Form25
// with its talent window on monitor 2, and the mirrored Form26, each paused
// on a run order's joined text. Each runs in a child process of this binary
// under its own Xvfb; the PNGs go to the build folder's screenshots/.
#include "PausedRunShot.h"

#include "display/SpeakerScript.h"
#include "display/variants/Form25.h"
#include "display/variants/Form26.h"
#include "platform/Controls.h"

#include <QGuiApplication>
#include <QScreen>
#include <memory>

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

class RunOrderShots : public PausedRunShot {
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
        PausedRunShot::TearDown();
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
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    core::Form1* f = loadMainWindow();
    ASSERT_NE(f, nullptr);
    joinedRunOrder(f);
    core::settings().DisplayConfiguration = 3;
    auto photograph = [&](display::DisplayWindow* d, bool overdue) {
        if (!photographWithTalent(d, overdue))
            return false;
        auto* talent = platform::Forms::instance<display::SpeakerScript>();
        EXPECT_TRUE(talent && talent->isVisible());
        EXPECT_FALSE(f->isVisible()) << "the editor is put away for the run";
        EXPECT_EQ(d->engine.VScroll1->y(), 0);
        return true;
    };
    photographPausedRun([] { return platform::Forms::instance<variants::Form25>(); },
                        [] { platform::Forms::load("Form25"); }, photograph);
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
    auto photograph = [&](display::DisplayWindow* d, bool overdue) {
        display::DisplayEngine& e = d->engine;
        const QImage img = grabScreen(screen);
        const QRect area(e.Picture1->mapToGlobal(QPoint(0, 0)), e.Picture1->size());
        const QRgb back = e.Picture1->BackColor().rgb();
        const bool drawn = pixelsOtherThan(img, area, back) > 500 &&
                           pixelsOtherThan(img, d->Command3->geometry(), qRgb(0, 0, 0)) > 100 &&
                           strayInk(img, d, screen).pixels == 0;
        if (!drawn && !overdue)
            return false;
        EXPECT_TRUE(img.save(shotPath("CORVANE_SHOT1")));
        expectNoStrayInk(img, d, screen);
        EXPECT_GT(pixelsOtherThan(img, area, back), 500) << "no text on the display";
        EXPECT_EQ(d->Command3->geometry().left(), 0);
        const QRect rightHalf(area.center().x(), area.top(), area.width() / 2, area.height());
        const QRect leftHalf(area.left(), area.top(), area.width() / 2, area.height());
        EXPECT_GT(pixelsOtherThan(img, rightHalf, back), pixelsOtherThan(img, leftHalf, back))
            << "left-aligned lines read from the right";
        return true;
    };
    photographPausedRun([] { return platform::Forms::instance<variants::Form26>(); },
                        [] { platform::Forms::load("Form26"); }, photograph);
    EXPECT_TRUE(f->isVisible());
}
