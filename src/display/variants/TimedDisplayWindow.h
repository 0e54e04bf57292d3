#pragma once
#include "display/DisplayWindow.h"
#include "display/TimedRunLoop.h"

#include <QList>
#include <memory>

class QLabel;
class QScrollBar;

namespace variants {

// A timed display: the display window with the duration group in its control
// strip (clocks, "Duration:", the read-out, the duration bar, Start/Reset)
// instead of the speed bar, a talent window on monitor 2 for the two-display
// configurations, and the timed run instead of the untimed one. No cursor
// set-up: the text area keeps the ordinary pointer whatever the controller.
class TimedDisplayWindow : public display::DisplayWindow {
    Q_OBJECT
public:
    explicit TimedDisplayWindow(int kind, QWidget* parent = nullptr);
    ~TimedDisplayWindow() override;

    void formLoad() override;

    platform::CB* Command1 = nullptr; // Start / Reset
    QScrollBar* HScroll1 = nullptr;   // the duration bar, 10..3599 s
    QLabel* Label2 = nullptr;         // "Duration:"
    QLabel* Label3 = nullptr;         // the duration read-out

    display::TimedRun& timedRun() { return *run_; }

    // The left edge of the duration group for a screen W pixels wide: centred
    // when that leaves room for Exit at the right, else 30.
    static int durationGroupLeft(double W);

    // Width of the position bar before the placement gives it its run width
    // (the text column's margin and the font fit are measured against it).
    static constexpr int kStoredBarWidth = 21;
    // The button looks (CB::btype): the flat face, and the one for screens of
    // 8 bits per pixel or fewer.
    static constexpr int kFlatFace = 3;
    static constexpr int kLowColorLook = 7;

protected:
    // The look of the timed displays' buttons: a flat face of RGB(236, 233,
    // 216) with Arial bold 18 in black; in a picture face the light grey
    // (mcol) is not drawn.
    static void timedButtonLook(platform::CB* b);
    // The looks every window gives its buttons by the screen's colour depth,
    // given to every button of the strip.
    void colourDepthLooks();
    virtual QList<platform::CB*> timedButtons() const { return {Command1, Command3}; }
    // Replaces the controls the timed run drives (a display whose strip is
    // built differently).
    void setTimedControls(display::TimedControls controls);
    // The timed keys, press and wheel on the text area.
    void installTimedInput();
    Talent talentWindow() const override;
    // The script's RTF is taken as the run's starter left it.
    bool reReadSource() const override { return false; }
    void layoutControlStrip() override;
    void firstScreen() override;
    display::RunExit runLoop() override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void focusTextArea();

    std::unique_ptr<display::TimedRun> run_;
};

} // namespace variants
