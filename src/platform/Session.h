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
