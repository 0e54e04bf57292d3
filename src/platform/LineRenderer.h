#pragma once
#include <QColor>
#include <QImage>
#include <Qt>

class QTextDocument;

namespace platform {

// How one line of a rich-text document is drawn into a line picture.
struct LineRenderOptions {
    int width = 0;         // the picture width the line is aligned in (0: image width)
    int y = 0;             // top of the line in the image
    int minLineHeight = 0; // "at least" line height in pixels (0: the natural height)
    // Alignment: -1 keeps the paragraph's own; otherwise Qt::AlignLeft,
    // Qt::AlignHCenter or Qt::AlignRight. A justified line is drawn as a
    // left-aligned one: drawn alone it is its paragraph's last line, which
    // justification never stretches, and stretched to the picture's width
    // (the screen's) it would run past the narrower text area that the
    // display cuts out of the picture from x = 0.
    int alignment = -1;
    // Extra height from minLineHeight goes above the text (the text sits on
    // the bottom of the line box), as an "at least" spacing does.
    bool extraSpaceAbove = true;
    // Carry the last character's back colour on to the right edge.
    bool extendBackColor = false;
    // Logical resolution for point sizes (96: 12 pt = 16 px).
    int dpi = 96;
    // Characters removed from the text before drawing (e.g. marks); empty: none.
    QString strip;
    // Smooth the glyphs' edges. Off, every pixel is either the text colour
    // or left as it was: the crisp text of a run with font smoothing off.
    bool smoothText = true;
};

// Result of drawing a line.
struct LineRenderResult {
    int textWidth = 0; // natural width of the laid-out text
    int height = 0;    // height of the line box drawn
    int x = 0;         // x where the text starts
};

// Draws characters [start, start+length) of the document as one unwrapped
// line (paragraph breaks inside the range become spaces), with fonts, text
// colours and back colours, aligned within options.width, into the image at
// options.y. Nothing outside the line box is touched; the caller clears it.
// Fonts are cached between calls, so drawing line after line is cheap.
class LineRenderer {
public:
    LineRenderer();
    ~LineRenderer();
    LineRenderer(const LineRenderer&) = delete;
    LineRenderer& operator=(const LineRenderer&) = delete;

    LineRenderResult render(QImage& image, const QTextDocument* doc, int start, int length,
                            const LineRenderOptions& options);

private:
    struct Impl;
    Impl* d;
};

} // namespace platform
