// The editor's Run Order button opens the run-order window, which stays
// until the operator leaves it.
#include "AppFixture.h"

#include "runorder/Runorder.h"

#include <QTest>

using apptest::AppTest;

TEST_F(AppTest, RunOrderButtonShowsTheRunOrderWindowUntilItsExit)
{
    core::Form1* f = loadMainWindow();
    ASSERT_NE(f, nullptr);
    int pumpsWhileShown = 0;
    extraPump = [&] {
        auto* w = platform::Forms::instance<runorder::Runorder>();
        if (!w || !w->isVisible())
            return;
        if (++pumpsWhileShown == 3) {
            QTest::mouseClick(w->ExitButton, Qt::LeftButton);
        } else if (pumpsWhileShown == 1000) {
            // A failure here would not end the modal wait; hiding does.
            ADD_FAILURE() << "the window did not leave";
            w->hide();
        }
    };
    QTest::mouseClick(f->RunOrderButton, Qt::LeftButton);
    EXPECT_EQ(pumpsWhileShown, 3);
    auto* w = platform::Forms::instance<runorder::Runorder>();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->SelectDirectory->tx(), core::settings().RunOrderFolder);
}
