#pragma once
// What the screenshot tests share: where the PNGs go, grabbing a screen,
// counting inked pixels, and running a child test under its own Xvfb.
#include "TestSupport.h"

#include <QCoreApplication>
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

} // namespace shots
