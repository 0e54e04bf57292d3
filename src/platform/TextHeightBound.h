#pragma once
#include <optional>

class QFont;
class QTextDocument;
class QTextOption;
class QPaintDevice;

namespace platform {

// A height that the document's text, laid out at `width` on `device` (null:
// the screen), cannot exceed, found without laying it out: from the advances
// of its single characters and the line heights of its fonts. Laying out a
// long script shapes every word and takes seconds; this takes a few
// milliseconds a megabyte. The bound is loose (up to about twice the height
// of a text whose lines wrap), never too small: a line counts the largest
// ascent plus the largest descent plus the leading of its fonts, each
// rounded up, and margins count at the device's scale.
//
// nullopt when the document holds what the estimate does not cover (tables,
// frames, images, lists, spaced or raised text): only a layout tells then.
std::optional<double> textHeightBound(const QTextDocument& doc, double width, const QPaintDevice* device);

// The height Qt's document layout gives the text at `width` on `device`,
// counted a paragraph at a time without laying the document out: each line
// adds what the layout adds for it (its ascent, descent and leading, rounded
// up, at the paragraph's line height), two neighbouring paragraphs are
// apart by the larger of their facing margins, as the layout sets them, and
// the frame's margins count at the device's scale. So the
// count is never below the laid-out height, and no position in it comes
// near the layout's limits. Counting stops once the height passes `limit`:
// the answer is then at least `limit`, quickly, for a text of any height.
// `defaultFont` and `option` are those of the document the text goes into.
double laidOutHeight(const QTextDocument& doc, double width, const QPaintDevice* device, double limit,
                     const QFont& defaultFont, const QTextOption& option);

} // namespace platform
