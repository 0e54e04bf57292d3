/*
 * Builds and runs the bookmark question window, a frameless dialog that stays on top, whose face
 * picture and two button captions are drawn with QPainter and then flipped left to right. ask()
 * resets run().BookmarkAnswer to 0 and loads the form through platform::Forms. It then shows the
 * form application-modal and pumps events in a sleep loop until answer() sets answered_, or the
 * window is hidden or destroyed. It then unloads the form and returns the stored answer. Button
 * clicks and a desktop close both end in answer(), which writes the answer, marks the form
 * answered and hides it.
 */
#include "display/variants/Form6.h"

#include "core/RunValues.h"
#include "display/variants/MirroredLayout.h"
#include "platform/CB.h"
#include "platform/Clock.h"
#include "platform/Picture.h"
#include "platform/Pump.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScreen>

namespace variants {

namespace {

// Face picture size in pixels: plainFace draws into exactly this area, and the constructor sizes
// Picture1 and its surface to it.
constexpr int kFaceW = 509;
constexpr int kFaceH = 126;

// Sized in pixels rather than points, so the face's text keeps the same pixel size whatever the
// screen's DPI.
QFont arial(int pixels, bool bold)
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// Buttons take no focus, so clicking one does not move keyboard focus while the question is up.
platform::CB* makeButton(QWidget* parent, const char* name, const QImage& face)
{
    auto* b = new platform::CB(parent);
    b->setObjectName(QLatin1String(name));
    b->setpicn(QPixmap::fromImage(face));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

// Draws the unflipped face on light grey: a 22-pixel blue title strip, a round question icon, the
// word-wrapped question and a one-pixel grey border. The constructor flips it for display.
QImage Form6::plainFace()
{
    QImage img(kFaceW, kFaceH, QImage::Format_RGB32);
    img.fill(QColor(0xF0, 0xF0, 0xF0));
    QPainter p(&img);
    // Title bar.
    p.fillRect(QRect(0, 0, kFaceW, 22), QColor(0, 84, 153));
    p.setPen(Qt::white);
    p.setFont(arial(13, true));
    p.drawText(QRect(8, 0, kFaceW - 16, 22), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Add New Bookmark"));
    // Question-mark icon.
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0, 100, 200));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRect(16, 34, 32, 32));
    p.setPen(Qt::white);
    p.setFont(arial(24, true));
    p.drawText(QRect(16, 34, 32, 32), Qt::AlignCenter, QStringLiteral("?"));
    // The question.
    p.setPen(Qt::black);
    p.setFont(arial(13, false));
    p.drawText(QRect(62, 32, kFaceW - 74, 48), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
               QStringLiteral("You have inserted new bookmark(s).  Do you wish to add these new bookmarks to your "
                              "script?"));
    p.setPen(QColor(160, 160, 160));
    p.setBrush(Qt::NoBrush);
    // Antialiasing is turned off again so the border's one-pixel lines fall on whole pixels.
    p.setRenderHint(QPainter::Antialiasing, false);
    // A stroked rect covers its size plus the pen width, so 508 x 125 puts the border on columns 0
    // and 508 and rows 0 and 125, the face's edges.
    p.drawRect(QRect(0, 0, kFaceW - 1, kFaceH - 1));
    return img;
}

Form6::Form6(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Form6"));
    // 7620 x 1875 twips at 15 twips a pixel: the same pixels on every screen.
    setFixedSize(508, 125);
    Picture1 = new platform::Picture(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(0, 0, kFaceW, kFaceH);
    Picture1->setSurfaceSize(kFaceW, kFaceH);
    // mirrored(true, false) flips horizontally only, so the face reads correctly through the
    // glass.
    Picture1->image() = plainFace().mirrored(true, false);
    const QFont face = arial(12, true);
    const QColor fg(Qt::black), bg(0xF0, 0xF0, 0xF0);
    CB1 = makeButton(this, "CB1", mirroredCaption(14, 12, QStringLiteral("No"), arial(10, true), fg, bg));
    CB2 = makeButton(this, "CB2", mirroredCaption(20, 10, QStringLiteral("Yes"), arial(9, true), fg, bg));
    // 1125 x 345 twips at (2640, 1335) and (3840, 1335).
    CB1->setGeometry(176, 89, 75, 23);
    // Worked: 2640 / 15 = 176 and 3840 / 15 = 256 across, 1335 / 15 = 89 down, and each button is
    // 1125 / 15 = 75 by 345 / 15 = 23. CB1 ends at column 250, five columns before CB2.
    CB2->setGeometry(256, 89, 75, 23);
    // No answers 0 and Yes answers 1. Each goes through answer(), whose hide ends the wait in
    // ask().
    connect(CB1, &platform::CB::Click, this, [this] { answer(0); });
    connect(CB2, &platform::CB::Click, this, [this] { answer(1); });
}

void Form6::formLoad()
{
    // On screens of 8 bits per pixel or fewer, both buttons switch to their low-colour look. With
    // no primary screen the dialog is not moved.
    const bool lowColor = core::run().ScreenBitsPerPixel <= 8;
    CB1->setLowColor(lowColor);
    CB2->setLowColor(lowColor);
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
}

// The answer is stored before the hide, so it is already in run values when ask()'s loop sees
// answered_ or the hidden window.
void Form6::answer(int a)
{
    core::run().BookmarkAnswer = a;
    answered_ = true;
    hide();
}

void Form6::closeEvent(QCloseEvent* e)
{
    // A close from the desktop (the window has no title bar, but a window
    // manager may still send one) is a No: the script stays as it was.
    e->ignore();
    // Ignoring the event keeps the window alive, and answer(0) then hides it. answered_ keeps a
    // close that follows a button press from overwriting that answer with No.
    if (!answered_)
        answer(0);
}

int Form6::ask()
{
    // The answer of an earlier question must not stand for this one.
    core::run().BookmarkAnswer = 0;
    // QPointer becomes null if the form is destroyed while events are pumped. If loading gives no
    // form, the reset No is returned.
    QPointer<Form6> f = platform::Forms::load<Form6>();
    if (!f)
        return core::run().BookmarkAnswer;
    // answered_ may still be true from an earlier ask() on the same instance; clearing it keeps
    // the loop from ending at once.
    f->answered_ = false;
    f->setWindowModality(Qt::ApplicationModal);
    f->show();
    f->raise();
    f->activateWindow();
    {
        // The guard is scoped to the wait loop alone, so it ends before the form is unloaded.
        platform::FormBase::BusyGuard busy(f.data());
        // The loop ends when the form is gone, answered, or hidden. The 500-microsecond sleep
        // keeps it from spinning between pumps.
        while (f && !f->answered_ && f->isVisible()) {
            platform::pumpEvents();
            platform::clock().sleepMicros(500);
        }
    }
    platform::Forms::unload<Form6>();
    // The answer is read from run values, not from the form, which has just been unloaded.
    return core::run().BookmarkAnswer;
}

} // namespace variants
