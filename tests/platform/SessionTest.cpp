// Start-up checks against the desktop: a session to show windows on, and
// one running copy per user and program folder.
#include <gtest/gtest.h>

#include "platform/Session.h"

#include <QTemporaryDir>
#include <unistd.h>

TEST(Session, MissingDesktopIsNamedBeforeTheWindowingSystemStarts)
{
    struct Case {
        const char* platform;
        const char* display;
        const char* wayland;
        bool missing;
    };
    const Case cases[] = {
        {"", "", "", true},           {"", ":0", "", false},
        {"", "", "wayland-0", false}, {"xcb", "", "wayland-0", true},
        {"xcb", ":1", "", false},     {"wayland", ":0", "", true},
        {"offscreen", "", "", false}, {"offscreen:configfile=/tmp/s.json", "", "", false},
    };
    for (const Case& c : cases) {
        const QString text = platform::missingDesktopSession(
            QString::fromLatin1(c.platform), QString::fromLatin1(c.display), QString::fromLatin1(c.wayland));
        EXPECT_EQ(!text.isEmpty(), c.missing) << c.platform << " / " << c.display << " / " << c.wayland;
        if (c.missing) {
            EXPECT_TRUE(text.contains(QLatin1String("desktop session")));
            EXPECT_TRUE(text.contains(QLatin1String("DISPLAY")));
        }
    }
}

// On a Wayland desktop the program still runs on X (XWayland) when it can:
// only there can it place the talent window on monitor 2 and confine the
// pointer. A platform chosen on purpose is left alone.
TEST(Session, XIsChosenWhenReachableAndNoPlatformWasSet)
{
    const struct {
        const char* platform;
        const char* display;
        const char* chosen;
    } cases[] = {
        {"", ":0", "xcb"}, // Wayland desktop with XWayland, or plain X
        {"", "", ""},      // Wayland only: Qt's own choice
        {" ", ":1", "xcb"}, {"wayland", ":0", ""}, {"offscreen", ":0", ""}, {"xcb", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::windowingPlatform(QString::fromLatin1(c.platform), QString::fromLatin1(c.display)),
                  QString::fromLatin1(c.chosen))
            << "'" << c.platform << "' / '" << c.display << "'";
}

TEST(Session, OneRunningCopyPerUserAndProgramFolder)
{
    QTemporaryDir a, b;
    ASSERT_TRUE(a.isValid() && b.isValid());
    platform::InstanceLock first(a.path());
    ASSERT_TRUE(first.tryLock());
    platform::InstanceLock second(a.path());
    EXPECT_FALSE(second.tryLock()) << "a second copy from the same folder";
    platform::InstanceLock other(b.path());
    EXPECT_TRUE(other.tryLock()) << "a copy installed in another folder is a program of its own";
    EXPECT_NE(first.fileName(), other.fileName());
    EXPECT_TRUE(first.fileName().contains(QStringLiteral("-%1-").arg(uint(getuid()))))
        << "keyed on the user id, not on $USER: " << first.fileName().toStdString();
}
