#include "display/TextSizeStep.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QAbstractTextDocumentLayout>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/DpiDevice.h"
#include "platform/LayoutLimits.h"
#include "platform/RichTextBox.h"
#include "platform/Rounding.h"
#include "platform/TextHeightBound.h"

namespace display {

namespace {

// The height of `doc` at `width` on its layout's paint device, each
// paragraph laid out on its own, so that no position comes near Qt's
// fixed-point range; the count stops once it reaches `limit`. Counted as
// the document layout places lines: its margins scaled to the device, and
// each line as tall as its ascent and descent rounded up plus its leading.
double countedHeight(QTextDocument& doc, double width, double limit)
{
    const QPaintDevice* device = doc.documentLayout()->paintDevice();
    const double scale = std::max(1.0, device ? device->logicalDpiY() / 96.0 : 1.0);
    const double margin = doc.documentMargin() * scale;
    const double room = std::max(1.0, width - 2 * margin);
    double height = 2 * margin;
    for (QTextBlock b = doc.begin(); b.isValid() && height < limit; b = b.next()) {
        const QTextBlockFormat f = b.blockFormat();
        height += (std::max(0.0, f.topMargin()) + std::max(0.0, f.bottomMargin())) * scale;
        const double lineRoom =
            std::max(1.0, room - (f.leftMargin() + f.rightMargin() + std::max(0.0, f.textIndent())) * scale);
        QTextLayout* layout = b.layout();
        layout->setTextOption(doc.defaultTextOption());
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid() && height < limit; line = layout->createLine()) {
            line.setLineWidth(lineRoom);
            const double h = std::ceil(line.ascent()) + std::ceil(line.descent()) + std::max(0.0, line.leading());
            height += std::max(h, f.lineHeight(h, scale)) + 1;
        }
        layout->endLayout();
        layout->clearLayout();
    }
    return height;
}

} // namespace

void stepFontSizes(QTextDocument& doc, int delta)
{
    const double fallback = doc.defaultFont().pointSizeF() > 0 ? doc.defaultFont().pointSizeF() : 12.0;
    auto next = [&](double size) {
        const int whole = platform::roundHalfEven(size > 0 ? size : fallback);
        return delta > 0 ? std::min(whole + 1, 100) : std::max(whole - 1, 5);
    };
    struct Span {
        int pos, len;
        double size;
    };
    std::vector<Span> spans;
    std::vector<std::pair<int, double>> blocks;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        blocks.emplace_back(b.position(), next(b.charFormat().fontPointSize()));
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.isValid())
                spans.push_back({f.position(), f.length(), double(next(f.charFormat().fontPointSize()))});
        }
    }
    QTextCursor c(&doc);
    c.beginEditBlock();
    for (const auto& [pos, size] : blocks) {
        c.setPosition(pos);
        QTextCharFormat f;
        f.setFontPointSize(size);
        c.mergeBlockCharFormat(f);
    }
    for (const Span& s : spans) {
        c.setPosition(s.pos);
        c.setPosition(s.pos + s.len, QTextCursor::KeepAnchor);
        QTextCharFormat f;
        f.setFontPointSize(s.size);
        c.mergeCharFormat(f);
    }
    c.endEditBlock();
}

bool textSizeStepFits(const platform::RichTextBox& rtb, int delta)
{
    rtb.lineCount(); // the control's page width, as it lays the text out
    const QTextDocument* doc = rtb.document();
    const auto [num, den] = rtb.zoom();
    platform::DpiDevice device(num > 0 && den > 0 ? int(std::lround(96.0 * num / den)) : 96);
    // The copy is never laid out as a whole, only measured: its layout is
    // made after the change, so that the change does not lay it out.
    const std::unique_ptr<QTextDocument> changed(doc->clone());
    stepFontSizes(*changed, delta);
    changed->documentLayout()->setPaintDevice(&device);
    const double width = doc->textWidth();
    const double displayLimit = double(platform::kDisplayMaxTextHeight);
    const double controlLimit = platform::RichTextBox::kMaxTextHeight;
    const std::optional<double> bound = platform::textHeightBound(*changed, width, &device);
    if (bound && *bound < std::min(displayLimit, controlLimit))
        return true;
    const double height = countedHeight(*changed, width, std::max(displayLimit, controlLimit));
    return height < displayLimit && height < controlLimit && rtb.fitsInPlaceOfText(*changed);
}

} // namespace display
