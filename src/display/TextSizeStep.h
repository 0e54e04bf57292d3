#pragma once

class QTextDocument;

namespace platform {
class RichTextBox;
}

namespace display {

// One text-size step over a whole document: every character one point
// larger (delta > 0, at most 100) or smaller (at least 5), from its size
// brought to a whole number (halves to even). One edit.
void stepFontSizes(QTextDocument& doc, int delta);

// Whether the script in `rtb` can take one text-size step of `delta` and
// still be laid out by the control (at its width and zoom) and prepared
// whole by a display. Asked of a changed copy, before anything is applied:
// laying out a text past the limits makes Qt's layout loop for ever or its
// positions wrap. A cheap bound answers far from the limits; only near them
// is the copy's height counted line by line.
bool textSizeStepFits(const platform::RichTextBox& rtb, int delta);

} // namespace display
