#pragma once
#include "display/variants/TimedDisplayWindow.h"

namespace variants {

// Form21: the timed display of the editor's script (one display, or two with
// a plain or mirrored talent window on monitor 2).
class Form21 : public TimedDisplayWindow {
    Q_OBJECT
public:
    explicit Form21(QWidget* parent = nullptr);
};

} // namespace variants
