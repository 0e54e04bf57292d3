#pragma once
#include <QColor>
#include <QPixmap>
#include <QString>

class QLabel;
class QWidget;

namespace platform {
class CB;
}

namespace setup {

// The screen's twips per pixel; the setup dialogs keep their pixel sizes on
// every screen by scaling their twip sizes and font points by t / 15.
int twipsX();
int twipsY();

// A font size scaled for the screen: caption sizes in whole points (halves to
// the even number), label sizes exact.
int captionPoints(double pointsAt15);
double labelPoints(double pointsAt15);

// The look every button of the setup dialogs shares (raised face in the
// system's button colour, black caption, light grey mouse-over frame),
// with its caption size; lowColor gives the look for screens of 8 bits per
// pixel or fewer.
void styleButton(platform::CB* b, const QString& caption, int points, bool focusRect);
void applyLowColorLook(platform::CB* b);
bool lowColorScreen();

// A transparent, left-aligned Arial bold label.
QLabel* makeLabel(QWidget* parent, const QString& text, double points, const QColor& color);

// The light grey backdrop of a setup dialog with its title in large black
// bold letters across the top (the product name with a raised TM first).
QPixmap titledBackdrop(int width, int height, const QString& words, const QRect& titleRect);

// Moves a top-level window to the middle of the screen it is on.
void centreOnScreen(QWidget* w);

// The system colours the dialogs use.
QColor buttonFace();
QColor menuText();
constexpr QRgb kLightGrey = 0xE0E0E0;

} // namespace setup
