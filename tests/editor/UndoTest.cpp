/*
 * Tests MatchingChars, which counts the equal characters at the start or end of two strings, and
 * the editor's undo stack on rtb1. Typing is grouped into steps by a 250 ms timer, by a blank key
 * or by a mouse press, or by flushPending in the tests. Undo and redo first record any pending
 * change. Each test checks step counts, text, caret, format, view, or exact RTF going both ways.
 */
#include "EditorTestSupport.h"

#include <QElapsedTimer>
#include <QTextCursor>
#include <QTimer>
#include <QFile>
#include <functional>

#include "support/TestSupport.h"

using editor::MatchingChars;
using editortest::EditorFixture;
using editortest::key;
using editortest::type;

TEST(MatchingChars, CommonBeginningAndEnd)
{
    struct Case {
        const char* a;
        const char* b;
        bool fromRight;
        int expected;
    };
    // Comparing stops at the first difference or at the end of the shorter string; equal strings
    // give their full length, and case counts.
    const Case cases[] = {
        {"", "abc", false, 0},       {"abc", "", true, 0},
        {"abcd", "abxd", false, 2},  {"cd", "xd", true, 1},
        {"abc", "abc", false, 3},    {"abc", "abc", true, 3},
        {"abc", "abcdef", false, 3}, {"xyzabc", "abc", true, 3},
        {"abc", "xbc", false, 0},    {"abcdefghij", "abcdefghiX", false, 9},
        {"Abc", "abc", false, 0}, // case-sensitive
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchingChars(QString::fromLatin1(c.a), QString::fromLatin1(c.b), c.fromRight), c.expected)
            << c.a << " / " << c.b << (c.fromRight ? " from right" : " from left");
}

TEST(MatchingChars, AgreesWithACharacterLoopOnLongTexts)
{
    // 8006 characters; the positions below cover both ends and the middle word.
    const QString base = QString(5000, 'a') + QStringLiteral("middle") + QString(3000, 'b');
    for (int at : {0, 1, 2500, 4999, 5003, 8005}) {
        QString other = base;
        other[at] = QChar('#');
        int left = 0;
        while (left < base.size() && base[left] == other[left])
            ++left;
        EXPECT_EQ(MatchingChars(base, other, false), left) << at;
        // From the right, the equal tail ends just after the changed position: at 8005, the last
        // character, it is 8006 - 8005 - 1 = 0.
        EXPECT_EQ(MatchingChars(base, other, true), int(base.size()) - at - 1) << at;
    }
}

class UndoTest : public EditorFixture {};

TEST_F(UndoTest, StartsWithOnlyTheBaseStep)
{
    rtb1->setText(QStringLiteral("hello"));
    // Reset makes the current text the base step, so nothing is left to undo.
    undo->Reset();
    EXPECT_EQ(undo->getUndoCount(), 0);
    ed->UndoClick();
    EXPECT_EQ(text(), QStringLiteral("hello"));
    EXPECT_FALSE(undo->canUndo());
}

TEST_F(UndoTest, TypingPausesMakeSeparateSteps)
{
    type(rtb1, QStringLiteral("abc"));
    EXPECT_TRUE(undo->pendingChange());
    undo->flushPending(); // as the grouping timer does after 250 ms of quiet
    type(rtb1, QStringLiteral("d"));
    undo->flushPending();
    ASSERT_EQ(undo->getUndoCount(), 2);

    ed->UndoClick();
    EXPECT_EQ(text(), QStringLiteral("abc"));
    EXPECT_EQ(rtb1->SelStart(), 3); // caret back where it was before the d
    ed->UndoClick();
    EXPECT_EQ(text(), QString());
    ed->RedoClick();
    ed->RedoClick();
    EXPECT_EQ(text(), QStringLiteral("abcd"));
}

TEST_F(UndoTest, GroupingTimerRecordsAfterQuiet)
{
    type(rtb1, QStringLiteral("abc"));
    ASSERT_TRUE(undo->pendingChange());
    EXPECT_EQ(undo->timer()->interval(), 250);
    EXPECT_EQ(undo->timer()->objectName(), QStringLiteral("UndoTimer_rtb1"));
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(testsupport::waitUntil([&] { return !undo->pendingChange(); }));
    // The timer runs in real time; 200 rather than 250 leaves room for timing slack.
    EXPECT_GE(t.elapsed(), 200);
    EXPECT_EQ(undo->getUndoCount(), 1);
}

TEST_F(UndoTest, BlankKeyClosesTheWordBeforeIt)
{
    type(rtb1, QStringLiteral("one two"));
    // The blank's key-down recorded "one"; " two" still waits.
    EXPECT_EQ(undo->getUndoCount(), 1);
    ed->UndoClick();
    EXPECT_EQ(text(), QStringLiteral("one"));
    ed->UndoClick();
    EXPECT_EQ(text(), QString());
}

TEST_F(UndoTest, PendingChangeIsRecordedBeforeUndoAndRedo)
{
    type(rtb1, QStringLiteral("abc"));
    undo->flushPending();
    type(rtb1, QStringLiteral("XYZ")); // still in the grouping timer
    ASSERT_TRUE(undo->pendingChange());
    ed->UndoClick();
    EXPECT_EQ(text(), QStringLiteral("abc"));
    ed->RedoClick();
    EXPECT_EQ(text(), QStringLiteral("abcXYZ"));

    // A change made while editor events were suppressed (a display writing
    // bookmarks back) is recorded too rather than spliced over.
    core::run().SuppressEditorEvents = 1;
    rtb1->setSelStart(0);
    rtb1->setSelText(QStringLiteral("^"));
    core::run().SuppressEditorEvents = 0;
    // The suppressed edit was recorded at once, leaving nothing pending.
    EXPECT_FALSE(undo->pendingChange());
    ed->UndoClick();
    EXPECT_EQ(text(), QStringLiteral("abcXYZ"));
    ed->UndoClick();
    EXPECT_EQ(text(), QStringLiteral("abc"));
}

TEST_F(UndoTest, FormattingAndPasteAreSteps)
{
    type(rtb1, QStringLiteral("bold"));
    undo->flushPending();
    rtb1->select(0, 4);
    ed->Bold();
    undo->flushPending();
    // SelBold is optional: empty would mean a mixed selection.
    EXPECT_EQ(rtb1->SelBold(), std::optional<bool>(true));

    QApplication::clipboard()->setText(QStringLiteral("PASTED"));
    rtb1->setSelStart(4);
    ed->Paste();
    undo->flushPending();
    EXPECT_EQ(text(), QStringLiteral("boldPASTED"));

    ed->UndoClick();
    EXPECT_EQ(text(), QStringLiteral("bold"));
    ed->UndoClick();
    rtb1->select(0, 4);
    EXPECT_EQ(rtb1->SelBold(), std::optional<bool>(false));
    ed->RedoClick();
    rtb1->select(0, 4);
    EXPECT_EQ(rtb1->SelBold(), std::optional<bool>(true));
}

TEST_F(UndoTest, NewChangeEmptiesRedoAndAnUnchangedTextRecordsNothing)
{
    type(rtb1, QStringLiteral("ab"));
    undo->flushPending();
    ed->UndoClick();
    EXPECT_EQ(undo->getRedoCount(), 1);
    undo->TakeUndoSnapShot(); // text as the last step left it: nothing recorded
    EXPECT_EQ(undo->getRedoCount(), 1);
    type(rtb1, QStringLiteral("x"));
    undo->flushPending();
    // A new change after an undo empties the redo list, so the RedoClick below leaves "x".
    EXPECT_EQ(undo->getRedoCount(), 0);
    ed->RedoClick();
    EXPECT_EQ(text(), QStringLiteral("x"));
}

TEST_F(UndoTest, StepCountsAreClamped)
{
    for (const char* w : {"a", "b", "c"}) {
        type(rtb1, QString::fromLatin1(w));
        undo->flushPending();
    }
    // Only three steps exist above the base, so a request for 10 does 3 and returns that count.
    EXPECT_EQ(undo->Undo(10), 3); // the base step is never undone
    EXPECT_EQ(text(), QString());
    EXPECT_EQ(undo->Redo(10), 3);
    EXPECT_EQ(text(), QStringLiteral("abc"));
    EXPECT_EQ(undo->Undo(0), 0);
}

TEST_F(UndoTest, SuppressedEditsStartNoTimer)
{
    core::run().SuppressEditorEvents = 1;
    type(rtb1, QStringLiteral("abc"));
    EXPECT_FALSE(undo->pendingChange());
    // The suppression flag is global run state, so it is switched back off for later tests.
    core::run().SuppressEditorEvents = 0;
}

TEST_F(UndoTest, MousePressRecordsThePendingChange)
{
    type(rtb1, QStringLiteral("abc"));
    ASSERT_TRUE(undo->pendingChange());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The press goes to the viewport, which is the widget that receives mouse input.
    QApplication::sendEvent(rtb1->viewport(), &press);
    EXPECT_FALSE(undo->pendingChange());
    EXPECT_EQ(undo->getUndoCount(), 1);
}

TEST_F(UndoTest, UndoToEmptyGivesTheEditorsFontAndTextColour)
{
    // (The lists follow the selection, so they show what the editor types in.)
    core::settings().EditorTextColor = 0x00FF00; // green, red in the low byte
    type(rtb1, QStringLiteral("abc"));
    ed->UndoClick();
    ASSERT_EQ(text(), QString());
    // A character typed after undoing to empty text takes the font from the two lists and the
    // editor's text colour.
    type(rtb1, QStringLiteral("x")); // what is typed next takes that format
    rtb1->select(0, 1);
    EXPECT_EQ(rtb1->SelFontName(), combo1->currentFont().family());
    EXPECT_EQ(rtb1->SelFontSize(), combo2->currentText().toDouble());
    EXPECT_EQ(rtb1->SelColor().value_or(QColor()), QColor(0, 255, 0));
}

// Every step of a formatted script comes back exactly, in both directions:
// the splice of the changed middle is only sound while the control gives back
// the RTF it was given.
TEST_F(UndoTest, UndoAndRedoWalkAFormattedScriptExactly)
{
    QFile f(testsupport::dataPath(QStringLiteral("rtf/lo-formats.rtf")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    rtb1->setTextRTF(QString::fromLatin1(f.readAll()));
    // After flushing, Reset makes the loaded script the base step.
    undo->flushPending(); // the load is a step of its own
    undo->Reset();
    ASSERT_GT(rtb1->textLength(), 40);

    QStringList states{rtb1->TextRTF()};
    // Each edit is flushed into one step, and the RTF after it is saved for the walk back and
    // forth.
    auto step = [&](const std::function<void()>& edit) {
        edit();
        undo->flushPending();
        states << rtb1->TextRTF();
    };
    step([&] {
        rtb1->setSelStart(5);
        type(rtb1, QStringLiteral("xy"));
    });
    step([&] {
        rtb1->select(2, 12);
        ed->Bold();
    });
    step([&] {
        rtb1->select(0, 3);
        ed->TextColorClick(5);
    });
    step([&] {
        rtb1->select(10, 30);
        rtb1->setSelText(QString());
    }); // across a paragraph end
    step([&] {
        rtb1->setSelStart(rtb1->textLength());
        type(rtb1, QStringLiteral("end"));
    });
    step([&] { ed->Align(2); });
    step([&] {
        rtb1->select(0, rtb1->textLength());
        ed->Case(true);
    });
    // One step per edit, seven in all, so states holds eight RTF texts.
    ASSERT_EQ(undo->getUndoCount(), states.size() - 1);

    // Undo must give back each earlier state exactly, newest first, down to the base at 0.
    for (int i = int(states.size()) - 2; i >= 0; --i) {
        ed->UndoClick();
        EXPECT_EQ(rtb1->TextRTF(), states[i]) << "after undoing to state " << i;
    }
    for (int i = 1; i < states.size(); ++i) {
        ed->RedoClick();
        EXPECT_EQ(rtb1->TextRTF(), states[i]) << "after redoing to state " << i;
    }
}

TEST_F(UndoTest, UndoBringsBackTheViewOfTheStep)
{
    QStringList lines;
    for (int i = 0; i < 300; ++i)
        lines << QStringLiteral("line %1").arg(i);
    ed->applyZoom(rtb1); // as start-up does
    rtb1->setText(lines.join('\n'));
    undo->flushPending();
    rtb1->setSelStart(rtb1->lineIndex(142));
    rtb1->scrollToLine(140);
    QApplication::processEvents();
    const int top = rtb1->firstVisibleLine();
    // Scrolled far enough that a view left at the top would make the checks below fail.
    ASSERT_GT(top, 100);
    type(rtb1, QStringLiteral("x"));
    undo->flushPending();
    // Moving the caret to 0 changes the view before the undo, so restoring it must come from the
    // undo step.
    rtb1->setSelStart(0); // looking elsewhere when undoing
    QApplication::processEvents();

    ed->UndoClick();
    QApplication::processEvents();
    EXPECT_EQ(rtb1->firstVisibleLine(), top);
    EXPECT_EQ(rtb1->SelStart(), rtb1->lineIndex(142));
    ed->RedoClick();
    QApplication::processEvents();
    EXPECT_EQ(rtb1->firstVisibleLine(), top);
}
