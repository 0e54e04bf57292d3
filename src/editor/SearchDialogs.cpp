/*
 * Builds the frameless find and replace dialogs on a shared base that shows a prompt panel, a
 * search text box and a magnifier icon animated from a filmstrip painted at construction.
 * showModal runs the dialog's own wait: it fills in the last search text, holds a "No More
 * Matches." label for 1.2 s while SearchHoldActive blocks the buttons, then cycles the icon's
 * frames and pumps events until DialogDone in core::run() becomes 1. Buttons, Enter, Escape and an
 * outside close all reach buttonPressed, which stores SearchRequestText and SearchAction in the
 * run values, sets DialogDone and hides the dialog. Form18 maps Find First, Find Next and Find
 * Previous to actions 2, 1 and -1; Form19 maps Replace and Replace All to 1 and 2.
 */
#include "editor/SearchDialogs.h"

#include "core/RunValues.h"
#include "core/SmallWindow.h"
#include "platform/CB.h"
#include "platform/Clock.h"
#include "platform/Picture.h"
#include "platform/Pump.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <cmath>

namespace editor {

const QString SearchDialog::NoMoreMatches = QStringLiteral("No More Matches.");

namespace {

// Frames per animation cycle; showModal steps through this many, and frame k takes the 44 px
// column at x = 44 k of the strip.
constexpr int kFrames = 28;

// The icon's filmstrip: a magnifying glass circling over a page.
QImage makeMagnifierStrip()
{
    // The width holds exactly kFrames columns: 28 x 44 = 1232 px, so every frame drawn here must
    // stay inside its own column.
    QImage strip(1232, 45, QImage::Format_RGB32);
    strip.fill(Qt::white);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    for (int k = 0; k < kFrames; ++k) {
        const double x0 = 44.0 * k;
        // the page
        p.setPen(QColor(160, 160, 160));
        p.setBrush(QColor(250, 250, 250));
        p.drawRect(QRectF(x0 + 6, 4, 31, 37));
        p.setPen(QColor(190, 190, 190));
        for (int l = 0; l < 6; ++l)
            p.drawLine(QPointF(x0 + 10, 10 + 5.5 * l), QPointF(x0 + 33, 10 + 5.5 * l));
        // the glass, going round the page's centre
        const double a = 2 * M_PI * k / kFrames;
        // The lens centre circles at radius 6 around (x0 + 20, 19), turning 2π/28 per frame; frame
        // 7 is a quarter turn, putting the centre at (x0 + 20, 25).
        const QPointF c(x0 + 20 + 6 * std::cos(a), 19 + 6 * std::sin(a));
        p.setPen(QPen(QColor(90, 60, 20), 4, Qt::SolidLine, Qt::RoundCap));
        // The handle is drawn first so the lens painted after it covers the handle's inner end.
        p.drawLine(c + QPointF(6.5, 6.5), c + QPointF(14, 14));
        p.setPen(QPen(QColor(40, 40, 40), 2));
        // The fill's alpha of 150 lets the page lines show through the lens.
        p.setBrush(QColor(170, 210, 255, 150));
        p.drawEllipse(c, 8.5, 8.5);
    }
    return strip;
}

} // namespace

SearchDialog::SearchDialog(const QString& prompt, QWidget* parent) : QDialog(parent), prompt_(prompt)
{
    // Without a frame there is no title-bar close button; closeEvent below still turns any outside
    // close into Exit.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(224, 224, 224));
    setPalette(pal);
    setAutoFillBackground(true);
    setFixedSize(5016 / 15, 2232 / 15);

    Picture1 = new platform::Picture(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(8, 8, 60, 60);
    Picture1->setSurfaceSize(60, 60);
    Picture1->setBackColor(Qt::white);
    // Clears the icon surface to white before the first frame is copied onto it.
    Picture1->Cls();
    // The strip is painted once here and is the source of every frame drawFrame copies.
    Picture2 = makeMagnifierStrip();

    Picture3 = new QWidget(this);
    Picture3->setObjectName(QStringLiteral("Picture3"));
    Picture3->setGeometry(80, 8, 241, 57);
    Label1 = new QLabel(prompt_, Picture3);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(2, 7, 233, 41);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);

    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(8, 72, 313, 25);
    // Enter and Escape typed in the search box are caught by eventFilter and routed to
    // enterPressed and exitPressed.
    Text1->installEventFilter(this);
}

void SearchDialog::formLoad()
{
    // Fonts scale with core::smallWindowFactor(); a factor of 0.8 gives 8 pt text and a 9.6 pt
    // bold prompt.
    const double f = core::smallWindowFactor();
    QFont text(QStringLiteral("Arial"));
    text.setPointSizeF(10 * f);
    Text1->setFont(text);
    QFont label(QStringLiteral("Arial"));
    label.setPointSizeF(12 * f);
    label.setBold(true);
    Label1->setFont(label);
    Label1->setText(prompt_);
    // Switches every CB child to low-colour mode when the screen has 8 bits per pixel or fewer.
    if (core::run().ScreenBitsPerPixel <= 8)
        for (auto* b : findChildren<platform::CB*>())
            b->setLowColor(true);
}

platform::CB* SearchDialog::makeButton(const char* name, const QString& caption, QRect geometry)
{
    auto* b = new platform::CB(this);
    b->setObjectName(QString::fromLatin1(name));
    b->settx(caption);
    b->setGeometry(geometry);
    QFont f(QStringLiteral("Arial"));
    // Button captions keep a fixed 8.25 pt size, unlike the text box and prompt, which scale.
    f.setPointSizeF(8.25);
    f.setBold(true);
    b->setFont(f);
    return b;
}

void SearchDialog::drawFrame(int k)
{
    // Copies a 43 x 44 region from column 44 k of the strip to (9, 9) on the icon; for k = 5 the
    // source starts at x = 220.
    platform::bitBlt(Picture1->image(), 9, 9, 43, 44, Picture2, 44 * k, 0);
    Picture1->changed();
}

void SearchDialog::showModal()
{
    auto& rv = core::run();
    setWindowModality(Qt::ApplicationModal);
    // Centres the dialog on the primary screen's available area; when there is no primary screen
    // it keeps its position.
    if (const QScreen* sc = QGuiApplication::primaryScreen())
        move(sc->availableGeometry().center() - rect().center());
    show();
    raise();
    activateWindow();
    // Prefills the last search and selects it, so typing replaces it at once.
    Text1->setText(rv.LastSearchText);
    if (!Text1->text().isEmpty())
        Text1->selectAll();
    Text1->setFocus();

    auto& clk = platform::clock();
    // When Label1 already shows "No More Matches." the message stays up for 1.2 s; the wait's
    // predicate is always false, so the full time passes, and SearchHoldActive makes button
    // presses return early meanwhile.
    if (Label1->text() == NoMoreMatches) {
        SearchHoldActive = 1;
        core::waitPumping(clk.counter(), 1.2, [] { return false; });
        Label1->setText(prompt_);
        Text1->selectAll();
        Text1->setFocus();
        SearchHoldActive = 0;
    }
    // Each outer pass is one cycle of 28 frames at about 0.04 s each, roughly 1.1 s; DialogDone is
    // checked before each frame, after pumping and inside the wait, so a press ends the loop
    // within one frame.
    while (rv.DialogDone != 1) {
        for (int k = 0; k < kFrames && rv.DialogDone != 1; ++k) {
            // The frame's time is counted from before drawing, so drawing and pumping are part of
            // the 0.04 s.
            const long long began = clk.counter();
            drawFrame(k);
            platform::pumpEvents();
            if (rv.DialogDone == 1)
                break;
            core::waitPumping(began, 0.04, [&rv] { return rv.DialogDone == 1; });
        }
        // afterCycle runs only after a cycle that finished with no button pressed.
        if (rv.DialogDone != 1)
            afterCycle();
    }
    hide();
}

// The search text is selected even when the press is ignored during the hold. Exit clears
// SearchRequestText and leaves SearchAction as it was; any other press stores the text and the
// action, and DialogDone = 1 ends showModal's loop.
void SearchDialog::buttonPressed(int searchAction, bool exit)
{
    auto& rv = core::run();
    if (!Text1->text().isEmpty())
        Text1->selectAll();
    if (SearchHoldActive)
        return;
    if (exit) {
        rv.SearchRequestText.clear();
    } else {
        rv.SearchRequestText = Text1->text();
        rv.SearchAction = searchAction;
    }
    rv.DialogDone = 1;
    hide();
}

bool SearchDialog::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Returning true keeps Enter from reaching the line edit or QDialog's default-button
        // handling.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            enterPressed();
            return true;
        }
        if (key == Qt::Key_Escape) {
            exitPressed();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void SearchDialog::closeEvent(QCloseEvent* e)
{
    // Closed from outside (no control box of its own): treat as Exit, so the
    // caller's loop ends instead of waiting on a hidden dialog.
    e->ignore();
    exitPressed();
}

// ---------------------------------------------------------------- Form18

Form18::Form18(QWidget* parent)
    : SearchDialog(QStringLiteral("Enter text to search for.\r\nSearch is not case sensitive."), parent)
{
    setObjectName(QStringLiteral("Form18"));
    FindFirst = makeButton("FindFirst", QStringLiteral("Find First"), QRect(8, 104, 81, 33));
    FindNext = makeButton("FindNext", QStringLiteral("Find Next"), QRect(91, 104, 81, 33));
    FindPrevious = makeButton("FindPrevious", QStringLiteral("Find Previous"), QRect(174, 104, 81, 33));
    ExitButton = makeButton("ExitButton", QStringLiteral("Exit"), QRect(257, 104, 65, 33));
    // Action codes: 2 Find First, 1 Find Next, -1 Find Previous.
    connect(FindFirst, &platform::CB::Click, this, [this] { buttonPressed(2, false); });
    connect(FindNext, &platform::CB::Click, this, [this] { buttonPressed(1, false); });
    connect(FindPrevious, &platform::CB::Click, this, [this] { buttonPressed(-1, false); });
    connect(ExitButton, &platform::CB::Click, this, [this] { exitPressed(); });
}

void Form18::formLoad() { SearchDialog::formLoad(); }
// Enter acts as Find Next.
void Form18::enterPressed() { buttonPressed(1, false); }
// Exit passes 0, but with exit set buttonPressed leaves SearchAction unchanged.
void Form18::exitPressed() { buttonPressed(0, true); }

// ---------------------------------------------------------------- Form19

Form19::Form19(QWidget* parent)
    : SearchDialog(QStringLiteral("Enter text to replace.\r\nReplace is not case sensitive."), parent)
{
    setObjectName(QStringLiteral("Form19"));
    // Taller than the base size to fit the replacement box and a lower button row.
    setFixedSize(5016 / 15, 2835 / 15);
    // The search box is narrowed and moved right to leave a column at the left for the Replace and
    // With labels.
    Text1->setGeometry(80, 72, 241, 25);
    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setGeometry(80, 104, 241, 25);
    // The replacement box gets the same filter, so Enter and Escape work from it too.
    Text2->installEventFilter(this);
    auto label = [this](const char* name, const QString& caption, int top) {
        auto* l = new QLabel(caption, this);
        l->setObjectName(QString::fromLatin1(name));
        // A width of 68 px ends the labels 4 px short of the boxes at x = 80.
        l->setGeometry(8, top, 80 - 8 - 4, 32);
        l->setAlignment(Qt::AlignRight | Qt::AlignTop);
        // A translucent background lets the dialog's grey show behind the labels.
        l->setAttribute(Qt::WA_TranslucentBackground);
        return l;
    };
    Label3 = label("Label3", QStringLiteral("Replace"), 72);
    Label4 = label("Label4", QStringLiteral("With"), 104);
    Replace = makeButton("Replace", QStringLiteral("Replace"), QRect(8, 144, 105, 33));
    ReplaceAll = makeButton("ReplaceAll", QStringLiteral("Replace All"), QRect(120, 144, 105, 33));
    ExitButton = makeButton("ExitButton", QStringLiteral("Exit"), QRect(232, 144, 89, 33));
    // Action codes: 1 Replace, 2 Replace All.
    connect(Replace, &platform::CB::Click, this, [this] { buttonPressed(1, false); });
    connect(ReplaceAll, &platform::CB::Click, this, [this] { buttonPressed(2, false); });
    connect(ExitButton, &platform::CB::Click, this, [this] { exitPressed(); });
}

void Form19::formLoad()
{
    SearchDialog::formLoad();
    // Text2 and both labels take the same scaled sizes the base gives Text1 and Label1.
    const double f = core::smallWindowFactor();
    QFont text(QStringLiteral("Arial"));
    text.setPointSizeF(10 * f);
    Text2->setFont(text);
    QFont label(QStringLiteral("Arial"));
    label.setPointSizeF(12 * f);
    label.setBold(true);
    Label3->setFont(label);
    Label4->setFont(label);
}

// Enter here means Replace All, whereas in Form18 it means Find Next.
void Form19::enterPressed() { buttonPressed(2, false); }

// These checks repeat buttonPressed's own so that SearchAction is not cleared during the hold;
// outside it, Exit resets SearchAction to 0, which Form18's Exit does not.
void Form19::exitPressed()
{
    if (!Text1->text().isEmpty())
        Text1->selectAll();
    if (SearchHoldActive)
        return;
    core::run().SearchAction = 0;
    buttonPressed(0, true);
}

// The prompt comes back after every full cycle, so "No Matches." stands for
// about one cycle.
void Form19::afterCycle() { Label1->setText(prompt()); }

} // namespace editor
