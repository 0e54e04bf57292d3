#pragma once
#include "display/DisplayWindow.h"

namespace platform {
class Picture;
}

namespace variants {

// Form20: the mirrored display for "One Display, Mirrored L-R" without
// timing. It runs the editor's script on monitor 1 with the text and every
// control reversed left to right, so that the script reads correctly through
// a prompter's beam-splitter glass. It is the standard display with a
// mirrored profile: the mirrored control strip and text column, clocks as
// mirrored pictures, the mirrored speed bar, full screen moving the other way,
// the cue arrow on the right pointing left, no talent window, and the
// mirrored bookmark question Form6 at the end.
class Form20 : public display::DisplayWindow {
    Q_OBJECT
public:
    explicit Form20(QWidget* parent = nullptr);
    ~Form20() override;

    QRect textAreaRect(int W1, int H1, int W2, int H2) const override;

    QWidget* Statuspic = nullptr;               // clock panel
    platform::Picture* ElapsedTime = nullptr;   // mirrored elapsed clock
    platform::Picture* Remainingtime = nullptr; // mirrored remaining clock
    platform::Picture* Picture11 = nullptr;     // mirrored caption "Elapsed:"
    platform::Picture* Picture12 = nullptr;     // mirrored caption "Remaining:"
    // Hidden pictures the clock texts are printed into before their mirrored
    // copy reaches the clocks.
    platform::Picture* elapsedsource = nullptr;
    platform::Picture* remainingsource = nullptr;

    // Shows `text` mirrored in the elapsed (true) or remaining clock.
    void showClock(bool elapsed, const QString& text);

protected:
    // A display of another kind on the mirrored layout (the run order's).
    Form20(int kind, QWidget* parent);
    void layoutControlStrip() override;
    void placeAroundTextArea(const QRect& area) override;
    bool askAddBookmarks(int count) override;

private:
    void buildMirroredControls();
};

} // namespace variants
