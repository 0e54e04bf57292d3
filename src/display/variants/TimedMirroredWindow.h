#pragma once
#include "display/variants/TimedDisplayWindow.h"
#include "platform/Picture.h"

namespace variants {

// The timed display for one mirrored monitor: the timed run read through
// the prompter glass. Every text and control is mirrored left to right: the
// strip runs right to left from Exit at the left edge, the position bar
// stands left of the text and the cue strip right of it, the buttons and
// captions are mirrored pictures, the clocks and the duration read-out are
// printed into hidden pictures and copied mirrored, and the duration bar
// runs from 59:59 at the left to 00:10 at the right. Start and Reset are two
// buttons (AwaitingStart says which is on offer). No talent window.
class TimedMirroredWindow : public TimedDisplayWindow {
    Q_OBJECT
public:
    explicit TimedMirroredWindow(int kind, QWidget* parent = nullptr);
    ~TimedMirroredWindow() override;

    QRect textAreaRect(int W1, int H1, int W2, int H2) const override;

    platform::CB* Command2 = nullptr;             // the Reset face; Command1 is Start only
    platform::Picture* Picture4 = nullptr;        // the duration read-out, mirrored
    platform::Picture* Picture5 = nullptr;        // hidden: the duration is printed here
    platform::Picture* Image2 = nullptr;          // "Duration:", mirrored
    platform::Picture* ElapsedTime = nullptr;     // elapsed clock, mirrored
    platform::Picture* Remainingtime = nullptr;   // remaining clock, mirrored
    platform::Picture* elapsedsource = nullptr;   // hidden: the elapsed time is printed here
    platform::Picture* remainingsource = nullptr; // hidden: the remaining time is printed here
    platform::Picture* Picture11 = nullptr;       // "Elapsed:", mirrored
    platform::Picture* Picture12 = nullptr;       // "Remaining:", mirrored

    // Shows a clock: the text printed into its hidden source and copied
    // mirrored into the clock, the mirror's origin 7 pixels in from the
    // clock's right edge.
    void PrintMirrored(const QString& text, platform::Picture* source, platform::Picture* target);

protected:
    Talent talentWindow() const override { return Talent::None; }
    QList<platform::CB*> timedButtons() const override { return {Command1, Command2, Command3}; }
    void layoutControlStrip() override;
    void placeAroundTextArea(const QRect& area) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void buildMirroredStrip();
};

} // namespace variants
