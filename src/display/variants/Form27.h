#pragma once
#include "display/variants/RunOrderSource.h"
#include "display/variants/TimedDisplayWindow.h"

namespace variants {

// Form27: the timed display of a run order. Form21 on the run order's joined
// text (MainBox), with the run-order window hidden for the run; the run
// order shows its window again once the run has returned.
class Form27 : public OnRunOrder<TimedDisplayWindow> {
    Q_OBJECT
public:
    explicit Form27(QWidget* parent = nullptr);
};

} // namespace variants
