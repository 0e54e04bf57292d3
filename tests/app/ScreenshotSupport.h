#pragma once
// What the screenshot tests share: where the PNGs go, grabbing a screen,
// counting inked pixels, and running a child test under its own Xvfb.
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <functional>
#include <optional>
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

// Where `window` may show ink in a grab of `screen`: the visible controls
// on it (text area, cue-arrow strip, bars, clocks, buttons), in the grab's
// pixels.
inline QList<QRect> inkPlaces(const QWidget* window, const QScreen* screen)
{
    QList<QRect> places;
    for (const QWidget* w : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w->isVisible() && !w->isWindow())
            places << QRect(w->mapToGlobal(QPoint(0, 0)) - screen->geometry().topLeft(), w->size());
    return places;
}

// Pixels of the window's part of `shot` that differ from its back colour
// (its palette's, unless the window paints its own `back`) outside the
// places where its controls stand; with where they lie.
struct StrayInk {
    int pixels = 0;
    QRect within;
};
inline StrayInk strayInk(const QImage& shot, const QWidget* window, const QScreen* screen,
                         std::optional<QRgb> ownBack = std::nullopt)
{
    const QRgb back = ownBack.value_or(window->palette().color(window->backgroundRole()).rgb()) & 0xFFFFFF;
    const QRect area = QRect(window->mapToGlobal(QPoint(0, 0)) - screen->geometry().topLeft(), window->size())
                           .intersected(shot.rect());
    QImage places(shot.size(), QImage::Format_Grayscale8);
    places.fill(0);
    {
        QPainter p(&places);
        for (const QRect& r : inkPlaces(window, screen))
            p.fillRect(r, Qt::white);
    }
    StrayInk found;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        const uchar* place = places.constScanLine(y);
        for (int x = area.left(); x <= area.right(); ++x)
            if (place[x] == 0 && (row[x] & 0xFFFFFF) != back) {
                ++found.pixels;
                found.within |= QRect(x, y, 1, 1);
            }
    }
    return found;
}

// Every screenshot of a display, a talent window or the editor: nothing
// shows outside the places where text, arrow and controls belong.
inline void expectNoStrayInk(const QImage& shot, const QWidget* window, const QScreen* screen,
                             std::optional<QRgb> ownBack = std::nullopt)
{
    const StrayInk ink = strayInk(shot, window, screen, ownBack);
    const QRect& r = ink.within;
    EXPECT_EQ(ink.pixels, 0) << window->metaObject()->className() << ": stray ink between x " << r.left() << "-"
                             << r.right() << " and y " << r.top() << "-" << r.bottom();
}

inline QImage grabScreen(QScreen* s) { return s->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32); }

// The screen once what the windows drew has reached the X server (ready()
// holds for the picture), or as it stands when the bound passes.
inline QImage grabWhen(QScreen* s, const std::function<bool(const QImage&)>& ready, int boundMs = 60000)
{
    QImage shot;
    testsupport::waitUntil(
        [&] {
            shot = grabScreen(s);
            return ready(shot);
        },
        boundMs);
    return shot;
}

// The screen once `window` on it shows no stray ink, checked; a stray that
// stays fails after a bound.
inline QImage grabClean(QScreen* s, const QWidget* window)
{
    const QImage shot = grabWhen(
        s, [&](const QImage& img) { return strayInk(img, window, s).pixels == 0; }, 20000);
    expectNoStrayInk(shot, window, s);
    return shot;
}

// Runs `childTest` of this binary under a fresh Xvfb and checks it passed
// and wrote its PNGs (each as large as `sizes` says).
inline void runUnderXvfb(int w, int h, bool twoMonitors, const QString& childTest,
                         const QList<std::pair<QString, QSize>>& shots,
                         const QString& suite = QStringLiteral("AppTest"))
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
