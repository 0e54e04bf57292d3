// Paste through the scratch box rtb2: tabs become blanks, text in the
// screen's own colour gets the opposite one, and optionally the editor's
// font, before the result goes into rtb1 at the caret. Text dropped on rtb1
// takes the same way in.
#include "editor/ScriptEditor.h"

#include "core/Form31.h"
#include "core/RunValues.h"
#include "core/Settings.h"
#include "core/TextCleaning.h"
#include "platform/Dialogs.h"
#include "platform/Pump.h"
#include "platform/RichTextBox.h"
#include "platform/rtf/RtfReader.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>

namespace editor {

namespace {

// Fills the scratch box with what is pasted or dropped: its RTF when it has
// some, else its plain text. Data without text leaves the box empty.
void pasteInto(platform::RichTextBox* box, const QMimeData* md)
{
    if (!md)
        return;
    for (const char* fmt : {"text/rtf", "application/rtf", "text/richtext"}) {
        const QString f = QString::fromLatin1(fmt);
        if (md->hasFormat(f)) {
            const QByteArray data = md->data(f);
            if (platform::rtf::looksLikeRtf(data)) {
                platform::rtf::read(data, box->document());
                return;
            }
        }
    }
    if (md->hasText())
        box->setText(md->text());
}

} // namespace

void ScriptEditor::Paste() { pasteFrom(QApplication::clipboard()->mimeData()); }

void ScriptEditor::pasteFrom(const QMimeData* md)
{
    auto* r1 = c_.rtb1;
    auto* r2 = c_.rtb2;
    if (!r1 || !r2)
        return;
    const int p = r1->SelStart();

    r2->setTextRTF(QString());
    pasteInto(r2, md);
    applyZoom(r2);
    core::showStatus(QStringLiteral("Pasting Text"));

    core::tabsToBlanks(r2->document());
    core::normalizeTextColors(r2->document(), r1->BackColor());

    if (core::settings().RetainFontOnPaste == 0) {
        r2->select(0, r2->textLength());
        const double size = currentFontSize();
        if (size > 0)
            r2->setSelFontSize(size);
        r2->setSelFontName(currentFontName());
    }
    // Pasted text comes in on the base line.
    core::toBaseLine(r2->document());

    // Text that would make the script taller than the editor can lay out
    // stays out: the layout would never end.
    const bool fits = r1->fitsWithinHeight(*r2->document());
    if (r2->textLength() > 0 && fits) {
        r2->select(0, r2->textLength());
        r1->setSelRTF(r2->SelRTF());
    }
    r2->setTextRTF(QString());

    r1->setFocus();
    r1->setEnabled(false);
    applyZoom(r1);
    r1->setEnabled(true);
    core::closeStatus();
    if (!fits)
        platform::Dialogs::message(r1, QStringLiteral("Could Not Paste Text"),
                                   QStringLiteral("The text is too long for the editor at this screen size."),
                                   platform::Dialogs::Icon::Warning);
    r1->setFocus();
    r1->setSelStart(p);
    platform::pumpEvents();
}

} // namespace editor
