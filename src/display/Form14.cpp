/*
 * The display's find dialog and the searches it drives. The dialog never uses QDialog::exec:
 * showModal spins its own loop, animating an icon and pumping events, until a button writes the
 * request into the shared run values and sets DialogDone to 1. DisplayFind alternates showings and
 * searches until Exit leaves SearchRequestText empty, and a failed search puts the no-match text
 * in Label1 so the next showing holds it. Searches run in the script's rich text box and move the
 * display through the position bar.
 */
#include "display/Form14.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <cmath>

#include "core/RunValues.h"
#include "display/DisplayEngine.h"
#include "display/PositionBar.h"
#include "platform/CB.h"
#include "platform/Clock.h"
#include "platform/Controls.h"
#include "platform/Picture.h"
#include "platform/Pump.h"
#include "platform/RichTextBox.h"

namespace display {

namespace {
core::RunValues& rv() { return core::run(); }

// Waits `seconds` on the performance counter, pumping events, until `stop`
// says so.
template <class Stop> void waitPumping(double seconds, Stop stop)
{
    platform::Clock& c = platform::clock();
    const int64_t start = c.counter();
    // The wait is counted in performance-counter ticks; stop is checked only before each pump, so
    // a deadline ends the loop at most one millisecond late.
    const int64_t span = static_cast<int64_t>(seconds * platform::Clock::kFrequency);
    while (!stop()) {
        platform::pumpEvents();
        if (c.counter() - start >= span)
            break;
        c.sleepMicros(1000);
    }
}
} // namespace

QString Form14::promptText() { return QStringLiteral("Enter text to search for.\r\nSearch is not case sensitive."); }

Form14::Form14(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Twips at 15 per pixel, cut down by integer division to a fixed 334 x 148.
    setFixedSize(5016 / 15, 2232 / 15);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(224, 224, 224));
    setPalette(pal);
    setAutoFillBackground(true);

    Picture1 = new platform::Picture(this);
    Picture1->setGeometry(8, 8, 60, 60);
    Picture1->setBackColor(Qt::white);
    Picture3 = new QWidget(this);
    Picture3->setGeometry(80, 8, 241, 57);
    Label1 = new QLabel(Picture3);
    Label1->setGeometry(2, 7, 233, 41);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    // The dialog keeps its size in pixels on every screen, so its fonts are
    // sized in pixels too: 12, 10 and 8.25 points at 96 dots an inch.
    QFont lf(QStringLiteral("Arial"));
    lf.setBold(true);
    lf.setPixelSize(16);
    Label1->setFont(lf);
    Text1 = new QLineEdit(this);
    Text1->setGeometry(8, 72, 313, 25);
    QFont tf(QStringLiteral("Arial"));
    tf.setPixelSize(13);
    Text1->setFont(tf);
    auto makeButton = [this](const QString& caption, int x, int w) {
        auto* b = new platform::CB(this);
        b->settx(caption);
        b->setGeometry(x, 104, w, 33);
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(11);
        f.setBold(true);
        b->setFont(f);
        return b;
    };
    FindNext = makeButton(QStringLiteral("Find Next"), 8, 105);
    FindPrevious = makeButton(QStringLiteral("Find Previous"), 120, 105);
    ExitButton = makeButton(QStringLiteral("Exit"), 232, 89);
    connect(FindNext, &platform::CB::Click, this, &Form14::findNextClick);
    connect(FindPrevious, &platform::CB::Click, this, &Form14::findPreviousClick);
    connect(ExitButton, &platform::CB::Click, this, &Form14::exitClick);
}

void Form14::formLoad()
{
    Label1->setText(promptText());
    if (QScreen* s = screen())
        move(s->geometry().center() - rect().center());
}

// k % 4 turns the ring of seven dots through up to three of its 28 places, and the lit slot moves
// on every four frames: for k = 9 the ring is shifted by 1 and the dot at i = 8 is lit.
void Form14::drawFrame(int k)
{
    // A ring of dots with one lit dot going round: 28 frames.
    QImage& img = Picture1->image();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Only the ring's box is cleared, so the rest of the picture keeps what it had.
    p.fillRect(QRect(9, 9, 43, 44), Qt::white);
    const QPointF centre(9 + 21.5, 9 + 22);
    for (int i = 0; i < 28; i += 4) {
        const double a = 2 * M_PI * (i + k % 4) / 28.0;
        const QPointF at = centre + QPointF(std::cos(a) * 16, std::sin(a) * 16);
        p.setBrush(i == (k / 4) * 4 ? QColor(40, 90, 200) : QColor(190, 190, 190));
        p.setPen(Qt::NoPen);
        p.drawEllipse(at, 3, 3);
    }
    p.end();
    Picture1->changed();
}

// The caller must reset DialogDone to 0 first; if it is still 1 the loop below never runs and the
// dialog hides at once.
void Form14::showModal()
{
    setModal(true);
    show();
    raise();
    activateWindow();
    Text1->setText(rv().LastSearchText);
    if (!Text1->text().isEmpty())
        Text1->selectAll();
    Text1->setFocus();
    if (Label1->text() == noMoreMatchesText()) {
        // While the hold lasts, buttonPressed ignores every button, key and close, so the message
        // stays up its full 1.2 s.
        SearchHoldActive = 1;
        waitPumping(1.2, [] { return false; });
        Label1->setText(promptText());
        Text1->selectAll();
        Text1->setFocus();
        SearchHoldActive = 0;
    }
    int k = 0;
    while (rv().DialogDone != 1) {
        drawFrame(k);
        platform::pumpEvents();
        waitPumping(0.04, [] { return rv().DialogDone == 1; });
        // k runs 0 to 27 and wraps, one frame each pass of about 40 ms.
        k = (k + 1) % 28;
    }
    hide();
}

void Form14::buttonPressed(const QString& text, int action, bool setAction)
{
    if (!Text1->text().isEmpty())
        Text1->selectAll();
    if (SearchHoldActive == 1)
        return;
    rv().SearchRequestText = text;
    // Exit leaves SearchAction at its last value; its empty request text is what ends the caller's
    // loop.
    if (setAction)
        rv().SearchAction = action;
    rv().DialogDone = 1;
    hide();
}

void Form14::findNextClick() { buttonPressed(Text1->text(), 1, true); }
void Form14::findPreviousClick() { buttonPressed(Text1->text(), -1, true); }
void Form14::exitClick() { buttonPressed(QString(), 0, false); }

void Form14::keyPressEvent(QKeyEvent* ev)
{
    if (ev->key() == Qt::Key_Return || ev->key() == Qt::Key_Enter) {
        findNextClick();
        return;
    }
    if (ev->key() == Qt::Key_Escape) {
        exitClick();
        return;
    }
    QDialog::keyPressEvent(ev);
}

void Form14::closeEvent(QCloseEvent* ev)
{
    // Closing the window counts as Exit, so the caller's loop ends.
    exitClick();
    // The event is refused even during the hold, when exitClick does nothing, so the window cannot
    // be closed then.
    ev->ignore();
}

// ---- the display's searches ----

namespace {

void moveToMatch(DisplayEngine& e, int p)
{
    int line = preparation().lineOfChar(p, e.setup.ScriptLineCount);
    // Without a scroll bar the limit is the line itself, so nothing is clamped; with one, a match
    // near the end stops at the furthest line the bar allows.
    const int max = e.VScroll1 ? e.VScroll1->Max() : line;
    if (line >= max)
        line = max;
    SetPositionBarAndRedraw(e, line);
}

} // namespace

bool FindNextInScript(DisplayEngine& e)
{
    if (!e.rtb1)
        return false;
    // One past the selection start, so a match already selected is skipped and repeated searches
    // step forward.
    const int p = e.rtb1->Find(rv().LastSearchText, e.rtb1->SelStart() + 1);
    if (p < 0)
        return false;
    moveToMatch(e, p);
    return true;
}

bool FindPreviousInScript(DisplayEngine& e)
{
    if (!e.rtb1)
        return false;
    platform::RichTextBox& rtb = *e.rtb1;
    // Example: matches at 5, 40 and 90 with the selection at 90 stop the scan at 90, keeping 40 as
    // the match to show.
    const int start = rtb.SelStart();
    const int length = rtb.SelLength();
    if (start == 0)
        return false;
    // Keep the editor's change handling as it was: a display run holds it off
    // and must still do so after the search.
    const int previousSuppress = rv().SuppressEditorEvents;
    rv().SuppressEditorEvents = 1;
    const QString& text = rv().LastSearchText;
    int from = 0, last = -1;
    for (;;) {
        const int p = rtb.Find(text, from, -1, platform::RichTextBox::rtfNoHighlight);
        if (p < 0 || p >= start)
            break;
        last = p;
        from = p + 1;
    }
    bool found = false;
    if (last >= 0) {
        rtb.Find(text, last);
        moveToMatch(e, last);
        found = true;
    } else {
        // No earlier match: the selection the scan started from is put back as it was.
        rtb.setSelStart(start);
        rtb.setSelLength(length);
    }
    rv().SuppressEditorEvents = previousSuppress;
    return found;
}

void DisplayFind(DisplayEngine& e)
{
    rv().DialogDone = 0;
    Form14* f = platform::Forms::load<Form14>();
    if (!f)
        return;
    f->showModal();
    if (rv().SearchRequestText.isEmpty()) {
        e.RedrawFromPositionBar();
        return;
    }
    // The search goes on from the line on display, not from wherever the
    // working copy's selection happens to be.
    if (e.rtb1)
        e.rtb1->setSelStart(e.linePicture.RenderedLineCaret());
    do {
        rv().LastSearchText = rv().SearchRequestText;
        // Any action other than 1 searches backwards.
        const bool found = rv().SearchAction == 1 ? FindNextInScript(e) : FindPreviousInScript(e);
        if (!found)
            f->Label1->setText(Form14::noMoreMatchesText());
        rv().DialogDone = 0;
        if (!f->Text1->text().isEmpty())
            f->Text1->selectAll();
        f->showModal();
    } while (!rv().SearchRequestText.isEmpty());
    if (e.VScroll1)
        e.VScroll1->setValue(e.VScroll1->Value());
    e.RedrawFromPositionBar();
}

void DisplayFindAgain(DisplayEngine& e)
{
    if (rv().LastSearchText.isEmpty() || !e.rtb1)
        return;
    e.rtb1->setSelStart(e.linePicture.RenderedLineCaret());
    // The result is ignored: a failed repeat shows no message and leaves the display where it was.
    FindNextInScript(e);
}

} // namespace display
