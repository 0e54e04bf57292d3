/*
 * Asks the save-before-exit question in a fixed 343 x 90 frameless window and waits for the
 * answer. ask loads the window and shows it modally, then activate animates the icon and pumps
 * events. The Yes, No and Cancel buttons, Esc and a desktop close request all go through answer,
 * which stores a code in run().LastAnswer and sets run().DialogDone. activate checks that flag
 * after every frame, hides the window and returns, and ask then hands back LastAnswer.
 */
#include "core/Form17.h"

#include "core/RunValues.h"
#include "core/SmallWindow.h"
#include "platform/CB.h"
#include "platform/Picture.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScreen>

namespace core {

namespace {
// Builds one of the three flat buttons, all with the same colours and font. Only the coltype
// argument differs: 1 for Yes, 2 for No and Cancel.
platform::CB* makeButton(QWidget* parent, const QString& name, int coltype)
{
    auto* b = new platform::CB(parent);
    b->setObjectName(name);
    b->settx(name);
    b->setbtype(7);
    b->setbcol(QColor(0xF0, 0xF0, 0xF0));
    b->setbcolo(QColor(0xF0, 0xF0, 0xF0));
    b->setfcol(Qt::black);
    b->setfcolo(Qt::black);
    b->setmcol(QColor(0xC0, 0xC0, 0xC0));
    b->setcoltype(coltype);
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(12);
    f.setBold(true);
    b->setFont(f);
    b->setFocusPolicy(Qt::NoFocus); // keys go to the window (key preview)
    return b;
}
} // namespace

Form17::Form17(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Form17"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
    setPalette(p);
    // The window takes the keyboard focus itself so that Esc reaches keyPressEvent; the buttons
    // never take the focus.
    setFocusPolicy(Qt::StrongFocus);
    Label1 = new QLabel(QStringLiteral("Save Text Before Exiting?"), this);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    Yes = makeButton(this, QStringLiteral("Yes"), 1);
    No = makeButton(this, QStringLiteral("No"), 2);
    Cancel = makeButton(this, QStringLiteral("Cancel"), 2);
    Picture1 = new platform::Picture(this);
    Picture2 = new platform::Picture(this);
    Picture2->hide();
    // Yes records 6, No records 7 and Cancel records 2; none of the buttons closes the window
    // directly.
    connect(Yes, &platform::CB::Click, this, [this] { answer(6); });
    connect(No, &platform::CB::Click, this, [this] { answer(7); });
    connect(Cancel, &platform::CB::Click, this, [this] { answer(2); });
}

void Form17::formLoad()
{
    if (run().ScreenBitsPerPixel <= 8)
        for (platform::CB* b : {Yes, No, Cancel})
            b->setLowColor(true);
    // 5145 x 1350 twips at 15 twips per pixel: the same pixels everywhere.
    setFixedSize(343, 90);
    Picture1->setGeometry(8, 8, 52, 65);
    Picture1->setSurfaceSize(52, 65);
    Picture1->setBackColor(Qt::white);
    Picture1->Cls();
    // A hidden strip below the window that serves as the source of the 28 icon frames.
    Picture2->setGeometry(0, 152, 896, 45);
    Picture2->setSurfaceSize(896, 45);
    Picture2->image() = makeIconStrip(28, 32, 45, 32, 0, 0, 896, 45);
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    f.setPointSizeF(14 * smallWindowFactor());
    Label1->setFont(f);
    Label1->setGeometry(76, 8, 249, 25);
    Yes->setGeometry(72, 40, 81, 33);
    No->setGeometry(160, 40, 81, 33);
    Cancel->setGeometry(248, 40, 81, 33);
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
}

void Form17::answer(int a)
{
    run().LastAnswer = a;
    run().DialogDone = 1;
}

void Form17::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        answer(2);
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void Form17::closeEvent(QCloseEvent* e)
{
    e->ignore();
    // An answer already given is kept; only a close that comes before any button press answers
    // Cancel.
    if (run().DialogDone == 0)
        answer(2);
}

void Form17::activate()
{
    auto& clk = platform::clock();
    for (;;) {
        int x = 0;
        // Each frame is 32 x 45 and is copied from x = 32 * frame, so frame 27 reads columns 864
        // to 895 of the 896-wide strip. The cycle then restarts at x = 0.
        for (int frame = 0; frame < 28; ++frame) {
            const long long start = clk.counter();
            platform::bitBlt(Picture1->image(), 9, 8, 32, 45, Picture2->image(), x, 0);
            Picture1->changed();
            lastFrame = frame;
            ++framesShown;
            // Passes the DialogDone test as the predicate, so the 0.04-second wait can stop early
            // once an answer arrives; the check below then leaves the loop in mid-cycle.
            waitPumping(start, 0.04, [] { return run().DialogDone == 1; });
            if (run().DialogDone == 1) {
                hide();
                return;
            }
            x += 32;
        }
    }
}

int Form17::ask()
{
    QPointer<Form17> f = platform::Forms::load<Form17>();
    // If no window could be loaded, the previous LastAnswer is returned unchanged.
    if (!f)
        return run().LastAnswer;
    f->setWindowModality(Qt::ApplicationModal);
    f->lastFrame = -1;
    f->show();
    f->activateWindow();
    f->setFocus();
    {
        platform::FormBase::BusyGuard busy(f.data());
        f->activate();
    }
    return run().LastAnswer;
}

} // namespace core
