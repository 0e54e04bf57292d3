#include "runorder/JoinRunOrder.h"

#include "core/Settings.h"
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

} // namespace

QString scriptPath(const QString& folder, const ScriptEntry& e)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + e.fileName;
    return folder + QLatin1Char('/') + e.fileName;
}

bool loadScript(const ScriptEntry& e, const QString& folder, const platform::RichTextBox* editor,
                platform::RichTextBox& box)
{
    box.setText(QString());
    if (e.isEditorText()) {
        if (!editor)
            return false;
        box.setTextRTF(editor->TextRTF());
        return true;
    }
    const QString path = scriptPath(folder, e);
    if (!e.isPlainText())
        return box.LoadFile(path, platform::RichTextBox::rtfRTF);
    if (!box.LoadFile(path, platform::RichTextBox::rtfText))
        return false;
    // Plain text in the editor's default colour, size and font, and nothing
    // else: whatever format the box held before does not carry over.
    const core::Settings& s = core::settings();
    QTextCharFormat f;
    f.setForeground(core::colorFromSetting(s.EditorTextColor));
    f.setFontPointSize(s.EditorFontSize);
    f.setFontFamilies({s.EditorFontName});
    QTextCursor all(box.document());
    all.select(QTextCursor::Document);
    all.setBlockFormat(QTextBlockFormat());
    all.setCharFormat(f);
    box.setSelStart(0);
    return true;
}

JoinOutcome joinRunOrder(const std::vector<ScriptEntry>& order, const QString& folder,
                         const platform::RichTextBox* editor, platform::RichTextBox& workBox,
                         platform::RichTextBox& mainBox, const std::function<bool(const ScriptEntry&)>& goOn)
{
    JoinOutcome out;
    mainBox.setText(QString());
    QTextDocument* doc = mainBox.document();
    QTextCursor at(doc);
    // A script left out: the operator says whether the run order goes on
    // without it; if not, nothing is joined.
    auto goOnWithout = [&](const ScriptEntry& e) {
        out.failed << e.text;
        if (goOn && goOn(e))
            return true;
        out.stopped = true;
        out.segments.clear();
        mainBox.setText(QString());
        return false;
    };
    bool first = true;
    for (const ScriptEntry& e : order) {
        // A script that would make the joined text taller than its layout
        // can hold is left out like one that cannot be read.
        const bool fits = loadScript(e, folder, editor, workBox) && mainBox.fitsWithinHeight(*workBox.document());
        if (!fits) {
            workBox.setText(QString());
            if (!goOnWithout(e))
                return out;
            continue;
        }
        at.movePosition(QTextCursor::End);
        if (!first) {
            // Two line breaks between one script and the next.
            at.insertBlock();
            at.insertBlock();
        }
        core::RunOrderSegment seg;
        seg.start = at.position();
        const int before = doc->characterCount();
        appendDocument(at, *workBox.document());
        seg.length = doc->characterCount() - before;
        workBox.setText(QString());
        first = false;
        seg.entry = e.text;
        seg.editorText = e.isEditorText();
        if (!seg.editorText)
            seg.path = scriptPath(folder, e);
        out.segments.push_back(seg);
    }
    mainBox.setSelStart(0);
    return out;
}

QString handOver(platform::RichTextBox& mainBox)
{
    const QString rtf = mainBox.TextRTF();
    mainBox.setTextRTF(rtf);
    return rtf;
}

} // namespace runorder
