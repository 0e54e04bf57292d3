/*
 * Builds the timed variant on DisplayWindow. The constructor creates Start/Reset, the duration bar
 * and the labels, and hands them with the engine's controls to a display::TimedRun.
 * layoutControlStrip places the duration group by durationGroupLeft, hides the speed and direction
 * pictures, and replaces the engine's input handler. The new handler routes text-area keys and
 * presses to the TimedRun. runLoop delegates to run_->run(). setTimedControls lets a subclass
 * rebuild run_ against its own controls.
 */
#include "display/variants/TimedDisplayWindow.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <cmath>

#include "core/RunValues.h"
#include "core/Settings.h"
#include "display/DisplayKeys.h"
#include "display/Preparation.h"
#include "platform/CB.h"
#include "platform/Controls.h"
#include "platform/Forms.h"
#include "platform/KeyCodes.h"
#include "platform/Rounding.h"

namespace variants {

namespace {

// DisplayConfiguration values that put a talent window on monitor 2.
constexpr int kTwoDisplays = 3;
constexpr int kTwoDisplaysMirrored = 4;
// The duration group's width in the control strip.
constexpr int kGroupWidth = 540;
} // namespace

TimedDisplayWindow::TimedDisplayWindow(int kind, QWidget* parent) : DisplayWindow(kind, parent)
{
    Command1 = new platform::CB(this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->settx(QStringLiteral("Start"));
    Command1->setFocusPolicy(Qt::NoFocus);
    timedButtonLook(Command1);
    timedButtonLook(Command3);
    engine.VScroll1->resize(kStoredBarWidth, engine.VScroll1->height());

    HScroll1 = new QScrollBar(Qt::Horizontal, this);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    // The floor of 10 seconds matches the one formLoad applies to the stored duration.
    HScroll1->setRange(10, 3599);
    HScroll1->setPageStep(10);
    HScroll1->setSingleStep(1);
    HScroll1->setValue(10);
    HScroll1->setFocusPolicy(Qt::NoFocus);

    Label2 = boldLabel(this, "Label2", 20, Qt::AlignCenter);
    Label2->setText(QStringLiteral("Duration:"));
    QPalette caption = Label2->palette();
    caption.setColor(QPalette::WindowText, Qt::white);
    Label2->setPalette(caption);

    Label3 = boldLabel(this, "Label3", 20, Qt::AlignCenter);
    // Label3 fills its background so its white Window colour shows. Label2 does not, so the strip
    // shows behind it.
    Label3->setAutoFillBackground(true);
    QPalette readout = Label3->palette();
    readout.setColor(QPalette::Window, Qt::white);
    readout.setColor(QPalette::WindowText, Qt::black);
    Label3->setPalette(readout);

    display::DisplayEngine& e = engine;
    display::TimedControls c;
    c.Command1 = Command1;
    c.HScroll1 = HScroll1;
    c.Label3 = Label3;
    c.panel = {Command1, Command3, Label2,   Label3,     HScroll1,  e.Label1,
               e.Label4, e.Label5, e.Label6, e.VScroll1, e.Vscroll2};
    // run_ is built only after every control exists, because TimedRun is given pointers to them.
    run_ = std::make_unique<display::TimedRun>(e, c);

    // The lambdas read run_ when called, so they reach a TimedRun that setTimedControls put in
    // later.
    connect(Command1, &platform::CB::Click, this, [this] { run_->StartReset(); });
    connect(HScroll1, &QScrollBar::valueChanged, this, [this](int v) { run_->DurationChanged(v); });
    // A release on any of these moves focus back to the text area (see eventFilter).
    for (QWidget* w : std::initializer_list<QWidget*>{e.Label1, e.Label4, Label2, Label3, e.Picture3})
        w->installEventFilter(this);
}

TimedDisplayWindow::~TimedDisplayWindow() = default;

void TimedDisplayWindow::timedButtonLook(platform::CB* b)
{
    const QColor face(236, 233, 216);
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    b->setFont(f);
    b->setTextSize(18);
    b->setbtype(kFlatFace);
    b->setcoltype(1);
    b->setbcol(face);
    b->setbcolo(face);
    b->setfcol(Qt::black);
    b->setfcolo(Qt::black);
    b->setmcol(QColor(192, 192, 192));
    b->setumcol(true);
    b->setfx(0);
}

void TimedDisplayWindow::colourDepthLooks()
{
    const core::RunValues& rv = core::run();
    // The high-colour look, the flat face, every timed button has already.
    if (rv.ScreenBitsPerPixel <= 8)
        for (platform::CB* b : timedButtons()) {
            b->setLowColor(true);
            b->setbtype(kLowColorLook);
        }
}

void TimedDisplayWindow::setTimedControls(display::TimedControls controls)
{
    run_ = std::make_unique<display::TimedRun>(engine, std::move(controls));
}

void TimedDisplayWindow::formLoad()
{
    core::Settings& st = core::settings();
    // The stored duration is clamped before the base load runs.
    if (st.TimedDurationSeconds < 10)
        st.TimedDurationSeconds = 10;
    DisplayWindow::formLoad();
}

int TimedDisplayWindow::durationGroupLeft(double W)
{
    // For W 1024, G = round(484 / 2) = 242, and 954 > 782 keeps it. For W 640, G = 50, but 570 <=
    // 590, so G becomes 30.
    int G = platform::roundHalfEven((W - kGroupWidth) / 2.0);
    if (W - 70 <= G + kGroupWidth)
        G = 30;
    return G;
}

display::DisplayWindow::Talent TimedDisplayWindow::talentWindow() const
{
    switch (configuration()) {
    case kTwoDisplays: return Talent::Plain;
    case kTwoDisplaysMirrored: return Talent::Mirrored;
    default: return Talent::None;
    }
}

void TimedDisplayWindow::layoutControlStrip()
{
    display::DisplayEngine& e = engine;
    const core::RunValues& rv = core::run();
    const double W = rv.ScreenWidthPx;
    // T is the strip's top row, 35 above the bottom: 733 on a 768-high screen.
    const int T = platform::roundHalfEven(rv.ScreenHeightPx - 35);
    const int G = durationGroupLeft(W);
    e.layout.LayoutOffsetX = W - 39;
    e.layout.LayoutOffsetY = rv.ScreenHeightPx - 36;
    e.Vscroll2->setGeometry(0, T, 18, 32);
    // Label6 and Label5 are stacked in one column and Label1 and Label4 in the next. Start ends at
    // G + 540, the group width.
    e.Label6->setGeometry(G, T + 1, 65, 15);
    e.Label5->setGeometry(G, T + 18, 65, 15);
    e.Label1->setGeometry(G + 67, T, 65, 16);
    e.Label4->setGeometry(G + 67, T + 17, 65, 16);
    Label2->setGeometry(G + 142, T, 120, 33);
    Label3->setGeometry(G + 267, T, 80, 33);
    HScroll1->setGeometry(G + 350, T, 100, 33);
    Command1->setGeometry(G + 460, T, 80, 33);
    // Exit is anchored to the right edge: at W 1024 it starts at 956.
    Command3->setGeometry(platform::roundHalfEven(W) - 68, T, 68, 33);
    colourDepthLooks();
    // No speed bar or direction indicators in a timed display.
    for (QWidget* w : std::initializer_list<QWidget*>{e.Picture4, e.Picture5, e.Picture6, e.Picture7})
        w->hide();
    // The set-up has just installed the untimed input; the timed display
    // takes over its text area from here on.
    installTimedInput();
}

void TimedDisplayWindow::installTimedInput()
{
    display::DisplayEngine& e = engine;
    e.positionBarChanged = [] {}; // the position bar only shows where the run is
    e.eventHandler = [this](QObject* o, QEvent* ev) {
        display::DisplayEngine& en = engine;
        // Only Picture1 gets timed handling. Keys go to KeyCommand, a press starts or resets, and
        // the wheel is swallowed; each returns true.
        if (o == en.Picture1) {
            switch (ev->type()) {
            case QEvent::KeyPress: {
                auto* k = static_cast<QKeyEvent*>(ev);
                int key = platform::keyCodeOf(k);
                int shift = platform::shiftStateOf(k);
                // Keys that map to code 0 are still consumed, not passed on.
                if (key != 0)
                    run_->KeyCommand(key, shift);
                return true;
            }
            case QEvent::MouseButtonPress: run_->StartReset(); return true;
            case QEvent::Wheel: return true;
            default: return false;
            }
        }
        // Every event on Picture6 and Image1 is swallowed. Anything on another object returns
        // false.
        return o == en.Picture6 || o == en.Image1;
    };
}

void TimedDisplayWindow::focusTextArea()
{
    if (engine.Picture1 && engine.Picture1->isVisible())
        engine.Picture1->setFocus();
}

void TimedDisplayWindow::firstScreen()
{
    display::DisplayEngine& e = engine;
    const core::Settings& st = core::settings();
    for (QWidget* w : std::initializer_list<QWidget*>{e.Picture4, e.Picture5, e.Picture6, e.Picture7})
        w->hide();
    // When the full-screen setting rounds to one, the duration controls are hidden as well.
    if (core::fullScreenRoundsToOne(st))
        for (QWidget* w : std::initializer_list<QWidget*>{Command1, Label2, Label3, HScroll1})
            w->hide();
    // The run draws its own first screen at the top of every cycle.
}

display::RunExit TimedDisplayWindow::runLoop()
{
    run_->run();
    // The row at the top of the text area may lie before the row table
    // (a run that started inside the lead-in): that is the script's start.
    core::RunValues& rv = core::run();
    // The row at the top of the text area is ScrollRow - TextAreaHeight + 20. For example,
    // ScrollRow 300 with a 500-row area checks row -180.
    if (!engine.scroll.EndReached && !display::preparation().hasRow(rv.ScrollRow - engine.layout.TextAreaHeight + 20))
        rv.StopLine = 0;
    // A timed run always reports EndOfRun.
    return display::RunExit::EndOfRun;
}

bool TimedDisplayWindow::eventFilter(QObject* o, QEvent* ev)
{
    const display::DisplayEngine& e = engine;
    // After a release on these labels, focus returns to the text area, where the timed key
    // handling lives. The event still goes on to the base filter.
    if (ev->type() == QEvent::MouseButtonRelease &&
        (o == e.Label1 || o == e.Label4 || o == Label2 || o == Label3 || o == e.Picture3))
        focusTextArea();
    return DisplayWindow::eventFilter(o, ev);
}

void TimedDisplayWindow::mousePressEvent(QMouseEvent* e)
{
    // A press on the window moves focus only while DisplayOpen is 1. The base handler runs in
    // every case.
    if (core::run().DisplayOpen == 1)
        focusTextArea();
    DisplayWindow::mousePressEvent(e);
}

} // namespace variants
