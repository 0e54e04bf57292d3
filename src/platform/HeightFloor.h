#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QFont>
#include <QHash>
#include <QString>
#include <QStringView>
#include <QTextFormat>
#include <QVarLengthArray>

#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QTextBlock;

namespace platform {

namespace rtf {
struct ReadOptions;
}

// The least height a text can take laid out for a device of `dpi` (as a
// rich-text control lays its text out at its zoom) with its lines broken at
// `lineWidth` device pixels (infinity: not broken): every paragraph and
// every line break takes at least one line, a line at least the height of
// its font's ascent and descent, and the text of a paragraph at least as
// many lines as the width of its characters fills. Counted while a file is
// read, it tells that a text cannot fit below a height long before the
// whole text is read, decoded, put into a document or laid out; whether a
// text under it fits is left to the measures of the control it goes into.
//
// The width a character adds is half its advance measured alone in the
// font it is set in, and none at all for what may hang at a line's end or
// take no room in a shaped line: blanks and other white space, marks,
// control and format characters (zero-width joiners and spaces, soft
// hyphens, byte order marks), characters outside the font (a fallback font
// of unknown width sets them), and every script whose shaping joins or
// reorders letters (all but Latin, Greek, Cyrillic, Han, kana and the
// common punctuation and digits). So the counted width of a line stays
// below the width its characters take laid out: kerning moves a glyph by
// far less than half its advance, a ligature of these scripts is about as
// wide as its letters, and hinting rounds an advance by at most half a
// pixel (advances under two pixels count none). Qt fills a line up to the
// width unless a single cluster is wider; such a line counts as four of
// the widest characters, more than a ligature holds.
class HeightFloor {
public:
    HeightFloor(int dpi, double limit, double lineWidth = std::numeric_limits<double>::infinity());

    // Adds `lines` lines of `font`. False once the floor has reached the limit.
    bool addLines(const QFont& font, qint64 lines);
    // Adds the next piece of a plain text in UTF-8 or an 8-bit code page
    // (which one is known only at its end: the lesser count of the two
    // holds until the bytes cannot be UTF-8), in `font`: "\r\n", "\n", "\r",
    // U+2028, U+2029 and the frame marks U+FDD0 and U+FDD1 each end a line
    // (the last four only in UTF-8), also across pieces, and the text's
    // last line counts from its first piece on.
    bool addPlainText(QByteArrayView piece, const QFont& font);
    // Counts a script file while it is read, given all of it read so far:
    // its plain text in `font`. A file that starts like RTF is left to the
    // count of its text as it is read into a document (countRtf), unless
    // `asText` takes it as text whatever it holds. False once the floor has
    // reached the limit.
    bool addFileReadSoFar(QByteArrayView soFar, const QFont& font, bool asText);
    // Sets `options` to count the RTF `rtf` while it is read into a document
    // whose default font is `documentFont`: its text a piece at a time, so
    // that a long paragraph stops the reading part-way. A paragraph's format
    // is known only at its end: until then its lines count at the least
    // line spacing and the widest margins anything in `rtf` can give them.
    void countRtf(rtf::ReadOptions& options, QByteArrayView rtf, const QFont& documentFont);
    // Adds a piece of the paragraph being counted, in `format`.
    bool addText(QStringView text, const QTextCharFormat& format, const QFont& documentFont);
    // Ends the paragraph being counted, given the format of its mark and
    // its own format. An empty paragraph takes one line of its mark, or of
    // the text before it where that is less: empty paragraphs that end a
    // script take the format of its last character once loaded.
    bool addParagraph(const QTextCharFormat& mark, const QTextBlockFormat& paragraph, const QFont& documentFont);
    // Adds a paragraph as it stands in a document whose default font is
    // `documentFont`.
    bool addParagraph(const QTextBlock& block, const QFont& documentFont);

    bool reached() const { return height() >= limit_; }
    double height() const;
    // The least height of a line of `font` on the device.
    double lineFloor(const QFont& font);

private:
    struct FontMeasure;
    // What a character format gives: its font's measures (null: its
    // characters add no width) and its line's floor.
    struct FormatMeasure {
        FontMeasure* font = nullptr;
        double line = 0;
    };
    // One reading of a plain text's bytes: the lines of its ended parts and
    // the width of the part being read.
    struct PlainReading {
        double lines = 0;
        double width = 0;
        void endLine(double room);
        double total(double room) const;
    };

    FontMeasure& fontMeasure(const QFont& font);
    const FormatMeasure& formatMeasure(const QTextCharFormat& format, const QFont& documentFont);
    double least(FontMeasure& font, char32_t c);
    // The width a line holds at most, given the most a paragraph's margins
    // widen it.
    double room(double widening) const;
    void utf8Character(char32_t c);
    double plainHeight() const;
    // The paragraph being counted at `lineHeight` (the paragraph's line
    // spacing) and lines widened by `widening`.
    template <class LineHeight> double paragraphHeight(const LineHeight& lineHeight, double widening) const;
    void notUtf8();

    int dpi_;
    double limit_;
    double lineWidth_;
    double scale_; // lengths in a document to device pixels, as the layout scales them
    double height_ = 0;
    double widest_ = 0; // the largest width a character adds

    QHash<QString, std::shared_ptr<FontMeasure>> fonts_; // by QFont::key()
    // The formats measured last, in a document of this default font.
    static constexpr qsizetype kKnownFormats = 8;
    std::vector<std::pair<QTextCharFormat, FormatMeasure>> formats_;
    QFont formatsFont_;

    // Plain text.
    FontMeasure* plainFont_ = nullptr;
    double plainLine_ = 0;
    bool plainStarted_ = false;
    bool pendingCr_ = false;
    PlainReading utf8_, cp1252_;
    bool maybeUtf8_ = true;
    QByteArray plainStart_; // the first bytes, for a byte order mark
    int utf8Need_ = 0;      // continuation bytes still to come
    char32_t utf8Char_ = 0;
    char32_t utf8Least_ = 0;    // the least code point its length may stand for
    int fileIsText_ = -1;       // addFileReadSoFar: -1 until the file's first characters are in
    qsizetype fileCounted_ = 0; // addFileReadSoFar: the bytes counted so far

    // The paragraph being counted: the widths its characters add by their
    // line's floor (a few floors, the rest under the least of them), its
    // first line's floor and its line breaks.
    QVarLengthArray<std::pair<double, double>, 4> paragraphWidths_; // line floor, width
    double paragraphFirstLine_ = -1;
    qint64 paragraphBreaks_ = 0;
    bool paragraphEndsInBreak_ = false;
    qint64 paragraphChars_ = 0;
    static constexpr qint64 kShortParagraph = 256;
    std::optional<QTextCharFormat> lastText_; // the format of the last character, in a document of this font
    QFont lastTextFont_;
    double emptyParagraphsHeld_ = 0; // what the empty paragraphs since it count less while they end the text
    // While a paragraph is read: its least line spacing, fixed (in
    // document lengths) and proportional, and how much its margins widen it.
    double leastFixedLine_ = 0;
    double leastLineFactor_ = 0;
    double mostWidening_ = std::numeric_limits<double>::infinity();
};

} // namespace platform
