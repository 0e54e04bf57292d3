#pragma once
#include "display/ScrollSurface.h"
#include "platform/Forms.h"
#include "platform/Picture.h"
#include <QWidget>

namespace display {

// The window on monitor 2 from which the speaker reads. It lays out no text
// of its own: its display draws every line into the talent line picture
// (Picture2) and asks for the six strip operations below, which keep the
// talent text area (Picture1) scrolling in step with the display's.
//
// The operations are plain method calls with their values passed in, so
// none can be lost. W and H are Picture1's size; y is the row of the line
// picture that belongs to the display's ScrollRow (r); x the source x in the
// line picture (the display's LineOffsetX); s the rows per step.
class TalentWindow : public QWidget, public platform::FormBase {
    Q_OBJECT
public:
    explicit TalentWindow(bool mirrored, QWidget* parent = nullptr);

    bool mirrored() const { return mirrored_; }

    ScrollSurface* Picture1 = nullptr;      // talent text area
    platform::Picture* Picture2 = nullptr;  // talent line picture (hidden)
    platform::Picture* Picture3 = nullptr;  // cue-arrow strip
    platform::Picture* Picture10 = nullptr; // text area while blanked (hidden)

    // Load: places the window on monitor 2's rectangle (TalentDisplayLeft,
    // Top, Width, Height of the run values) shifted right by PrompterXOffset.
    void formLoad() override;
    void placeOnMonitor(int left, int top, int width, int height, int xOffset);
    // Gives the window, its text area and its cue strip the page colour
    // `c`, on the X server as well: shown, the window shows the page at
    // once, never the black of a window nothing was drawn into yet.
    void givePageColour(const QColor& c);

    // The strip and scroll operations of the scroll step (2, 3, 5, 6) only
    // draw: the run loop presents the talent's text area with its own, at
    // most once a frame. The fills (1, 4) mark it changed.
    // 1: strip of the line picture to (0, r + 10).
    void TalentFillStrip(int x, int y, int r, int s);
    // 2: strip to the bottom of the text area.
    void TalentBottomStrip(int x, int y, int s);
    // 3: strip to the top of the text area.
    void TalentTopStrip(int x, int y, int s);
    // 4: one row to (0, r + 10).
    void TalentFillRow(int x, int y, int r);
    // 5: the text area moves up one step.
    void TalentScrollUp(int s);
    // 6: the text area moves down one step.
    void TalentScrollDown(int s);

    // Copies a whole picture (a redrawn text area or cue strip) in, mirrored
    // for the mirrored window.
    void copyTextArea(const QImage& src);
    void copyCueStrip(const QImage& src);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    bool mirrored_;
};

} // namespace display
