#pragma once
#include <QColor>
#include <QTextCharFormat>
#include <vector>

class QTextDocument;

namespace core {

// Text operations on a whole document that both the editor's paste and the
// script loader apply to text coming in from outside.

// A run of one format inside [start, end) of a document.
struct TextSegment {
    int pos;
    int len;
    QTextCharFormat format;
};
// The fragments (runs of one format) overlapping [start, end), cut to it.
std::vector<TextSegment> textSegments(QTextDocument* doc, int start, int end);

// Replaces every tab of the document by one blank, keeping each character's
// format. Returns the number of tabs replaced.
int tabsToBlanks(QTextDocument* doc);

// On a black screen every black character becomes white, on a white screen
// every white character becomes black; any other screen colour changes
// nothing. Text without a colour of its own counts as black, as RTF's
// automatic colour does. Back colours are never touched. Returns the number
// of characters recoloured.
int normalizeTextColors(QTextDocument* doc, const QColor& screen);

// Puts raised or lowered text (super- and subscript, and text moved up or
// down by an offset), which would not line up in the displays' line
// pictures, back on the base line. Only those
// pieces are touched: a merge over a whole script costs a tenth of its load.
// Returns the number of characters moved.
int toBaseLine(QTextDocument* doc);

} // namespace core
