/*
 * Shared look helpers for the setup dialogs: screen scaling from twips per pixel, button and label
 * styling, the titled backdrop picture, and centring. Sizes are written for 15 twips per pixel and
 * scaled by t / 15, so at 15 they stay unchanged.
 */
#include "setup/SetupLook.h"

#include "core/RunValues.h"
#include "platform/CB.h"
#include "platform/Rounding.h"
#include "platform/Screens.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace setup {

using platform::roundHalfEven;

// A screen reporting zero or a negative value counts as 15, so scaled sizes come out unchanged
// instead of zero.
int twipsX()
{
    const int t = platform::Screens::twipsPerPixelX();
    return t > 0 ? t : 15;
}

int twipsY()
{
    const int t = platform::Screens::twipsPerPixelY();
    return t > 0 ? t : 15;
}

// For example, 11 points at 12 twips is 8.8, rounded to 9; labelPoints of 12 at 12 twips keeps
// 9.6.
int captionPoints(double pointsAt15) { return roundHalfEven(pointsAt15 * twipsX() / 15.0); }
double labelPoints(double pointsAt15) { return pointsAt15 * twipsX() / 15.0; }

QColor buttonFace() { return QApplication::palette().color(QPalette::Button); }
QColor menuText() { return QApplication::palette().color(QPalette::WindowText); }

// Uses the colour depth recorded in the run values.
bool lowColorScreen() { return core::run().ScreenBitsPerPixel <= 8; }

void styleButton(platform::CB* b, const QString& caption, int points, bool focusRect)
{
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    b->setFont(f);
    b->settx(caption);
    b->setTextSize(points);
    b->setbtype(7);
    b->setcoltype(2);
    b->setbcol(buttonFace());
    b->setbcolo(buttonFace());
    b->setfcol(Qt::black);
    b->setfcolo(Qt::black);
    b->setmcol(QColor(192, 192, 192));
    b->setumcol(true);
    b->setfocusr(focusRect);
    b->setCursor(Qt::ArrowCursor);
}

void applyLowColorLook(platform::CB* b)
{
    b->setLowColor(true);
    b->setbtype(7);
}

QLabel* makeLabel(QWidget* parent, const QString& text, double points, const QColor& color)
{
    auto* l = new QLabel(text, parent);
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    f.setPointSizeF(points);
    l->setFont(f);
    l->setAttribute(Qt::WA_TranslucentBackground);
    l->setAutoFillBackground(false);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    return l;
}

QPixmap titledBackdrop(int width, int height, const QString& words, const QRect& titleRect)
{
    QPixmap pm(width, height);
    pm.fill(QColor::fromRgb(kLightGrey));
    QPainter p(&pm);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(Qt::black);
    const QString name = QStringLiteral("Corvane");
    const QString rest = QStringLiteral(" ") + words;

    // Largest bold size whose title fits the title box, the TM in a third
    // of the size raised to the cap height.
    QFont big(QStringLiteral("Arial"));
    big.setBold(true);
    QFont tm = big;
    // Pixel sizes are tried from the box height downwards; the first whose name, words and TM fit
    // the box width, with a line height at most 6 above the box height, is kept. If none fits, the
    // font keeps the last size tried, 9 pixels. The TM is a third of the size, at least 6 (15 for
    // a 45-pixel box).
    int px = titleRect.height();
    for (; px > 8; --px) {
        big.setPixelSize(px);
        tm.setPixelSize(std::max(6, px / 3));
        const int w =
            QFontMetrics(big).horizontalAdvance(name + rest) + QFontMetrics(tm).horizontalAdvance(QStringLiteral("TM"));
        if (w <= titleRect.width() && QFontMetrics(big).height() <= titleRect.height() + 6)
            break;
    }
    const QFontMetrics fm(big);
    const int total = fm.horizontalAdvance(name + rest) + QFontMetrics(tm).horizontalAdvance(QStringLiteral("TM"));
    // The title is centred across the box, and the baseline is placed so that the capitals are
    // centred vertically: top 15, height 45 and cap height 32 give a baseline at 15 + 38 = 53.
    int x = titleRect.left() + (titleRect.width() - total) / 2;
    const int base = titleRect.top() + (titleRect.height() + fm.capHeight()) / 2;
    p.setFont(big);
    p.drawText(x, base, name);
    x += fm.horizontalAdvance(name);
    p.setFont(tm);
    // Raising the TM baseline by the large cap height minus the small cap height puts the tops of
    // its capitals level with those of the large letters.
    p.drawText(x, base - fm.capHeight() + QFontMetrics(tm).capHeight(), QStringLiteral("TM"));
    x += QFontMetrics(tm).horizontalAdvance(QStringLiteral("TM"));
    p.setFont(big);
    p.drawText(x, base, rest);
    return pm;
}

void centreOnScreen(QWidget* w)
{
    // Falls back to the primary screen, and leaves the window where it is when there is no screen
    // at all. The whole screen geometry is used, not only its available area.
    QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect g = s->geometry();
    w->move(g.left() + (g.width() - w->width()) / 2, g.top() + (g.height() - w->height()) / 2);
}

} // namespace setup
