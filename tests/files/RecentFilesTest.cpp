/*
 * Tests the recent-files bookkeeping: how RecentPaths reorders its rows on update, and how
 * ScriptFiles reads pairs of lines from files.ini into a list widget shown beside its button. The
 * fixture builds a window holding a hidden list and a button and hands both to ScriptFiles through
 * access(). It also reparents the editor to that window, so teardown must release the editor
 * pointer rather than delete it.
 */
#include "FilesFixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>

#include "files/RecentFiles.h"

namespace D = platform::Dialogs;

namespace {

// update("p3") moves p3 to row 1 and shifts rows 1 and 2 down by one, so p1 and p2 become rows 2
// and 3. Rows after the old p3 row keep their places. "P4" is then a new path: it goes in front,
// p4 moves from row 4 to row 5, p9 moves from row 9 to row 10, and p10 falls off. Row 0 lies
// outside rows 1..10 and gives an empty path.
TEST(RecentPaths, UpdateMovesToFrontDropsDuplicatesAndOldest)
{
    files::RecentPaths t;
    for (int k = 1; k <= 10; ++k)
        t.setRow(k, QStringLiteral("p%1").arg(k), QStringLiteral("p%1").arg(k));
    t.update(QStringLiteral("p3"));
    EXPECT_EQ(t.path(1), QStringLiteral("p3"));
    EXPECT_EQ(t.path(2), QStringLiteral("p1"));
    EXPECT_EQ(t.path(3), QStringLiteral("p2"));
    EXPECT_EQ(t.path(4), QStringLiteral("p4"));
    EXPECT_EQ(t.path(10), QStringLiteral("p10"));

    t.update(QStringLiteral("P4")); // another case is another path
    EXPECT_EQ(t.path(1), QStringLiteral("P4"));
    EXPECT_EQ(t.path(5), QStringLiteral("p4"));
    EXPECT_EQ(t.path(10), QStringLiteral("p9")) << "the old row 10 is dropped";
    EXPECT_TRUE(t.path(0).isEmpty());
}

class RecentListFixture : public FilesFixture {
protected:
    void SetUp() override
    {
        FilesFixture::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(1000, 700);
        list = new QListWidget(window.get());
        // The list starts hidden, so each check of isVisible() shows what ShowRecentFiles did.
        list->hide();
        button = new QPushButton(window.get());
        // The button gets a fixed place, so the list's position and size can be checked against
        // it.
        button->setGeometry(600, 40, 80, 30);
        // The window now owns the editor; this is why TearDown releases rtb instead of deleting
        // it.
        rtb->setParent(window.get());
        auto a = access();
        a.FileList = list;
        a.RecentFilesButton = button;
        files = std::make_unique<files::ScriptFiles>(a);
        window->show();
    }
    void TearDown() override
    {
        // ScriptFiles goes first, while the list and button it was handed still exist.
        files.reset();
        rtb.release(); // owned by the window now
        window.reset();
        FilesFixture::TearDown();
    }
    std::unique_ptr<QWidget> window;
    QListWidget* list = nullptr;
    QPushButton* button = nullptr;
};

TEST_F(RecentListFixture, ListShowsNonEmptyPathsBesideTheButton)
{
    files->ShowRecentFiles();
    EXPECT_FALSE(list->isVisible()) << "no files.ini: no list";

    // The lines come in pairs. The empty pair is skipped, so only the two named entries are
    // listed.
    writeBytes(iniPath(),
               "/s/first.rtf\r\n/s/first.rtf\r\n\r\n\r\n/s/a-much-longer-name.txt\r\n/s/a-much-longer-name.txt\r\n");
    files->ShowRecentFiles();
    ASSERT_TRUE(list->isVisible());
    ASSERT_EQ(list->count(), 2);
    // geometry().right() is x + width - 1, so adding 1 puts the list's edge exactly at the
    // button's left side.
    EXPECT_EQ(list->geometry().right() + 1, button->x());
    EXPECT_EQ(list->y(), button->y());
    // The width is the widest entry's text advance, rounded, plus 25 pixels.
    EXPECT_EQ(list->width(),
              qRound(QFontMetricsF(list->font(), list).horizontalAdvance(QStringLiteral("/s/a-much-longer-name.txt"))) +
                  25);

    // Esc hides without loading.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(list, &esc);
    EXPECT_FALSE(list->isVisible());

    // Half a pair at the end: no list.
    writeBytes(iniPath(), "a\r\na\r\nb\r\nb\r\nc\r\nc\r\nd\r\n");
    files->ShowRecentFiles();
    EXPECT_FALSE(list->isVisible());
}

TEST_F(RecentListFixture, SelectingAnEntryLoadsIt)
{
    writeBytes(script(QStringLiteral("r.txt")), "Recent text");
    const QByteArray p = script(QStringLiteral("r.txt")).toUtf8();
    const QByteArray gone = script(QStringLiteral("gone.txt")).toUtf8();
    // The missing file is listed first and r.txt second, so item 1 is the one that exists.
    writeBytes(iniPath(), gone + "\r\n" + gone + "\r\n" + p + "\r\n" + p + "\r\n");
    files->ShowRecentFiles();
    ASSERT_EQ(list->count(), 2);
    list->item(1)->setSelected(true);
    EXPECT_EQ(text(), QStringLiteral("Recent text"));
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(iniLines(iniPath()).value(0), QString::fromUtf8(p));
    EXPECT_EQ(iniLines(iniPath()).value(2), QString::fromUtf8(gone));

    // A listed file that is gone: the message, and files.ini stays as it was.
    const QByteArray before = readBytes(iniPath());
    files->ShowRecentFiles();
    // The answer is queued before the selection, because the load-failure message comes up during
    // it.
    D::queueAnswer(D::No);
    list->item(1)->setSelected(true);
    ASSERT_NE(lastMessage(), nullptr);
    EXPECT_EQ(lastMessage()->title, QStringLiteral("Could Not Load File"));
    EXPECT_EQ(readBytes(iniPath()), before);
}

} // namespace
