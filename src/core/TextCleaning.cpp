/*
 * Cleans text that arrives in a QTextDocument. It turns tabs into blanks, recolours text that
 * would vanish on a black or white screen, and puts raised or lowered runs back on the base line.
 * textSegments splits a character range into runs of one format, cut to that range. The colour and
 * base-line passes walk those runs and reformat each matching run through a single cursor. Each
 * pass groups its edits in one edit block and returns how many tabs or characters it changed.
 * normalizeLoadedTextColors picks the screen colour for normalizeTextColors from the page, using
 * isDarkPage.
 */
#include "core/TextCleaning.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <cmath>

namespace core {

std::vector<TextSegment> textSegments(QTextDocument* doc, int start, int end)
{
    std::vector<TextSegment> out;
    // findBlock(start) begins at the block holding start; the loop stops at the first block that
    // begins at or after end.
    for (QTextBlock b = doc->findBlock(start); b.isValid() && b.position() < end; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            // Cutting example: a fragment at 10 of length 8 against [12, 15) gives pos 12, len 3.
            // A fragment wholly outside the range gives a >= z and is skipped.
            const int a = std::max(f.position(), start);
            const int z = std::min(f.position() + f.length(), end);
            if (a < z)
                out.push_back({a, z - a, f.charFormat()});
        }
    }
    return out;
}

int tabsToBlanks(QTextDocument* doc)
{
    if (!doc)
        return 0;
    int n = 0;
    QTextCursor c(doc);
    c.beginEditBlock();
    // find returns the tab selected, and each new search resumes from f. After insertText, f sits
    // just past the new blank, so a run of tabs is taken one at a time.
    for (QTextCursor f = doc->find(QStringLiteral("\t")); !f.isNull(); f = doc->find(QStringLiteral("\t"), f)) {
        const QTextCharFormat fmt = f.charFormat(); // the tab's own format
        f.insertText(QStringLiteral(" "), fmt);
        ++n;
    }
    c.endEditBlock();
    return n;
}

int normalizeTextColors(QTextDocument* doc, const QColor& screen)
{
    if (!doc)
        return 0;
    // Alpha is masked off so only the RGB part is compared; a translucent black still counts as 0.
    const QRgb s = screen.rgb() & 0xFFFFFF;
    if (s != 0x000000 && s != 0xFFFFFF)
        return 0;
    const QColor target = s == 0 ? QColor(Qt::white) : QColor(Qt::black);
    auto colourOf = [](const QTextCharFormat& f) -> QRgb {
        if (f.foreground().style() == Qt::NoBrush)
            return 0x000000; // automatic colour
        return f.foreground().color().rgb() & 0xFFFFFF;
    };
    int n = 0;
    QTextCursor c(doc);
    c.beginEditBlock();
    // The segments are gathered before any edit. Recolouring never changes the text length, so
    // their positions stay valid throughout the loop.
    for (const TextSegment& seg : textSegments(doc, 0, doc->characterCount())) {
        if (colourOf(seg.format) != s)
            continue;
        c.setPosition(seg.pos);
        c.setPosition(seg.pos + seg.len, QTextCursor::KeepAnchor);
        QTextCharFormat fmt;
        fmt.setForeground(target);
        // Merging sets only the foreground, so the back colour and every other property of the run
        // stay as they were.
        c.mergeCharFormat(fmt);
        n += seg.len;
    }
    c.endEditBlock();
    return n;
}

bool isDarkPage(const QColor& page)
{
    auto linear = [](int v) {
        const double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = page.toRgb();
    // Relative luminance from linearised sRGB channels: white gives 1 and black 0. For mid-grey
    // 128, linear is about 0.216, so the white ratio is 1.05 / 0.266, about 3.95, and the black
    // ratio is 0.266 / 0.05, about 5.32. That page is not dark. The two ratios meet near l =
    // 0.179.
    const double l = 0.2126 * linear(rgb.red()) + 0.7152 * linear(rgb.green()) + 0.0722 * linear(rgb.blue());
    // Contrast ratios (lighter + 0.05) / (darker + 0.05) against white
    // (luminance 1) and black (0).
    return (1.0 + 0.05) / (l + 0.05) > (l + 0.05) / 0.05;
}

int normalizeLoadedTextColors(QTextDocument* doc, const QColor& page)
{
    // A dark page is passed on as black, so black text becomes white. A white page passes through
    // as itself. Any other light page is neither black nor white, so nothing changes.
    return normalizeTextColors(doc, isDarkPage(page) ? QColor(Qt::black) : page);
}

int toBaseLine(QTextDocument* doc)
{
    if (!doc)
        return 0;
    int n = 0;
    QTextCursor c(doc);
    c.beginEditBlock();
    for (const TextSegment& seg : textSegments(doc, 0, doc->characterCount())) {
        if (seg.format.verticalAlignment() == QTextCharFormat::AlignNormal && seg.format.baselineOffset() == 0)
            continue;
        // The run keeps everything else it had; without the two properties
        // it reads like its neighbours on the line.
        QTextCharFormat f = seg.format;
        f.clearProperty(QTextFormat::TextVerticalAlignment);
        f.clearProperty(QTextFormat::TextBaselineOffset);
        c.setPosition(seg.pos);
        c.setPosition(seg.pos + seg.len, QTextCursor::KeepAnchor);
        // setCharFormat replaces the run's format rather than merging into it. A merge would keep
        // the old alignment and offset, because the cleared properties are simply absent from f.
        c.setCharFormat(f);
        n += seg.len;
    }
    c.endEditBlock();
    return n;
}

} // namespace core
