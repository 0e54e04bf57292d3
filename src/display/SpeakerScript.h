#pragma once
#include "display/TalentWindow.h"

namespace display {

// The plain talent window (two displays).
class SpeakerScript : public TalentWindow {
    Q_OBJECT
public:
    explicit SpeakerScript(QWidget* parent = nullptr) : TalentWindow(false, parent) {}
};

} // namespace display
