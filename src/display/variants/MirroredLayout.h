#pragma once
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

namespace variants {

// The mirrored display's geometry and pictures. A beam-splitter glass shows
// the operator's screen left to right reversed, so every control of the
// standard display's strip stands at its mirror place and every picture that
// carries text or a direction is stored mirrored. Plain functions of the
// screen size, so they are tested without a window.

// The control strip along the bottom of a W x H screen: a 640 x 480 grid at
// the bottom centre, every control 445 rows below the grid's top.
struct MirroredStrip {
    QRect Vscroll2;   // cue-arrow up-down, anchored to the right screen edge
    QRect Indicators; // Picture4, Picture5, Picture7 (direction marks, bookmark mark)
    QRect Picture6;   // speed bar
    QRect Command3;   // Exit, anchored to the left screen edge
    QRect Statuspic;  // clock panel
};
MirroredStrip mirroredStrip(double screenW, double screenH);

// The timed mirrored display's strip: what the timed display places left to
// right from the duration group's left edge groupLeft stands right to left
// at its mirror place, Exit at the left edge and the arrow's up-down control
// at the right. Start and Reset share one place.
struct TimedMirroredStrip {
    QRect Vscroll2, Command3, Command1, HScroll1, Picture4, Image2, ElapsedTime, Remainingtime, Picture12, Picture11;
};
TimedMirroredStrip timedMirroredStrip(double screenW, double screenH, int groupLeft);
// The timed mirrored display prints its clocks and its duration read-out
// this far in from the right edge of their pictures.
constexpr int kTimedMirroredPrintInset = 7;
// Its clocks' size: the stored 65 x 16, wide enough for the widest clock
// text.
QSize timedMirroredClockSize();

// Places inside the clock panel (its stored layout, 15 twips a pixel): the
// clocks stand left of their captions. The stored clocks hold "00:00"; they
// are widened to the left to hold the widest clock text, and the panel with
// them, so the captions keep their places.
struct ClockPanelLayout {
    QRect ElapsedTime, Remainingtime, Picture11, Picture12;
    int width = 145; // the panel's
};
ClockPanelLayout clockPanelLayout();

// The stored widths the first font fit measures with: the cue strip
// (600 twips) and the position bar (255 twips).
constexpr int kStoredCueStripWidth = 40;
constexpr int kStoredPositionBarWidth = 17;
// The widths the mirrored display gives them once placed.
constexpr int kMirroredCueStripWidth = 50;
constexpr int kMirroredPositionBarWidth = 19;

// Left margin of the text column for an editor text of rtbWidth pixels,
// rounded half to even, measured against a position bar of barWidth pixels.
int mirroredTextColumnLeft(double screenW, int rtbWidth, int barWidth = kStoredPositionBarWidth);
// The text area for that column: the mirror of the standard display's.
QRect mirroredTextArea(double screenW, double screenH, int textColumnLeft);
// Position bar on the text's left, the 50-pixel cue strip on its right.
QRect mirroredPositionBar(const QRect& textArea);
QRect mirroredCueStrip(const QRect& textArea);

// ---- pictures stored mirrored ----
// Text drawn centred into a w x h picture and stored left-right reversed.
QImage mirroredCaption(int w, int h, const QString& text, const QFont& font, QColor fg, QColor bg,
                       Qt::Alignment align = Qt::AlignCenter);
// The two speed-bar pictures (full range and split range), mirror images of
// the standard display's.
QImage mirroredSpeedBar(bool splitRange);
// The bookmark-added mark: a mirrored letter B, 39 x 33.
QImage mirroredBookmarkMark();
// The face of the Exit button: the word "Exit" mirrored, 41 x 18.
QImage mirroredExitFace();
// The clock captions "Elapsed:" (58 x 17) and "Remaining:" (76 x 16).
QImage mirroredElapsedCaption();
QImage mirroredRemainingCaption();

// Arial bold at a size in pixels.
QFont arialBold(int pixels);

// ---- clocks ----
// The clocks' font: Arial 12 points bold, in pixels so the clocks keep their
// size on every screen.
QFont clockFont();
// The widest text a clock shows in `font`, in pixels: the remaining clock
// counts hours ("99:59:59"), the elapsed clock minutes up to a day
// ("1439:59"); every place takes the font's widest digit.
int widestClockTextWidth(const QFont& font);
// The width a clock picture needs to hold the widest clock text copied
// mirrored with `inset` (see printMirrored), its first column left free; a
// source at least as wide holds the whole print.
int mirroredClockWidth(const QFont& font, int inset);
// Prints `text` at the top left of the cleared source (black on white) and
// copies the clock's w x h block mirrored into `clock`, its right edge two
// pixels short of the clock's: the clock reads correctly through the glass.
void showMirroredClock(QImage& source, QImage& clock, const QString& text);
// The same for any text and font: the source is cleared to white, `text`
// printed in black at its top left, and the target's w x h block copied
// mirrored with the text's first column `inset` + 1 pixels in from the
// target's right edge. Only what the source holds is read.
void printMirrored(QImage& source, QImage& target, const QString& text, const QFont& font, int inset);
} // namespace variants
