#pragma once
#include "display/DisplayEngine.h"
#include "platform/Forms.h"
#include <QWidget>

namespace platform {
class CB;
}

namespace display {

// The standard prompter display (one display, two displays, two displays
// mirrored; not timed). Its load carries out one whole prompter run:
// set-up, preparation, placement, first screen, the run loop, and the end
// of the run. A text-size change inside the run loops back to the
// preparation.
class Form4 : public QWidget, public platform::FormBase {
    Q_OBJECT
public:
    explicit Form4(QWidget* parent = nullptr);
    ~Form4() override;

    void formLoad() override;

    DisplayEngine engine;
    platform::CB* Command3 = nullptr;

    // ---- the stages of the run (public so each can be driven alone) ----
    // Set-up and layout. False when monitor 2 is missing for a two-display
    // configuration (the message was shown; go to the end of the run).
    bool SetUp();
    // Font fit, the scaled copy into rtb2 and the preparation window.
    void PreparationPass();
    // Placement, talent layout and the start line (every pass).
    void Placement();
    // Clocks, the bookmark question, StopLine, cursor and talent release,
    // return to the editor.
    void EndOfRun();

    // The line count, fitted size and width ratio of the last pass.
    double WidthRatio = 0;

    // Where the text area would go for the given monitor sizes (W1 x H1 is
    // monitor 1, W2 x H2 monitor 2); also used by the set-up itself.
    QRect textAreaRect(int W1, int H1, int W2, int H2) const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void buildControls();
    void layoutControlBar();
    void drawIndicators();
    void placeTalentLayout();
    platform::RichTextBox* editorRtb1() const;
    QWidget* editorWindow() const;
    int configuration() const;

    int W1_ = 0, H1_ = 0, W2_ = 0, H2_ = 0;
    bool windowShown_ = false;
};

} // namespace display
