#pragma once
// What the screenshot tests share: where the PNGs go, grabbing a screen,
// counting inked pixels, and running a child test under its own Xvfb.
#include "TestSupport.h"
#include "core/RunValues.h"
#include "display/DisplayEngine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace shots {

inline QString screenshotDir()
{
    const QString dir = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../screenshots");
    QDir().mkpath(dir);
    return dir;
}

// What a child is to write (set by the parent).
inline QString shotPath(const char* var) { return qEnvironmentVariable(var); }

// Pixels of `area` in `img` that differ from `background`.
inline int pixelsOtherThan(const QImage& img, const QRect& area, QRgb background)
{
    int n = 0;
    const QRect r = area.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF))
                ++n;
    return n;
}

inline QImage grabScreen(QScreen* s) { return s->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32); }

// The screen once what the windows drew has reached the X server (ready()
// holds for the picture), or as it stands when the bound passes.
inline QImage grabWhen(QScreen* s, const std::function<bool(const QImage&)>& ready)
{
    QImage shot;
    testsupport::waitUntil([&] {
        shot = grabScreen(s);
        return ready(shot);
    });
    return shot;
}

// Runs `childTest` of this binary under a fresh Xvfb and checks it passed
// and wrote its PNGs (each as large as `sizes` says).
inline void runUnderXvfb(int w, int h, bool twoMonitors, const QString& childTest,
                         const QList<std::pair<QString, QSize>>& shots, const QString& suite = QStringLiteral("AppTest"))
{
    testsupport::XvfbServer x;
    ASSERT_TRUE(x.start(w, h, twoMonitors));
    QStringList env;
    for (int i = 0; i < shots.size(); ++i) {
        QFile::remove(shots[i].first);
        env << QStringLiteral("CORVANE_SHOT%1=%2").arg(i + 1).arg(shots[i].first);
    }
    QString output;
    const int rc = x.runChild(suite + QLatin1Char('.') + childTest, &output, env);
    EXPECT_EQ(rc, 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    for (const auto& [path, size] : shots) {
        const QImage img(path);
        EXPECT_FALSE(img.isNull()) << path.toStdString();
        EXPECT_EQ(img.size(), size) << path.toStdString();
    }
}

// The operator of an untimed display run for a screenshot. Once the first
// screen stands (the run loop has the keys and has waited a while), Space
// starts the run; after `steps` scroll steps Space pauses it; from then on
// `photograph` is asked on each pump until it returns true: it gets whether
// the paused frame is overdue (30 s), and grabs the screens once what it
// wants to see has reached them. Esc then leaves. Call operate() from the
// pump hook while the display is visible; a run that never gets there is
// ended after 80 s.
class PausedRunShot {
public:
    using Photograph = std::function<bool(display::DisplayEngine&, bool overdue)>;
    PausedRunShot(int steps, Photograph photograph) : steps_(steps), photograph_(std::move(photograph))
    {
        sinceStart_.start();
    }

    void operate(display::DisplayEngine& e)
    {
        if (inside_ || phase_ == Done)
            return;
        inside_ = true;
        switch (phase_) {
        case FirstScreen:
            if (core::run().RunState != 3 || !e.eventHandler || !e.Picture1->isVisible()) {
                readyPumps_ = 0;
            } else if (++readyPumps_ > 20) {
                lastBlit_ = e.LastBlitTime;
                QTest::keyClick(e.Picture1, Qt::Key_Space);
                phase_ = Scrolling;
            }
            break;
        case Scrolling:
            if (e.LastBlitTime != lastBlit_) {
                lastBlit_ = e.LastBlitTime;
                if (++stepsMade_ == steps_) {
                    QTest::keyClick(e.Picture1, Qt::Key_Space);
                    sincePause_.start();
                    phase_ = Paused;
                }
            }
            break;
        case Paused:
            if (photograph_(e, sincePause_.elapsed() > 30000)) {
                QTest::keyClick(e.Picture1, Qt::Key_Escape);
                phase_ = Done;
            }
            break;
        case Done:
            break;
        }
        if (phase_ != Done && sinceStart_.elapsed() > 80000) {
            ADD_FAILURE() << "the run did not reach the screenshot (" << stepsMade_ << " steps)";
            core::run().DisplayCommand = 1;
            phase_ = Done;
        }
        inside_ = false;
    }
    bool done() const { return phase_ == Done; }

private:
    enum { FirstScreen, Scrolling, Paused, Done } phase_ = FirstScreen;
    int steps_ = 0, stepsMade_ = 0, readyPumps_ = 0;
    int64_t lastBlit_ = 0;
    bool inside_ = false;
    Photograph photograph_;
    QElapsedTimer sinceStart_, sincePause_;
};

} // namespace shots
