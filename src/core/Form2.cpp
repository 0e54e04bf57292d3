/*
 * Runs the splash window. formLoad measures the primary screen into the shared run values, then
 * sizes and centres the window and draws the off-screen artwork. showEvent posts activate once, so
 * the animation starts from the event loop. Each step copies the scrolling page into the
 * composition image, masks the title onto it with andBlt and then orBlt, lets the current phase
 * add the bar or version, and copies a 424 x 144 window of the result into the visible view.
 * SplashExitRequest is set by the Start button or Enter while events are pumped, and it ends the
 * loops; after that the main window's load is posted.
 */
#include "core/Form2.h"

#include "core/Form1.h"
#include "core/Layout.h"
#include "core/RunValues.h"
#include "core/SettingsFile.h"
#include "core/SmallWindow.h"
#include "platform/CB.h"
#include "platform/Clock.h"
#include "platform/Picture.h"
#include "platform/Pump.h"
#include "platform/Rounding.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <cmath>

namespace core {

using platform::roundHalfEven;

namespace {

// Combines each 32-bit pixel of the clipped block with op and forces the alpha byte to 0xFF, since
// RGB32 pixels must be opaque. If either image has another format, or the block clips to nothing,
// dst is left untouched.
template <class Op> void rasterBlt(QImage& dst, int dx, int dy, int w, int h, const QImage& src, int sx, int sy, Op op)
{
    if (dst.format() != QImage::Format_RGB32 || src.format() != QImage::Format_RGB32)
        return;
    if (!platform::clipBlock(dx, dy, w, h, sx, sy, dst.size(), src.size()))
        return;
    for (int y = 0; y < h; ++y) {
        auto* d = reinterpret_cast<QRgb*>(dst.scanLine(dy + y)) + dx;
        const auto* s = reinterpret_cast<const QRgb*>(src.constScanLine(sy + y)) + sx;
        for (int x = 0; x < w; ++x)
            d[x] = op(d[x], s[x]) | 0xFF000000u;
    }
}

} // namespace

void andBlt(QImage& dst, int dx, int dy, int w, int h, const QImage& src, int sx, int sy)
{
    // Mask pass: white source pixels keep dst and black ones clear it, so a black-on-white mask
    // cuts a hole where the lettering goes.
    rasterBlt(dst, dx, dy, w, h, src, sx, sy, [](QRgb a, QRgb b) { return a & b; });
}

void orBlt(QImage& dst, int dx, int dy, int w, int h, const QImage& src, int sx, int sy)
{
    // Paint pass: black source pixels keep dst and coloured ones are added, which fills the hole
    // the AND pass cut.
    rasterBlt(dst, dx, dy, w, h, src, sx, sy, [](QRgb a, QRgb b) { return a | b; });
}

Form2::Form2(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Form2"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    Picture1 = new platform::Picture(this);
    StartButton = new platform::CB(this);
    StartButton->setObjectName(QStringLiteral("StartButton"));
    StartButton->settx(QStringLiteral("Start"));
    // Keys go to the window first (Enter ends the animation).
    StartButton->setFocusPolicy(Qt::NoFocus);
    // StrongFocus lets the window itself take Return and Enter, because the button never holds
    // focus.
    setFocusPolicy(Qt::StrongFocus);
    // Only raises the request; the running step reads it when it returns, and the loops stop
    // there.
    connect(StartButton, &platform::CB::Click, this, [this] { SplashExitRequest = 1; });
}

void Form2::formLoad()
{
    RunValues& rv = run();
    // Without a primary screen the earlier screen size stays, and the scales below are computed
    // from it.
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        rv.ScreenWidthPx = float(s->geometry().width());
        rv.ScreenHeightPx = float(s->geometry().height());
    }
    // Scales from the 640 x 480 design grid; a 1920 x 1080 screen gives 3.0 and 2.25.
    rv.LayoutScaleX = double(rv.ScreenWidthPx) / 640.0;
    rv.LayoutScaleY = double(rv.ScreenHeightPx) / 480.0;
    hide();
    // Returns while the window is still hidden and before any artwork is built.
    if (rv.AnotherInstanceRunning) {
        endProgram_ = true;
        return;
    }
    // 7470 x 5490 twips at 15 twips per pixel: the same pixels everywhere.
    setFixedSize(498, 366);
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        rv.ScreenBitsPerPixel = s->depth();
        move(s->geometry().center() - rect().center());
    }
    // The view is 424 x 144 with a 1-pixel frame on each side; step copies into it at (1, 1).
    Picture1->setGeometry(32, 28, 424 + 2, 144 + 2); // the default frame around the view
    Picture1->setSurfaceSize(Picture1->width(), Picture1->height());
    Picture1->setBackColor(Qt::white);
    Picture1->Cls();
    // Set only above 8 bits per pixel; a lower depth leaves the earlier value.
    if (rv.ScreenBitsPerPixel > 8)
        rv.HighColorScreen = 1;
    drawArtwork();
    StartButton->setGeometry(187, 294, 128, 48);
    // Runs after setFixedSize, so the gradient image matches the final window size.
    paintBackground();
    show();
    platform::pumpEvents();
}

// Greedy word wrap: a word joins the current line while the joined text still fits width, and a
// word wider than width gets a line to itself. A blank line follows each paragraph. The script
// repeats until count lines exist, and the list is then cut to count; a count of 0 or less gives
// an empty list.
QStringList Form2::pageLines(const QFontMetrics& fm, int width, int count)
{
    static const char* const paragraphs[] = {
        "Good evening, and welcome to the six o'clock news. Our top story tonight: the river bridge on "
        "Harbour Road will reopen on Monday morning, three weeks ahead of schedule.",
        "Engineers finished the last safety checks this afternoon. The council says buses will return to "
        "their usual routes from the first service of the day, and the temporary ferry will stop running "
        "on Sunday night.",
        "Shop owners on both sides of the river welcomed the news. Many of them say trade fell by half "
        "while the bridge was closed.",
        "In other news, the city library has announced longer opening hours for the summer. From next "
        "week the main reading room will stay open until nine o'clock on weekdays.",
        "And the weather: a dry and bright weekend is on the way, with light winds and highs of twenty-four "
        "degrees. Showers may return late on Monday.",
        "That's all from us for now. Thank you for watching, and good night.",
    };
    QStringList lines;
    while (lines.size() < count) {
        for (const char* paragraph : paragraphs) {
            QString line;
            for (const QString& word : QString::fromLatin1(paragraph).split(u' ', Qt::SkipEmptyParts)) {
                const QString longer = line.isEmpty() ? word : line + u' ' + word;
                // The !line.isEmpty() test stops an over-wide first word from producing an empty
                // line.
                if (!line.isEmpty() && fm.horizontalAdvance(longer) > width) {
                    lines << line;
                    line = word;
                } else {
                    line = longer;
                }
            }
            lines << line << QString();
        }
    }
    return lines.mid(0, count);
}

void Form2::drawArtwork()
{
    const QColor windowColour = palette().color(QPalette::Base);
    Picture7 = QImage(530, 649, QImage::Format_RGB32);
    Picture7.fill(windowColour);

    // The page: a script in pale grey on white, 421 x 600.
    Picture6 = QImage(530, 666, QImage::Format_RGB32);
    Picture6.fill(windowColour);
    {
        QPainter p(&Picture6);
        p.fillRect(0, 0, 421, 600, Qt::white);
        p.setPen(QColor(0xC8, 0xC8, 0xC8));
        QFont f(QStringLiteral("Times New Roman"));
        f.setPixelSize(13);
        p.setFont(f);
        int y = 16;
        // 35 lines at 17-pixel spacing from y = 16, since (600 - 16) / 17 + 1 = 34 + 1, wrapped to
        // 397 pixels between 12-pixel margins.
        for (const QString& line : pageLines(p.fontMetrics(), 421 - 2 * 12, (600 - 16) / 17 + 1)) {
            p.drawText(12, y, line);
            y += 17;
        }
    }

    // The title wordmark: a mask (black on white) and the lettering on black.
    auto title = [](const QColor& bg, const QColor& fg) {
        QImage img(488, 95, QImage::Format_RGB32);
        img.fill(bg);
        QPainter p(&img);
        QFont f(QStringLiteral("Arial"));
        f.setBold(true);
        f.setPixelSize(64);
        p.setFont(f);
        p.setPen(fg);
        p.drawText(QRect(0, 0, 400, 95), Qt::AlignCenter, QStringLiteral("Corvane"));
        return img;
    };
    Picture3 = title(Qt::white, Qt::black);
    Picture4 = title(Qt::black, QColor(0, 0, 160));
    // The same mask and colour pair for the 192 x 28 version line: Picture10 is the mask and
    // Picture9 the colour.
    auto version = [](const QColor& bg, const QColor& fg) {
        QImage img(192, 28, QImage::Format_RGB32);
        img.fill(bg);
        QPainter p(&img);
        QFont f(QStringLiteral("Arial"));
        f.setBold(true);
        f.setPixelSize(20);
        p.setFont(f);
        p.setPen(fg);
        p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("Version 1.0"));
        return img;
    };
    Picture9 = version(Qt::black, QColor(0, 0, 128));
    Picture10 = version(Qt::white, Qt::black);
}

void Form2::paintBackground()
{
    // Vertical grey gradient: the level starts at 96, rises by 198 / height per row, is rounded
    // half to even and is capped at 255. For the 366-row window that is about 0.54 per row, so
    // rows from about 294 down stay white. Each fill covers rows i to i + 2 inclusive and the next
    // fill overwrites two of them, so every row ends with its own level.
    background_ = QImage(size(), QImage::Format_RGB32);
    QPainter p(&background_);
    const int h = height();
    double v = 96;
    for (int i = 0; i <= h; ++i) {
        const int g = std::min(255, roundHalfEven(v));
        p.fillRect(QRect(QPoint(0, i), QPoint(width(), i + 2)), QColor(g, g, g));
        v += 198.0 / h;
    }
}

void Form2::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // WA_OpaquePaintEvent holds because this image covers the whole window.
    p.drawImage(0, 0, background_);
}

void Form2::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The zero-delay post lets the show finish before activate's long loop starts; activate checks
    // activated_ again, so any extra post does nothing.
    if (!activated_)
        QTimer::singleShot(0, this, &Form2::activate);
}

void Form2::keyPressEvent(QKeyEvent* e)
{
    // Return and keypad Enter both raise the exit request; every other key goes on to QWidget.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        SplashExitRequest = 1;
        return;
    }
    QWidget::keyPressEvent(e);
}

void Form2::drawBar(int d, int y)
{
    // A 1-row navy bar centred on x = 215 with half-width 3.05 * d. At d = 29 it spans 126.55 to
    // 303.45, just inside the full bar from 124 to 307 drawn at d = 30.
    const double half = 3.05 * d;
    QPainter p(&Picture7);
    p.fillRect(QRectF(QPointF(215 - half, y), QPointF(215 + half, y + 1)), QColor(0, 0, 128));
    barDrawn = true;
}

void Form2::drawVersion(int y, int rows)
{
    // Shows the bottom rows of the version line at y, reading from source row 28 - rows. As rows
    // grows, the text seems to slide down from under the bar two rows above it.
    andBlt(Picture7, 122, y, Picture9.width(), rows, Picture10, 0, 28 - rows);
    orBlt(Picture7, 122, y, Picture9.width(), rows, Picture9, 0, 28 - rows);
    versionDrawn = true;
}

bool Form2::step(int k, int titleY, const std::function<void()>& extras)
{
    auto& clk = platform::clock();
    const long long stepStart = clk.counter();
    // Restores the page first, so nothing from an earlier step's title, bar or version remains.
    platform::bitBlt(Picture7, 0, 0, Picture7.width(), Picture7.height(), Picture6, 0, 0);
    andBlt(Picture7, 10, titleY, Picture7.width(), 95, Picture3, 0, 0);
    orBlt(Picture7, 10, titleY, Picture7.width(), 95, Picture4, 0, 0);
    if (extras)
        extras();
    // Reading from source row k scrolls the page up one row per step. Callers pass titleY, bar and
    // version positions as k plus a constant, so those stand still in the view.
    platform::bitBlt(Picture1->image(), 1, 1, std::min(Picture7.width(), 424), 144, Picture7, 0, k);
    Picture1->changed();
    ++stepsRun;
    // The wait is measured from stepStart, and its predicate always returns false.
    waitPumping(stepStart, 0.008, [] { return false; });
    // Read after the wait, so a click or Enter handled during the wait ends the animation on this
    // step.
    return SplashExitRequest != 0;
}

void Form2::activate()
{
    if (activated_)
        return;
    activated_ = true;
    // If pumping destroys this window, self becomes null and the method returns without touching
    // any member.
    QPointer<Form2> self(this);
    RunValues& rv = run();
    show();
    platform::pumpEvents();
    if (!self)
        return;
    // Computed once; a folder that is already set is kept.
    if (rv.ProgramFolder.isEmpty())
        rv.ProgramFolder = ComputeProgramFolder();
    platform::pumpEvents();
    auto& clk = platform::clock();
    // start_ is the origin of the 15-second limit checked in phase 3.
    start_ = clk.counter();
    bool done = false;
    {
        BusyGuard busy(this);
        // Phase 1: the title rises two rows a step.
        int offset = 120;
        // The title sits titleY - k rows below the view's top: 145 at k = 1 and 11 at k = 68.
        // titleY drops one row per step while the view moves down one, so the title rises two.
        for (int k = 1; k <= 68 && !done; ++k) {
            done = step(k, offset + 25 + k, {});
            offset -= 2;
        }
        // Phase 2: the bar grows, the version slides out, the bar shrinks.
        int d = 0, ticks = 0, r = 0, hold = 0;
        bool barDone = false;
        for (int k = 69; k <= 300 && !done; ++k) {
            done = step(k, k + 9, [&] {
                const int barY = k + 102;
                // d goes from 1 to 29 over steps 69 to 97. At d = 30 (step 98) the full bar is
                // drawn and the growing stops.
                if (!barDone) {
                    ++d;
                    if (d >= 30) {
                        QPainter(&Picture7).fillRect(QRect(QPoint(124, barY), QPoint(307, barY + 1)),
                                                     QColor(0, 0, 128));
                        barDrawn = true;
                        barDone = true;
                    } else {
                        drawBar(d, barY);
                    }
                } else {
                    // r grows one row every second step from step 99 and is capped at the
                    // version's 28 rows, which it reaches at step 154.
                    ++ticks;
                    if (ticks % 2 == 0)
                        ++r;
                    r = std::min(r, Picture9.height());
                    if (r > 0)
                        drawVersion(k + 104, r);
                    ++hold;
                    // The full bar stands while hold is 1 to 59 (steps 99 to 157). From step 158,
                    // d falls from 29, and the bar is gone once d reaches 0 at step 187.
                    if (hold < 60) {
                        QPainter(&Picture7).fillRect(QRect(QPoint(124, barY), QPoint(307, barY + 1)),
                                                     QColor(0, 0, 128));
                    } else {
                        --d;
                        if (d > 0)
                            drawBar(d, barY);
                    }
                }
            });
        }
        // A phase 2 that ran to its end counts as the first complete pass.
        if (!done)
            ++passes;
        // Phase 3: the page starts again under the standing title and version.
        while (!done) {
            // Each later pass replays the page from row 1. The title stays at view row 9 and the
            // full version at 104, as they stood when phase 2 ended.
            for (int k = 1; k <= 300 && !done; ++k)
                done = step(k, 9 + k, [&] { drawVersion(k + 104, Picture9.height()); });
            if (done)
                break;
            ++passes;
            // Counter ticks divided by kFrequency give the seconds since start_; the check runs
            // only between passes.
            if (double(clk.counter() - start_) / platform::Clock::kFrequency >= 15)
                break;
            platform::pumpEvents();
        }
    }
    // Taken on every way out of the loops, whether by request or by the time limit.
    endedAt = clk.counter();
    // The main window unloads this window in its load: run it from the event
    // loop, not from inside this handler.
    QTimer::singleShot(0, qApp, [] { platform::Forms::load<Form1>(); });
}

} // namespace core
