#pragma once
#include "display/variants/TimedMirroredWindow.h"

namespace variants {

// Form22: the timed display of the editor's script on one mirrored monitor.
class Form22 : public TimedMirroredWindow {
    Q_OBJECT
public:
    explicit Form22(QWidget* parent = nullptr);
};

} // namespace variants
