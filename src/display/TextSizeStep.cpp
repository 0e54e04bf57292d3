/*
 * Steps every font size of a document by one point, and tests whether a step keeps the script
 * within the height limits before it is applied. stepFontSizes first reads the block and fragment
 * sizes, then writes them back in one edit block. textSizeStepFits runs that step on a cloned
 * document and measures only the clone.
 */
#include "display/TextSizeStep.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/LayoutLimits.h"
#include "platform/RichTextBox.h"
#include "platform/Rounding.h"

namespace display {

void stepFontSizes(QTextDocument& doc, int delta)
{
    // A size of zero or less (none set) counts as the default font's size, or as 12 when that has
    // none.
    const double fallback = doc.defaultFont().pointSizeF() > 0 ? doc.defaultFont().pointSizeF() : 12.0;
    auto next = [&](double size) {
        const int whole = platform::roundHalfEven(size > 0 ? size : fallback);
        // Any delta not above zero shrinks. For example, 12.5 rounds half-even to 12 and steps to
        // 13 or 11, and 100 stays at 100.
        return delta > 0 ? std::min(whole + 1, 100) : std::max(whole - 1, 5);
    };
    struct Span {
        int pos, len;
        double size;
    };
    std::vector<Span> spans;
    std::vector<std::pair<int, double>> blocks;
    // All sizes are read before any edit, because merging formats can join or split the fragments
    // being walked.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        blocks.emplace_back(b.position(), next(b.charFormat().fontPointSize()));
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.isValid())
                spans.push_back({f.position(), f.length(), double(next(f.charFormat().fontPointSize()))});
        }
    }
    QTextCursor c(&doc);
    // One edit block makes the whole step a single undo step.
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
    // The copy is never laid out as a whole, only measured, at the control's
    // width and zoom: the bound first, and where it reaches the limit the
    // count a paragraph at a time, which the control's own guard uses too.
    const std::unique_ptr<QTextDocument> changed(rtb.document()->clone());
    stepFontSizes(*changed, delta);
    const double limit = std::min<double>(platform::kDisplayMaxTextHeight, platform::RichTextBox::kMaxTextHeight);
    // A bound below the limit answers at once; only otherwise is the height counted.
    if (const std::optional<double> bound = rtb.heightBound(*changed); bound && *bound < limit)
        return true;
    return rtb.countedHeight(*changed, limit) < limit;
}

} // namespace display
