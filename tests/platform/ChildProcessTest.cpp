#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include "TestSupport.h"

// The child half: runs only when started by the parent with two screens.
TEST(ChildProcess, TwoScreensChild)
{
    if (!testsupport::isChild())
        GTEST_SKIP() << "runs only as the child of ChildProcess.TwoScreensSeenByChild";
    const auto screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2);
    EXPECT_EQ(screens[1]->geometry(), QRect(1920, 0, 1280, 1024));
}

TEST(ChildProcess, TwoScreensSeenByChild)
{
    if (testsupport::isChild())
        GTEST_SKIP();
    QTemporaryDir dir;
    const QString platform =
        testsupport::offscreenPlatformWithScreens(dir.path(), {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}});
    QString out;
    EXPECT_EQ(testsupport::runSelfInChild(QStringLiteral("ChildProcess.TwoScreensChild"), platform, &out), 0)
        << out.toStdString();
}

TEST(ChildProcess, XvfbTwoMonitorsChild)
{
    if (!testsupport::isChild())
        GTEST_SKIP() << "runs only as the child of ChildProcess.XvfbTwoMonitors";
    const auto screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2);
    EXPECT_EQ(screens[0]->geometry(), QRect(0, 0, 800, 600));
    EXPECT_EQ(screens[1]->geometry(), QRect(800, 0, 800, 600));
}

TEST(ChildProcess, XvfbTwoMonitors)
{
    if (testsupport::isChild())
        GTEST_SKIP();
    testsupport::XvfbServer x;
    ASSERT_TRUE(x.start(800, 600, true));
    QString out;
    EXPECT_EQ(x.runChild(QStringLiteral("ChildProcess.XvfbTwoMonitorsChild"), &out), 0) << out.toStdString();
}

// GoogleTest exits 0 when its filter matches nothing or the test skips: such
// a child must not count as a pass.
TEST(ChildProcess, ChildThatRanNoTestFails)
{
    if (testsupport::isChild())
        GTEST_SKIP();
    for (const char* filter : {"ChildProcess.NoSuchTest", "ChildProcess.TwoScreensSeenByChild"}) {
        SCOPED_TRACE(filter);
        QString out;
        EXPECT_NE(testsupport::runSelfInChild(QString::fromLatin1(filter), QStringLiteral("offscreen"), &out), 0);
        EXPECT_TRUE(out.contains(QStringLiteral("ran no test"))) << out.toStdString();
    }
}

// The child half of ChildProcess.ChildIsEndedAtItsParentsBound: it would
// wait longer than any bound its parent gives.
TEST(ChildProcess, UnendingChild)
{
    if (!testsupport::isChild())
        GTEST_SKIP() << "runs only as the child of ChildProcess.ChildIsEndedAtItsParentsBound";
    testsupport::waitUntil([] { return false; }, testsupport::kTestLimitMs);
}

// A child is ended at the bound its parent passes, not at a fixed one.
TEST(ChildProcess, ChildIsEndedAtItsParentsBound)
{
    if (testsupport::isChild())
        GTEST_SKIP();
    QElapsedTimer waited;
    waited.start();
    QString out;
    EXPECT_EQ(testsupport::runSelfInChild(QStringLiteral("ChildProcess.UnendingChild"), QStringLiteral("offscreen"),
                                          &out, {}, 2000),
              -1);
    EXPECT_TRUE(out.contains(QStringLiteral("killed"))) << out.toStdString();
    EXPECT_LT(waited.elapsed(), testsupport::kChildBoundMs) << "ended at the default bound, not the one given";
}
