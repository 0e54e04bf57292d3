#pragma once
#include <QString>

#include <memory>

class QLockFile;

namespace platform {

// What the program needs from the desktop before its first window.

// The text to show when the environment names no display the windowing
// system could use, or an empty string when it does (or when another
// platform, such as offscreen, was chosen on purpose). `platform` is the
// value of QT_QPA_PLATFORM, `display` of DISPLAY and `wayland` of
// WAYLAND_DISPLAY.
QString missingDesktopSession(const QString& platform, const QString& display, const QString& wayland);
// The same for this process's environment.
QString missingDesktopSession();

// The windowing platform to ask Qt for, or an empty string to leave Qt's
// own choice. The talent window's placement on monitor 2 and the confined
// pointer need X11, so when no platform was chosen (`platform`, the value
// of QT_QPA_PLATFORM, is empty) and an X server is reachable (`display`,
// DISPLAY, is set, as XWayland sets it on a Wayland desktop) this is "xcb".
QString windowingPlatform(const QString& platform, const QString& display);
// Applies windowingPlatform to this process's environment (sets
// QT_QPA_PLATFORM); call before the application object is created.
void chooseWindowingPlatform();

// While the application object starts, a fatal error of the windowing
// system (a DISPLAY that names no running server) prints the plain
// desktop-session message and ends the process with status 1 instead of
// aborting. Ends with the object.
class SessionStartGuard {
public:
    SessionStartGuard();
    ~SessionStartGuard();
    SessionStartGuard(const SessionStartGuard&) = delete;
    SessionStartGuard& operator=(const SessionStartGuard&) = delete;
};

// One running copy per user account and program folder: the lock lives in
// the temporary folder, named after the user id and a hash of the folder. A
// lock left by a crashed copy is taken over.
class InstanceLock {
public:
    explicit InstanceLock(const QString& programFolder);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    // False when another running copy holds the lock.
    bool tryLock();
    QString fileName() const;

private:
    std::unique_ptr<QLockFile> lock_;
};

} // namespace platform
