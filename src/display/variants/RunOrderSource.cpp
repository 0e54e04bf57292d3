/*
 * Supplies the run-order displays' script and the list of windows they hide, and maps bookmark
 * positions in the joined run-order text back to offsets in the editor's text.
 */
#include "display/variants/RunOrderSource.h"

#include "platform/Forms.h"

#include <QWidget>

namespace variants {

platform::RichTextBox* runOrderScript() { return core::run().MainBox; }

QList<QWidget*> withRunOrderWindow(const QList<QWidget*>& others)
{
    QList<QWidget*> list;
    if (QWidget* runOrder = platform::Forms::find("Runorder"))
        list << runOrder;
    list << others;
    return list;
}

int editorPlaceOf(int pos, const std::vector<core::RunOrderSegment>& segments, const QString& joinedText,
                  const QString& editorText)
{
    for (const core::RunOrderSegment& s : segments) {
        // pos equal to start + length still matches: for a segment at 100 of length 50, pos 150
        // gives 50, while pos 151 is skipped.
        if (!s.editorText || pos < s.start || pos > s.start + s.length)
            continue;
        // The segment's end is a place too: the start of an empty last line.
        if (joinedText.mid(s.start, s.length) != editorText)
            return -1;
        return pos - s.start;
    }
    return -1;
}

} // namespace variants
