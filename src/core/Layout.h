#pragma once
#include <QString>
#include <map>
#include <optional>
#include <vector>

namespace core {

// The main window is designed on a 640 x 480 grid. Its controls are placed
// for the primary screen by scaling that grid, each value rounded down on
// its own, or against a control placed before it, so the rounding of one
// control carries into its neighbours. This is the pure computation; Form1
// applies the result to its widgets.

struct LayoutRect {
    double left = 0, top = 0, width = 0, height = 0;
    double right() const { return left + width; }
    double bottom() const { return top + height; }
};

struct LayoutInput {
    double scaleX = 1;          // LayoutScaleX
    double scaleY = 1;          // LayoutScaleY
    double screenWidthPx = 640; // ScreenWidthPx
    // The width of the text "27" in the font size list's font, in pixels.
    int combo2TextWidth = 12;
    // Heights the layout leaves as they are (the frame, the font lists).
    int frame1Height = 2;
    int combo2Height = 21;
};

// Rectangles by control name, in pixels of the window's client area. A
// value of Spelling's top keeps its fraction (6 grid rows are added
// unrounded); the widgets round it when placed.
using LayoutResult = std::map<QString, LayoutRect>;

LayoutResult computeMainWindowLayout(const LayoutInput& in);
// Control names in the order they are placed.
const std::vector<QString>& mainWindowLayoutOrder();

// The font factor: the smaller of the two scales, times the screen's twips
// per pixel of that axis over 15, so text keeps its pixel size at any DPI.
double mainWindowFontFactor(double scaleX, double scaleY, double twipsPerPixelX, double twipsPerPixelY);

// LayoutScaleX and LayoutScaleY for a primary screen of w x h pixels.
double layoutScaleXFor(float w);
double layoutScaleYFor(float h);

} // namespace core
