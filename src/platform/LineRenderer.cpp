#include "platform/LineRenderer.h"
#include "platform/DpiDevice.h"
#include "platform/TextRendering.h"

#include <QGlyphRun>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace platform {

namespace {

QColor backOf(const QTextCharFormat& f)
{
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
        return f.background().color();
    return QColor();
}

// Qt's raster engine keeps glyph images only for fonts under 64 pixels; from
// there on it fills every glyph's outline each time it is drawn, which at
// prompter sizes (100-220 pixels a glyph) costs milliseconds a line. Glyphs
// of that size are kept here as images, drawn once with the same outline
// fill Qt would use, then blended into the line: a line of glyphs already
// seen costs a few image blends. Positions keep a quarter pixel in each
// direction, so the text sits where Qt would put it.
class GlyphCache {
public:
    static constexpr double kMinPixelSize = 64;      // Qt's own limit for its cache
    static constexpr qint64 kBudgetBytes = 48 << 20; // cleared when it grows past this
    static constexpr int kSub = 4;                   // sub-pixel steps per pixel

    struct Glyph {
        QImage image;       // premultiplied, the glyph in its colour; null for blank glyphs
        QPoint offset;      // of the image's top-left from the glyph's whole-pixel origin
        bool viaQt = false; // no outline (colour or bitmap glyph): let Qt draw it
    };

    // The glyph at sub-pixel position (subX, subY), each in 0..kSub-1, with
    // smoothed edges or without.
    const Glyph& glyph(const QRawFont& font, QRgb colour, bool smooth, quint32 index, int subX, int subY)
    {
        FontKey key{font, colour, smooth};
        if (!current_ || !(currentKey_ == key)) {
            current_ = &fonts_[key];
            currentKey_ = key;
        }
        const quint64 gk = (quint64(index) << 8) | quint64(subX << 4) | quint64(subY);
        auto it = current_->find(gk);
        if (it != current_->end())
            return *it;
        if (bytes_ > kBudgetBytes) {
            // Far more glyphs than a script's alphabet: start again rather
            // than grow. The current font's table is made afresh.
            fonts_.clear();
            bytes_ = 0;
            current_ = &fonts_[key];
        }
        Glyph g = make(font, colour, smooth, index, subX, subY);
        bytes_ += g.image.sizeInBytes() + 64;
        return *current_->insert(gk, std::move(g));
    }

private:
    struct FontKey {
        QRawFont font;
        QRgb colour = 0;
        bool smooth = true;
        bool operator==(const FontKey& o) const { return colour == o.colour && smooth == o.smooth && font == o.font; }
    };
    friend size_t qHash(const FontKey& k, size_t seed) noexcept { return qHashMulti(seed, k.font, k.colour, k.smooth); }

    static Glyph make(const QRawFont& font, QRgb colour, bool smooth, quint32 index, int subX, int subY)
    {
        Glyph g;
        QPainterPath path = font.pathForGlyph(index);
        if (path.isEmpty()) {
            // A space has neither outline nor extent; a glyph with extent
            // but no outline is a bitmap or colour glyph only Qt can draw.
            g.viaQt = !font.boundingRect(index).isEmpty();
            return g;
        }
        path.setFillRule(Qt::WindingFill);
        path.translate(double(subX) / kSub, double(subY) / kSub);
        const QRectF br = path.boundingRect();
        const int x0 = int(std::floor(br.left())) - 1;
        const int y0 = int(std::floor(br.top())) - 1;
        const int x1 = int(std::ceil(br.right())) + 1;
        const int y1 = int(std::ceil(br.bottom())) + 1;
        g.offset = QPoint(x0, y0);
        g.image = QImage(x1 - x0, y1 - y0, QImage::Format_ARGB32_Premultiplied);
        g.image.fill(Qt::transparent);
        QPainter p(&g.image);
        p.setRenderHint(QPainter::Antialiasing, smooth);
        p.translate(-x0, -y0);
        p.fillPath(path, QColor::fromRgba(colour));
        return g;
    }

    QHash<FontKey, QHash<quint64, Glyph>> fonts_;
    // The table of the font and colour looked up last: a run's glyphs all
    // share it. Pointers into a QHash stay valid until it changes.
    QHash<quint64, Glyph>* current_ = nullptr;
    FontKey currentKey_;
    qint64 bytes_ = 0;
};

// A coordinate rounded to the cache's sub-pixel step, as a whole pixel and
// the steps past it (0..kSub-1).
std::pair<int, int> splitPosition(double v)
{
    const double steps = std::round(v * GlyphCache::kSub);
    const double whole = std::floor(steps / GlyphCache::kSub);
    return {int(whole), int(steps - whole * GlyphCache::kSub)};
}

// Whether a character takes part in right-to-left ordering.
bool isBidi(QChar c)
{
    switch (c.direction()) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirRLI:
    case QChar::DirAN: return true;
    default: return false;
    }
}

} // namespace

struct LineRenderer::Impl {
    std::unique_ptr<DpiDevice> device;
    // Formats by their index in the document's format collection: what the
    // layout needs of a format is worked out once per document format. The
    // document's own format is kept to check the entry: a document reloaded
    // in place (or a new one at a freed one's address) numbers its formats
    // afresh, and a stale entry would draw the text in another's colours.
    struct CachedFormat {
        QTextCharFormat source;
        QTextCharFormat used;
    };
    const QTextDocument* doc = nullptr;
    double defaultPointSize = 0;
    bool smooth = true;
    QHash<int, CachedFormat> formats;
    QTextLayout layout;
    QList<QTextLayout::FormatRange> ranges;
    QString text;
    GlyphCache glyphs;

    bool drawWithCache(QPainter& p, const QTextLine& line, QPointF origin, int dpi);
    // The font as drawn under the smoothing switch.
    QFont styled(QFont f) const
    {
        if (!smooth)
            f.setStyleStrategy(QFont::StyleStrategy(f.styleStrategy() | QFont::NoAntialias));
        return f;
    }
    static void drawDecorations(QPainter& p, const QTextLine& line, const QTextLayout::FormatRange& r,
                                const QList<QGlyphRun>& runs, QPointF origin, const QPen& textPen);

    DpiDevice* deviceFor(int dpi)
    {
        if (!device || device->dpi != dpi) {
            device = std::make_unique<DpiDevice>(dpi);
            formats.clear();
        }
        return device.get();
    }

    const QTextCharFormat& format(const QTextFragment& frag)
    {
        const int idx = frag.charFormatIndex();
        const QTextCharFormat source = frag.charFormat();
        auto it = formats.find(idx);
        if (it == formats.end() || !(it->source == source)) {
            QTextCharFormat f = source;
            if (!f.hasProperty(QTextFormat::FontPointSize) && !f.hasProperty(QTextFormat::FontPixelSize))
                f.setFontPointSize(defaultPointSize);
            // A size no text can be given would build a line taller than
            // any screen.
            if (f.fontPointSize() > kMaxFontPointSize)
                f.setFontPointSize(kMaxFontPointSize);
            if (!smooth)
                f.setFontStyleStrategy(QFont::StyleStrategy(f.fontStyleStrategy() | QFont::NoAntialias));
            if (f.hasProperty(QTextFormat::FontPixelSize))
                f.setProperty(QTextFormat::FontPixelSize,
                              std::min(f.intProperty(QTextFormat::FontPixelSize), int(kMaxFontPointSize * 96 / 72)));
            it = formats.insert(idx, {source, f});
        }
        return it->used;
    }
};

LineRenderer::LineRenderer() : d(new Impl) {}
LineRenderer::~LineRenderer() { delete d; }

LineRenderResult LineRenderer::render(QImage& image, const QTextDocument* doc, int start, int length,
                                      const LineRenderOptions& o)
{
    LineRenderResult result;
    if (!doc || image.isNull())
        return result;
    const double defaultSize = doc->defaultFont().pointSizeF() > 0 ? doc->defaultFont().pointSizeF() : 12;
    if (d->doc != doc || d->defaultPointSize != defaultSize || d->smooth != o.smoothText) {
        d->doc = doc;
        d->defaultPointSize = defaultSize;
        d->smooth = o.smoothText;
        d->formats.clear();
    }
    DpiDevice* dev = d->deviceFor(o.dpi > 0 ? o.dpi : 96);
    const int docEnd = doc->characterCount() - 1;
    start = std::clamp(start, 0, docEnd);
    const int end = std::clamp(start + std::max(0, length), start, docEnd);

    // Gather the characters and their formats; paragraph and soft breaks
    // become spaces, stripped characters go.
    QString& text = d->text;
    text.clear();
    d->ranges.clear();
    QTextBlock block = doc->findBlock(start);
    Qt::Alignment align =
        block.isValid() ? (block.blockFormat().alignment() & Qt::AlignHorizontal_Mask) : Qt::AlignLeft;
    QTextCharFormat lastFormat;
    bool haveLast = false;
    for (; block.isValid() && block.position() < end; block = block.next()) {
        if (block.position() > start && !text.isEmpty())
            text.append(u' ');
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const int fs = std::max(frag.position(), start);
            const int fe = std::min(frag.position() + frag.length(), end);
            if (fe <= fs)
                continue;
            const QTextCharFormat& fmt = d->format(frag);
            const qsizetype from = text.size();
            const QString part = frag.text().mid(fs - frag.position(), fe - fs);
            for (QChar c : part) {
                if (!o.strip.isEmpty() && o.strip.contains(c))
                    continue;
                text.append(c == QChar::LineSeparator ? QChar(u' ') : c);
            }
            if (text.size() > from) {
                if (!d->ranges.isEmpty() && d->ranges.last().format == fmt &&
                    d->ranges.last().start + d->ranges.last().length == from)
                    d->ranges.last().length += int(text.size() - from);
                else
                    d->ranges.append({int(from), int(text.size() - from), fmt});
                lastFormat = fmt;
                haveLast = true;
            }
        }
    }

    const int width = o.width > 0 ? o.width : image.width();
    if (o.alignment >= 0)
        align = Qt::Alignment(o.alignment) & Qt::AlignHorizontal_Mask;

    QTextLayout& layout = d->layout;
    QFont base = doc->defaultFont();
    if (!d->ranges.isEmpty())
        base = d->ranges.first().format.font();
    // What a format leaves unset comes from the document's font, as in the
    // editor; resolved against the first run's font instead, its underline
    // or weight would spread to the rest of the line.
    QFont docFont = doc->defaultFont();
    if ((docFont.pointSizeF() <= 0 && docFont.pixelSize() <= 0) || docFont.pointSizeF() > kMaxFontPointSize)
        docFont.setPointSizeF(docFont.pointSizeF() > 0 ? kMaxFontPointSize : 12);
    if (d->ranges.isEmpty())
        base = docFont;
    layout.setFont(d->styled(QFont(docFont, dev)));
    layout.setText(text);
    layout.setFormats(d->ranges);
    QTextOption opt;
    opt.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(opt);
    layout.setCacheEnabled(false);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(1e6);
    layout.endLayout();

    double natural = 0, lineH = 0;
    if (line.isValid() && !text.isEmpty()) {
        natural = line.naturalTextWidth();
        lineH = line.height();
    } else {
        // An empty line is as high as its font.
        QFontMetricsF fm(QFont(base, dev));
        lineH = fm.height();
    }
    const int naturalH = int(std::ceil(lineH));
    const int boxH = std::max(naturalH, o.minLineHeight);
    const int top = o.y + (o.extraSpaceAbove ? boxH - naturalH : 0);
    double x = 0;
    if (align & Qt::AlignHCenter)
        x = (width - natural) / 2.0;
    else if (align & (Qt::AlignRight | Qt::AlignTrailing))
        x = width - natural;
    x = std::floor(x);
    result.textWidth = int(std::ceil(natural));
    result.height = boxH;
    result.x = int(x);
    if (text.isEmpty())
        return result;

    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing, o.smoothText);
    p.setClipRect(QRect(0, o.y, image.width(), boxH));
    p.setPen(Qt::black);
    if (o.extendBackColor && haveLast) {
        const QColor back = backOf(lastFormat);
        if (back.isValid()) {
            const int from = int(x + natural);
            p.fillRect(QRect(from, top, std::max(0, width - from), naturalH), back);
        }
    }
    if (!d->drawWithCache(p, line, QPointF(x, top), dev->dpi))
        layout.draw(&p, QPointF(x, top));
    return result;
}

// Draws the laid-out line as QTextLayout::draw would, with glyphs of
// prompter size taken from the glyph cache. Returns false, having drawn
// nothing, when the line is better left to Qt: no glyph big enough to gain,
// or back colours on right-to-left text, whose runs need not be contiguous.
bool LineRenderer::Impl::drawWithCache(QPainter& p, const QTextLine& line, QPointF origin, int dpi)
{
    bool big = false;
    bool backs = false;
    for (const auto& r : ranges) {
        const QFont f = r.format.font();
        const double px = f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF() * dpi / 72.0;
        big = big || px >= GlyphCache::kMinPixelSize - 1;
        backs = backs || r.format.background().style() != Qt::NoBrush;
        // Wavy and dotted underlines are Qt's to draw.
        const auto u = r.format.underlineStyle();
        if (u != QTextCharFormat::NoUnderline && u != QTextCharFormat::SingleUnderline)
            return false;
    }
    if (!big)
        return false;
    if (backs && std::any_of(text.cbegin(), text.cend(), isBidi))
        return false;

    // Back colours first, over the whole line height, as Qt fills them.
    for (const auto& r : ranges) {
        const QBrush back = r.format.background();
        if (back.style() == Qt::NoBrush)
            continue;
        const double a = line.cursorToX(r.start);
        const double b = line.cursorToX(r.start + r.length);
        const QRectF box(origin.x() + std::min(a, b), origin.y() + line.y(), std::abs(b - a), line.height());
        p.fillRect(box.toAlignedRect(), back);
    }

    const QPen defaultPen = p.pen();
    for (const auto& r : ranges) {
        const QBrush fore = r.format.foreground();
        const QPen pen = fore.style() == Qt::NoBrush ? defaultPen : QPen(fore, 0);
        const bool solid = pen.brush().style() == Qt::SolidPattern;
        const QRgb colour = pen.color().rgba();
        p.setPen(pen);
        const QList<QGlyphRun> runs = line.glyphRuns(r.start, r.length);
        for (const QGlyphRun& run : runs) {
            const QRawFont font = run.rawFont();
            if (!solid || font.pixelSize() < GlyphCache::kMinPixelSize) {
                // Qt's own cache serves small glyphs; lines are drawn below.
                QGlyphRun bare = run;
                bare.setUnderline(false);
                bare.setOverline(false);
                bare.setStrikeOut(false);
                p.drawGlyphRun(origin, bare);
                continue;
            }
            const QList<quint32> indexes = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype i = 0; i < indexes.size() && i < positions.size(); ++i) {
                const QPointF at = origin + positions[i];
                const auto [ix, subX] = splitPosition(at.x());
                const auto [iy, subY] = splitPosition(at.y());
                const auto& g = glyphs.glyph(font, colour, smooth, indexes[i], subX, subY);
                if (!g.image.isNull()) {
                    p.drawImage(QPoint(ix + g.offset.x(), iy + g.offset.y()), g.image);
                } else if (g.viaQt) {
                    QGlyphRun one;
                    one.setRawFont(font);
                    one.setGlyphIndexes({indexes[i]});
                    one.setPositions({positions[i]});
                    p.drawGlyphRun(origin, one);
                }
            }
        }
        drawDecorations(p, line, r, runs, origin, pen);
    }
    p.setPen(defaultPen);
    return true;
}

// Underline, overline and strike-out of a format range, placed as Qt places
// them: across the range's extent, from the font's own line metrics.
void LineRenderer::Impl::drawDecorations(QPainter& p, const QTextLine& line, const QTextLayout::FormatRange& r,
                                         const QList<QGlyphRun>& runs, QPointF origin, const QPen& textPen)
{
    for (const QGlyphRun& run : runs) {
        if (!(run.underline() || run.overline() || run.strikeOut()) || run.positions().isEmpty())
            continue;
        const QRawFont font = run.rawFont();
        const double a = line.cursorToX(r.start);
        const double b = line.cursorToX(r.start + r.length);
        const double baseline = origin.y() + run.positions().first().y();
        const double left = std::floor(origin.x() + std::min(a, b));
        const double right = std::floor(origin.x() + std::max(a, b));
        QPen pen = textPen;
        pen.setStyle(Qt::SolidLine);
        pen.setWidthF(font.lineThickness());
        pen.setCapStyle(Qt::FlatCap);
        const QColor lineColour = r.format.underlineColor();
        if (lineColour.isValid())
            pen.setColor(lineColour);
        p.setPen(pen);
        if (run.underline()) {
            // Below the text by at least the font's offset, within its descent.
            const double offset = font.underlinePosition();
            double y = std::ceil(offset) + 0.5;
            if (offset <= font.descent())
                y = std::min(y, font.descent() - 0.5);
            p.drawLine(QLineF(left, baseline + y, right, baseline + y));
        }
        if (run.strikeOut())
            p.drawLine(QLineF(left, baseline - font.ascent() / 3, right, baseline - font.ascent() / 3));
        if (run.overline())
            p.drawLine(QLineF(left, baseline - font.ascent(), right, baseline - font.ascent()));
        p.setPen(textPen);
        return; // one set of lines spans the whole range
    }
}

} // namespace platform
