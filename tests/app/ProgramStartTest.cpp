// The executable started without a desktop: a plain message, no crash.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

TEST(ProgramStart, WithoutADesktopSessionSaysSoAndEndsCleanly)
{
    // No display at all, and a DISPLAY that names no running server.
    for (const char* display : {"", ":4711"}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Removing the platform override keeps the child from using a platform plugin that the
        // test's own environment may have set.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("DISPLAY"));
        // The empty entry leaves DISPLAY unset altogether; the other sets it to a server the test
        // expects not to exist.
        if (*display)
            env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(CORVANE_EXECUTABLE), {});
        ASSERT_TRUE(p.waitForStarted(30000)) << "could not start " << CORVANE_EXECUTABLE;
        // The run is bounded; a hung child is killed and reaped so that it does not outlive the
        // test.
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished(10000);
            FAIL() << "still running without a display (DISPLAY=" << display << ")";
        }
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "crashed: " << err.toStdString();
        // A normal exit must still carry a non-zero code.
        EXPECT_NE(p.exitCode(), 0);
        EXPECT_TRUE(err.contains(QLatin1String("desktop session"))) << err.toStdString();
    }
}
