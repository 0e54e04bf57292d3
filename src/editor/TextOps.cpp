/*
 * Changes letter case inside a document without changing its length or formatting, and finds the
 * caret targets of mark jumps, where a mark is a '^' or '~' in the plain text. convertCase walks
 * the formatted segments of a range and rewrites each one through convertCaseKeepLength. The two
 * mark functions only look positions up; the caller moves the caret.
 */
#include "editor/TextOps.h"

#include "core/TextCleaning.h"

#include <QTextCursor>
#include <QTextDocument>

namespace editor {

QString convertCaseKeepLength(const QString& s, bool upper)
{
    QString out = s;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        // A surrogate pair is mapped as one code point and written back only if the result is
        // again a pair; either way the low half is then skipped.
        if (c.isHighSurrogate() && i + 1 < out.size() && out.at(i + 1).isLowSurrogate()) {
            const char32_t cp = QChar::surrogateToUcs4(c, out.at(i + 1));
            const char32_t m = upper ? QChar::toUpper(cp) : QChar::toLower(cp);
            if (QChar::requiresSurrogates(m)) {
                out[i] = QChar(QChar::highSurrogate(m));
                out[i + 1] = QChar(QChar::lowSurrogate(m));
            }
            ++i;
            continue;
        }
        const char32_t m = upper ? QChar::toUpper(char32_t(c.unicode())) : QChar::toLower(char32_t(c.unicode()));
        // A mapping that would need two code units is dropped, so each position keeps exactly one
        // unit.
        if (!QChar::requiresSurrogates(m))
            out[i] = QChar(char16_t(m));
    }
    return out;
}

void convertCase(QTextDocument* doc, int start, int length, bool upper)
{
    if (!doc || length <= 0)
        return;
    // characterCount includes the final paragraph end, which is left out: with 20 characters,
    // start 5 and length 100, end is min(105, 20) = 20.
    const int end = std::min(start + length, doc->characterCount() - 1);
    if (start < 0 || start >= end)
        return;
    QTextCursor c(doc);
    // One edit block makes the whole conversion a single step of the document's own undo.
    c.beginEditBlock();
    for (const core::TextSegment& s : core::textSegments(doc, start, end)) {
        c.setPosition(s.pos);
        c.setPosition(s.pos + s.len, QTextCursor::KeepAnchor);
        const QString before = c.selectedText();
        const QString after = convertCaseKeepLength(before, upper);
        // Each replacement keeps the selected length, so the positions of later segments stay
        // valid; segments whose case does not change are not rewritten.
        if (after != before)
            c.insertText(after, s.format);
    }
    c.endEditBlock();
}

std::optional<int> nextMarkTarget(const QString& text, int selStart, int* via)
{
    if (via)
        *via = -1;
    const int from = std::max(selStart, 0); // 0-based index of the character after the caret
    const qsizetype a = text.indexOf(QLatin1Char('^'), from);
    const qsizetype b = text.indexOf(QLatin1Char('~'), from);
    qsizetype hit = -1;
    // Either search may return -1: with one miss, max picks the other result, and with two misses
    // hit stays -1.
    if (a >= 0 && b >= 0)
        hit = std::min(a, b);
    else
        hit = std::max(a, b);
    if (hit < 0)
        return std::nullopt;
    // Example: "ab^cd" with selStart 0 gives hit 2, target 3 and via 503.
    const int target = int(hit) + 1; // just after the mark
    if (via)
        *via = target + 500;
    return target;
}

std::optional<int> previousMarkTarget(const QString& text, int selStart, int* via)
{
    if (via)
        *via = -1;
    // Only marks lying wholly within the first selStart - 1 characters count,
    // so the mark right before the caret is passed over; from the very start
    // the whole text is searched from its end.
    qsizetype limit; // last 0-based index that may hold the mark
    if (selStart <= 0)
        limit = text.size() - 1;
    else if (selStart == 1)
        return std::nullopt;
    else
        limit = selStart - 2;
    if (limit < 0)
        return std::nullopt;
    const qsizetype a = text.lastIndexOf(QLatin1Char('^'), limit);
    const qsizetype b = text.lastIndexOf(QLatin1Char('~'), limit);
    if (a < 0 && b < 0)
        return std::nullopt;
    // via is set, to target plus 100, only when both kinds of mark lie within the limit. Example:
    // "^a~b" with selStart 4 gives limit 2, marks at 0 and 2, target 3, via 103; with selStart 3
    // the limit is 1, only '^' is found and 1 is returned with via -1.
    if (a >= 0 && b >= 0) {
        const int target = int(std::max(a, b)) + 1;
        if (via)
            *via = target + 100;
        return target;
    }
    return int(std::max(a, b)) + 1;
}

} // namespace editor
