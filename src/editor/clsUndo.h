#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class QTimer;
class QWidget;

namespace platform {
class RichTextBox;
}

namespace editor {

// One recorded step: only the changed middle of the text before and after,
// framed by the lengths of the common beginning and end.
struct clsUndoElement {
    QString TextBlock_BeforeChange;
    QString TextBlock_AfterChange;
    int MatchingCharsFromLeft = 0;
    int MatchingCharsFromRight = 0;
    int SelStart_BeforeChange = 0;
    int SelLength_BeforeChange = 0;
    int SelStart_AfterChange = 0;
    int SelLength_AfterChange = 0;
    int TextBoxTop = 0;
};

// Length of the common beginning (fromRight false) or end (fromRight true) of
// two strings, found by a binary search over chunk comparisons.
int MatchingChars(const QString& a, const QString& b, bool fromRight);

// The editor's own undo manager. It watches one text control, groups edits
// that follow each other within the delay into one step and records each step
// as the changed middle of the control's text (RTF for a rich-text control).
class clsUndo : public QObject {
    Q_OBJECT
public:
    // What the manager needs of the attached control. Filled by the Assign
    // functions; a test or another control kind may fill it directly.
    struct Access {
        std::function<QString()> text;
        std::function<void(const QString&)> setText;
        std::function<int()> selStart;
        std::function<int()> selLength;
        std::function<void(int)> setSelStart;
        std::function<void(int)> setSelLength;
        std::function<int()> firstVisibleLine;
        std::function<void(bool)> setRedraw; // may be empty
    };

    explicit clsUndo(QObject* parent = nullptr);
    ~clsUndo() override;

    bool canUndo() const;
    bool IgnoreChange() const { return !Recording; }
    int getUndoCount() const { return int(UndoList.size()) - 1; }
    int getRedoCount() const { return int(RedoList.size()); }

    // Attaches to the script's rich-text control: watches its change,
    // selection, key and mouse events, adds the grouping timer
    // "UndoTimer_<name>" under `controls` and starts a new history.
    bool AssignToRichTextBox(QWidget* controls, platform::RichTextBox* richTextBox, int delay);
    // Attaches through an access record; `watched` (may be null) is the widget
    // whose key and mouse presses flush a pending change.
    bool AssignToAccess(QWidget* controls, const Access& access, const QString& name, int delay,
                        QWidget* watched = nullptr);

    void Reset();
    // Both return the number of steps applied.
    int Undo(int UndoSteps);
    int Redo(int RedoSteps);
    void TakeUndoSnapShot();

    // The control's change and selection events (connected by the Assign
    // functions; public so a caller with its own wiring can forward them).
    void onChange();
    void onSelChange();
    // Key-down with the key's code in the program's key numbering (13 Enter,
    // 32..44 blank and navigation keys, 112..123 F1..F12 flush a pending step).
    void onKeyDown(int keyCode);
    void onMouseDown();

    // True while a change waits in the grouping timer.
    bool pendingChange() const;
    // Records a pending change now, as a mouse press does.
    void flushPending() { FlushPendingSnapshot(); }

    QTimer* timer() const { return MyTimer; }
    const std::vector<clsUndoElement>& undoList() const { return UndoList; }
    const std::vector<clsUndoElement>& redoList() const { return RedoList; }
    const QString& previousText() const { return PreviousText; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool CreateUndoTimer(QWidget* controls, const QString& name, int delay);
    void RestartUndoTimer();
    void FlushPendingSnapshot();
    void FlushOnKey(int keyCode);
    void TrackSelection();
    void timerRoutine();
    void applyElement(const clsUndoElement& e, bool undo);
    void setRedraw(bool on);
    void detach();

    Access acc_;
    bool Recording = false;
    std::vector<clsUndoElement> UndoList;
    std::vector<clsUndoElement> RedoList;
    int SelStartBefore = 0, SelLengthBefore = 0;
    int SelStartAfter = 0, SelLengthAfter = 0;
    QString PreviousText;
    QTimer* MyTimer = nullptr;
    QPointer<QWidget> watched_;
    QPointer<QWidget> watchedViewport_;
    std::vector<QMetaObject::Connection> connections_;
};

} // namespace editor
