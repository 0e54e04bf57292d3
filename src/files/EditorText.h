#pragma once
#include <QAbstractTextDocumentLayout>
#include <QString>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>
#include <vector>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

// Small text helpers on the editor control's document, in document positions
// (one position per paragraph end and per soft line break).
namespace files::text {

inline int length(const QTextEdit* e) { return e->document()->characterCount() - 1; }
inline int selStart(const QTextEdit* e) { return e->textCursor().selectionStart(); }
inline int selLength(const QTextEdit* e)
{
    const QTextCursor c = e->textCursor();
    return c.selectionEnd() - c.selectionStart();
}
// Puts the caret at pos (clamped) with no selection.
inline void setCaret(QTextEdit* e, int pos)
{
    QTextCursor c = e->textCursor();
    c.setPosition(std::clamp(pos, 0, length(e)));
    e->setTextCursor(c);
}
inline void select(QTextEdit* e, int start, int len)
{
    QTextCursor c = e->textCursor();
    c.setPosition(std::clamp(start, 0, length(e)));
    c.setPosition(std::clamp(start + len, 0, length(e)), QTextCursor::KeepAnchor);
    e->setTextCursor(c);
}
// The text with one character per document position: paragraph ends and
// soft line breaks as "\n".
inline QString plain(const QTextDocument* d)
{
    QString t = d->toRawText();
    t.replace(QChar::ParagraphSeparator, u'\n');
    t.replace(QChar::LineSeparator, u'\n');
    return t;
}

// The wrapped lines of the laid-out document: where the editor wraps a
// paragraph, each screen line is a line; the break is not part of a line.
struct Line {
    int start;
    int length;
};
inline std::vector<Line> lines(QTextDocument* d)
{
    d->documentLayout()->documentSize(); // finishes the layout
    std::vector<Line> out;
    for (QTextBlock b = d->begin(); b.isValid(); b = b.next()) {
        const QTextLayout* lay = b.layout();
        const QString t = b.text();
        if (!lay || lay->lineCount() == 0) {
            out.push_back({b.position(), int(t.size())});
            continue;
        }
        for (int i = 0; i < lay->lineCount(); ++i) {
            const QTextLine l = lay->lineAt(i);
            int len = l.textLength();
            const int end = l.textStart() + len;
            if (len > 0 && end <= t.size() && t[end - 1] == QChar::LineSeparator)
                --len;
            len = std::min(len, int(t.size()) - l.textStart());
            out.push_back({b.position() + l.textStart(), std::max(0, len)});
        }
    }
    if (out.empty())
        out.push_back({0, 0});
    return out;
}
// The line that holds the character at pos (the last line past the end).
inline int lineFromChar(const std::vector<Line>& ls, int pos)
{
    auto it = std::upper_bound(ls.begin(), ls.end(), pos, [](int p, const Line& l) { return p < l.start; });
    return it == ls.begin() ? 0 : int(it - ls.begin()) - 1;
}

} // namespace files::text
