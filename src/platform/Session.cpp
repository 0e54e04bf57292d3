/*
 * Prepares the process before its first window: decides from environment values whether a desktop
 * session is reachable, asks for the X platform when DISPLAY is set and no platform was named,
 * turns a fatal Qt message during startup into the plain session message and exit status 1, and
 * holds a lock file per user and program folder. The string functions take the environment as
 * parameters and the no-argument forms read the process's own. SessionStartGuard installs the
 * handler and puts back the previous one when destroyed.
 */
#include "platform/Session.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace platform {

namespace {

const char kNoSession[] = "Corvane cannot start: no graphical desktop session was found.\n"
                          "The teleprompter needs a desktop session. Start it from the desktop, or set DISPLAY\n"
                          "to the X display to use (for example DISPLAY=:0 ./run.sh).";

QtMessageHandler g_previous = nullptr;

// Only a fatal message is taken over; every other message goes to the previously installed
// handler, when there was one.
void startupHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n(%s)\n", kNoSession, qPrintable(message));
        std::fflush(stderr);
        // _Exit ends the process at once, without atexit handlers or static destructors, after
        // stderr was flushed.
        std::_Exit(1);
    }
    if (g_previous)
        g_previous(type, context, message);
}

} // namespace

QString missingDesktopSession(const QString& platform, const QString& display, const QString& wayland)
{
    // Only the part before the first colon counts, trimmed and lower-cased: "wayland-egl:opt"
    // becomes "wayland-egl", which starts with "wayland", so only WAYLAND_DISPLAY is looked at;
    // any other name, such as offscreen, is never missing.
    const QString name = platform.section(u':', 0, 0).trimmed().toLower();
    bool missing = false;
    // With no platform named, the session is missing only when DISPLAY and WAYLAND_DISPLAY are
    // both empty.
    if (name.isEmpty())
        missing = display.isEmpty() && wayland.isEmpty();
    else if (name.startsWith(QLatin1String("xcb")))
        missing = display.isEmpty();
    else if (name.startsWith(QLatin1String("wayland")))
        missing = wayland.isEmpty();
    return missing ? QString::fromLatin1(kNoSession) : QString();
}

QString missingDesktopSession()
{
    return missingDesktopSession(qEnvironmentVariable("QT_QPA_PLATFORM"), qEnvironmentVariable("DISPLAY"),
                                 qEnvironmentVariable("WAYLAND_DISPLAY"));
}

QString windowingPlatform(const QString& platform, const QString& display)
{
    // Values of only spaces count as empty.
    if (platform.trimmed().isEmpty() && !display.trimmed().isEmpty())
        return QStringLiteral("xcb");
    return QString();
}

void chooseWindowingPlatform()
{
    const QString chosen = windowingPlatform(qEnvironmentVariable("QT_QPA_PLATFORM"), qEnvironmentVariable("DISPLAY"));
    if (!chosen.isEmpty())
        qputenv("QT_QPA_PLATFORM", chosen.toLatin1());
}

// The replaced handler is kept so startupHandler can pass other messages on and the destructor can
// restore it.
SessionStartGuard::SessionStartGuard() { g_previous = qInstallMessageHandler(startupHandler); }

SessionStartGuard::~SessionStartGuard()
{
    qInstallMessageHandler(g_previous);
    g_previous = nullptr;
}

InstanceLock::InstanceLock(const QString& programFolder)
{
    const QString folder = QFileInfo(programFolder).absoluteFilePath();
    // The absolute path is hashed so a relative and an absolute form of one folder share a lock;
    // 16 hex digits of SHA-256 together with the user id keep users and folders apart.
    const QByteArray hash = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    const QString name = QStringLiteral("corvane-%1-%2.lock").arg(uint(getuid())).arg(QString::fromLatin1(hash));
    lock_ = std::make_unique<QLockFile>(QDir::temp().filePath(name));
    // A lock whose process is gone is stale at once (QLockFile checks the pid).
    lock_->setStaleLockTime(0);
}

InstanceLock::~InstanceLock() = default;

// A timeout of 0 returns at once instead of waiting for the other copy.
bool InstanceLock::tryLock() { return lock_->tryLock(0); }

QString InstanceLock::fileName() const { return lock_->fileName(); }

} // namespace platform
