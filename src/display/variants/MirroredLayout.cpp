/*
 * Computes the mirrored displays' control-strip geometry, text column and clock sizes from the
 * screen size, and renders the pictures they show reversed left to right. The layout functions are
 * pure pixel arithmetic, rounded with platform::roundHalfEven, so equal inputs give equal
 * rectangles. The clock functions measure the clock font to widen the clocks and the panel that
 * holds them. mirroredCaption draws text and then flips the image. printMirrored prints into a
 * scratch source and lets platform::stretchBlt do the flip by copying with a negative width.
 */
#include "display/variants/MirroredLayout.h"

#include "platform/Picture.h"
#include "platform/Rounding.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace variants {

using platform::roundHalfEven;

MirroredStrip mirroredStrip(double screenW, double screenH)
{
    // x0 is the left edge of the centred 640-pixel grid. On a 1024 x 768 screen, x0 = 192 and y =
    // 288 + 445 = 733.
    const int x0 = roundHalfEven((screenW - 640) / 2.0);
    const int y = roundHalfEven(screenH - 480) + 445;
    MirroredStrip s;
    // Anchored to the right edge: on a 1024-wide screen it spans columns 1006 to 1023.
    s.Vscroll2 = QRect(roundHalfEven(screenW) - 18, y, 18, 32);
    s.Indicators = QRect(x0 + 576, y, 39, 33);
    s.Picture6 = QRect(x0 + 219, y, 347, 34);
    s.Command3 = QRect(0, y, 68, 33);
    // The panel keeps its stored right edge (2175 twips from x0 + 71) and
    // grows to the left with its clocks.
    const int panelWidth = clockPanelLayout().width;
    // With the stored width 145 (2175 / 15) and no growth, the panel starts at x0 + 71. Each pixel
    // the clocks grow moves its left edge one pixel left, while its right edge stays at x0 + 216;
    // 510 / 15 gives the height 34.
    s.Statuspic = QRect(x0 + 71 + 2175 / 15 - panelWidth, y, panelWidth, 510 / 15);
    return s;
}

ClockPanelLayout clockPanelLayout()
{
    // Clocks never go below the stored 49 pixels. grow shifts both captions and the panel width: a
    // measured 55 gives grow 6, captions at 64 and a panel 151 wide.
    const int clock = std::max(49, mirroredClockWidth(clockFont(), 2));
    const int grow = clock - 49;
    return {QRect(0, -1, clock, 15), QRect(0, 15, clock, 15), QRect(58 + grow, -1, 89, 23),
            QRect(58 + grow, 14, 81, 16), 2175 / 15 + grow};
}

TimedMirroredStrip timedMirroredStrip(double screenW, double screenH, int groupLeft)
{
    const int W = roundHalfEven(screenW);
    const int top = roundHalfEven(screenH - 480);
    const int y = top + 445;
    // The timed display's group spans groupLeft .. groupLeft + 540 from the
    // left; its mirror image spans as much from the right.
    const int x0 = W - groupLeft - 540;
    TimedMirroredStrip s;
    s.Vscroll2 = QRect(W - 18, y, 18, 32);
    s.Command3 = QRect(0, y, 68, 33);
    s.Command1 = QRect(x0, y, 80, 33);
    // QRect::right() is the last column inside the rect, hence the + 1. Command1 ends at x0 + 79,
    // so HScroll1 starts at x0 + 90.
    s.HScroll1 = QRect(s.Command1.right() + 1 + 10, y, 100, 33);
    s.Picture4 = QRect(s.HScroll1.right() + 1 + 3, y, 80, 33);
    s.Image2 = QRect(s.Picture4.right() + 1 + 5, top + 450, 120, 33);
    const QSize clock = timedMirroredClockSize();
    s.ElapsedTime = QRect(QPoint(s.Image2.right() + 1 + 10, y), clock);
    // The remaining clock shares the elapsed clock's column but starts at top + 462, 17 rows
    // lower. Picture12 and Picture11 stand right of the clocks at those two rows.
    s.Remainingtime = QRect(QPoint(s.ElapsedTime.left(), top + 462), clock);
    s.Picture12 = QRect(s.ElapsedTime.right() + 1, top + 462, 80, 16);
    s.Picture11 = QRect(s.Picture12.left(), y, 80, 16);
    return s;
}

// The width never goes below the stored 65, and it is measured with the timed inset 7 rather than
// the panel clocks' 2.
QSize timedMirroredClockSize() { return {std::max(65, mirroredClockWidth(clockFont(), kTimedMirroredPrintInset)), 16}; }

int mirroredTextColumnLeft(double screenW, int rtbWidth, int barWidth)
{
    // Example: screenW 1024, rtbWidth 400, barWidth 17 give (1024 - 40 - 17 - 744) / 2 = 111.5,
    // which rounds half to even to 112.
    return roundHalfEven(((screenW - kStoredCueStripWidth - barWidth) - (rtbWidth - 28) * 2.0) / 2.0);
}

QRect mirroredTextArea(double screenW, double screenH, int textColumnLeft)
{
    const int width = roundHalfEven(screenW - 39) - 2 * textColumnLeft - 20;
    const int height = roundHalfEven(screenH - 36);
    // Both sizes are clamped to at least 1, so margins wider than the screen still give a
    // non-empty rectangle.
    return QRect(textColumnLeft + 19, 0, std::max(1, width), std::max(1, height));
}

QRect mirroredPositionBar(const QRect& area)
{
    return QRect(area.left() - kMirroredPositionBarWidth, area.top(), kMirroredPositionBarWidth, area.height());
}

QRect mirroredCueStrip(const QRect& area)
{
    // left() + width() is the first column past the area, so the strip touches it without
    // overlapping.
    return QRect(area.left() + area.width(), area.top(), kMirroredCueStripWidth, area.height());
}

// ---- pictures ----

QImage mirroredCaption(int w, int h, const QString& text, const QFont& font, QColor fg, QColor bg, Qt::Alignment align)
{
    // RGB32 keeps the filled background opaque. The inner scope ends the painter before the image
    // is flipped.
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(bg);
    {
        QPainter p(&img);
        p.setFont(font);
        p.setPen(fg);
        p.drawText(img.rect(), int(align), text);
    }
    return img.mirrored(true, false);
}

QFont arialBold(int pixels)
{
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    f.setPixelSize(pixels);
    return f;
}

QImage mirroredSpeedBar(bool splitRange)
{
    // The standard bar has its run and pause zones on the left and the slow
    // end on the right; this is its mirror image.
    QImage img(347, 34, QImage::Format_RGB32);
    img.fill(QColor(32, 32, 32));
    QPainter g(&img);
    g.fillRect(QRect(14, 14, 260, 6), QColor(128, 128, 128));
    g.fillRect(QRect(315, 4, 30, 26), QColor(160, 0, 0));
    g.fillRect(QRect(278, 4, 32, 26), QColor(0, 128, 0));
    if (splitRange)
        g.fillRect(QRect(142, 8, 3, 18), QColor(255, 255, 255));
    return img;
}

QImage mirroredBookmarkMark()
{
    return mirroredCaption(39, 33, QStringLiteral("B"), arialBold(24), QColor(255, 255, 0), QColor(64, 64, 64));
}

QImage mirroredExitFace()
{
    return mirroredCaption(41, 18, QStringLiteral("Exit"), arialBold(16), Qt::black, QColor(0xF0, 0xF0, 0xF0));
}

QImage mirroredElapsedCaption()
{
    return mirroredCaption(58, 17, QStringLiteral("Elapsed:"), arialBold(11), Qt::white, Qt::black,
                           Qt::AlignLeft | Qt::AlignVCenter);
}

QImage mirroredRemainingCaption()
{
    return mirroredCaption(76, 16, QStringLiteral("Remaining:"), arialBold(11), Qt::white, Qt::black,
                           Qt::AlignLeft | Qt::AlignVCenter);
}

// ---- clocks ----

QFont clockFont() { return arialBold(16); }

// Takes the digit with the largest advance (ties keep the lower digit) and puts it in place of
// every 0 in both patterns. It returns the widest advance or ink extent over the two patterns.
int widestClockTextWidth(const QFont& font)
{
    const QFontMetrics fm(font);
    QChar widest = QLatin1Char('0');
    for (char c = '1'; c <= '9'; ++c)
        if (fm.horizontalAdvance(QLatin1Char(c)) > fm.horizontalAdvance(widest))
            widest = QLatin1Char(c);
    int width = 0;
    for (const char* pattern : {"00:00:00", "0000:00"}) {
        QString text = QLatin1String(pattern);
        text.replace(QLatin1Char('0'), widest);
        // Ink may stand out of the advance by a column.
        width = std::max({width, fm.horizontalAdvance(text), fm.boundingRect(text).right() + 1});
    }
    return width;
}

// Example: widest text 70 with the panel inset 2 gives 73; with the timed inset 7 it gives 78.
int mirroredClockWidth(const QFont& font, int inset)
{
    // The text's first column lands on column w - inset; the widest text
    // then leaves the clock's first column free.
    return widestClockTextWidth(font) + inset + 1;
}

void showMirroredClock(QImage& source, QImage& clock, const QString& text)
{
    printMirrored(source, clock, text, clockFont(), 2);
}

void printMirrored(QImage& source, QImage& target, const QString& text, const QFont& font, int inset)
{
    // The source is cleared on every call, so a longer earlier print leaves nothing behind.
    source.fill(Qt::white);
    {
        QPainter p(&source);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QRect(0, 0, source.width(), source.height()), Qt::AlignLeft | Qt::AlignTop, text);
    }
    const int w = target.width();
    const int h = target.height();
    // A destination origin of w - inset with width -w makes the copy run right to left. The source
    // extents are clamped, so only pixels the source holds are read.
    platform::stretchBlt(target, w - inset, 0, -w, h, source, 0, 0, std::min(w, source.width()),
                         std::min(h, source.height()));
}

} // namespace variants
