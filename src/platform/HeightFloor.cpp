#include "platform/HeightFloor.h"

#include "platform/DpiDevice.h"
#include "platform/rtf/RtfReader.h"

#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextFragment>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace platform {

namespace {

// Windows-1252 0x80..0x9F; the rest of the code page is Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Whether a character surely takes room of its own in a shaped line (see
// the class note): not white space, a mark, a control or format character,
// nor a letter of a script whose shaping joins letters.
bool takesRoom(char32_t c)
{
    if (c > 0xFFFF || QChar::isSpace(c))
        return false;
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned: return false;
    default: break;
    }
    switch (QChar::script(c)) {
    case QChar::Script_Common:
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana: return true;
    default: return false;
    }
}

bool isLineBreak(char32_t c)
{
    return c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == 0xFDD0 || c == 0xFDD1;
}

// The least line spacing and the widest margins any paragraph of an RTF
// text can get: its \sl, \li, \ri and \fi words, wherever they stand.
struct RtfExtremes {
    double fixedLine = std::numeric_limits<double>::infinity(); // in document lengths
    double lineFactor = 1;
    double widening = 0;
};

RtfExtremes rtfExtremes(QByteArrayView rtf)
{
    RtfExtremes out;
    int least[3] = {0, 0, 0}; // \li, \ri, \fi
    const char* p = rtf.data();
    const char* const end = p + rtf.size();
    while (p < end) {
        const void* slash = std::memchr(p, '\\', size_t(end - p));
        if (!slash)
            break;
        const char* w = static_cast<const char*>(slash) + 1;
        const char* q = w;
        while (q < end && *q >= 'a' && *q <= 'z')
            ++q;
        p = q;
        if (q - w != 2)
            continue;
        const bool negative = q < end && *q == '-';
        if (negative)
            ++q;
        long long v = 0;
        while (q < end && *q >= '0' && *q <= '9' && v < 1'000'000)
            v = v * 10 + (*q++ - '0');
        const int value = int(std::min<long long>(v, 31680)) * (negative ? -1 : 1);
        const QByteArrayView word(w, 2);
        if (word == "sl") {
            if (value < 0)
                out.fixedLine = std::min(out.fixedLine, -value / 15.0);
            else if (value > 0)
                out.lineFactor = std::min(out.lineFactor, value / 240.0);
        } else if (word == "li") {
            least[0] = std::min(least[0], value);
        } else if (word == "ri") {
            least[1] = std::min(least[1], value);
        } else if (word == "fi") {
            least[2] = std::min(least[2], value);
        }
    }
    out.widening = -(least[0] + least[1] + least[2]) / 15.0;
    return out;
}

} // namespace

// A font's line and the widths its characters add, each measured once.
struct HeightFloor::FontMeasure {
    FontMeasure(const QFont& font, int dpi) : device(dpi), fm(font, &device)
    {
        // Qt's layout gives a line the largest ascent and descent of what it
        // holds; a font that lacks a character only makes its line taller.
        line = std::max(0.0, fm.ascent() + fm.descent());
        latin.fill(-1);
    }
    // Characters are measured as they come, ASCII all at once for a plain
    // text.
    void measureAscii()
    {
        for (int c = 0; c < 128; ++c) {
            latin[size_t(c)] = measure(char32_t(c));
            latin64[size_t(c)] = quint32(std::floor(latin[size_t(c)] * 64));
            widest = std::max(widest, double(latin[size_t(c)]));
        }
        asciiMeasured = true;
    }
    float measure(char32_t c) const
    {
        if (!takesRoom(c) || !fm.inFontUcs4(uint(c)))
            return 0;
        const double advance = fm.horizontalAdvance(QChar(char16_t(c)));
        return advance < 2 ? 0.0f : float(advance / 2);
    }
    DpiDevice device;
    QFontMetricsF fm;
    double line = 0;
    double widest = 0;                  // the largest width measured
    std::array<float, 256> latin{};     // U+0000..U+00FF; -1: not measured yet
    std::array<quint32, 128> latin64{}; // ASCII in 1/64 pixels, rounded down, once measureAscii() ran
    bool asciiMeasured = false;
    std::unordered_map<char32_t, float> other;
};

HeightFloor::HeightFloor(int dpi, double limit, double lineWidth)
    : dpi_(dpi), limit_(limit), lineWidth_(lineWidth > 0 ? lineWidth : std::numeric_limits<double>::infinity()),
      scale_(layoutLengthScale(dpi))
{
}

HeightFloor::FontMeasure& HeightFloor::fontMeasure(const QFont& font)
{
    std::shared_ptr<FontMeasure>& m = fonts_[font.key()];
    if (!m)
        m = std::make_shared<FontMeasure>(font, dpi_);
    // A copy of this floor shares the measures: the widest counts here too.
    widest_ = std::max(widest_, m->widest);
    return *m;
}

double HeightFloor::least(FontMeasure& font, char32_t c)
{
    if (c < 256) {
        float& w = font.latin[c];
        if (w < 0) {
            w = font.measure(c);
            font.widest = std::max(font.widest, double(w));
        }
        widest_ = std::max(widest_, double(w));
        return w;
    }
    auto it = font.other.find(c);
    if (it == font.other.end()) {
        it = font.other.emplace(c, font.measure(c)).first;
        font.widest = std::max(font.widest, double(it->second));
    }
    widest_ = std::max(widest_, double(it->second));
    return it->second;
}

double HeightFloor::lineFloor(const QFont& font) { return fontMeasure(font).line; }

double HeightFloor::room(double widening) const { return std::max(lineWidth_ + widening * scale_, 4 * widest_); }

bool HeightFloor::addLines(const QFont& font, qint64 lines)
{
    if (lines > 0)
        height_ += double(lines) * lineFloor(font);
    return !reached();
}

double HeightFloor::height() const
{
    double h = height_ + plainHeight();
    if (paragraphFirstLine_ >= 0) {
        // The paragraph's own spacing comes at its end: meanwhile the least
        // any paragraph of the text can have.
        const double fixed = leastFixedLine_ * scale_;
        const double factor = leastLineFactor_;
        h += paragraphHeight([&](double line) { return std::min({line, fixed, factor * line}); }, mostWidening_);
    }
    return h;
}

// ---- plain text

void HeightFloor::PlainReading::endLine(double room)
{
    lines += std::max(1.0, std::ceil(width / room));
    width = 0;
}

double HeightFloor::PlainReading::total(double room) const { return lines + std::max(1.0, std::ceil(width / room)); }

double HeightFloor::plainHeight() const
{
    if (!plainStarted_)
        return 0;
    const double r = room(0);
    const double lines = maybeUtf8_ ? std::min(utf8_.total(r), cp1252_.total(r)) : cp1252_.total(r);
    return lines * plainLine_;
}

void HeightFloor::notUtf8()
{
    utf8Need_ = 0;
    // With a byte order mark the text is still read as UTF-8, what is not
    // UTF-8 in it as replacement characters (which add no width here).
    if (!plainStart_.startsWith("\xEF\xBB\xBF"))
        maybeUtf8_ = false;
}

void HeightFloor::utf8Character(char32_t c)
{
    if (isLineBreak(c))
        utf8_.endLine(room(0));
    else
        utf8_.width += least(*plainFont_, c);
}

bool HeightFloor::addPlainText(QByteArrayView piece, const QFont& font)
{
    FontMeasure& measure = fontMeasure(font);
    plainFont_ = &measure;
    plainLine_ = measure.line;
    plainStarted_ = true; // the text's last line, which no break ends
    if (plainStart_.size() < 3)
        plainStart_ += piece.first(std::min<qsizetype>(piece.size(), 3 - plainStart_.size()));
    const auto* p = reinterpret_cast<const unsigned char*>(piece.data());
    const auto* const end = p + piece.size();
    if (pendingCr_ && p < end && *p == '\n')
        ++p; // the "\n" of a "\r\n" split between pieces
    pendingCr_ = false;
    if (!measure.asciiMeasured)
        measure.measureAscii();
    widest_ = std::max(widest_, measure.widest);
    const float* latin = measure.latin.data();
    double r = room(0);
    // Both readings keep "\r" and "\n" as the single bytes they are, and
    // agree on the other bytes below 0x80.
    for (; p < end; ++p) {
        // Most bytes are printable ASCII: their widths, in 1/64 pixels
        // rounded down, are added up in integers.
        if (*p > '\r' && *p < 0x80) {
            if (utf8Need_ > 0)
                notUtf8();
            quint64 sum = 0;
            for (; p<end&& * p> '\r' && *p < 0x80; ++p)
                sum += measure.latin64[*p];
            utf8_.width += sum / 64.0;
            cp1252_.width += sum / 64.0;
            if (p == end)
                break;
        }
        const unsigned char b = *p;
        if (b < 0x80) {
            if (utf8Need_ > 0)
                notUtf8();
            if (b == '\n' || b == '\r') {
                if (b == '\r') {
                    if (p + 1 == end)
                        pendingCr_ = true; // a "\n" that follows in the next piece is part of it
                    else if (p[1] == '\n')
                        ++p;
                }
                utf8_.endLine(r);
                cp1252_.endLine(r);
                continue;
            }
            const float w = latin[b];
            utf8_.width += w;
            cp1252_.width += w;
            continue;
        }
        cp1252_.width += least(measure, b < 0xA0 ? char32_t(kCp1252High[b - 0x80]) : char32_t(b));
        r = room(0);
        if (!maybeUtf8_)
            continue;
        if (utf8Need_ > 0 && (b & 0xC0) == 0x80) {
            utf8Char_ = (utf8Char_ << 6) | (b & 0x3F);
            if (--utf8Need_ == 0) {
                // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
                const char32_t c = utf8Char_;
                if (c < utf8Least_ || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
                    notUtf8();
                else
                    utf8Character(c);
            }
            continue;
        }
        if (utf8Need_ > 0)
            notUtf8();
        if (b >= 0xC2 && b <= 0xDF) {
            utf8Need_ = 1;
            utf8Char_ = b & 0x1F;
            utf8Least_ = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            utf8Need_ = 2;
            utf8Char_ = b & 0x0F;
            utf8Least_ = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            utf8Need_ = 3;
            utf8Char_ = b & 0x07;
            utf8Least_ = 0x10000;
        } else {
            notUtf8();
        }
    }
    return !reached();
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

// ---- paragraphs

void HeightFloor::countRtf(rtf::ReadOptions& options, QByteArrayView rtf, const QFont& documentFont)
{
    const RtfExtremes e = rtfExtremes(rtf);
    leastFixedLine_ = e.fixedLine;
    leastLineFactor_ = e.lineFactor;
    mostWidening_ = e.widening;
    options.goOnText = [this, documentFont](QStringView text, const QTextCharFormat& format) {
        return addText(text, format, documentFont);
    };
    options.goOn = [this, documentFont](const QTextCharFormat& mark, const QTextBlockFormat& paragraph) {
        return addParagraph(mark, paragraph, documentFont);
    };
}

const HeightFloor::FormatMeasure& HeightFloor::formatMeasure(const QTextCharFormat& format, const QFont& documentFont)
{
    // Run after run comes in one of a few formats: each is measured once.
    if (documentFont != formatsFont_) {
        formats_.clear();
        formatsFont_ = documentFont;
    }
    for (const auto& [known, measure] : formats_)
        if (known == format)
            return measure;
    FontMeasure& font = fontMeasure(format.font().resolve(documentFont));
    // Raised and lowered text is set in a smaller font than its own; spaced,
    // stretched and capitalised text is wider or narrower than its letters.
    const bool shifted = format.verticalAlignment() != QTextCharFormat::AlignNormal || format.baselineOffset() != 0;
    const QFont f = format.font();
    // (A spacing of 0 per cent is none.)
    const double spacing = f.letterSpacing();
    const bool reshaped =
        f.capitalization() != QFont::MixedCase || (f.stretch() != 0 && f.stretch() != 100) ||
        (f.letterSpacingType() == QFont::PercentageSpacing ? spacing > 0 && spacing < 100 : spacing < 0);
    FormatMeasure m;
    m.line = shifted ? 0 : font.line;
    m.font = shifted || reshaped ? nullptr : &font;
    if (qsizetype(formats_.size()) == kKnownFormats)
        formats_.erase(formats_.begin());
    formats_.emplace_back(format, m);
    return formats_.back().second;
}

bool HeightFloor::addText(QStringView text, const QTextCharFormat& format, const QFont& documentFont)
{
    if (text.isEmpty())
        return !reached();
    lastText_ = format;
    lastTextFont_ = documentFont;
    const bool first = paragraphFirstLine_ < 0;
    paragraphChars_ += text.size();
    // The widths of a short paragraph's start are left out (a lesser count,
    // and a quick one): most paragraphs are short. Once a piece is counted,
    // the rest of its paragraph is too, so that each line after its first
    // break holds counted text only.
    if (!first && paragraphWidths_.isEmpty() && paragraphChars_ <= kShortParagraph &&
        !text.contains(QChar::LineSeparator)) {
        paragraphEndsInBreak_ = false;
        return !reached();
    }
    const FormatMeasure m = formatMeasure(format, documentFont);
    if (first) {
        paragraphFirstLine_ = m.line;
        // The empty paragraphs before this one do not end the text.
        height_ += emptyParagraphsHeld_;
        emptyParagraphsHeld_ = 0;
        if (paragraphChars_ <= kShortParagraph && !text.contains(QChar::LineSeparator)) {
            paragraphEndsInBreak_ = false;
            return !reached();
        }
    }
    double width = 0;
    for (const QChar c : text) {
        if (c == QChar::LineSeparator) {
            ++paragraphBreaks_;
            paragraphEndsInBreak_ = true;
            continue;
        }
        paragraphEndsInBreak_ = false;
        if (m.font)
            width += least(*m.font, c.unicode());
    }
    auto it = std::find_if(paragraphWidths_.begin(), paragraphWidths_.end(),
                           [&](const auto& w) { return w.first == m.line; });
    if (it == paragraphWidths_.end() && paragraphWidths_.size() >= 8)
        // Width counted under a lower line than its own only counts less.
        it = std::min_element(paragraphWidths_.begin(), paragraphWidths_.end());
    if (it == paragraphWidths_.end())
        paragraphWidths_.append({m.line, width});
    else
        it->second += width;
    return !reached();
}

template <class LineHeight> double HeightFloor::paragraphHeight(const LineHeight& lineHeight, double widening) const
{
    // Each line holds characters no wider together than the room, and is as
    // tall as the tallest of them: the widths, each by its line, add up to
    // no more than the lines' heights. Each line break ends a line at
    // least as tall as the least of the paragraph's lines.
    const double r = room(widening);
    double filled = 0;
    double lowest = paragraphFirstLine_;
    for (const auto& [line, width] : paragraphWidths_) {
        filled += lineHeight(line) * width / r;
        lowest = std::min(lowest, line);
    }
    const double broken = double(paragraphBreaks_ + (paragraphEndsInBreak_ ? 0 : 1)) * lineHeight(lowest);
    return std::max({lineHeight(paragraphFirstLine_), filled, broken});
}

bool HeightFloor::addParagraph(const QTextCharFormat& mark, const QTextBlockFormat& paragraph,
                               const QFont& documentFont)
{
    auto lineHeight = [&](double line) {
        if (paragraph.lineHeightType() == QTextBlockFormat::SingleHeight)
            return line;
        return std::clamp(paragraph.lineHeight(line, scale_), 0.0, line);
    };
    if (paragraphFirstLine_ < 0) {
        // Where it ends the text, it counts at the lesser line until text
        // follows.
        const double line = lineHeight(formatMeasure(mark, documentFont).line);
        const double atEnd =
            lastText_ ? std::min(line, lineHeight(formatMeasure(*lastText_, lastTextFont_).line)) : line;
        height_ += atEnd;
        emptyParagraphsHeld_ += line - atEnd;
    } else {
        // Negative margins and a hanging first line widen the lines.
        const double widening = std::max(0.0, -paragraph.leftMargin()) + std::max(0.0, -paragraph.rightMargin()) +
                                std::max(0.0, -paragraph.textIndent());
        height_ += paragraphHeight(lineHeight,
                                   paragraph.nonBreakableLines() ? std::numeric_limits<double>::infinity() : widening);
    }
    paragraphWidths_.clear();
    paragraphChars_ = 0;
    paragraphFirstLine_ = -1;
    paragraphBreaks_ = 0;
    paragraphEndsInBreak_ = false;
    return !reached();
}

bool HeightFloor::addParagraph(const QTextBlock& block, const QFont& documentFont)
{
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (f.isValid())
            addText(f.text(), f.charFormat(), documentFont);
    }
    return addParagraph(block.charFormat(), block.blockFormat(), documentFont);
}

} // namespace platform
