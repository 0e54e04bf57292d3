#include "platform/TextHeightBound.h"

#include "platform/DpiDevice.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QHash>
#include <QVarLengthArray>
#include <QPaintDevice>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <unordered_map>

namespace platform {

namespace {

// Shaping moves glyphs by kerning and joins or splits them; a character's
// advance of its own is close to, not exactly, its share of a shaped word.
constexpr double kAdvanceSlack = 1.25;

// What one character format contributes: the advances of single characters
// in its font and the height of a line of it.
class FontInfo {
public:
    FontInfo(const QFont& font, const QPaintDevice* device)
        : fm_(device ? QFontMetricsF(font, device) : QFontMetricsF(font))
    {
        ascent_ = fm_.ascent();
        descent_ = fm_.descent();
        leading_ = std::max(0.0, fm_.leading());
        // A character missing from the font comes from a fallback font whose
        // size is not known here: at most twice the font's own line.
        fallbackLine_ = 2 * std::ceil(ascent_ + descent_ + leading_);
        fallbackAdvance_ = fallbackLine_;
        for (int c = 0; c < int(latin_.size()); ++c)
            latin_[c] = measure(char32_t(c));
    }

    // A line takes the largest ascent and the largest descent of the fonts
    // on it, whichever fonts they come from.
    double ascent() const { return ascent_; }
    double descent() const { return descent_; }
    double leading() const { return leading_; }
    double fallbackLine() const { return fallbackLine_; }
    // Advances of U+0000..U+00FF; negative for a character the font lacks.
    const float* latin() const { return latin_.data(); }

    // The advance of the character (one or two UTF-16 units); sets
    // `fallback` when the font lacks it.
    double advance(char32_t c, bool& fallback)
    {
        float v;
        if (c < latin_.size()) {
            v = latin_[c];
        } else {
            auto it = other_.find(c);
            if (it == other_.end())
                it = other_.emplace(c, measure(c)).first;
            v = it->second;
        }
        if (v < 0) {
            fallback = true;
            return -v - 1;
        }
        return v;
    }

private:
    // The advance, negative (-advance - 1) when the font lacks the character.
    float measure(char32_t c) const
    {
        double a =
            c > 0xFFFF ? fm_.horizontalAdvance(QString::fromUcs4(&c, 1)) : fm_.horizontalAdvance(QChar(char16_t(c)));
        a = std::max(0.0, a);
        if (c < 0x20 || fm_.inFontUcs4(uint(c)))
            return float(a);
        return -float(std::max(a, fallbackAdvance_)) - 1;
    }

    QFontMetricsF fm_;
    double ascent_ = 0, descent_ = 0, leading_ = 0, fallbackLine_ = 0;
    double fallbackAdvance_ = 0;
    std::array<float, 256> latin_{};
    std::unordered_map<char32_t, float> other_; // negative: -(advance) - 1, from a fallback font
};

// Formats whose effect on the line's length or height the estimate leaves out.
bool plainEnough(const QTextCharFormat& f)
{
    return !f.isImageFormat() && !f.hasProperty(QTextFormat::FontLetterSpacing) &&
           !f.hasProperty(QTextFormat::FontWordSpacing) && !f.hasProperty(QTextFormat::FontStretch) &&
           !f.hasProperty(QTextFormat::FontCapitalization) && f.verticalAlignment() == QTextCharFormat::AlignNormal &&
           f.baselineOffset() == 0;
}

// The most lines an overlong word takes (Qt breaks it where it can, at
// worst anywhere): a line ends only where its next piece would not fit, so
// each two lines side by side are together wider than the room less one
// character.
double overlongLines(double width, double widest, int chars, double room)
{
    const double pairRoom = room - widest;
    if (pairRoom <= 0)
        return chars;
    return std::max(1.0, std::min<double>(chars, 2 * std::ceil(width / pairRoom) - 1));
}

// Fills lines with words the way Qt's layout does: a word goes on the line
// when it fits, else it starts the next line; spaces at a line's end hang
// beyond it. Given widths no smaller than Qt's and no more places to break
// than Qt has (only after blanks), it never ends with fewer lines than Qt.
class LineFill {
public:
    explicit LineFill(double room) : room_(room) {}

    // Advances as measured one character at a time; the slack is added here.
    void blank(double advance)
    {
        endWord();
        pendingBlanks_ += advance * kAdvanceSlack;
    }
    // Characters of a word: their advances added up, the widest, how many.
    void characters(double width, double widest, int count)
    {
        wordWidth_ += width;
        widest_ = std::max(widest_, widest);
        wordChars_ += count;
    }
    // A tab takes the whole room at worst.
    void tab()
    {
        const double room = std::max(room_, 0.0) / kAdvanceSlack;
        characters(room, room, 1);
    }
    // A forced line break; returns the lines of the text since the last one.
    double endLines()
    {
        endWord();
        const double n = lines_;
        lines_ = 1;
        lineWidth_ = 0;
        lineEmpty_ = true;
        pendingBlanks_ = 0;
        return n;
    }

private:
    void endWord()
    {
        if (wordChars_ == 0)
            return;
        const double word = wordWidth_ * kAdvanceSlack;
        if (!lineEmpty_ && lineWidth_ + pendingBlanks_ + word <= room_) {
            lineWidth_ += pendingBlanks_ + word;
        } else {
            if (!lineEmpty_)
                ++lines_;
            if (word <= room_) {
                lineWidth_ = word;
            } else {
                lines_ += overlongLines(word, widest_ * kAdvanceSlack, wordChars_, room_) - 1;
                lineWidth_ = room_; // its last line counts as full
            }
            lineEmpty_ = false;
        }
        pendingBlanks_ = 0;
        wordWidth_ = widest_ = 0;
        wordChars_ = 0;
    }

    double room_;
    double lines_ = 1;
    double lineWidth_ = 0;
    bool lineEmpty_ = true;
    double pendingBlanks_ = 0;
    double wordWidth_ = 0, widest_ = 0;
    int wordChars_ = 0;
};

// The room between paragraphs. Qt's layout puts one gap between two
// neighbours, the larger of the upper one's space after and the lower one's
// space before, not both. The first paragraph's space before and the last
// one's space after count in full although the layout leaves them out: a
// text counted in pieces and joined then still counts no less than the
// layout makes of the whole. Each gap is rounded up to the layout's 1/64 px.
class ParagraphGaps {
public:
    // The gap above a paragraph with these spaces (negative ones count as
    // none); its space after waits for the next paragraph, or the end.
    double before(double top, double bottom)
    {
        const double gap = first_ ? std::max(0.0, top) : std::max({0.0, top, pendingBottom_});
        first_ = false;
        pendingBottom_ = std::max(0.0, bottom);
        return std::ceil(gap * 64) / 64;
    }
    double end() const { return std::ceil(pendingBottom_ * 64) / 64; }

private:
    bool first_ = true;
    double pendingBottom_ = 0;
};

} // namespace

std::optional<double> textHeightBound(const QTextDocument& doc, double width, const QPaintDevice* device)
{
    if (!doc.rootFrame()->childFrames().isEmpty())
        return std::nullopt;
    // The layout scales the paragraphs' lengths to the device; the frame's
    // margins count at least unscaled.
    const double scale = device ? layoutLengthScale(device->logicalDpiY()) : 1.0;
    const double frameScale = std::max(1.0, scale);
    const QTextFrameFormat ff = doc.rootFrame()->frameFormat();
    const double frameEdge = 2 * (ff.border() + ff.padding()) * frameScale;
    const double docMargin = std::max(doc.documentMargin(), std::max(ff.topMargin(), ff.bottomMargin())) * frameScale;
    const double content =
        width - std::max(doc.documentMargin(), std::max(ff.leftMargin(), ff.rightMargin())) * 2 * frameScale -
        frameEdge;
    const QTextOption::WrapMode wrap = doc.defaultTextOption().wrapMode();
    const bool wraps = wrap != QTextOption::NoWrap && wrap != QTextOption::ManualWrap;

    // Formats are looked up once each: many fragments and blocks share one,
    // and many character formats share a font (they differ in colour).
    struct CharFormatInfo {
        FontInfo* font = nullptr; // null: a format the estimate leaves out
    };
    struct BlockFormatInfo {
        bool plain = false;
        double sides = 0, top = 0, bottom = 0;
        QTextBlockFormat format;
    };
    std::unordered_map<int, CharFormatInfo> charFormats;
    std::unordered_map<int, BlockFormatInfo> blockFormats;
    QHash<QString, std::shared_ptr<FontInfo>> fonts;
    const QFont defaultFont = doc.defaultFont();
    auto fontFor = [&](int index, const auto& format) -> FontInfo* {
        auto [it, added] = charFormats.try_emplace(index);
        if (added) {
            const QTextCharFormat f = format();
            if (plainEnough(f)) {
                const QFont font = f.font().resolve(defaultFont);
                std::shared_ptr<FontInfo>& shared = fonts[font.key()];
                if (!shared)
                    shared = std::make_shared<FontInfo>(font, device);
                it->second.font = shared.get();
            }
        }
        return it->second.font;
    };
    auto blockFormatFor = [&](const QTextBlock& b) -> const BlockFormatInfo& {
        auto [it, added] = blockFormats.try_emplace(b.blockFormatIndex());
        if (added) {
            BlockFormatInfo& info = it->second;
            info.format = b.blockFormat();
            const QTextBlockFormat& bf = info.format;
            // A list item (an object index) or a page break the estimate
            // leaves out.
            info.plain = bf.objectIndex() < 0 && bf.pageBreakPolicy() == QTextFormat::PageBreak_Auto;
            info.sides = (bf.leftMargin() + bf.rightMargin() + bf.indent() * doc.indentWidth() +
                          std::max(0.0, bf.textIndent())) *
                         scale;
            info.top = std::max(0.0, bf.topMargin()) * scale;
            info.bottom = std::max(0.0, bf.bottomMargin()) * scale;
        }
        return it->second;
    };

    // The whole text at once, read block by block: asking each block for
    // its text or position costs more than the estimate itself.
    const QString all = doc.toRawText();
    qsizetype blockStart = 0;
    double height = 2 * docMargin + frameEdge;
    ParagraphGaps gaps;
    QVarLengthArray<std::pair<FontInfo*, int>, 8> runs; // font, length
    for (QTextBlock b = doc.begin(); b.isValid(); blockStart += b.length(), b = b.next()) {
        const BlockFormatInfo& bf = blockFormatFor(b);
        height += gaps.before(bf.top, bf.bottom);
        FontInfo* blockFont = fontFor(b.charFormatIndex(), [&] { return b.charFormat(); });
        if (!bf.plain || !blockFont)
            return std::nullopt;
        // The fonts of the block, and the tallest line among them.
        runs.clear();
        double ascent = blockFont->ascent(), descent = blockFont->descent(), leading = blockFont->leading();
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid())
                continue;
            FontInfo* font = fontFor(frag.charFormatIndex(), [&] { return frag.charFormat(); });
            if (!font)
                return std::nullopt;
            runs.append({font, frag.length()});
            ascent = std::max(ascent, font->ascent());
            descent = std::max(descent, font->descent());
            leading = std::max(leading, font->leading());
        }
        // The layout rounds a line's ascent and descent up, each on its own
        // (so does the font engine with hinting), and its height once more.
        const double fontLine = std::ceil(ascent) + std::ceil(descent) + std::ceil(leading);
        // A glyph may reach beyond its advance (italics) by a little of its
        // font's height; the room keeps that much free at the line's end.
        const double room = content - fontLine / 4 - bf.sides;

        const QStringView text = QStringView(all).mid(blockStart, std::max(0, b.length() - 1));
        double lines = 0;
        double lineHeight = fontLine;
        LineFill fill(wraps ? room : std::numeric_limits<double>::infinity());
        qsizetype i = 0;
        for (const auto& [font, length] : runs) {
            bool fallback = false;
            const float* latin = font->latin();
            const qsizetype end = std::min(text.size(), i + length);
            const char16_t* u = text.utf16();
            while (i < end) {
                // The common case in a tight loop: letters of U+0000..U+00FF
                // that the font has.
                float runWidth = 0, widest = 0;
                int count = 0;
                for (; i < end; ++i) {
                    const char16_t c = u[i];
                    if (c >= 256 || c == u' ' || c == u'\t' || latin[c] < 0)
                        break;
                    runWidth += latin[c];
                    widest = std::max(widest, latin[c]);
                    ++count;
                }
                if (count > 0)
                    fill.characters(runWidth, widest, count);
                if (i == end)
                    break;
                char32_t c = u[i];
                if (c == QChar::LineSeparator) {
                    lines += fill.endLines();
                } else if (c == QChar::ObjectReplacementCharacter) {
                    return std::nullopt;
                } else if (c == u' ') {
                    fill.blank(font->advance(c, fallback));
                } else if (c == u'\t') {
                    fill.tab(); // at most the next stop, never beyond a line
                } else {
                    if (QChar::isHighSurrogate(c) && i + 1 < end && QChar::isLowSurrogate(u[i + 1])) {
                        c = QChar::surrogateToUcs4(u[i], u[i + 1]);
                        ++i;
                    }
                    const double a = font->advance(c, fallback);
                    fill.characters(a, a, 1);
                }
                ++i;
            }
            if (fallback)
                lineHeight = std::max(lineHeight, font->fallbackLine());
        }
        lines += fill.endLines();
        const double perLine = std::max(lineHeight, bf.format.lineHeight(lineHeight, scale));
        height += lines * perLine;
    }
    return height + gaps.end();
}

double laidOutHeight(const QTextDocument& doc, double width, const QPaintDevice* device, double limit,
                     const QFont& defaultFont, const QTextOption& option)
{
    const std::unique_ptr<QTextDocument> apart(doc.clone());
    apart->setDefaultFont(defaultFont);
    apart->documentLayout()->setPaintDevice(const_cast<QPaintDevice*>(device));
    const double scale = device ? layoutLengthScale(device->logicalDpiY()) : 1.0;
    // The layout scales the paragraphs' spacing and line heights to the
    // device; the frame's margins and the paragraphs' sides, which only
    // narrow the lines, count at least unscaled.
    const double atLeast = std::max(1.0, scale);
    const QTextFrameFormat ff = apart->rootFrame()->frameFormat();
    const double frameEdge = (ff.border() + ff.padding()) * atLeast;
    double height = (ff.topMargin() + ff.bottomMargin()) * atLeast + 2 * frameEdge;
    const double content = width - (ff.leftMargin() + ff.rightMargin()) * atLeast - 2 * frameEdge;
    ParagraphGaps gaps;
    for (QTextBlock b = apart->begin(); b.isValid() && height < limit; b = b.next()) {
        const QTextBlockFormat f = b.blockFormat();
        height += gaps.before(f.topMargin() * scale, f.bottomMargin() * scale);
        const double sides = (std::max(0.0, f.leftMargin()) + std::max(0.0, f.rightMargin()) +
                              f.indent() * apart->indentWidth() + std::max(0.0, f.textIndent())) *
                             atLeast;
        QTextLayout* layout = b.layout();
        QTextOption o = option;
        o.setTabs(f.tabPositions());
        if (f.nonBreakableLines())
            o.setWrapMode(QTextOption::ManualWrap);
        layout->setTextOption(o);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(std::max(1.0, content - sides));
            const double raw = std::ceil(line.ascent() + line.descent() + std::max(0.0, line.leading()));
            const double h = std::max({f.lineHeight(raw, scale), f.lineHeight(line.height(), scale), 0.0});
            height += std::ceil(h);
            if (height >= limit)
                break;
        }
        layout->endLayout();
    }
    return height + gaps.end();
}

} // namespace platform
