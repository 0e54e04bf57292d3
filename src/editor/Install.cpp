#include "editor/Install.h"

#include "core/Form1.h"
#include "core/Services.h"
#include "editor/ScriptEditor.h"
#include "editor/SpellChecker.h"
#include "editor/clsUndo.h"
#include "platform/CB.h"
#include "platform/Controls.h"
#include "platform/Forms.h"
#include "platform/RichTextBox.h"

#include <QComboBox>
#include <QFontComboBox>
#include <QScrollBar>

namespace editor {

namespace {

void attach(core::Form1& f)
{
    EditorControls c;
    c.window = &f;
    c.rtb1 = f.rtb1;
    c.rtb2 = f.rtb2;
    c.Combo1 = f.Combo1;
    c.Combo2 = f.Combo2;
    c.HScroll1 = f.HScroll1;
    c.SC = f.SC;
    c.TC = f.TC;
    c.TB = f.TB;
    c.ScriptChanged = &f.ScriptChanged;
    core::Form1* form = &f;
    c.startPrompting = [form] { form->StartPrompting(); };
    // The file commands belong to the script-files subsystem, which connects
    // itself to these buttons; the keys run the same events.
    c.loadScript = [form] {
        if (form->LoadText)
            emit form->LoadText->Click();
    };
    c.printScript = [form] {
        if (form->PrintButton)
            emit form->PrintButton->Click();
    };
    c.showRecentFiles = [form] {
        if (form->RecentFiles)
            emit form->RecentFiles->MouseDown(1);
    };
    c.saveScript = [] {
        if (core::services().SaveScript)
            core::services().SaveScript();
    };
    // While a load converts a Word document the editor window stays live but
    // busy: the run order would join and show text the load is still filling.
    c.showRunOrder = [form] {
        if (form->busy() > 0)
            return;
        if (QWidget* w = platform::Forms::load(QByteArrayLiteral("Runorder")))
            showModalPumping(w);
    };

    auto* ed = new ScriptEditor(c, &f);
    // The editor's key filter goes on rtb1 before the undo manager's, so the
    // manager (filters run newest first) records a pending change before a
    // shortcut acts on the text.
    ed->connectControls();

    auto on = [ed](platform::CB* b, void (ScriptEditor::*handler)()) {
        if (b)
            QObject::connect(b, &platform::CB::Click, ed, handler);
    };
    on(f.InsertBookMark, &ScriptEditor::InsertBookMark);
    on(f.SectionBreak, &ScriptEditor::SectionBreak);
    on(f.StoryBreak, &ScriptEditor::StoryBreak);
    on(f.BookMarkUp, &ScriptEditor::BookMarkUp);
    on(f.BookMarkDown, &ScriptEditor::BookMarkDown);
    on(f.SelectAll, &ScriptEditor::SelectAll);
    on(f.Cut, &ScriptEditor::Cut);
    on(f.Copy, &ScriptEditor::Copy);
    on(f.Paste, &ScriptEditor::Paste);
    on(f.Spelling, &ScriptEditor::Spelling);
    on(f.ShortCutsButton, &ScriptEditor::ShortCuts);
    on(f.RunOrderButton, &ScriptEditor::RunOrder);
    on(f.FindButton, &ScriptEditor::FindLoop);
    on(f.ReplaceButton, &ScriptEditor::ReplaceLoop);
    on(f.BoldButton, &ScriptEditor::Bold);
    on(f.ItalicButton, &ScriptEditor::Italic);
    on(f.UnderLineButton, &ScriptEditor::Underline);
    on(f.StrikeThruButton, &ScriptEditor::StrikeThru);
    on(f.Undo, &ScriptEditor::UndoClick);
    on(f.Redo, &ScriptEditor::RedoClick);
    if (f.LeftAlign)
        QObject::connect(f.LeftAlign, &platform::CB::Click, ed, [ed] { ed->Align(0); });
    if (f.Centered)
        QObject::connect(f.Centered, &platform::CB::Click, ed, [ed] { ed->Align(2); });
    if (f.RightAlign)
        QObject::connect(f.RightAlign, &platform::CB::Click, ed, [ed] { ed->Align(1); });
    if (f.AllCaps)
        QObject::connect(f.AllCaps, &platform::CB::Click, ed, [ed] { ed->Case(true); });
    if (f.AllLC)
        QObject::connect(f.AllLC, &platform::CB::Click, ed, [ed] { ed->Case(false); });

    auto* spell = new SpellChecker(&f);
    spell->setObjectName(QStringLiteral("SpellChecker"));
    f.SpellChecker = spell;
    ed->setSpellChecker(spell);

    auto* undo = new clsUndo(&f);
    undo->setObjectName(QStringLiteral("UndoRTB"));
    f.UndoRTB = undo;
    ed->setUndo(undo);
    if (f.rtb1)
        undo->AssignToRichTextBox(&f, f.rtb1, 250);
}

} // namespace

ScriptEditor* editorOf(core::Form1& form)
{
    return form.findChild<ScriptEditor*>(QStringLiteral("ScriptEditor"), Qt::FindDirectChildrenOnly);
}

void install()
{
    auto& sv = core::services();
    sv.ApplyTextWidth = [](int v) {
        if (auto* f = platform::Forms::instance<core::Form1>())
            if (auto* ed = editorOf(*f))
                ed->ApplyTextWidth(v);
    };
    sv.Form1LoadHooks.push_back([](core::Form1& f) { attach(f); });
}

} // namespace editor
