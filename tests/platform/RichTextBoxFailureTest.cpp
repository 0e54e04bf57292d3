#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <new>

#include "platform/RichTextBox.h"

using platform::RichTextBox;

// Memory that runs out inside an insertion leaves the control as it was:
// none of the text that went in stays, the page and the scroll bar are back,
// and the next edit is told again (an edit block left open would keep every
// later edit from sending Change). The same control then takes a large text.
TEST(RichTextBox, AnInsertionThatThrowsLeavesTheControlSound)
{
    for (const bool undo : {true, false}) {
        SCOPED_TRACE(undo);
        RichTextBox box;
        box.resize(400, 300);
        box.show();
        box.document()->setUndoRedoEnabled(undo);
        box.setPlainText(QStringLiteral("Kept"));
        box.lineCount();
        const QSizeF page = box.document()->pageSize();
        ASSERT_GT(page.width(), 0);
        int changes = 0;
        QObject::connect(&box, &RichTextBox::Change, [&] { ++changes; });

        EXPECT_THROW(box.insertWithinHeight(
                         [](QTextCursor& c) {
                             c.insertText(QStringLiteral("half of a text"));
                             c.insertBlock();
                             throw std::bad_alloc();
                         },
                         4),
                     std::bad_alloc);
        EXPECT_EQ(box.Text(), QStringLiteral("Kept"));
        EXPECT_EQ(box.document()->pageSize(), page);
        EXPECT_EQ(box.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        EXPECT_FALSE(box.signalsHeld());
        EXPECT_EQ(changes, 0) << "the text is as it was";

        QTextCursor c(box.document());
        c.movePosition(QTextCursor::End);
        c.insertText(QStringLiteral("!"));
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(box.Text(), QStringLiteral("Kept!"));
        EXPECT_EQ(box.lineCount(), 1);

        QString lines;
        for (int i = 0; i < 2000; ++i)
            lines += QStringLiteral("line\n");
        EXPECT_TRUE(box.insertWithinHeight([&](QTextCursor& at) { at.insertText(lines); }, 0));
        EXPECT_EQ(changes, 2);
        EXPECT_EQ(box.lineCount(), 2001);
    }
}

// A change that fails at any point before it is known to fit leaves nothing
// behind: the text, the caret and selection, the undo steps, the page with
// its end, the bar and the signals are as they were, nothing is sent, and
// the next edit sends Change again. A failure before the change added
// anything takes none of the operator's own edits or redo steps with it.
// Once the text was in, the redo steps went with the edit, as at any edit;
// the text taken out again is no step to redo. A short text and one that
// shows the bar (its page has an end from the insertion before).
TEST(RichTextBox, AChangeThatFailsAnywhereLeavesNothingBehind)
{
    using Step = RichTextBox::ChangeStep;
    const struct {
        Step step;
        bool textIn; // the change's text is in when it fails
    } cases[] = {{Step::SetUp, false}, {Step::Editing, false}, {Step::Inserted, true}, {Step::Counting, true}};
    const struct HookReset {
        ~HookReset() { RichTextBox::setChangeStepHook({}); }
    } hookReset;
    for (const int lines : {1, 2000}) {
        for (const auto& k : cases) {
            SCOPED_TRACE(testing::Message() << lines << " lines, step " << int(k.step));
            RichTextBox box;
            box.resize(400, 300);
            box.show();
            QString text;
            for (int i = 1; i < lines; ++i)
                text += QStringLiteral("line\n");
            box.setPlainText(text + QStringLiteral("Kept"));
            // The operator's edits: one to undo, one undone to redo.
            ASSERT_TRUE(box.insertWithinHeight([](QTextCursor& c) { c.insertText(QStringLiteral(" typed")); },
                                               box.textLength()));
            ASSERT_TRUE(box.insertWithinHeight([](QTextCursor& c) { c.insertText(QStringLiteral(" gone")); },
                                               box.textLength()));
            QTextDocument* doc = box.document();
            doc->undo();
            text += QStringLiteral("Kept");
            ASSERT_EQ(box.Text(), text + QStringLiteral(" typed"));
            box.select(2, 3);
            const int undoSteps = doc->availableUndoSteps();
            ASSERT_GT(undoSteps, 0);
            ASSERT_TRUE(doc->isRedoAvailable());
            const QSizeF page = doc->pageSize();
            ASSERT_GT(page.width(), 0);
            ASSERT_EQ(page.height() > 0, lines > 1);
            int changes = 0, selChanges = 0;
            QObject::connect(&box, &RichTextBox::Change, [&] { ++changes; });
            QObject::connect(&box, &RichTextBox::SelChange, [&] { ++selChanges; });

            RichTextBox::setChangeStepHook([&](Step s) {
                if (s == k.step)
                    throw std::bad_alloc();
            });
            EXPECT_THROW(box.insertWithinHeight(
                             [](QTextCursor& c) {
                                 c.insertText(QStringLiteral("new"));
                                 c.insertBlock();
                                 c.insertText(QStringLiteral("text"));
                             },
                             4, 4),
                         std::bad_alloc);
            RichTextBox::setChangeStepHook({});

            EXPECT_EQ(box.Text(), text + QStringLiteral(" typed"));
            EXPECT_EQ(box.SelStart(), 2);
            EXPECT_EQ(box.SelLength(), 3);
            EXPECT_EQ(doc->availableUndoSteps(), undoSteps);
            EXPECT_EQ(doc->isRedoAvailable(), !k.textIn);
            EXPECT_EQ(doc->pageSize(), page);
            EXPECT_EQ(box.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
            EXPECT_FALSE(box.signalsHeld());
            EXPECT_EQ(changes, 0);
            EXPECT_EQ(selChanges, 0);

            if (!k.textIn) {
                doc->redo();
                EXPECT_EQ(box.Text(), text + QStringLiteral(" typed gone"));
                doc->undo();
            }
            doc->undo();
            EXPECT_EQ(box.Text(), text);
            EXPECT_EQ(changes, k.textIn ? 1 : 3);

            QTextCursor c(doc);
            c.movePosition(QTextCursor::End);
            c.insertText(QStringLiteral("!"));
            EXPECT_EQ(changes, k.textIn ? 2 : 4);
            EXPECT_TRUE(box.insertWithinHeight([](QTextCursor& at) { at.insertText(QStringLiteral("more")); }, 0));
            EXPECT_EQ(changes, k.textIn ? 3 : 5);
            EXPECT_EQ(box.Text(), QStringLiteral("more") + text + QStringLiteral("!"));
            EXPECT_EQ(box.lineCount(), lines);
        }
    }
}
