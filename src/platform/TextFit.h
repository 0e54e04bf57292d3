#pragma once
#include <QRect>
#include <QSize>

class QAbstractButton;
class QLabel;

namespace platform {

// Whether a control shows its whole text in its own font.

// The room a label gives its text, and the size its text takes there (laid
// out as the label lays it out: wrapped to the room's width when it wraps).
QRect labelTextRoom(const QLabel* label);
QSize labelTextSize(const QLabel* label);
bool labelTextFits(const QLabel* label);
// Sets the label's font size to `points`, or to the largest smaller size
// (down to a readable minimum) at which its text fits.
void fitLabelFont(QLabel* label, double points);

// The room a check box or option button gives its text beside its
// indicator, and whether the text fits there.
QRect buttonTextRoom(const QAbstractButton* button);
bool buttonTextFits(const QAbstractButton* button);

} // namespace platform
