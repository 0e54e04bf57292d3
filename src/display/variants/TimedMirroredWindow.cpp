/*
 * Builds and lays out the mirrored variant of the timed display. The constructor makes mirrored
 * button faces, captions, clocks and a duration read-out as pictures, hides the captioned labels,
 * and hands the strip's controls to the base class through setTimedControls. A clock or the
 * read-out is shown by printing text into a hidden source picture and copying it mirrored into a
 * visible target through PrintMirrored. layoutControlStrip and placeAroundTextArea place these
 * widgets from the screen size in the run values. textAreaRect also stores the text column's left
 * edge in the engine's layout. The event filter gives focus back to the engine's Picture1 after a
 * click on the duration pictures.
 */
#include "display/variants/TimedMirroredWindow.h"

#include <QEvent>
#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>

#include "core/RunValues.h"
#include "display/variants/MirroredLayout.h"
#include "platform/CB.h"
#include "platform/Controls.h"
#include "platform/Picture.h"
#include "platform/RichTextBox.h"

namespace variants {

namespace {

// The mirror's origin of the clocks and the read-out, in from the right edge.
constexpr int kPrintInset = kTimedMirroredPrintInset;
// The read-out's size; it and the clocks have hidden sources of their own
// size, so a copy never reads past its source.
constexpr QSize kReadout(80, 33);
// The read-out's font: Arial bold 20 points at 96 dots an inch.
constexpr int kReadoutPixels = 27;

// A button face: the word in plain black on white, drawn without
// smoothing, so that no grey fringe stays when the button leaves the white
// out.
QImage face(int w, int h, const char* word)
{
    // The font is three pixels shorter than the face, which leaves room inside its height: the
    // Start face, 18 pixels high, gets arialBold(15).
    QFont font = arialBold(h - 3);
    font.setStyleStrategy(QFont::NoAntialias);
    return mirroredCaption(w, h, QLatin1String(word), font, Qt::black, Qt::white);
}

} // namespace

TimedMirroredWindow::TimedMirroredWindow(int kind, QWidget* parent) : TimedDisplayWindow(kind, parent)
{
    // layoutControlStrip and the event filter use the pictures and buttons made here without null
    // checks, so they rely on this having run.
    buildMirroredStrip();
}

TimedMirroredWindow::~TimedMirroredWindow() = default;

void TimedMirroredWindow::buildMirroredStrip()
{
    display::DisplayEngine& e = engine;
    // Each picture gets a drawing surface the same size as its widget and is filled with its back
    // colour by Cls. Its parent is the window.
    auto picture = [this](const char* name, QSize size, QColor back) {
        auto* p = new platform::Picture(this);
        p->setObjectName(QLatin1String(name));
        p->resize(size);
        p->setSurfaceSize(size.width(), size.height());
        p->setBackColor(back);
        p->Cls();
        return p;
    };

    // The button faces are pictures of the mirrored words, black on white;
    // the white is not drawn, so the words stand on the buttons' face. The
    // Exit button's look (coltype) is the window's to set.
    Command1->settx(QString());
    // Command1 and Command3 come already made. Here they only lose their text caption and get a
    // picture face. Command2 is created from scratch.
    Command1->setpicn(QPixmap::fromImage(face(50, 18, "Start")));
    Command2 = new platform::CB(this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setFocusPolicy(Qt::NoFocus);
    timedButtonLook(Command2);
    Command2->setpicn(QPixmap::fromImage(face(56, 17, "Reset")));
    // Reset starts hidden. layoutControlStrip gives it Start's rectangle, so the two share one
    // place in the strip.
    Command2->hide();
    Command3->settx(QString());
    Command3->setpicn(QPixmap::fromImage(face(41, 18, "Exit")));
    // All three buttons get the same coltype and white mcol, so the new Reset button matches Start
    // and Exit.
    for (platform::CB* b : {Command1, Command2, Command3}) {
        b->setcoltype(1);
        b->setmcol(Qt::white);
    }

    // The duration bar runs from 3599 s at its left end to 10 s at its right.
    {
        // The blocker stops the direction flips and the jump to the maximum from emitting
        // valueChanged, so setting up the bar is not taken as a chosen duration.
        const QSignalBlocker quiet(HScroll1);
        HScroll1->setInvertedAppearance(true);
        HScroll1->setInvertedControls(true);
        // With inverted appearance the maximum sits at the left end, so the bar starts at its
        // longest duration.
        HScroll1->setValue(HScroll1->maximum());
    }

    // Picture5 is the hidden source the duration is printed into, and Picture4 is its visible
    // mirrored copy. Both are kReadout in size.
    Picture5 = picture("Picture5", kReadout, Qt::white);
    Picture5->hide();
    Picture4 = picture("Picture4", kReadout, Qt::white);
    // Image2 is black, with the white 119 x 20 caption copied to its top-left. The rest of its 120
    // x 33 area stays black.
    Image2 = picture("Image2", QSize(120, 33), Qt::black);
    const QImage duration = mirroredCaption(119, 20, QStringLiteral("Duration:"), arialBold(17), Qt::white, Qt::black,
                                            Qt::AlignLeft | Qt::AlignVCenter);
    platform::bitBlt(Image2->image(), 0, 0, duration.width(), duration.height(), duration, 0, 0);
    // The hidden sources and the visible clocks share one size, because PrintMirrored copies one
    // into the other.
    const QSize clock = timedMirroredClockSize();
    ElapsedTime = picture("ElapsedTime", clock, Qt::white);
    Remainingtime = picture("Remainingtime", clock, Qt::white);
    elapsedsource = picture("elapsedsource", clock, Qt::white);
    remainingsource = picture("remainingsource", clock, Qt::white);
    elapsedsource->hide();
    remainingsource->hide();
    Picture11 = picture("Picture11", QSize(80, 16), Qt::white);
    Picture12 = picture("Picture12", QSize(80, 16), Qt::white);
    // Each pair copies a newly drawn caption into the top-left of its picture. Wherever the
    // caption does not reach, the picture stays white.
    for (auto [pic, caption] :
         {std::pair{Picture11, mirroredCaption(58, 17, QStringLiteral("Elapsed:"), arialBold(13), Qt::black, Qt::white,
                                               Qt::AlignLeft)},
          std::pair{Picture12, mirroredCaption(76, 16, QStringLiteral("Remaining:"), arialBold(13), Qt::black,
                                               Qt::white, Qt::AlignLeft)}})
        platform::bitBlt(pic->image(), 0, 0, caption.width(), caption.height(), caption, 0, 0);

    // The labels of the captioned timed display are pictures here.
    for (QLabel* l : {e.Label1, e.Label4, e.Label5, e.Label6, Label2, Label3})
        if (l)
            l->hide();
    // The engine calls this with the clock to update. Elapsed goes to the elapsed pair, and any
    // other value goes to the remaining pair.
    e.showClock = [this](display::DisplayClock which, const QString& text) {
        if (which == display::DisplayClock::Elapsed)
            PrintMirrored(text, elapsedsource, ElapsedTime);
        else
            PrintMirrored(text, remainingsource, Remainingtime);
    };

    // The base class receives the strip's controls as one bundle. showDuration sends duration text
    // through the same mirrored print the clocks use.
    display::TimedControls c;
    c.Command1 = Command1;
    c.Command2 = Command2;
    c.HScroll1 = HScroll1;
    c.showDuration = [this](const QString& text) { PrintMirrored(text, Picture5, Picture4); };
    c.endKeepsTimeText = true;
    // The panel list is also copied into the engine's PanelWidgets, so both hold the same twelve
    // widgets.
    c.panel = {Command1,    Command2,      Command3,  Image2,    Picture4,   HScroll1,
               ElapsedTime, Remainingtime, Picture12, Picture11, e.VScroll1, e.Vscroll2};
    e.PanelWidgets.assign(c.panel.begin(), c.panel.end());
    setTimedControls(std::move(c));
    // Command2 is created here rather than by the base class, so its click is connected here, to
    // the run's ResetClicked.
    connect(Command2, &platform::CB::Click, this, [this] { timedRun().ResetClicked(); });
    // Filtering these three pictures lets eventFilter move focus after a click on any of them.
    for (QWidget* w : std::initializer_list<QWidget*>{Image2, Picture4, Picture5})
        w->installEventFilter(this);
}

void TimedMirroredWindow::PrintMirrored(const QString& text, platform::Picture* source, platform::Picture* target)
{
    // The source's identity picks the font. Picture5, the duration source, gets the 27-pixel
    // read-out font, and every other source gets the clock font.
    printMirrored(source->image(), target->image(), text, source == Picture5 ? arialBold(kReadoutPixels) : clockFont(),
                  kPrintInset);
    // Only the visible target is marked changed. The hidden source's image has been written too,
    // but it is never shown.
    target->changed();
}

// The four size arguments are ignored. Only the screen size in the run values counts.
QRect TimedMirroredWindow::textAreaRect(int, int, int, int) const
{
    const core::RunValues& rv = core::run();
    const int rtbWidth = engine.rtb1 ? engine.rtb1->width() : 0;
    // Although the method is const, it writes TextColumnLeft into the engine's layout, so every
    // call also refreshes that value.
    auto* self = const_cast<TimedMirroredWindow*>(this);
    // When rtb1 is absent, its width counts as 0.
    self->engine.layout.TextColumnLeft = mirroredTextColumnLeft(rv.ScreenWidthPx, rtbWidth, kStoredBarWidth);
    return mirroredTextArea(rv.ScreenWidthPx, rv.ScreenHeightPx, engine.layout.TextColumnLeft);
}

void TimedMirroredWindow::layoutControlStrip()
{
    display::DisplayEngine& e = engine;
    const core::RunValues& rv = core::run();
    const double W = rv.ScreenWidthPx;
    // timedMirroredStrip gives every rectangle of the strip in one result. It works from the
    // screen size and the left edge of the duration group.
    const TimedMirroredStrip s = timedMirroredStrip(W, rv.ScreenHeightPx, durationGroupLeft(W));
    e.Vscroll2->setGeometry(s.Vscroll2);
    Command3->setGeometry(s.Command3);
    Command1->setGeometry(s.Command1);
    // Reset takes Start's rectangle, so whichever of the two is on offer appears in the same spot.
    Command2->setGeometry(s.Command1);
    HScroll1->setGeometry(s.HScroll1);
    Picture4->setGeometry(s.Picture4);
    Image2->setGeometry(s.Image2);
    ElapsedTime->setGeometry(s.ElapsedTime);
    Remainingtime->setGeometry(s.Remainingtime);
    Picture12->setGeometry(s.Picture12);
    Picture11->setGeometry(s.Picture11);
    // Both offsets are fixed distances from the bottom-right corner. On a 1024 x 768 screen they
    // are 985 and 732.
    e.layout.LayoutOffsetX = W - 39;
    e.layout.LayoutOffsetY = rv.ScreenHeightPx - 36;
    colourDepthLooks();
    // These are the engine's own Picture4 to Picture7, hidden on every layout pass. They are not
    // this window's members of the same names.
    for (QWidget* w : std::initializer_list<QWidget*>{e.Picture4, e.Picture5, e.Picture6, e.Picture7})
        w->hide();
    installTimedInput();
}

void TimedMirroredWindow::placeAroundTextArea(const QRect& area)
{
    display::DisplayEngine& e = engine;
    e.VScroll1->setGeometry(mirroredPositionBar(area));
    // The cue strip begins at left plus width, one pixel past right(). An area at x 100 that is
    // 600 wide puts the strip at 700.
    const QRect cue(area.left() + area.width(), area.top(), kStoredCueStripWidth, area.height());
    e.Picture3->setGeometry(cue);
    // The surface is resized along with the widget, so the cue strip draws at its new size.
    e.Picture3->setSurfaceSize(cue.width(), cue.height());
}

bool TimedMirroredWindow::eventFilter(QObject* o, QEvent* ev)
{
    // Focus moves only on a mouse release over one of the three duration pictures, and only when
    // Picture1 exists and is visible. The event still goes on to the base filter in every case.
    if (ev->type() == QEvent::MouseButtonRelease && (o == Image2 || o == Picture4 || o == Picture5) &&
        engine.Picture1 && engine.Picture1->isVisible())
        engine.Picture1->setFocus();
    return TimedDisplayWindow::eventFilter(o, ev);
}

} // namespace variants
