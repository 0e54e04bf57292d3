/*
 * Shows the start-up notice about dual-screen operation in a fixed 613 x 450 frameless window and
 * keeps its icon animating until OK is clicked. showNotice loads the window, shows it
 * application-modal and runs animate, which copies frames from the hidden strip in Picture2 into
 * Picture3 while pumping events. okClick is the only way out: it stores the suppress choice in the
 * settings, sets run().NoticeClosed, then hides and unloads the window. animate's outer loop ends
 * once it sees that flag.
 */
#include "core/Form11.h"
#include "platform/TextFit.h"

#include "core/RunValues.h"
#include "core/Settings.h"
#include "core/SmallWindow.h"
#include "platform/CB.h"
#include "platform/Picture.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>

namespace core {

// Builds the notice as paragraphs joined by a CRLF pair, which leaves a blank line between them;
// Label1 shows it word-wrapped.
QString Form11::noticeText()
{
    const QString tm = QString(QChar(0x2122));
    const QString sep = QStringLiteral("\r\n\r\n");
    return QStringLiteral("This version of Corvane") + tm +
           QStringLiteral(" supports dual-screen operation. To utilize the dual-screen features, your computer "
                          "must have multiple-monitor support enabled on the desktop.") +
           sep +
           QStringLiteral("Multiple-monitor support is available on almost every laptop with an external video "
                          "port. It is also available on desktops with multiple video cards, or with a single "
                          "\"Multi-Head\" video card.") +
           sep +
           QStringLiteral("Your multiple-monitor configuration needs to be set so that the desktop is extended "
                          "to the second display. Use of alternative configurations (such as mirrored displays) "
                          "will prevent Corvane") +
           tm + QStringLiteral(" from functioning correctly in dual-screen mode.") + sep +
           QStringLiteral("The display used by the Operator should be Display 1, and the display used by the "
                          "speaker should be Display 2. Corvane") +
           tm + QStringLiteral(" also requires both displays to be set to the same resolution.") + sep +
           QStringLiteral("Please consult your hardware documentation or your desktop's display settings if you "
                          "don't know how to configure multiple monitors.");
}

// A frameless dialog that stays on top, with a light grey window colour; formLoad, not the
// constructor, sizes and places the controls.
Form11::Form11(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Form11"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
    setPalette(p);
    OK = new platform::CB(this);
    OK->setObjectName(QStringLiteral("OK"));
    OK->settx(QStringLiteral("OK"));
    Check1 = new QCheckBox(QStringLiteral("Ignore This Message From Now On"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Picture3 = new platform::Picture(this);
    Picture1 = new platform::Picture(this);
    Picture2 = new platform::Picture(this);
    Picture2->hide();
    Label1 = new QLabel(Picture1);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    connect(OK, &platform::CB::Click, this, &Form11::okClick);
}

void Form11::formLoad()
{
    // The factor scales only the fonts of OK and Check1; the window and panel sizes stay fixed.
    const double k = smallWindowFactor();
    if (run().ScreenBitsPerPixel <= 8)
        OK->setLowColor(true);
    // 9200 x 6750 twips at 15 twips per pixel, the same pixels on any screen.
    setFixedSize(613, 450);
    const int W = width(), H = height();
    OK->resize(105, 25);
    OK->move(OK->x(), H - 25 - 5);
    Check1->resize(223, 24);
    // OK and Check1 form one 328-pixel group centred on the bottom row. With W = 613, Check1
    // starts at (613 - 328) / 2 = 142 and OK at 365, both at y = 450 - 30 = 420.
    Check1->move((W - (105 + 223)) / 2, OK->y());
    OK->move(Check1->x() + 223, OK->y());
    QFont okFont(QStringLiteral("Arial"));
    okFont.setBold(true);
    okFont.setPointSizeF(10 * k);
    OK->setFont(okFont);
    QFont checkFont(QStringLiteral("Arial"));
    checkFont.setBold(true);
    checkFont.setPointSizeF(8 * k);
    Check1->setFont(checkFont);
    Check1->setAutoFillBackground(true);
    // Copies the window palette so the check box fills with the same grey as the window.
    Check1->setPalette(palette());

    Picture3->setGeometry(4, 8, 40, 40);
    Picture3->setSurfaceSize(40, 40);
    Picture3->setBackColor(Qt::white);
    Picture3->Cls();
    // The text panel runs from x = 49 to 5 pixels short of the right edge and ends 12 pixels above
    // OK, which gives 559 x 400 at the fixed size.
    Picture1->setGeometry(49, 8, W - 49 - 5, OK->y() - 20);
    Picture1->setSurfaceSize(Picture1->width(), Picture1->height());
    Picture1->setBackColor(QColor(0xE0, 0xE0, 0xE0));
    Picture1->Cls();
    Label1->setGeometry(10, 10, Picture1->width() - 20, Picture1->height() - 20);
    QFont lf(QStringLiteral("Arial"));
    lf.setBold(true);
    lf.setPointSizeF(12.75);
    Label1->setFont(lf);
    Label1->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    Label1->setText(noticeText());
    // The notice's size is fixed: a text that would run past the panel gets
    // a slightly smaller type instead.
    platform::fitLabelFont(Label1, lf.pointSizeF());

    // The strip lies below the visible area and stays hidden; it only serves as the source of the
    // animation frames.
    Picture2->setGeometry(0, 448, 1040, 41);
    Picture2->setSurfaceSize(1040, 41);
    Picture2->image() = makeIconStrip(28, 36, 36, 37, 1, 1, 1040, 41);

    // Centres the window on the primary screen; with no primary screen the window keeps its
    // position.
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
}

void Form11::okClick()
{
    // The choice is stored only when the box is ticked; an unticked box leaves an earlier setting
    // as it is.
    if (Check1->isChecked())
        settings().SuppressDualScreenNotice = 1;
    run().NoticeClosed = 1;
    // The window closes at once; the animation loop notices at the end of
    // its cycle and unloads the window then.
    hide();
    platform::Forms::unload<Form11>();
}

void Form11::closeEvent(QCloseEvent* e) { e->ignore(); }

void Form11::animate()
{
    auto& clk = platform::clock();
    while (run().NoticeClosed != 1) {
        int x = 1;
        // Each pass steps through 28 frames spaced 37 pixels apart. Frame i is copied from x = 1 +
        // 37 * i, so the last frame reads columns 1000 to 1035 of the 1040-wide strip.
        for (int i = 0; i < 28; ++i) {
            const long long start = clk.counter();
            // Once okClick has hidden the window, the cycle keeps pacing and pumping events but
            // draws nothing until the flag is checked again.
            if (isVisible()) {
                platform::bitBlt(Picture3->image(), 0, 0, 36, 36, Picture2->image(), x, 1);
                Picture3->changed();
                ++framesShown;
            }
            x += 37;
            platform::pumpEvents();
            // Paces each frame to 0.04 seconds from its start while pumping events. The predicate
            // always returns false, so OK can end the loop only between cycles.
            waitPumping(start, 0.04, [] { return false; });
        }
    }
}

void Form11::showNotice()
{
    // A QPointer, so the check after the loop can tell whether the window still exists once
    // okClick has asked for its unload.
    QPointer<Form11> f = platform::Forms::load<Form11>();
    if (!f)
        return;
    f->setWindowModality(Qt::ApplicationModal);
    f->show();
    {
        platform::FormBase::BusyGuard busy(f.data());
        f->animate();
    }
    if (f)
        platform::Forms::unload<Form11>();
}

} // namespace core
