// The editor's find and replace loops around Form18 and Form19.
#include "editor/ScriptEditor.h"
#include "editor/SearchDialogs.h"

#include "core/RunValues.h"
#include "platform/Forms.h"
#include "platform/RichTextBox.h"

#include <QLabel>
#include <QLineEdit>

namespace editor {

bool ScriptEditor::findPrevious(const QString& t)
{
    auto* r = c_.rtb1;
    auto& rv = core::run();
    const int s = r->SelStart();
    const int l = r->SelLength();
    if (s == 0)
        return false;
    rv.SuppressEditorEvents = 1;
    int last = -1;
    int p = 0;
    for (;;) {
        const int m = r->Find(t, p);
        if (m < 0 || m >= s)
            break;
        last = m;
        p = m + 1;
    }
    if (last < 0) {
        r->setSelStart(s);
        r->setSelLength(l);
    } else {
        r->Find(t, last);
    }
    rv.SuppressEditorEvents = 0;
    return last >= 0;
}

bool ScriptEditor::findAction(const QString& t, int action)
{
    auto* r = c_.rtb1;
    if (!r)
        return false;
    if (action == 1) {
        int p = r->Find(t, r->SelStart() + 1);
        if (p < 0)
            p = r->Find(t, 0);
        return p >= 0;
    }
    if (action == -1)
        return findPrevious(t);
    return r->Find(t, 0) >= 0;
}

bool ScriptEditor::replaceOnce(const QString& t, const QString& with)
{
    auto* r = c_.rtb1;
    if (!r)
        return false;
    int p = r->Find(t, r->SelStart() + r->SelLength() + 1);
    if (p < 0)
        p = r->Find(t, 0);
    if (p < 0)
        return false;
    r->select(p, int(t.size()));
    r->setSelText(with);
    return true;
}

int ScriptEditor::replaceAll(const QString& t, const QString& with)
{
    auto* r = c_.rtb1;
    if (!r || t.isEmpty() || r->Find(t, 0) < 0)
        return 0;
    int n = 0;
    int next = 0;
    for (;;) {
        const int p = r->Find(t, next);
        if (p < 0)
            break;
        r->setSelText(with);
        ++n;
        next = p + int(with.size()); // inserted text is never searched again
    }
    return n;
}

// Both loops keep one rule for LastSearchText with the display's find: it is
// the last text searched anywhere, the dialog offers it, and leaving a dialog
// (an empty request) never wipes it.
// The dialog loop both searches share: show the dialog modally, act on each
// request, and come back to the dialog until it is left with an empty
// request (or act() asks to leave).
void ScriptEditor::runSearchDialog(SearchDialog* f, const std::function<bool(const QString&)>& act)
{
    auto& rv = core::run();
    rv.DialogDone = 0;
    f->showModal();
    while (!rv.SearchRequestText.isEmpty()) {
        rv.LastSearchText = rv.SearchRequestText;
        if (!act(rv.LastSearchText))
            break;
        rv.DialogDone = 0;
        if (!f->Text1->text().isEmpty())
            f->Text1->selectAll();
        f->showModal();
    }
    rv.SearchRequestText = rv.LastSearchText;
    c_.rtb1->setFocus();
}

void ScriptEditor::FindLoop()
{
    auto* f = platform::Forms::load<Form18>();
    if (!f || !c_.rtb1)
        return;
    runSearchDialog(f, [this, f](const QString& t) {
        const int action = core::run().SearchAction;
        if (!findAction(t, action == 1 || action == -1 ? action : 2))
            f->Label1->setText(SearchDialog::NoMoreMatches);
        return true;
    });
}

void ScriptEditor::ReplaceLoop()
{
    auto* f = platform::Forms::load<Form19>();
    if (!f || !c_.rtb1)
        return;
    runSearchDialog(f, [this, f](const QString& t) {
        const int action = core::run().SearchAction;
        if (action == 1) {
            if (!replaceOnce(t, f->Text2->text()))
                f->Label1->setText(SearchDialog::NoMoreMatches);
        } else if (action == 2) {
            if (replaceAll(t, f->Text2->text()) == 0)
                f->Label1->setText(QStringLiteral("No Matches."));
        } else {
            return false;
        }
        return true;
    });
}

} // namespace editor
