/*
 * Keeps undo and redo history for one text control by comparing whole-text snapshots. The Assign
 * functions fill an access record, hook the control's change and selection signals and its key and
 * mouse presses, and set up a grouping timer. Each change restarts the timer; when it fires, or a
 * flushing key, a mouse press, Undo or Redo comes first, TakeUndoSnapShot compares the control's
 * text with PreviousText and stores only the differing middle. Undo and Redo splice those middles
 * back in and move steps between the two lists, with Recording cleared so their own edits are not
 * recorded.
 */
#include "editor/clsUndo.h"

#include "core/RunValues.h"
#include "editor/KeyCodes.h"
#include "platform/Dialogs.h"
#include "platform/RichTextBox.h"
#include "platform/Rounding.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace editor {

namespace {

using platform::roundHalfEven;

// Positions lo..mid are 1-based and, from the right, count back from the end: for "abcdef", lo 1
// and mid 3 give "def".
QStringView chunk(QStringView s, int lo, int mid, bool fromRight)
{
    const int len = mid - lo + 1;
    if (fromRight)
        return s.mid(s.size() - mid, len);
    return s.mid(lo - 1, len);
}

// The first lo - 1 characters are known to match and the match cannot be longer than hi, so the
// loop ends with hi as the answer. Example: "abX" and "abY" start with hi 3; chunk 1..2 matches
// (lo 3), chunk 3..3 differs (hi 2), and 2 is returned.
int matchingChars(QStringView a, QStringView b, bool fromRight)
{
    int hi = int(std::min(a.size(), b.size()));
    if (hi == 0)
        return 0;
    int lo = 1;
    for (;;) {
        const int mid = roundHalfEven(lo + (hi - lo) / 2.0);
        if (chunk(a, lo, mid, fromRight) == chunk(b, lo, mid, fromRight)) {
            lo = mid + 1;
            if (lo > hi)
                break;
        } else {
            hi = mid - 1;
            if (hi == 0 || lo > hi)
                break;
        }
    }
    return hi;
}

} // namespace

int MatchingChars(const QString& a, const QString& b, bool fromRight) { return matchingChars(a, b, fromRight); }

clsUndo::clsUndo(QObject* parent) : QObject(parent) {}

clsUndo::~clsUndo() { detach(); }

// The first entry is the baseline recorded by Reset, not an edit, so at least two entries are
// needed; Undo never removes it.
bool clsUndo::canUndo() const { return UndoList.size() >= 2 && Recording; }

void clsUndo::detach()
{
    for (auto& c : connections_)
        QObject::disconnect(c);
    connections_.clear();
    // The QPointer members are null once their widget is destroyed, so no filter is removed from a
    // widget that is gone.
    if (watched_)
        watched_->removeEventFilter(this);
    if (watchedViewport_)
        watchedViewport_->removeEventFilter(this);
    watched_.clear();
    watchedViewport_.clear();
}

bool clsUndo::AssignToRichTextBox(QWidget* controls, platform::RichTextBox* rtb, int delay)
{
    Access a;
    a.text = [rtb] { return rtb->TextRTF(); };
    a.setText = [rtb](const QString& t) { rtb->setTextRTF(t); };
    a.selStart = [rtb] { return rtb->SelStart(); };
    a.selLength = [rtb] { return rtb->SelLength(); };
    a.setSelStart = [rtb](int p) { rtb->setSelStart(p); };
    a.setSelLength = [rtb](int n) { rtb->setSelLength(n); };
    a.firstVisibleLine = [rtb] { return rtb->firstVisibleLine(); };
    a.setRedraw = [rtb](bool on) { rtb->setRedraw(on); };
    const bool ok = AssignToAccess(controls, a, rtb->objectName(), delay, rtb);
    // These connections are made after AssignToAccess, because its detach call clears connections_
    // and would drop them.
    connections_.push_back(connect(rtb, &platform::RichTextBox::Change, this, &clsUndo::onChange));
    connections_.push_back(connect(rtb, &platform::RichTextBox::SelChange, this, &clsUndo::onSelChange));
    return ok;
}

bool clsUndo::AssignToAccess(QWidget* controls, const Access& access, const QString& name, int delay, QWidget* watched)
{
    detach();
    acc_ = access;
    if (watched) {
        watched_ = watched;
        watched->installEventFilter(this);
        // Mouse presses on a scroll area arrive at its viewport, so the viewport is filtered as
        // well.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(watched)) {
            watchedViewport_ = area->viewport();
            area->viewport()->installEventFilter(this);
        }
    }
    const bool ok = CreateUndoTimer(controls, name, delay);
    Reset();
    return ok;
}

bool clsUndo::CreateUndoTimer(QWidget* controls, const QString& name, int delay)
{
    // The timer is made once, under controls or else under this manager; later calls only stop it
    // and set the new delay, and it keeps the name from the first call.
    if (!MyTimer) {
        MyTimer = new QTimer(controls ? static_cast<QObject*>(controls) : static_cast<QObject*>(this));
        MyTimer->setObjectName(QStringLiteral("UndoTimer_") + name);
        connect(MyTimer, &QTimer::timeout, this, &clsUndo::timerRoutine);
    }
    MyTimer->stop();
    MyTimer->setInterval(delay);
    return true;
}

void clsUndo::Reset()
{
    UndoList.clear();
    RedoList.clear();
    // The current text becomes the baseline; with the list empty the snapshot below always stores
    // it, as an entry with empty blocks.
    PreviousText = acc_.text ? acc_.text() : QString();
    TrackSelection();
    Recording = true;
    TakeUndoSnapShot();
}

bool clsUndo::pendingChange() const { return MyTimer && MyTimer->isActive(); }

// Each change restarts the countdown, so edits closer together than the delay share one step: with
// 500 ms and changes at 0, 200 and 400 ms, one snapshot is taken at 900 ms.
void clsUndo::RestartUndoTimer()
{
    if (!MyTimer)
        return;
    MyTimer->stop();
    if (Recording)
        MyTimer->start();
}

void clsUndo::timerRoutine()
{
    if (MyTimer)
        MyTimer->stop();
    if (Recording)
        TakeUndoSnapShot();
}

void clsUndo::FlushPendingSnapshot()
{
    if (pendingChange())
        timerRoutine();
}

void clsUndo::FlushOnKey(int keyCode)
{
    // This runs from the event filter before the control handles the key, so the text typed so far
    // becomes its own step, apart from what the key changes.
    const bool grouping =
        keyCode == vbKeyReturn || (keyCode >= 32 && keyCode <= 44) || (keyCode >= 112 && keyCode <= 123);
    if (grouping)
        FlushPendingSnapshot();
}

void clsUndo::TrackSelection()
{
    if (!acc_.selStart)
        return;
    // While a change is pending, the before-selection stays as it was when the group began; only
    // the after-selection follows the caret.
    if (!pendingChange()) {
        SelStartBefore = SelStartAfter;
        SelLengthBefore = SelLengthAfter;
    }
    SelStartAfter = acc_.selStart();
    SelLengthAfter = acc_.selLength();
}

void clsUndo::onChange()
{
    // A change made while editor events are suppressed starts no timer; the next snapshot takes it
    // up.
    if (core::run().SuppressEditorEvents == 1)
        return;
    RestartUndoTimer();
}

void clsUndo::onSelChange()
{
    if (core::run().SuppressEditorEvents == 1)
        return;
    TrackSelection();
}

void clsUndo::onKeyDown(int keyCode) { FlushOnKey(keyCode); }

void clsUndo::onMouseDown() { FlushPendingSnapshot(); }

bool clsUndo::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched == watched_.data())
        onKeyDown(keyCodeOf(static_cast<QKeyEvent*>(event)));
    else if (event->type() == QEvent::MouseButtonPress &&
             (watched == watchedViewport_.data() || watched == watched_.data()))
        onMouseDown();
    // The filter only observes: every event still goes on to the control.
    return QObject::eventFilter(watched, event);
}

void clsUndo::TakeUndoSnapShot()
{
    if (!acc_.text)
        return;
    const QString cur = acc_.text();
    const QString& prev = PreviousText;
    // R is measured only on what follows the common start, so the two never overlap. Example:
    // "hello world" to "hello brave world" gives L 6 and R 5, a before-block "" and an after-block
    // "brave ".
    const int L = matchingChars(prev, cur, false);
    const int R = matchingChars(QStringView(prev).mid(L), QStringView(cur).mid(L), true);

    if (!UndoList.empty() && prev.size() == cur.size() && L == prev.size())
        return; // nothing changed since the last step

    clsUndoElement e;
    e.MatchingCharsFromLeft = L;
    e.MatchingCharsFromRight = R;
    e.TextBlock_BeforeChange = prev.mid(L, prev.size() - L - R);
    e.TextBlock_AfterChange = cur.mid(L, cur.size() - L - R);
    e.SelStart_BeforeChange = SelStartBefore;
    e.SelLength_BeforeChange = SelLengthBefore;
    e.SelStart_AfterChange = acc_.selStart ? acc_.selStart() : 0;
    e.SelLength_AfterChange = acc_.selLength ? acc_.selLength() : 0;
    e.TextBoxTop = acc_.firstVisibleLine ? acc_.firstVisibleLine() : 0;

    UndoList.push_back(std::move(e));
    RedoList.clear();
    PreviousText = cur;
    // Both selection pairs move to the recorded after-selection, so the next step's before-state
    // starts here.
    SelStartBefore = SelStartAfter = UndoList.back().SelStart_AfterChange;
    SelLengthBefore = SelLengthAfter = UndoList.back().SelLength_AfterChange;
}

void clsUndo::setRedraw(bool on)
{
    if (acc_.setRedraw)
        acc_.setRedraw(on);
}

void clsUndo::applyElement(const clsUndoElement& e, bool undo)
{
    const QString t = acc_.text();
    // The stored lengths are clamped to the current text, so the kept start and end never overlap
    // or run past it.
    const int n = std::min<int>(e.MatchingCharsFromLeft, t.size());
    const int m = std::min<int>(e.MatchingCharsFromRight, t.size() - n);
    acc_.setText(t.left(n) + (undo ? e.TextBlock_BeforeChange : e.TextBlock_AfterChange) + t.right(m));
    // PreviousText is read back from the control, so the next comparison is made against what the
    // control really holds.
    PreviousText = acc_.text();
    acc_.setSelStart(undo ? e.SelStart_BeforeChange : e.SelStart_AfterChange);
    acc_.setSelLength(undo ? e.SelLength_BeforeChange : e.SelLength_AfterChange);
    core::run().UndoRestoredTopLine = e.TextBoxTop;
    core::run().UndoRestoredCaret = acc_.selStart();
}

int clsUndo::Undo(int UndoSteps)
{
    if (!acc_.text)
        return 0;
    // A change that has not been recorded yet (still waiting in the grouping
    // timer, or made while editor events were suppressed) is recorded first:
    // the splice below is only valid on the text the last step left.
    if (MyTimer)
        MyTimer->stop();
    if (Recording)
        TakeUndoSnapShot();
    if (UndoList.size() < 2 || UndoSteps < 1)
        return 0;
    // With Recording false, the change events raised by setText neither start the timer nor record
    // a step, which would clear RedoList.
    Recording = false;
    // The baseline always stays: with 4 entries, a request for 10 steps undoes 3.
    if (UndoSteps >= int(UndoList.size()))
        UndoSteps = int(UndoList.size()) - 1;
    setRedraw(false);
    for (int i = 0; i < UndoSteps; ++i) {
        // Steps come off the end, so the newest is undone first and ends at the back of RedoList,
        // to be redone first.
        clsUndoElement e = std::move(UndoList.back());
        UndoList.pop_back();
        applyElement(e, true);
        RedoList.push_back(std::move(e));
    }
    setRedraw(true);
    Recording = true;
    return UndoSteps;
}

int clsUndo::Redo(int RedoSteps)
{
    if (!acc_.text)
        return 0;
    if (MyTimer)
        MyTimer->stop();
    if (Recording)
        TakeUndoSnapShot(); // a new change makes the undone steps unreachable
    if (RedoList.empty() || RedoSteps < 1)
        return 0;
    Recording = false;
    if (RedoSteps > int(RedoList.size()))
        RedoSteps = int(RedoList.size());
    setRedraw(false);
    for (int i = 0; i < RedoSteps; ++i) {
        clsUndoElement e = std::move(RedoList.back());
        RedoList.pop_back();
        applyElement(e, false);
        UndoList.push_back(std::move(e));
    }
    setRedraw(true);
    Recording = true;
    return RedoSteps;
}

} // namespace editor
