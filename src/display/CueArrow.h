#pragma once
#include <QImage>

namespace display {

// The cue arrow: a bevelled grey triangle 37 pixels wide and 74 rows tall
// with its tip at (37, top + 37), drawn into the arrow strip at height `top`.
// The strip is cleared to `back` first.
void drawCueArrow(QImage& strip, int top, QRgb back);

} // namespace display
