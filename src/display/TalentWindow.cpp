#include "display/TalentWindow.h"
#include "display/SpeakerScript.h"
#include "display/SpeakerScriptM.h"

#include "core/RunValues.h"
#include "core/Settings.h"
#include "platform/ServerBackground.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

namespace display {

TalentWindow::TalentWindow(bool mirrored, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::Tool), mirrored_(mirrored)
{
    // The window paints its background itself wherever a child does not
    // cover it: the text area and the cue strip do not cover the whole
    // monitor, and a hidden cue strip (blanked screen, F9) must leave the
    // page colour behind, not the arrow it showed last. (An opaque-paint
    // window would leave those areas to whatever the screen held before.)
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);

    Picture1 = new ScrollSurface(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture2 = new platform::Picture(this);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->hide();
    Picture3 = new platform::Picture(this);
    Picture3->setObjectName(QStringLiteral("Picture3"));
    Picture10 = new platform::Picture(this);
    Picture10->setObjectName(QStringLiteral("Picture10"));
    Picture10->hide();
}

void TalentWindow::formLoad()
{
    const core::RunValues& r = core::run();
    placeOnMonitor(r.TalentDisplayLeft, r.TalentDisplayTop, r.TalentDisplayWidth, r.TalentDisplayHeight,
                   core::settings().PrompterXOffset);
}

void TalentWindow::placeOnMonitor(int left, int top, int width, int height, int xOffset)
{
    const QRect target(left, top, width, height);
    // Without a window manager a window lands on the screen it is told to be
    // on only when that screen and the geometry are both given.
    for (QScreen* s : QGuiApplication::screens()) {
        if (s->geometry().contains(target.center())) {
            setScreen(s);
            break;
        }
    }
    setGeometry(target.translated(xOffset, 0));
}

void TalentWindow::givePageColour(const QColor& c)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, c);
    setPalette(pal);
    Picture1->setBackColor(c);
    Picture3->setBackColor(c);
    platform::setServerBackground(this, c);
}

void TalentWindow::TalentFillStrip(int x, int y, int r, int s)
{
    const int W = Picture1->surfaceWidth();
    const QImage& src = Picture2->image();
    if (!mirrored_) {
        Picture1->blitFrom(src, x, y, 0, r + 10, W, s);
    } else {
        // One source row spread over the step's rows.
        for (int k = 0; k < s; ++k)
            Picture1->blitFrom(src, x, y, W - 1, r + 10 + k, W, 1, true);
    }
    Picture1->changed();
}

void TalentWindow::TalentBottomStrip(int x, int y, int s)
{
    const int W = Picture1->surfaceWidth();
    const int H = Picture1->surfaceHeight();
    Picture1->blitFrom(Picture2->image(), x, y, mirrored_ ? W - 1 : 0, H - 9 - s, W, s, mirrored_);
}

void TalentWindow::TalentTopStrip(int x, int y, int s)
{
    const int W = Picture1->surfaceWidth();
    Picture1->blitFrom(Picture2->image(), x, y, mirrored_ ? W - 1 : 0, 10, W, s, mirrored_);
}

void TalentWindow::TalentFillRow(int x, int y, int r)
{
    const int W = Picture1->surfaceWidth();
    Picture1->blitFrom(Picture2->image(), x, y, mirrored_ ? W - 1 : 0, r + 10, W, 1, mirrored_);
    Picture1->changed();
}

void TalentWindow::TalentScrollUp(int s)
{
    const int W = Picture1->surfaceWidth();
    const int H = Picture1->surfaceHeight();
    Picture1->selfCopy(0, s + 10, 0, 10, W, H - 15);
}

void TalentWindow::TalentScrollDown(int s)
{
    const int W = Picture1->surfaceWidth();
    const int H = Picture1->surfaceHeight();
    Picture1->selfCopy(0, 10, 0, s + 10, W, H - 18);
}

void TalentWindow::copyTextArea(const QImage& src)
{
    const int W = Picture1->surfaceWidth();
    Picture1->blitFrom(src, 0, 0, mirrored_ ? W - 1 : 0, 0, W, Picture1->surfaceHeight(), mirrored_);
    Picture1->changed();
}

void TalentWindow::copyCueStrip(const QImage& src)
{
    QImage& dst = Picture3->image();
    if (mirrored_)
        platform::bitBlt(dst, 0, 0, dst.width(), dst.height(), src.mirrored(true, false), 0, 0);
    else
        platform::bitBlt(dst, 0, 0, dst.width(), dst.height(), src, 0, 0);
    Picture3->changed();
}

void TalentWindow::closeEvent(QCloseEvent* e)
{
    // The display that drives the window unloads it at the end of the run.
    e->ignore();
}

} // namespace display
