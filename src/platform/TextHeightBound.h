#pragma once
#include <optional>

class QTextDocument;
class QPaintDevice;

namespace platform {

// A height that the document's text, laid out at `width` on `device` (null:
// the screen), cannot exceed, found without laying it out: from the advances
// of its single characters and the line heights of its fonts. Laying out a
// long script shapes every word and takes seconds; this takes a few
// milliseconds a megabyte. The bound is loose (up to about twice the height
// of a text whose lines wrap), never too small.
//
// nullopt when the document holds what the estimate does not cover (tables,
// frames, images, lists, spaced or raised text): only a layout tells then.
std::optional<double> textHeightBound(const QTextDocument& doc, double width, const QPaintDevice* device);

} // namespace platform
