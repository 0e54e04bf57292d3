// The editor window as the operator meets it: keys and clicks on the real
// widgets, with every subsystem installed.
#include "AppFixture.h"

#include <QComboBox>
#include <QListWidget>
#include <QTest>

using apptest::AppTest;

TEST_F(AppTest, CtrlRDropsTheRecentListDownAndItStaysUntilEsc)
{
    {
        QFile ini(inFolder("files.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("/scripts/news.rtf\r\n/scripts/news.rtf\r\n/scripts/sport.txt\r\n/scripts/sport.txt\r\n");
    }
    core::Form1* f = loadMainWindow();
    ASSERT_NE(f, nullptr);
    f->activateWindow();
    f->rtb1->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f->rtb1->hasFocus(); }, 10000));

    QTest::keyClick(f->rtb1, Qt::Key_R, Qt::ControlModifier);
    settle();
    ASSERT_TRUE(f->FileList->isVisible()) << "the list hid again as soon as it dropped down";
    EXPECT_TRUE(f->FileList->hasFocus());
    ASSERT_EQ(f->FileList->count(), 2);
    EXPECT_EQ(f->FileList->item(0)->text(), QStringLiteral("/scripts/news.rtf"));
    EXPECT_TRUE(f->rtb1->Text().isEmpty()) << "the key is not typed into the script";

    QTest::keyClick(f->FileList, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(f->FileList->isVisible());
}

TEST_F(AppTest, ClickOnTheWindowOutsideItsControlsFocusesTheEditor)
{
    core::Form1* f = loadMainWindow();
    ASSERT_NE(f, nullptr);
    f->activateWindow();
    f->Combo2->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f->Combo2->hasFocus(); }, 10000));

    // A point of the window's own background, between the left button
    // column and the editor.
    const QPoint empty((f->SetupButton->geometry().right() + f->rtb1->x()) / 2, f->SetupButton->y());
    ASSERT_EQ(f->childAt(empty), nullptr) << "the point lies on a control";
    QTest::mouseClick(f, Qt::LeftButton, {}, empty);
    EXPECT_TRUE(f->rtb1->hasFocus());
}
