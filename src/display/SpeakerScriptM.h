#pragma once
#include "display/TalentWindow.h"

namespace display {

// The talent window whose text reads mirrored left to right (two displays,
// mirrored), for a beam-splitter glass.
class SpeakerScriptM : public TalentWindow {
    Q_OBJECT
public:
    explicit SpeakerScriptM(QWidget* parent = nullptr) : TalentWindow(true, parent) {}
};

} // namespace display
