/*
 * Connects the main window's script box rtb1, the font-name and size lists and the colour buttons
 * to editing commands. connectControls must run first: it installs the key filter and signal
 * handlers through which every other method is reached. Key presses on rtb1 go through
 * editorKeyBinding to one command, while buttons call the same methods directly. State is shared
 * through core::settings() (colour-slot tables, editor font) and core::run() (layout scale, start
 * line, undo positions), so the colour dialog and the undo manager read and write the same values.
 */
#include "editor/ScriptEditor.h"

#include "core/RunValues.h"
#include "core/Settings.h"
#include "editor/Form15.h"
#include "editor/Form5.h"
#include "editor/EditorKeys.h"
#include "editor/KeyCodes.h"
#include "editor/SpellChecker.h"
#include "editor/TextOps.h"
#include "editor/clsUndo.h"
#include "platform/CB.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/Pump.h"
#include "platform/RichTextBox.h"
#include "platform/Rounding.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontComboBox>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <cmath>

namespace editor {

namespace {

using platform::roundHalfEven;

// The leading number of a text, as a floating-point value (0 without one).
double leadingNumber(const QString& s)
{
    const QString t = s.trimmed();
    int i = 0;
    while (i < t.size() && (t.at(i).isDigit() || t.at(i) == '.' || (i == 0 && (t.at(i) == '-' || t.at(i) == '+'))))
        ++i;
    return t.left(i).toDouble();
}

} // namespace

QColor factoryColor(int slot)
{
    static const int screen[8][3] = {{0, 0, 0},     {0, 0, 128}, {0, 128, 128}, {0, 128, 0},
                                     {128, 0, 128}, {128, 0, 0}, {128, 128, 0}, {255, 255, 255}};
    static const int text[8][3] = {{0, 0, 0},     {0, 0, 255}, {0, 255, 255}, {0, 255, 0},
                                   {255, 0, 255}, {255, 0, 0}, {255, 255, 0}, {255, 255, 255}};
    if (slot < 1 || slot > 24)
        return QColor(Qt::black);
    // Slots 1-8 and 17-24 take the screen table and 9-16 the text table at index (slot - 1) % 8:
    // slot 10 gives (0, 0, 255) and slot 18 gives (0, 0, 128).
    const int i = (slot - 1) % 8;
    const auto& c = (slot >= 9 && slot <= 16) ? text[i] : screen[i];
    return QColor(c[0], c[1], c[2]);
}

QColor slotColor(int slot)
{
    auto& s = core::settings();
    // Slot s is stored at index s + 1, because index 0 holds the working colour and index 1 the
    // factory default for the colour dialog; slot 10 reads index 11.
    const int i = slot + 1;
    if (i < 0 || i > 25)
        return QColor(Qt::black);
    return QColor(core::colorChannel(s.ColorSlotRed[i]), core::colorChannel(s.ColorSlotGreen[i]),
                  core::colorChannel(s.ColorSlotBlue[i]));
}

void paintColorButton(platform::CB* b, const QColor& c)
{
    if (!b)
        return;
    b->setbcol(c);
    b->setbcolo(c);
}

void showModalPumping(QWidget* w)
{
    if (!w)
        return;
    // The QPointer goes null if the widget is deleted while events are pumped, so the loop stops
    // instead of touching a freed widget.
    QPointer<QWidget> guard(w);
    w->setWindowModality(Qt::ApplicationModal);
    if (const QScreen* sc = QGuiApplication::primaryScreen(); sc && w->isWindow())
        w->move(sc->availableGeometry().center() - w->rect().center());
    w->show();
    w->raise();
    w->activateWindow();
    // Stands in for a modal exec: events keep running until the window is hidden or destroyed,
    // with a 2 ms sleep only while it is still visible after a pump.
    while (guard && guard->isVisible()) {
        platform::pumpEvents();
        if (guard && guard->isVisible())
            platform::clock().sleepMicros(2000);
    }
}

ScriptEditor::ScriptEditor(const EditorControls& controls, QObject* parent) : QObject(parent), c_(controls)
{
    // editorOf finds the editor among Form1's direct children by this exact name.
    setObjectName(QStringLiteral("ScriptEditor"));
}

ScriptEditor::~ScriptEditor() = default;

void ScriptEditor::applyZoom(platform::RichTextBox* rtb) const
{
    // Zoom is round(10 × LayoutScaleX) / 10, rounding half to even: a scale of 1.25 gives 12.5,
    // which rounds to 12, so 12/10.
    if (rtb)
        rtb->setZoom(roundHalfEven(10.0 * core::run().LayoutScaleX), 10);
}

void ScriptEditor::connectControls()
{
    auto* r = c_.rtb1;
    if (r) {
        connect(r, &platform::RichTextBox::Change, this, &ScriptEditor::onChange);
        connect(r, &platform::RichTextBox::SelChange, this, &ScriptEditor::onSelChange);
        // The filter sends every key press on rtb1 to keyDown before the box sees it.
        r->installEventFilter(this);
        // Dropped text is cleaned as pasted text is, never put in as it came.
        r->setInsertHandler([self = QPointer<ScriptEditor>(this)](const QMimeData* md) {
            if (self)
                self->pasteFrom(md);
        });
    }
    if (c_.Combo1) {
        // A pick from the list applies the font; following the selection
        // (a programmatic change) only refits the list.
        connect(c_.Combo1, &QComboBox::activated, this, [this] { FontListClick(); });
        connect(c_.Combo1, &QComboBox::currentIndexChanged, this, [this] { fitFontList(false); });
        c_.Combo1->setEditable(false);
        c_.Combo1->installEventFilter(this);
    }
    if (c_.Combo2)
        connect(c_.Combo2, &QComboBox::activated, this, [this] { SizeListClick(); });
    // The button index i becomes colour slot i + 1 for SC, i + 9 for TC and i + 17 for TB, the
    // same numbering buttonOfSlot and factoryColor use.
    for (int i = 0; i < 8; ++i) {
        if (auto* b = c_.SC[i]) {
            connect(b, &platform::CB::Click, this, [this, i] { ScreenColorClick(i); });
            connect(b, &platform::CB::MouseDown, this, [this, i](int button) { ColorButtonMouseDown(i + 1, button); });
        }
        if (auto* b = c_.TC[i]) {
            connect(b, &platform::CB::Click, this, [this, i] { TextColorClick(i); });
            connect(b, &platform::CB::MouseDown, this, [this, i](int button) { ColorButtonMouseDown(i + 9, button); });
        }
        if (auto* b = c_.TB[i]) {
            connect(b, &platform::CB::Click, this, [this, i] { TextBackColorClick(i); });
            connect(b, &platform::CB::MouseDown, this, [this, i](int button) { ColorButtonMouseDown(i + 17, button); });
        }
    }
}

bool ScriptEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        // keyDown's result decides it: true swallows the key, false lets rtb1 handle it as usual.
        if (watched == c_.rtb1)
            return keyDown(keyCodeOf(ke), shiftStateOf(ke));
        if (watched == c_.Combo1) {
            // Return or Enter become 13 and a single typed character becomes its code; arrows and
            // other keys fall through to the list's own handling.
            const int code = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter
                                 ? 13
                                 : (ke->text().size() == 1 ? int(ke->text().at(0).unicode()) : 0);
            if (code == 13 || (code >= 32 && code <= 126)) {
                FontListKey(code);
                return true; // the list's own type-ahead would pick a different entry
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------- core

void ScriptEditor::onChange()
{
    // While SuppressEditorEvents is 1 both change handlers do nothing.
    if (core::run().SuppressEditorEvents == 1 || !c_.rtb1)
        return;
    // Keep the bar visible even for a short text.
    if (c_.rtb1->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOn)
        c_.rtb1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Only a non-empty text marks the script as changed; emptying the box leaves the flag as it
    // was.
    if (c_.rtb1->textLength() > 0 && c_.ScriptChanged)
        *c_.ScriptChanged = 1;
}

void ScriptEditor::onSelChange()
{
    if (core::run().SuppressEditorEvents == 1 || !c_.rtb1)
        return;
    const QString name = c_.rtb1->SelFontName();
    if (!name.isEmpty() && c_.Combo1) {
        // A font missing from the list leaves the list as it is; a matching index fires
        // currentIndexChanged, which refits the list.
        if (name.trimmed() != c_.Combo1->currentText()) {
            for (int i = 0; i < c_.Combo1->count(); ++i) {
                if (c_.Combo1->itemText(i) == name) {
                    c_.Combo1->setCurrentIndex(i);
                    break;
                }
            }
        }
    }
    const double size = c_.rtb1->SelFontSize();
    if (size <= 0 || !c_.Combo2)
        return;
    // The size is shown rounded half to even, so 10.5 looks up "10"; a size not in the list leaves
    // it unchanged.
    const QString text = QString::number(roundHalfEven(size));
    if (text != c_.Combo2->currentText()) {
        const int i = c_.Combo2->findText(text, Qt::MatchExactly);
        if (i >= 0)
            c_.Combo2->setCurrentIndex(i);
    }
}

void ScriptEditor::ApplyTextWidth(int v)
{
    auto* r = c_.rtb1;
    if (!r)
        return;
    const double z = core::run().LayoutScaleX;
    // The box narrows by v and moves right by v / 2, so its centre stays put: at z = 1 and v =
    // 100, left is 130 and width 380, centre 320, the same as left 80 and width 480 at v = 0.
    const int left = int(std::floor(z * 80 + 0.5 * z * v));
    const int width = int(std::floor(z * 480 - z * v));
    // A v above 480 would give a negative width, so it is clamped to 0.
    r->setGeometry(left, r->y(), std::max(width, 0), r->height());
    r->setFocus();
    platform::pumpEvents();
}

void ScriptEditor::InsertBookMark()
{
    if (!c_.rtb1)
        return;
    // Dropping the selection keeps its start, so the marker goes in front of the selected text and
    // does not replace it.
    c_.rtb1->setSelLength(0);
    c_.rtb1->setSelText(QStringLiteral("^"));
    c_.rtb1->setFocus();
}

void ScriptEditor::SectionBreak()
{
    if (!c_.rtb1)
        return;
    c_.rtb1->setSelLength(0);
    c_.rtb1->setSelText(QStringLiteral("~"));
    c_.rtb1->setFocus();
}

void ScriptEditor::StoryBreak()
{
    auto* r = c_.rtb1;
    if (!r)
        return;
    // Moves to the start of the caret's line; a negative line start leaves the caret where it is.
    const int line = r->GetLineFromChar(r->SelStart());
    const int start = r->lineIndex(line);
    if (start >= 0)
        r->setSelStart(start);
    r->setSelLength(0);
    r->setSelText(QStringLiteral("^----\n"));
    r->setFocus();
}

void ScriptEditor::BookMarkDown()
{
    auto* r = c_.rtb1;
    if (!r)
        return;
    int via = -1;
    // With no target the caret stays; when an intermediate position is given, the caret visits it
    // before the target.
    if (auto t = nextMarkTarget(r->Text(), r->SelStart(), &via)) {
        if (via >= 0)
            r->setSelStart(via);
        r->setSelStart(*t);
    }
    r->setFocus();
}

void ScriptEditor::BookMarkUp()
{
    auto* r = c_.rtb1;
    if (!r)
        return;
    int via = -1;
    if (auto t = previousMarkTarget(r->Text(), r->SelStart(), &via)) {
        if (via >= 0)
            r->setSelStart(via);
        r->setSelStart(*t);
    }
    r->setFocus();
}

void ScriptEditor::SelectAll()
{
    if (!c_.rtb1)
        return;
    c_.rtb1->setFocus();
    c_.rtb1->select(0, c_.rtb1->textLength());
}

void ScriptEditor::Cut()
{
    if (!c_.rtb1)
        return;
    QApplication::clipboard()->clear();
    c_.rtb1->cut();
    c_.rtb1->setFocus();
}

void ScriptEditor::Copy()
{
    if (!c_.rtb1)
        return;
    QApplication::clipboard()->clear();
    c_.rtb1->copy();
    c_.rtb1->setFocus();
}

void ScriptEditor::Spelling()
{
    if (!c_.rtb1)
        return;
    // Both a missing checker and a failed setControl end in the same message, and no check runs.
    if (!spell_ || !spell_->setControl(c_.rtb1)) {
        // Our dictionary loads on first use; failing here means none is
        // installed, and waiting would not help.
        platform::Dialogs::message(c_.window, QStringLiteral("Spelling"),
                                   QStringLiteral("No spelling dictionary is installed.  Install a Hunspell "
                                                  "dictionary (the hunspell-en-us package) and try again."),
                                   platform::Dialogs::Icon::Warning);
    } else {
        spell_->Check(false);
    }
    c_.rtb1->setFocus();
}

void ScriptEditor::ShortCuts()
{
    // Each showing loads the chart afresh; OK or Esc close it.
    platform::Forms::unload<Form15>();
    if (auto* f = platform::Forms::load<Form15>())
        showModalPumping(f);
    // Unloaded again after closing, so the chart exists only while it is shown.
    platform::Forms::unload<Form15>();
    if (c_.rtb1)
        c_.rtb1->setFocus();
}

void ScriptEditor::RunOrder()
{
    if (c_.showRunOrder)
        c_.showRunOrder();
}

// ---------------------------------------------------------------- keys

bool ScriptEditor::keyDown(int k, int shift)
{
    auto* r = c_.rtb1;
    if (!r || k == 0)
        return false;
    // The binding holds the command, an argument (the colour index for TextColor) and whether the
    // key is consumed.
    const KeyBinding b = editorKeyBinding(k, shift);
    auto focus = [r] { r->setFocus(); };
    // Runs an optional hook, then always gives the focus back to rtb1, even when no hook is set.
    auto call = [&focus](const std::function<void()>& f) {
        if (f)
            f();
        focus();
    };
    using C = EditorCommand;
    switch (b.command) {
    // No command returns false at once, so rtb1 handles the key itself.
    case C::None: return false;
    case C::InsertTab:
        r->setSelText(QStringLiteral("\t"));
        focus();
        break;
    case C::Paste: Paste(); break;
    case C::Find: FindLoop(); break;
    case C::Replace: ReplaceLoop(); break;
    case C::InsertBookmark: InsertBookMark(); break;
    case C::Bold: Bold(); break;
    case C::Italic: Italic(); break;
    case C::Underline: Underline(); break;
    case C::TextColor: TextColorClick(b.arg); break;
    case C::Load: call(c_.loadScript); break;
    case C::Print: call(c_.printScript); break;
    case C::RecentFiles:
        // The list takes the focus itself (and hides again on losing it);
        // without a list it gives the focus back to the editor.
        if (c_.showRecentFiles)
            c_.showRecentFiles();
        else
            focus();
        break;
    case C::Save: call(c_.saveScript); break;
    case C::Copy: Copy(); break;
    case C::Cut: Cut(); break;
    case C::ControlRedo: r->redo(); break;
    case C::BookmarkUp: BookMarkUp(); break;
    case C::BookmarkDown: BookMarkDown(); break;
    case C::Bullet:
        r->setSelLength(0);
        r->setSelText(QStringLiteral("\u2022 "));
        focus();
        break;
    case C::StartFromFirstLine:
    case C::StartFromCaretLine:
        // Nothing starts on an empty text. From the first line both start lines are 0 and the mode
        // 0; otherwise they are the caret's line and the mode is 1.
        if (r->textLength() > 0) {
            auto& rv = core::run();
            const bool first = b.command == C::StartFromFirstLine;
            rv.DisplayStartLine = first ? 0 : r->GetLineFromChar(r->SelStart());
            rv.StartLine = rv.DisplayStartLine;
            rv.RunStartMode = first ? 0 : 1;
            applyZoom(r);
            if (c_.startPrompting)
                c_.startPrompting();
        }
        if (b.command == C::StartFromFirstLine)
            platform::pumpEvents();
        focus();
        break;
    case C::Swallow: break;
    }
    // Except for None, b.consumed alone decides whether rtb1 also gets the key, Swallow included.
    return b.consumed;
}

// ---------------------------------------------------------------- formatting

QString ScriptEditor::currentFontName() const
{
    return c_.Combo1 ? c_.Combo1->currentFont().family() : core::settings().EditorFontName;
}

double ScriptEditor::currentFontSize() const
{
    // A list text such as "12" gives 12; text with no leading number gives 0, and callers then
    // skip setting a size.
    return c_.Combo2 ? leadingNumber(c_.Combo2->currentText()) : core::settings().EditorFontSize;
}

void ScriptEditor::fitFontList(bool alsoTop)
{
    auto* a = c_.Combo1;
    auto* b = c_.Combo2;
    if (!a || !b)
        return;
    const int top = alsoTop ? b->y() : a->y();
    // The name list reaches to 3 px left of the size list and takes its height: with x at 10 and
    // 200, the width is 187, never below 0.
    a->setGeometry(a->x(), top, std::max(b->x() - a->x() - 3, 0), b->height());
}

void ScriptEditor::FontListClick()
{
    fitFontList(true);
    if (c_.rtb1 && c_.Combo1)
        c_.rtb1->setSelFontName(c_.Combo1->currentFont().family());
}

void ScriptEditor::FontListKey(int code)
{
    if (code == 13) {
        fitFontList(false);
        if (c_.rtb1)
            c_.rtb1->setFocus();
        return;
    }
    if (code < 32 || code > 126 || !c_.Combo1)
        return;
    // Looks for the first entry that starts with the upper-case character, case-sensitive: typing
    // g picks the first entry starting with G, and no match changes nothing.
    const QString ch = QString(QChar(code)).toUpper();
    for (int i = 0; i < c_.Combo1->count(); ++i) {
        if (c_.Combo1->itemText(i).startsWith(ch, Qt::CaseSensitive)) {
            c_.Combo1->setCurrentIndex(i);
            if (c_.rtb1)
                c_.rtb1->setSelFontName(c_.Combo1->currentFont().family());
            return;
        }
    }
}

void ScriptEditor::SizeListClick()
{
    if (c_.rtb1 && c_.Combo2) {
        // Text with no size leaves the selection alone; the zoom is reapplied in every case.
        const double size = leadingNumber(c_.Combo2->currentText());
        if (size > 0)
            c_.rtb1->setSelFontSize(size);
    }
    applyZoom(c_.rtb1);
}

void ScriptEditor::Bold()
{
    if (!c_.rtb1)
        return;
    const auto v = c_.rtb1->SelBold();
    // An empty optional stands for a mixed selection, which turns bold off; all-bold also turns it
    // off and no bold turns it on. Italic and Underline work the same way.
    c_.rtb1->setSelBold(v.has_value() && !*v);
    c_.rtb1->setFocus();
}

void ScriptEditor::Italic()
{
    if (!c_.rtb1)
        return;
    const auto v = c_.rtb1->SelItalic();
    c_.rtb1->setSelItalic(v.has_value() && !*v);
    c_.rtb1->setFocus();
}

void ScriptEditor::Underline()
{
    if (!c_.rtb1)
        return;
    const auto v = c_.rtb1->SelUnderline();
    c_.rtb1->setSelUnderline(v.has_value() && !*v);
    c_.rtb1->setFocus();
}

void ScriptEditor::StrikeThru()
{
    if (!c_.rtb1)
        return;
    const auto v = c_.rtb1->SelStrikeThru();
    // Unlike bold, a mixed selection here turns strikethrough on; only a fully struck selection
    // turns it off.
    c_.rtb1->setSelStrikeThru(!(v.has_value() && *v));
    c_.rtb1->setFocus();
}

void ScriptEditor::Align(int value)
{
    auto* r = c_.rtb1;
    if (!r)
        return;
    const int s = r->SelStart();
    const int l = r->SelLength();
    r->setEnabled(false);
    // Applies the alignment to the whole text, not just the selection, then restores the caret and
    // selection. The buttons pass 0 for left, 2 for centred and 1 for right.
    r->select(0, r->textLength());
    r->setSelAlignment(value);
    r->setSelStart(s);
    r->setSelLength(l);
    r->setEnabled(true);
    r->setFocus();
}

void ScriptEditor::Case(bool upper)
{
    auto* r = c_.rtb1;
    if (!r)
        return;
    const int s = r->SelStart();
    const int l = r->SelLength();
    // Character by character in place, so every character keeps its own
    // font, size and colours and the text keeps its length.
    convertCase(r->document(), s, l, upper);
    r->setSelStart(s);
    r->setSelLength(l);
    r->setFocus();
}

// ---------------------------------------------------------------- colours

platform::CB* ScriptEditor::buttonOfSlot(int slot) const
{
    // The inverse of connectControls' numbering: slot 12 gives TC[3] and slot 0 or 25 gives
    // nullptr.
    if (slot >= 1 && slot <= 8)
        return c_.SC[slot - 1];
    if (slot >= 9 && slot <= 16)
        return c_.TC[slot - 9];
    if (slot >= 17 && slot <= 24)
        return c_.TB[slot - 17];
    return nullptr;
}

void ScriptEditor::ScreenColorClick(int i)
{
    // The index can come from a key binding's argument, so values outside 0-7 are ignored.
    if (i < 0 || i > 7 || !c_.rtb1)
        return;
    if (auto* b = c_.SC[i])
        c_.rtb1->setBackColor(b->bcol());
    c_.rtb1->setFocus();
}

void ScriptEditor::TextColorClick(int i)
{
    if (i < 0 || i > 7 || !c_.rtb1)
        return;
    if (auto* b = c_.TC[i])
        c_.rtb1->setSelColor(b->bcol());
    c_.rtb1->setFocus();
}

void ScriptEditor::TextBackColorClick(int i)
{
    if (i < 0 || i > 7 || !c_.rtb1)
        return;
    if (auto* b = c_.TB[i]) {
        // The last button never applies pure white as a back colour: a white
        // button switches itself to (255, 255, 254) and applies that.
        if (i == 7 && (b->bcol().rgb() & 0xFFFFFF) == 0xFFFFFF)
            b->setbcol(QColor(255, 255, 254));
        c_.rtb1->setSelBackColor(b->bcol());
    }
    c_.rtb1->setFocus();
}

void ScriptEditor::ColorButtonMouseDown(int slot, int button)
{
    // Only mouse button 2 opens the dialog. The default goes into index 1 and the saved colour
    // (index slot + 1) into index 0, as Form5 expects: slot 9 copies index 10 and puts text[0],
    // black, into index 1.
    if (button != 2 || slot < 1 || slot > 24)
        return;
    auto& s = core::settings();
    const QColor def = factoryColor(slot);
    s.ColorSlotRed[1] = def.red();
    s.ColorSlotGreen[1] = def.green();
    s.ColorSlotBlue[1] = def.blue();
    s.ColorSlotRed[0] = double(s.ColorSlotRed[slot + 1]);
    s.ColorSlotGreen[0] = double(s.ColorSlotGreen[slot + 1]);
    s.ColorSlotBlue[0] = double(s.ColorSlotBlue[slot + 1]);
    core::run().EditedColorSlot = slot;
    // Unloading first makes each opening build a fresh dialog.
    platform::Forms::unload<Form5>();
    if (auto* f = platform::Forms::load<Form5>()) {
        // Lets "Save Current Color" repaint the main window's button for the edited slot.
        f->setButtonOfSlot([this](int k) { return buttonOfSlot(k); });
        showModalPumping(f);
    }
    // The dialog hides itself on either button; it exists only while open.
    platform::Forms::unload<Form5>();
}

// ---------------------------------------------------------------- undo

void ScriptEditor::undoRedoView(bool changed)
{
    auto* r = c_.rtb1;
    if (!r)
        return;
    // Without an applied step only the focus is restored.
    if (changed) {
        applyZoom(r);
        // The step's top line, counted from the top of the rewritten text:
        // the caret the undo just placed may already have scrolled the view,
        // and a scroll relative to that would overshoot.
        r->scrollToLine(core::run().UndoRestoredTopLine);
        r->setSelStart(core::run().UndoRestoredCaret);
        // An emptied editor types in the editor's font and text colour. Set
        // after the caret move, which would reset the typing format.
        if (r->textLength() == 0) {
            // Read both lists first: applying the name moves the lists to
            // follow the (empty) selection.
            const QString name = currentFontName();
            // A list with no number gives size 0; then only the name and text colour are set.
            const double size = currentFontSize();
            r->setSelFontName(name);
            if (size > 0)
                r->setSelFontSize(size);
            r->setSelColor(core::colorFromSetting(core::settings().EditorTextColor));
        }
    }
    r->setFocus();
}

void ScriptEditor::UndoClick()
{
    // Without an undo manager the button only gives the focus back to rtb1.
    if (!undo_) {
        undoRedoView(false);
        return;
    }
    // The view is restored only when a step was applied; otherwise the
    // values of an older step would move the caret for nothing.
    undoRedoView(undo_->Undo(1) > 0);
}

void ScriptEditor::RedoClick()
{
    if (!undo_) {
        undoRedoView(false);
        return;
    }
    // Same as UndoClick: the view moves only when at least one step was redone.
    undoRedoView(undo_->Redo(1) > 0);
}

} // namespace editor
