#pragma once
#include <QByteArrayView>
#include <QFont>
#include <QHash>
#include <QString>
#include <QTextFormat>

#include <functional>

class QTextBlock;

namespace platform {

// The least height a text can take laid out for a device of `dpi` (as a
// rich-text control lays its text out at its zoom): every paragraph
// takes at least one line, and a line at least the height of its font's
// ascent and descent. Counted while a file is read, it tells that a text
// cannot fit below a height long before the whole text is read, decoded,
// put into a document or laid out; whether a text under it fits is left to
// the measures of the control it goes into.
class HeightFloor {
public:
    HeightFloor(int dpi, double limit);

    // Adds `lines` lines of `font`. False once the floor has reached the limit.
    bool addLines(const QFont& font, qint64 lines);
    // Adds the next piece of a plain text in UTF-8 or an 8-bit code page, in
    // `font`: "\r\n", "\n" and "\r" each end a line, also across pieces, and
    // the text's last line counts from its first piece on.
    bool addPlainText(QByteArrayView piece, const QFont& font);
    // Counts a script file while it is read, given all of it read so far:
    // its plain text in `font`, a line break at a time. A file that starts
    // like RTF is left to the count of its paragraphs as it is read into a
    // document (readRtfParagraphs), unless `asText` takes it as text
    // whatever it holds. False once the floor has reached the limit.
    bool addFileReadSoFar(QByteArrayView soFar, const QFont& font, bool asText);
    // The paragraph count for the RTF reader's goOn, in a document whose
    // default font is `documentFont`.
    std::function<bool(const QTextCharFormat&, const QTextBlockFormat&)> readRtfParagraphs(const QFont& documentFont);
    // Adds a paragraph as it stands in a document whose default font is
    // `documentFont`: one line of the font its text starts in (of its mark
    // when it is empty), at the paragraph's line height where that is less.
    bool addParagraph(const QTextBlock& block, const QFont& documentFont);
    // The same for a paragraph given by the format its text starts in (of
    // its mark when it is empty) and its own format.
    bool addParagraph(const QTextCharFormat& first, const QTextBlockFormat& paragraph, const QFont& documentFont);

    bool reached() const { return height_ >= limit_; }
    double height() const { return height_; }
    // The least height of a line of `font` on the device.
    double lineFloor(const QFont& font);

private:
    int dpi_;
    double limit_;
    double height_ = 0;
    bool plainStarted_ = false;
    bool pendingCr_ = false;
    int fileIsText_ = -1;           // addFileReadSoFar: -1 until the file's first characters are in
    qsizetype fileCounted_ = 0;     // addFileReadSoFar: the bytes counted so far
    QHash<QString, double> floors_; // by QFont::key()
    QTextCharFormat lastFormat_;    // the format last measured, and its line
    QFont lastDocumentFont_;
    double lastFormatLine_ = 0;
};

} // namespace platform
