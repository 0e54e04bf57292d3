// Screenshots of the timed displays on a real X server (Xvfb): Form21 from
// the editor's Start with its talent window on monitor 2, and Form27 on a
// run order's joined text. Each runs in a child process of this binary under
// its own Xvfb; the PNGs go to the build folder's screenshots/.
#include "AppFixture.h"

#include "display/SpeakerScript.h"
#include "display/variants/Form21.h"
#include "display/variants/Form27.h"
#include "platform/RichTextBox.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

using apptest::AppTest;

namespace {

QString shotDir()
{
    const QString dir = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../screenshots");
    QDir().mkpath(dir);
    return dir;
}

QString scriptRtf(const QString& what, int lines)
{
    QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}"
                                 "{\\colortbl;\\red255\\green255\\blue255;}\\f0\\fs54\\cf1\\qc ");
    for (int i = 1; i <= lines; ++i)
        rtf += QStringLiteral("%1 line %2\\par ").arg(what).arg(i);
    return rtf + QStringLiteral("}");
}

// Pixels of `area` in `img` other than `back`.
int inked(const QImage& img, const QRect& area, QRgb back)
{
    int n = 0;
    const QRect r = area.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += (img.pixel(x, y) & 0xFFFFFF) != (back & 0xFFFFFF);
    return n;
}

QImage grab(QScreen* s) { return s->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32); }

void runTimedChild(bool twoMonitors, const QString& child, const QStringList& shots)
{
    testsupport::XvfbServer x;
    ASSERT_TRUE(x.start(1920, 1080, twoMonitors));
    QStringList env;
    for (int i = 0; i < shots.size(); ++i) {
        QFile::remove(shots[i]);
        env << QStringLiteral("CORVANE_SHOT%1=%2").arg(i + 1).arg(shots[i]);
    }
    QString output;
    EXPECT_EQ(x.runChild(QStringLiteral("TimedShots.") + child, &output, env), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    for (const QString& s : shots) {
        const QImage img(s);
        EXPECT_EQ(img.size(), QSize(1920, 1080)) << s.toStdString();
    }
}

} // namespace

class TimedShots : public AppTest {
protected:
// Runs a timed display until some rows have scrolled in, then grabs the
// screens and leaves. `load` starts the display.
void photographTimedRun(const std::function<variants::TimedDisplayWindow*()>& find,
                        const std::function<void()>& load)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    bool started = false, done = false, inside = false;
    extraPump = [&] {
        variants::TimedDisplayWindow* d = find();
        if (inside || done || !d || !d->isVisible())
            return;
        display::TimedRun& run = d->timedRun();
        if (!started && run.waitingForStart()) {
            started = true;
            QTest::mouseClick(d->engine.Picture1, Qt::LeftButton);
            return;
        }
        if (started && core::run().ScrollRow > d->engine.TextAreaHeight - 20 + d->engine.TextAreaHeight / 2) {
            inside = true;
            QTest::qWait(300);
            QCoreApplication::processEvents();
            const QRgb back = d->engine.Picture1->BackColor().rgb();
            const QImage m1 = grab(screens[0]);
            EXPECT_TRUE(m1.save(qEnvironmentVariable("CORVANE_SHOT1")));
            const QRect area1(d->engine.Picture1->mapToGlobal(QPoint(0, 0)), d->engine.Picture1->size());
            EXPECT_GT(inked(m1, area1, back), 500) << "no text on the display";
            EXPECT_EQ(d->Command1->text(), QStringLiteral("Reset"));
            if (screens.size() > 1) {
                auto* talent = platform::Forms::instance<display::SpeakerScript>();
                EXPECT_NE(talent, nullptr);
                const QImage m2 = grab(screens[1]);
                EXPECT_TRUE(m2.save(qEnvironmentVariable("CORVANE_SHOT2")));
                if (talent) {
                    const QRect area2(talent->Picture1->mapToGlobal(QPoint(0, 0)) - screens[1]->geometry().topLeft(),
                                      talent->Picture1->size());
                    EXPECT_GT(inked(m2, area2, back), 500) << "no text on the talent window";
                }
            }
            core::run().DisplayCommand = 1;
            done = true;
            inside = false;
        }
        if (!done && platform::pumpCount() > 5'000'000) {
            ADD_FAILURE() << "the timed run did not reach the screenshot";
            core::run().DisplayCommand = 1;
            done = true;
        }
    };
    load();
    EXPECT_TRUE(done);
}
};

TEST(TimedScreenshots, Form21WithItsTalentWindowOnMonitor2)
{
    if (testsupport::isChild())
        GTEST_SKIP() << "parent only";
    runTimedChild(true, "ChildTimedForm21Screenshot",
                  {shotDir() + "/form21-monitor1.png", shotDir() + "/form21-talent-monitor2.png"});
}

TEST(TimedScreenshots, Form27)
{
    if (testsupport::isChild())
        GTEST_SKIP() << "parent only";
    runTimedChild(false, "ChildTimedForm27Screenshot", {shotDir() + "/form27.png"});
}

TEST_F(TimedShots, ChildTimedForm21Screenshot)
{
    if (!testsupport::isChild())
        GTEST_SKIP() << "runs under Xvfb, started by TimedScreenshots";
    core::Form1* f = loadMainWindow();
    ASSERT_NE(f, nullptr);
    f->rtb1->setTextRTF(scriptRtf(QStringLiteral("Timed evening news"), 40));
    core::settings().DisplayConfiguration = 3;
    core::settings().TimedDisplay = 1;
    core::settings().TimedDurationSeconds = 20;
    photographTimedRun([] { return platform::Forms::instance<variants::Form21>(); },
                       [f] { f->StartButton->click(); });
    EXPECT_FALSE(platform::Forms::isLoaded<display::SpeakerScript>());
}

TEST_F(TimedShots, ChildTimedForm27Screenshot)
{
    if (!testsupport::isChild())
        GTEST_SKIP() << "runs under Xvfb, started by TimedScreenshots";
    core::Form1* f = loadMainWindow();
    ASSERT_NE(f, nullptr);
    platform::RichTextBox mainBox;
    mainBox.resize(f->rtb1->size());
    mainBox.setBackColor(f->rtb1->BackColor());
    mainBox.setTextRTF(scriptRtf(QStringLiteral("Run order story"), 40));
    core::run().MainBox = &mainBox;
    core::settings().DisplayConfiguration = 0;
    core::settings().TimedDisplay = 1;
    core::settings().TimedDurationSeconds = 20;
    photographTimedRun([] { return platform::Forms::instance<variants::Form27>(); },
                       [] { platform::Forms::load("Form27"); });
    core::run().MainBox = nullptr;
}
