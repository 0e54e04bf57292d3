#pragma once
#include "display/variants/RunOrderSource.h"
#include "display/variants/TimedMirroredWindow.h"

namespace variants {

// Form28: the timed mirrored display of a run order, Form22 on the run
// order's joined text, with the Exit button's colour type 1.
class Form28 : public OnRunOrder<TimedMirroredWindow> {
    Q_OBJECT
public:
    explicit Form28(QWidget* parent = nullptr);
};

} // namespace variants
