/*
 * Builds and places the mirrored display's own controls around the engine that DisplayWindow
 * supplies. The constructor makes the clock panel and its pictures, puts mirrored images into the
 * engine's pictures, hides the clock labels and points engine.showClock at showClock. showClock
 * prints into a hidden source picture and copies the mirrored result into the visible clock.
 * layoutControlStrip and placeAroundTextArea set the engine's controls from the mirrored geometry
 * helpers, and textAreaRect also stores the text column's left edge in the engine layout.
 */
#include "display/variants/Form20.h"

#include "core/RunValues.h"
#include "core/Settings.h"
#include "display/DisplayKind.h"
#include "display/variants/Form6.h"
#include "display/variants/MirroredLayout.h"
#include "platform/CB.h"
#include "platform/Controls.h"
#include "platform/Picture.h"
#include "platform/RichTextBox.h"

#include <QLabel>

namespace variants {

// Gives this window the MirroredDisplay kind; the protected constructor lets run-order windows
// keep this layout under their own kind.
Form20::Form20(QWidget* parent) : Form20(display::MirroredDisplay, parent) {}

Form20::Form20(int kind, QWidget* parent) : display::DisplayWindow(kind, parent)
{
    setObjectName(QStringLiteral("Form20"));
    buildMirroredControls();
}

Form20::~Form20() = default;

void Form20::buildMirroredControls()
{
    display::DisplayEngine& e = engine;
    // Each picture's drawing surface takes the size of its rectangle, so an image drawn into it
    // matches the widget.
    auto picture = [](QWidget* parent, const char* name, const QRect& r) {
        auto* p = new platform::Picture(parent);
        p->setObjectName(QLatin1String(name));
        p->setGeometry(r);
        p->setSurfaceSize(r.width(), r.height());
        return p;
    };
    Statuspic = new QWidget(this);
    Statuspic->setObjectName(QStringLiteral("Statuspic"));
    // These rectangles are in Statuspic's coordinates, because the four pictures are its children.
    const ClockPanelLayout c = clockPanelLayout();
    ElapsedTime = picture(Statuspic, "ElapsedTime", c.ElapsedTime);
    Remainingtime = picture(Statuspic, "Remainingtime", c.Remainingtime);
    Picture11 = picture(Statuspic, "Picture11", c.Picture11);
    Picture12 = picture(Statuspic, "Picture12", c.Picture12);
    // The caption bitmaps keep their own size inside their pictures.
    for (auto [pic, caption] :
         {std::pair{Picture11, mirroredElapsedCaption()}, std::pair{Picture12, mirroredRemainingCaption()}}) {
        pic->setBackColor(Qt::black);
        pic->Cls();
        // Clears to black, then copies the caption at its own size, one pixel down from the top.
        platform::bitBlt(pic->image(), 0, 1, caption.width(), caption.height(), caption, 0, 0);
    }
    // The sources are 120×20 and stay hidden, so only their mirrored copies are ever seen.
    elapsedsource = picture(this, "elapsedsource", QRect(0, 0, 120, 20));
    remainingsource = picture(this, "remainingsource", QRect(0, 0, 120, 20));
    elapsedsource->hide();
    remainingsource->hide();

    // Pictures that carry text or a direction are stored mirrored.
    e.Picture7->image() = mirroredBookmarkMark();
    e.Picture8->image() = mirroredSpeedBar(false);
    e.Picture9->image() = mirroredSpeedBar(true);
    e.Image1->setGeometry(e.Image1->x(), 3, 9, 28);
    // The caption is cleared so that only the mirrored picture shows on the button.
    Command3->settx(QString());
    Command3->setpicn(QPixmap::fromImage(mirroredExitFace()));
    Command3->setmcol(QColor(0xFF, 0xFF, 0xFF));
    // The clocks are pictures here: the standard display's labels stay hidden.
    for (QLabel* l : {e.Label1, e.Label4, e.Label5, e.Label6})
        if (l)
            l->hide();
    // Every DisplayClock value other than Elapsed goes to the remaining clock.
    e.showClock = [this](display::DisplayClock which, const QString& text) {
        showClock(which == display::DisplayClock::Elapsed, text);
    };
    // The operator's panel that full screen and the blanked screen hide: the
    // clock panel in the place of the clock labels.
    e.PanelWidgets = {Command3, e.Picture6, Statuspic, e.VScroll1, e.Vscroll2};
}

void Form20::showClock(bool elapsed, const QString& text)
{
    platform::Picture* source = elapsed ? elapsedsource : remainingsource;
    platform::Picture* clock = elapsed ? ElapsedTime : Remainingtime;
    showMirroredClock(source->image(), clock->image(), text);
    // The clock's image was written in place, so changed() follows it.
    clock->changed();
}

// The size arguments are ignored: the area comes from the whole screen size in RunValues.
QRect Form20::textAreaRect(int, int, int, int) const
{
    const core::RunValues& rv = core::run();
    const int rtbWidth = engine.rtb1 ? engine.rtb1->width() : 0;
    // textAreaRect is const, but it stores TextColumnLeft as it goes, so any later read of that
    // field relies on this call.
    auto* self = const_cast<Form20*>(this);
    self->engine.layout.TextColumnLeft = mirroredTextColumnLeft(rv.ScreenWidthPx, rtbWidth);
    return mirroredTextArea(rv.ScreenWidthPx, rv.ScreenHeightPx, engine.layout.TextColumnLeft);
}

void Form20::layoutControlStrip()
{
    display::DisplayEngine& e = engine;
    const core::RunValues& rv = core::run();
    // Centres a 640×480 strip across the screen and sets it at the bottom; a 1024×768 screen gives
    // offsets 192.0 and 288.
    e.layout.LayoutOffsetX = (rv.ScreenWidthPx - 640) / 2.0;
    e.layout.LayoutOffsetY = rv.ScreenHeightPx - 480;
    const MirroredStrip s = mirroredStrip(rv.ScreenWidthPx, rv.ScreenHeightPx);
    e.Vscroll2->setGeometry(s.Vscroll2);
    // The three indicators share one rectangle.
    for (platform::Picture* p : {e.Picture4, e.Picture5, e.Picture7})
        p->setGeometry(s.Indicators);
    e.Picture6->setGeometry(s.Picture6);
    Command3->setGeometry(s.Command3);
    Statuspic->setGeometry(s.Statuspic);
    Statuspic->show();
}

void Form20::placeAroundTextArea(const QRect& area)
{
    display::DisplayEngine& e = engine;
    e.VScroll1->setGeometry(mirroredPositionBar(area));
    const QRect cue = mirroredCueStrip(area);
    e.Picture3->setGeometry(cue);
    // The cue strip's surface is resized each time its rectangle is set.
    e.Picture3->setSurfaceSize(cue.width(), cue.height());
}

// The count is not used; only an answer of 1 from Form6 accepts the bookmarks.
bool Form20::askAddBookmarks(int) { return Form6::ask() == 1; }

} // namespace variants
