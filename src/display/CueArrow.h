#pragma once
#include <QImage>

namespace display {

// The cue arrow: a bevelled grey triangle 37 pixels wide and 74 rows tall
// with its tip at (37, top + 37), drawn into the arrow strip at height `top`.
// Mirrored, the tip is at (0, top + 37), pointing left at a text on the
// strip's left. The strip is cleared to `back` first.
void drawCueArrow(QImage& strip, int top, QRgb back, bool mirrored = false);

} // namespace display
