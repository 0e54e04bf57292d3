#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextCursor>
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
