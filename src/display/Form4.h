#pragma once
#include "display/DisplayWindow.h"

namespace display {

// The standard prompter display (one display, two displays, two displays
// mirrored; not timed): the display window with the standard layout, and a
// talent window on monitor 2 for the two-display configurations.
class Form4 : public DisplayWindow {
    Q_OBJECT
public:
    explicit Form4(QWidget* parent = nullptr);

protected:
    // A display of another kind on the standard layout (the run order's).
    Form4(int kind, QWidget* parent);
    Talent talentWindow() const override;
};

} // namespace display
