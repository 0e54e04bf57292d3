#include "platform/HeightFloor.h"

#include <QFontMetricsF>
#include "platform/DpiDevice.h"
#include "platform/rtf/RtfReader.h"
#include <QTextBlock>
#include <QTextFragment>

#include <algorithm>
#include <cstring>

namespace platform {

HeightFloor::HeightFloor(int dpi, double limit) : dpi_(dpi), limit_(limit) {}

double HeightFloor::lineFloor(const QFont& font)
{
    const QString key = font.key();
    const auto it = floors_.constFind(key);
    if (it != floors_.constEnd())
        return *it;
    // Qt's layout gives a line the largest ascent and descent of what it
    // holds; a font that lacks a character only makes its line taller.
    DpiDevice device(dpi_);
    const QFontMetricsF fm(font, &device);
    const double line = std::max(0.0, fm.ascent() + fm.descent());
    floors_.insert(key, line);
    return line;
}

bool HeightFloor::addLines(const QFont& font, qint64 lines)
{
    if (lines > 0)
        height_ += double(lines) * lineFloor(font);
    return !reached();
}

bool HeightFloor::addPlainText(QByteArrayView piece, const QFont& font)
{
    qint64 breaks = 0;
    const char* p = piece.data();
    const char* const end = p + piece.size();
    if (!plainStarted_) {
        plainStarted_ = true;
        ++breaks; // the text's last line, which no break ends
    }
    if (pendingCr_ && p < end && *p == '\n')
        ++p; // the "\n" of a "\r\n" split between pieces
    pendingCr_ = false;
    // Both encodings keep "\r" and "\n" as the single bytes they are.
    while (p < end) {
        const void* nl = std::memchr(p, '\n', size_t(end - p));
        const char* stop = nl ? static_cast<const char*>(nl) : end;
        for (const char* cr = p; cr < stop; ++cr) {
            cr = static_cast<const char*>(std::memchr(cr, '\r', size_t(stop - cr)));
            if (!cr)
                break;
            if (cr + 1 == end) {
                ++breaks; // a "\n" that follows in the next piece is part of it
                pendingCr_ = true;
            } else if (cr[1] != '\n') {
                ++breaks; // a "\r" of its own
            }
        }
        if (!nl)
            break;
        ++breaks;
        p = stop + 1;
    }
    return addLines(font, breaks);
}

bool HeightFloor::addFileReadSoFar(QByteArrayView soFar, const QFont& font, bool asText)
{
    if (fileIsText_ < 0) {
        const int rich = asText ? 0 : rtf::startsLikeRtf(soFar);
        if (rich < 0)
            return true;
        fileIsText_ = 1 - rich;
    }
    if (!fileIsText_)
        return true;
    const bool goOn = addPlainText(soFar.sliced(fileCounted_), font);
    fileCounted_ = soFar.size();
    return goOn;
}

std::function<bool(const QTextCharFormat&, const QTextBlockFormat&)>
HeightFloor::readRtfParagraphs(const QFont& documentFont)
{
    return [this, documentFont](const QTextCharFormat& first, const QTextBlockFormat& paragraph) {
        return addParagraph(first, paragraph, documentFont);
    };
}

bool HeightFloor::addParagraph(const QTextBlock& block, const QFont& documentFont)
{
    const QTextBlock::iterator first = block.begin();
    return addParagraph(first.atEnd() ? block.charFormat() : first.fragment().charFormat(), block.blockFormat(),
                        documentFont);
}

bool HeightFloor::addParagraph(const QTextCharFormat& first, const QTextBlockFormat& paragraph,
                               const QFont& documentFont)
{
    // Paragraph after paragraph mostly starts in one format: it is measured
    // once.
    if (!(first == lastFormat_) || lastDocumentFont_ != documentFont) {
        // Raised and lowered text is set in a smaller font than its own.
        const bool shifted = first.verticalAlignment() != QTextCharFormat::AlignNormal || first.baselineOffset() != 0;
        lastFormatLine_ = shifted ? 0 : lineFloor(first.font().resolve(documentFont));
        lastFormat_ = first;
        lastDocumentFont_ = documentFont;
    }
    double h = lastFormatLine_;
    if (paragraph.lineHeightType() != QTextBlockFormat::SingleHeight)
        h = std::clamp(paragraph.lineHeight(h, dpi_ / 96.0), 0.0, h);
    height_ += h;
    return !reached();
}

} // namespace platform
