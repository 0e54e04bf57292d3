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

// Whether white text reads better than black on the page: by the contrast
// ratio of the page's relative luminance to white's and to black's (sRGB).
// Mid-green, olive and teal take black text; navy, maroon and dark grey
// take white.
bool isDarkPage(const QColor& page);

// The colour rule of a script that comes in from a file, against the
// editor's page: on a page where white reads better than black, black (and
// automatic) text becomes white, as on a black page; on a white page white
// text becomes black; on any other page nothing changes. A script saved on
// a dark page had its white text written black for paper and comes back
// readable on the page it was written on. Returns the characters recoloured.
int normalizeLoadedTextColors(QTextDocument* doc, const QColor& page);

// Puts raised or lowered text (super- and subscript, and text moved up or
// down by an offset), which would not line up in the displays' line
// pictures, back on the base line. Only those
// pieces are touched: a merge over a whole script costs a tenth of its load.
// Returns the number of characters moved.
int toBaseLine(QTextDocument* doc);

} // namespace core
