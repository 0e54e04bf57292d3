#pragma once
#include <QColor>
#include <QObject>
#include <QPointer>
#include <array>
#include <functional>

class QComboBox;
class QMimeData;
class QFontComboBox;
class QScrollBar;
class QWidget;

namespace platform {
class CB;
class RichTextBox;
} // namespace platform

namespace editor {

class clsUndo;
class SpellChecker;
class SearchDialog;

// The controls of the main window that the editor works with, and the
// actions of other subsystems its keys reach. Filled from core::Form1 by
// install(); a test may fill it with bare widgets.
struct EditorControls {
    QWidget* window = nullptr;
    platform::RichTextBox* rtb1 = nullptr;
    platform::RichTextBox* rtb2 = nullptr; // hidden scratch box of paste, load and save
    QFontComboBox* Combo1 = nullptr;       // font list
    QComboBox* Combo2 = nullptr;           // size list "8".."48"
    QScrollBar* HScroll1 = nullptr;        // width slider
    std::array<platform::CB*, 8> SC{};     // screen colour
    std::array<platform::CB*, 8> TC{};     // text colour
    std::array<platform::CB*, 8> TB{};     // text back colour
    int* ScriptChanged = nullptr;          // the main window's changed-script flag

    // Actions of the neighbours (empty: nothing happens).
    std::function<void()> startPrompting;
    std::function<void()> loadScript;
    std::function<void()> saveScript;
    std::function<void()> printScript;
    std::function<void()> showRecentFiles;
    std::function<void()> showRunOrder;
};

// The script editor's handlers around rtb1: change tracking, the font boxes,
// the width slider, marks and jumps, clipboard, spelling, shortcut keys,
// paste, find and replace, formatting, colour buttons and undo/redo buttons.
// Each handler is a public function so the keys, the buttons and the tests
// reach the same code.
class ScriptEditor : public QObject {
    Q_OBJECT
public:
    explicit ScriptEditor(const EditorControls& controls, QObject* parent = nullptr);
    ~ScriptEditor() override;

    EditorControls& controls() { return c_; }
    clsUndo* undo() const { return undo_; }
    void setUndo(clsUndo* u) { undo_ = u; }
    SpellChecker* spellChecker() const { return spell_; }
    void setSpellChecker(SpellChecker* s) { spell_ = s; }

    // Connects the controls' events to the handlers below (buttons are
    // connected by connectButtons, which needs the main window's buttons).
    void connectControls();

    // ---- editor core
    void onChange();
    void onSelChange();
    void ApplyTextWidth(int v);
    void InsertBookMark();
    void SectionBreak();
    void StoryBreak();
    void BookMarkUp();
    void BookMarkDown();
    void SelectAll();
    void Cut();
    void Copy();
    void Spelling();
    void ShortCuts();
    void RunOrder();
    // The editor zoom: 10 x LayoutScaleX (rounded half to even) over 10.
    void applyZoom(platform::RichTextBox* rtb) const;

    // ---- keys: returns true when the key is consumed
    bool keyDown(int keyCode, int shift);

    // ---- paste
    void Paste();
    // The paste of `md` (the clipboard's data, or data dropped on rtb1).
    void pasteFrom(const QMimeData* md);

    // ---- find and replace
    void FindLoop();
    void ReplaceLoop();
    // One search action of each loop, as the loops run them (exposed for the
    // loops' callers and tests). Return false when a "No ..." message is due.
    bool findAction(const QString& t, int action);
    bool findPrevious(const QString& t);
    bool replaceOnce(const QString& t, const QString& with);
    // Replace All; returns the number of replacements (0: "No Matches.").
    int replaceAll(const QString& t, const QString& with);

    // ---- formatting
    void fitFontList(bool alsoTop);
    void FontListClick();
    void FontListKey(int keyCode);
    void SizeListClick();
    void Bold();
    void Italic();
    void Underline();
    void StrikeThru();
    void Align(int value);
    void Case(bool upper);

    // ---- colour buttons
    void ScreenColorClick(int index);   // 0..7: SC1..SC8
    void TextColorClick(int index);     // TC1..TC8
    void TextBackColorClick(int index); // TB1..TB8
    // Mouse-down on the button of slot s (1..24) with the mouse-button code.
    void ColorButtonMouseDown(int slot, int button);
    platform::CB* buttonOfSlot(int slot) const;

    // ---- undo and redo buttons
    void UndoClick();
    void RedoClick();

    // The current font of the two lists.
    QString currentFontName() const;
    double currentFontSize() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void runSearchDialog(SearchDialog* f, const std::function<bool(const QString&)>& act);
    void undoRedoView(bool changed);
    EditorControls c_;
    clsUndo* undo_ = nullptr;       // owned by the main window
    SpellChecker* spell_ = nullptr; // owned by the main window
};

// The factory default colour of colour slot s (1..24).
QColor factoryColor(int slot);
// The saved colour of slot s (settings index s + 1).
QColor slotColor(int slot);
// Paints a colour button: its face and its second colour both take c.
void paintColorButton(platform::CB* b, const QColor& c);
// Shows a window modally and waits, pumping events, until it is hidden.
void showModalPumping(QWidget* w);

} // namespace editor
