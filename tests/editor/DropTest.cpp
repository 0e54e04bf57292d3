// Text dropped on the editor comes in as a paste does.
#include "EditorTestSupport.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTextCursor>

namespace {

class DropTest : public editortest::EditorFixture {};

} // namespace

// A drop of RTF from a word processor on a black page: its tab becomes a
// blank, its black text turns white, its raised and lowered text sits on
// the base line, and the editor's font is applied, exactly as a paste of
// the same data gives it; the clipboard is not touched.
TEST_F(DropTest, DroppedRtfIsCleanedAsAPasteIs)
{
    rtb1->setBackColor(Qt::black);
    core::settings().RetainFontOnPaste = 0;
    QApplication::clipboard()->setText(QStringLiteral("clipboard"));
    const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Courier New;}}{\\colortbl;\\red0\\green0\\blue0;"
                           "\\red255\\green0\\blue0;}\\f0\\fs28\\cf1 E=mc{\\super 2}\\tab{\\cf2 red} H{\\dn6 2}O}";
    QMimeData md;
    md.setData(QStringLiteral("text/rtf"), rtf);
    md.setText(QStringLiteral("E=mc2\tred H2O"));

    // As a drag from another program arrives: it enters, then drops.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &md, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(rtb1->viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &md, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(rtb1->viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    const QString dropped = text();
    const QString droppedRtf = rtb1->TextRTF();

    ASSERT_EQ(dropped, QStringLiteral("E=mc2 red H2O"));
    QTextCursor c(rtb1->document());
    for (int pos = 1; pos <= dropped.size(); ++pos) {
        SCOPED_TRACE(pos);
        c.setPosition(pos);
        const QTextCharFormat f = c.charFormat();
        EXPECT_EQ(f.verticalAlignment(), QTextCharFormat::AlignNormal);
        EXPECT_EQ(f.baselineOffset(), 0);
        EXPECT_EQ(f.fontPointSize(), 27.0); // the size list's
        EXPECT_EQ(f.foreground().color(), pos >= 7 && pos <= 9 ? QColor(Qt::red) : QColor(Qt::white));
    }
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("clipboard"));

    // The same data pasted gives the same text.
    rtb1->setText(QString());
    auto* copy = new QMimeData;
    copy->setData(QStringLiteral("text/rtf"), rtf);
    QApplication::clipboard()->setMimeData(copy);
    ed->Paste();
    EXPECT_EQ(rtb1->TextRTF(), droppedRtf);
}
