#include "platform/LineRenderer.h"

#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace platform {

namespace {

// Resolution for point sizes, independent of the screen and of the image.
struct DpiDevice : QPaintDevice {
    explicit DpiDevice(int d) : dpi(d) {}
    int dpi;
    QPaintEngine* paintEngine() const override { return nullptr; }
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: case PdmHeight: return 4096;
        case PdmWidthMM: case PdmHeightMM: return 4096 * 254 / (10 * dpi);
        case PdmNumColors: return 0x7fffffff;
        case PdmDepth: return 32;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return dpi;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }
};

QColor backOf(const QTextCharFormat& f)
{
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
        return f.background().color();
    return QColor();
}

} // namespace

struct LineRenderer::Impl {
    std::unique_ptr<DpiDevice> device;
    // Formats by their index in the document's format collection: what the
    // layout needs of a format is worked out once per document format.
    const QTextDocument* doc = nullptr;
    QHash<int, QTextCharFormat> formats;
    QTextLayout layout;
    QList<QTextLayout::FormatRange> ranges;
    QString text;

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
        auto it = formats.find(idx);
        if (it == formats.end()) {
            QTextCharFormat f = frag.charFormat();
            if (!f.hasProperty(QTextFormat::FontPointSize) && !f.hasProperty(QTextFormat::FontPixelSize))
                f.setFontPointSize(doc->defaultFont().pointSizeF() > 0 ? doc->defaultFont().pointSizeF() : 12);
            it = formats.insert(idx, f);
        }
        return *it;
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
    if (d->doc != doc) {
        d->doc = doc;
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
    Qt::Alignment align = block.isValid() ? (block.blockFormat().alignment() & Qt::AlignHorizontal_Mask) : Qt::AlignLeft;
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
                if (!d->ranges.isEmpty() && d->ranges.last().format == fmt
                    && d->ranges.last().start + d->ranges.last().length == from)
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
    layout.setFont(QFont(base, dev));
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
    p.setClipRect(QRect(0, o.y, image.width(), boxH));
    p.setPen(Qt::black);
    if (o.extendBackColor && haveLast) {
        const QColor back = backOf(lastFormat);
        if (back.isValid()) {
            const int from = int(x + natural);
            p.fillRect(QRect(from, top, std::max(0, width - from), naturalH), back);
        }
    }
    layout.draw(&p, QPointF(x, top));
    return result;
}

} // namespace platform
