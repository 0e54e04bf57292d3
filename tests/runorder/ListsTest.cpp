// The available scripts and the display order: listing a real folder,
// adding and removing, refreshing, and reordering by dragging.
#include "RunorderFixture.h"

#include "platform/Screens.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QWindow>
#include <cmath>

using runorder::Runorder;

TEST_F(RunorderTest, GridListsTxtAndRtfOfAnyCaseSortedEditorTextFirst)
{
    for (const char* name : {"b.rtf", "A.txt", "c.TXT", "d.Rtf", ".hidden.txt", "notes.doc", "readme"})
        write(name, "x");
    ASSERT_TRUE(QDir().mkpath(scripts + "folder.txt"));

    Runorder* w = shown();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(gridTexts(w), QStringList({"A.TXT", "B.RTF", "C.TXT", "D.RTF"}));
    EXPECT_FALSE(w->StartButton->isVisible()) << "nothing in the display order yet";
    EXPECT_TRUE(w->DisplayList->isEnabled());
    // The window keeps its size in twips; the closed folder panel is out of view.
    const int tx = platform::Screens::twipsPerPixelX(), ty = platform::Screens::twipsPerPixelY();
    EXPECT_EQ(w->size(), QSize(int(std::lround(7020.0 / tx)), int(std::lround(6180.0 / ty))));
    EXPECT_FALSE(w->panelOpen());
    EXPECT_GE(w->DirectoryPicture->y(), w->height());

    // A single line break is text enough; the entry comes first.
    editor->rtb1->setText("\n");
    w->RefreshButton_Click();
    EXPECT_EQ(gridTexts(w), QStringList({"CURRENT EDITOR TEXT", "A.TXT", "B.RTF", "C.TXT", "D.RTF"}));
}

TEST_F(RunorderTest, NamesThatDifferOnlyInCaseStayTwoScripts)
{
    write("Story.txt", "lower story");
    write("STORY.TXT", "upper story");
    Runorder* w = shown();
    EXPECT_EQ(gridTexts(w), QStringList({"STORY.TXT", "STORY.TXT"}));
    w->SelectAllButton_Click();
    ASSERT_EQ(w->list.order().size(), 2u);
    EXPECT_EQ(greyRows(w), QList<bool>({true, true}));

    // Each entry opens its own file.
    core::settings().DisplayConfiguration = 0;
    w->StartRunOrder();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, QString("upper story\n\nlower story"));
    ASSERT_EQ(seen[0].segments.size(), 2u);
    EXPECT_EQ(seen[0].segments[0].path, scripts + "STORY.TXT");
    EXPECT_EQ(seen[0].segments[1].path, scripts + "Story.txt");
}

TEST_F(RunorderTest, EmptyFolderAndEmptyEditorOfferNothing)
{
    Runorder* w = shown();
    EXPECT_EQ(w->MSFlexGrid1->rowCount(), 0);
    w->AddOne(0);
    w->SelectAllButton_Click();
    w->RemoveAllButton_Click();
    EXPECT_EQ(w->DisplayList->count(), 0);
    EXPECT_FALSE(w->StartButton->isVisible());
}

TEST_F(RunorderTest, AddingAndRemovingKeepRowsGreyExactlyWhileInTheOrder)
{
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
        write(name, "x");
    Runorder* w = shown();

    // A real double click on a grid row adds it; a second one adds nothing.
    QTableWidget* grid = w->MSFlexGrid1;
    const QPoint rowC = grid->visualItemRect(grid->item(2, 0)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rowC);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, rowC);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, rowC);
    EXPECT_EQ(orderTexts(w), QStringList({"C.TXT"}));
    EXPECT_TRUE(w->StartButton->isVisible());
    add(w, "A.TXT");

    // ">>" appends only the others, in grid order, behind the existing ones.
    w->SelectAllButton_Click();
    EXPECT_EQ(orderTexts(w), QStringList({"C.TXT", "A.TXT", "B.TXT", "D.TXT"}));
    EXPECT_EQ(greyRows(w), QList<bool>({true, true, true, true}));

    // A double click on the display order removes the selected entry and
    // whitens its row.
    QListWidget* order = w->DisplayList;
    const QPoint entryA = order->visualItemRect(order->item(1)).center();
    QTest::mouseClick(order->viewport(), Qt::LeftButton, {}, entryA);
    QTest::mouseDClick(order->viewport(), Qt::LeftButton, {}, entryA);
    EXPECT_EQ(orderTexts(w), QStringList({"C.TXT", "B.TXT", "D.TXT"}));
    EXPECT_EQ(greyRows(w), QList<bool>({false, true, true, true}));

    // "<<" empties it; the last removal hides Start; again changes nothing.
    QTest::mouseClick(w->RemoveAllButton, Qt::LeftButton);
    EXPECT_EQ(w->DisplayList->count(), 0);
    EXPECT_EQ(greyRows(w), QList<bool>({false, false, false, false}));
    EXPECT_FALSE(w->StartButton->isVisible());
    w->RemoveAllButton_Click();
    EXPECT_EQ(w->DisplayList->count(), 0);

    add(w, "B.TXT");
    order->setCurrentRow(0);
    w->RemoveOne();
    EXPECT_FALSE(w->StartButton->isVisible()) << "removing the last entry hides Start";
}

TEST_F(RunorderTest, ShowingAgainKeepsTheOrderAndRefreshDropsWhatIsGone)
{
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
        write(name, "x");
    Runorder* w = shown();
    w->SelectAllButton_Click();
    w->ExitButton_Click();
    EXPECT_FALSE(w->isVisible());

    // The first, and two more at once, vanish from the folder.
    for (const char* name : {"a.txt", "b.txt", "d.txt"})
        ASSERT_TRUE(QFile::remove(scripts + name));
    w->show();
    EXPECT_EQ(orderTexts(w), QStringList({"A.TXT", "B.TXT", "C.TXT", "D.TXT"})) << "showing keeps the order";
    EXPECT_EQ(gridTexts(w), QStringList({"C.TXT"}));
    EXPECT_EQ(greyRows(w), QList<bool>({true}));

    w->RefreshButton_Click();
    EXPECT_EQ(orderTexts(w), QStringList({"C.TXT"}));
    EXPECT_TRUE(w->StartButton->isVisible());

    // A refresh that leaves nothing hides Start at once.
    ASSERT_TRUE(QFile::remove(scripts + "c.txt"));
    w->RefreshButton_Click();
    EXPECT_EQ(w->DisplayList->count(), 0);
    EXPECT_FALSE(w->StartButton->isVisible());
}

TEST_F(RunorderTest, TheEditorEntryLeavesWithTheEditorsTextOnRefresh)
{
    write("a.txt", "x");
    editor->rtb1->setText("Tonight's news");
    Runorder* w = shown();
    w->SelectAllButton_Click();
    EXPECT_EQ(orderTexts(w), QStringList({"CURRENT EDITOR TEXT", "A.TXT"}));
    editor->rtb1->setText(QString());
    w->RefreshButton_Click();
    EXPECT_EQ(orderTexts(w), QStringList({"A.TXT"}));
}

namespace {

void mouse(QWidget* target, QEvent::Type type, const QPoint& pos, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent e(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}

} // namespace

class DragTest : public RunorderTest {
protected:
    Runorder* withEntries(int n)
    {
        for (int i = 0; i < n; ++i)
            write(QStringLiteral("s%1.txt").arg(i, 2, 10, QLatin1Char('0')), "x");
        Runorder* w = shown();
        w->SelectAllButton_Click();
        return w;
    }
    QWidget* vp(Runorder* w) { return w->DisplayList->viewport(); }
    QPoint rowCentre(Runorder* w, int row)
    {
        return w->DisplayList->visualItemRect(w->DisplayList->item(row)).center();
    }
    void press(Runorder* w, const QPoint& p)
    {
        mouse(vp(w), QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    }
    void moveTo(Runorder* w, const QPoint& p) { mouse(vp(w), QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
    void release(Runorder* w, const QPoint& p)
    {
        mouse(vp(w), QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    }
};

TEST_F(DragTest, TheEntryMovesWithThePointerAndStaysWhereReleased)
{
    Runorder* w = withEntries(4);
    press(w, rowCentre(w, 0));
    EXPECT_TRUE(w->dragging());
    EXPECT_EQ(w->DragIconState, 1);
    moveTo(w, rowCentre(w, 2));
    EXPECT_EQ(orderTexts(w), QStringList({"S01.TXT", "S02.TXT", "S00.TXT", "S03.TXT"})) << "moved before release";
    EXPECT_EQ(w->DisplayList->currentRow(), 2);
    moveTo(w, rowCentre(w, 1));
    EXPECT_EQ(orderTexts(w), QStringList({"S01.TXT", "S00.TXT", "S02.TXT", "S03.TXT"}));

    // Over the column header or the window's background: the no-drop sign,
    // and nothing moves; back over the list, the arrow again.
    const QPoint overHeader = vp(w)->mapFrom(w, w->Label12->geometry().center());
    moveTo(w, overHeader);
    EXPECT_EQ(w->DragIconState, 2);
    const QPoint overBackground = vp(w)->mapFrom(w, QPoint(w->width() - 3, w->Label4->geometry().bottom() + 2));
    ASSERT_EQ(w->childAt(vp(w)->mapTo(w, overBackground)), nullptr);
    moveTo(w, overBackground);
    EXPECT_EQ(w->DragIconState, 2);
    moveTo(w, rowCentre(w, 1));
    EXPECT_EQ(w->DragIconState, 1);

    release(w, rowCentre(w, 3));
    EXPECT_FALSE(w->dragging());
    moveTo(w, rowCentre(w, 3));
    EXPECT_EQ(orderTexts(w), QStringList({"S01.TXT", "S00.TXT", "S02.TXT", "S03.TXT"})) << "no drag after release";
    // The order the window keeps follows what is shown.
    QStringList kept;
    for (const auto& e : w->list.order())
        kept << e.text;
    EXPECT_EQ(kept, orderTexts(w));
}

TEST_F(DragTest, OneEntryCannotBeDragged)
{
    Runorder* w = withEntries(1);
    press(w, rowCentre(w, 0));
    EXPECT_FALSE(w->dragging());
}

TEST_F(DragTest, HeldAtTheTopTheListScrollsUpALineAtATime)
{
    Runorder* w = withEntries(30);
    QListWidget* list = w->DisplayList;
    QCoreApplication::processEvents(); // the list lays its new rows out
    list->scrollToBottom();
    const int top = list->verticalScrollBar()->value();
    ASSERT_GE(top, 3) << "the list must hide rows above";
    press(w, rowCentre(w, top + 2));
    const QString dragged = list->item(top + 2)->text();

    // Each report within the top 60 twips scrolls one line and puts the
    // entry on the new first visible row.
    const QPoint nearTop(10, std::max(0, 60 / platform::Screens::twipsPerPixelY() - 1));
    for (int i = 1; i <= top; ++i) {
        moveTo(w, nearTop);
        EXPECT_EQ(list->verticalScrollBar()->value(), top - i);
        EXPECT_EQ(list->item(top - i)->text(), dragged);
    }
    // The first row shows: the entry goes to row 0 and stays there.
    moveTo(w, nearTop);
    EXPECT_EQ(list->verticalScrollBar()->value(), 0);
    EXPECT_EQ(list->item(0)->text(), dragged);
    release(w, nearTop);
}

// Through the window system's routing: the list keeps the pointer while the
// button is held, wherever the pointer goes.
TEST_F(DragTest, RealPointerDragThroughTheWindow)
{
    Runorder* w = withEntries(4);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QWindow* win = w->windowHandle();
    ASSERT_NE(win, nullptr);
    auto at = [&](QWidget* child, const QPoint& p) { return child->mapTo(w, p); };
    QTest::mousePress(win, Qt::LeftButton, {}, at(vp(w), rowCentre(w, 0)));
    ASSERT_TRUE(w->dragging());
    QTest::mouseMove(win, at(vp(w), rowCentre(w, 3)));
    EXPECT_EQ(orderTexts(w), QStringList({"S01.TXT", "S02.TXT", "S03.TXT", "S00.TXT"}));
    QTest::mouseMove(win, at(w->Label12, w->Label12->rect().center()));
    EXPECT_EQ(w->DragIconState, 2);
    QTest::mouseRelease(win, Qt::LeftButton, {}, at(w->Label12, w->Label12->rect().center()));
    EXPECT_FALSE(w->dragging());
    EXPECT_EQ(orderTexts(w), QStringList({"S01.TXT", "S02.TXT", "S03.TXT", "S00.TXT"}));
}
