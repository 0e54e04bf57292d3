#include "runorder/JoinRunOrder.h"

#include "core/Settings.h"
#include "core/TextCleaning.h"
#include "platform/LayoutLimits.h"
#include "platform/RichTextBox.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace runorder {

namespace {

// Appends box's whole document at the end of target and gives the inserted
// paragraphs the source's paragraph formats (an insertion alone would let
// the first paragraph take the format of the paragraph it lands in).
void appendDocument(QTextCursor& at, const QTextDocument& source)
{
    const int firstBlock = at.block().blockNumber();
    at.insertFragment(QTextDocumentFragment(&source));
    QTextBlock dst = at.document()->findBlockByNumber(firstBlock);
    for (QTextBlock src = source.begin(); src.isValid() && dst.isValid(); src = src.next(), dst = dst.next())
        QTextCursor(dst).setBlockFormat(src.blockFormat());
}

// Plain text's format in a run order: the editor's default colour, size
// and font, and nothing else.
QTextCharFormat plainScriptFormat()
{
    const core::Settings& s = core::settings();
    QTextCharFormat f;
    f.setForeground(core::colorFromSetting(s.EditorTextColor));
    if (s.EditorFontSize > 0)
        f.setFontPointSize(s.EditorFontSize);
    f.setFontFamilies({s.EditorFontName});
    return f;
}

} // namespace

QString scriptPath(const QString& folder, const ScriptEntry& e)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + e.fileName;
    return folder + QLatin1Char('/') + e.fileName;
}

bool loadScript(const ScriptEntry& e, const QString& folder, const platform::RichTextBox* editor,
                platform::RichTextBox& box, const QColor& page)
{
    box.setText(QString());
    if (e.isEditorText()) {
        if (!editor)
            return false;
        box.setTextRTF(editor->TextRTF());
        return true;
    }
    const QString path = scriptPath(folder, e);
    if (!e.isPlainText()) {
        if (!box.LoadFile(path, platform::RichTextBox::rtfRTF))
            return false;
        // A word processor's automatic colour, or a script this program
        // saved (its white text written black), would be black on a dark
        // page: the file gets the colour rule a load into the editor gives it.
        core::normalizeLoadedTextColors(box.document(), page);
        return true;
    }
    if (!box.LoadFile(path, platform::RichTextBox::rtfText))
        return false;
    // Whatever format the box held before does not carry over.
    QTextCursor all(box.document());
    all.select(QTextCursor::Document);
    all.setBlockFormat(QTextBlockFormat());
    all.setCharFormat(plainScriptFormat());
    // A default colour that is the page's own still shows.
    core::normalizeLoadedTextColors(box.document(), page);
    box.setSelStart(0);
    return true;
}

JoinOutcome joinRunOrder(const std::vector<ScriptEntry>& order, const QString& folder,
                         const platform::RichTextBox* editor, platform::RichTextBox& workBox,
                         platform::RichTextBox& mainBox, const std::function<bool(const ScriptEntry&, LeftOut)>& goOn)
{
    JoinOutcome out;
    mainBox.setText(QString());
    // Laid out after every script, the joined text would be laid out again
    // and again; it is laid out once, when the display asks for its lines.
    mainBox.holdLayout(true);
    const struct Release {
        platform::RichTextBox& box;
        ~Release() { box.holdLayout(false); }
    } release{mainBox};
    QTextDocument* doc = mainBox.document();
    QTextCursor at(doc);
    // A script file that cannot fit on its own is refused while it is
    // read: measured as MainBox lays it out, plain text in the font it gets.
    workBox.measureLoadsLike(mainBox, plainScriptFormat().font());
    // The display measures every line of the joined text in MainBox, at its
    // width and zoom, so the text is no taller than MainBox can lay out.
    // The display's copy is laid out at 96 dpi with its fonts and width
    // scaled alike by the fitted size, about (screen width) / (300 + 20 /
    // zoom) against MainBox's zoom of (screen width) / 640, so it is at most
    // 640 / 300 times as tall as MainBox: below what the display shows.
    static_assert(platform::RichTextBox::kMaxTextHeight * 640.0 / 300.0 * 1.1 < platform::kDisplayMaxTextHeight);
    const double limit = platform::RichTextBox::kMaxTextHeight;
    // The height of what is joined so far, never below what the layout will
    // make of it: first from the cheap bounds, counted line by line once
    // the bounds reach the limit.
    double height = 0;
    bool counted = false;
    auto bound = [&](const QTextDocument& d) {
        const std::optional<double> b = mainBox.heightBound(d);
        return b ? *b : limit;
    };
    // A script left out: the operator says whether the run order goes on
    // without it; if not, nothing is joined.
    auto goOnWithout = [&](const ScriptEntry& e, LeftOut why) {
        workBox.setText(QString());
        out.failed << e.text;
        if (goOn && goOn(e, why))
            return true;
        out.stopped = true;
        out.segments.clear();
        mainBox.setText(QString());
        return false;
    };
    bool first = true;
    for (const ScriptEntry& e : order) {
        if (!loadScript(e, folder, editor, workBox, mainBox.BackColor())) {
            const bool tall = !e.isEditorText() && workBox.loadWasTooTall();
            if (!goOnWithout(e, tall ? LeftOut::TooTall : LeftOut::Unreadable))
                return out;
            continue;
        }
        at.movePosition(QTextCursor::End);
        // The two line breaks before every script but the first: empty
        // paragraphs in the format the text ends with.
        QTextDocument gap;
        if (!first) {
            QTextCursor g(&gap);
            g.setBlockFormat(at.blockFormat());
            g.setBlockCharFormat(at.charFormat());
            g.insertBlock(at.blockFormat(), at.charFormat());
        }
        const QTextDocument& script = *workBox.document();
        double added = (first ? 0 : bound(gap)) + bound(script);
        if (height + added >= limit) {
            if (!counted) {
                height = mainBox.countedHeight(*doc, limit);
                counted = true;
            }
            added = first ? 0 : mainBox.countedHeight(gap, limit);
            added += mainBox.countedHeight(script, limit - height - added);
        }
        if (height + added >= limit) {
            if (!goOnWithout(e, LeftOut::TooTall))
                return out;
            continue;
        }
        height += added;
        if (!first) {
            at.insertBlock();
            at.insertBlock();
        }
        core::RunOrderSegment seg;
        seg.start = at.position();
        const int before = doc->characterCount();
        appendDocument(at, script);
        seg.length = doc->characterCount() - before;
        workBox.setText(QString());
        first = false;
        seg.entry = e.text;
        seg.editorText = e.isEditorText();
        if (!seg.editorText)
            seg.path = scriptPath(folder, e);
        out.segments.push_back(seg);
    }
    // Read back while the layout is still held: a text read into a control
    // that holds text already is laid out whole at once.
    out.rtf = handOver(mainBox);
    return out;
}

QString handOver(platform::RichTextBox& mainBox)
{
    const QString rtf = mainBox.TextRTF();
    mainBox.setTextRTF(rtf);
    return rtf;
}

} // namespace runorder
