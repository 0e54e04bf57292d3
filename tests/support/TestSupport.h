#pragma once
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

#include "platform/Clock.h"

namespace testsupport {

// Installs a fake clock for the life of the object.
class ScopedFakeClock {
public:
    ScopedFakeClock() { platform::setClock(&clock); }
    ~ScopedFakeClock() { platform::setClock(nullptr); }
    platform::FakeClock clock;
};

// Path of a tool on PATH, or empty. A test that needs the tool calls
// requireTool, which records a failure naming the Debian package to install.
QString findTool(const QString& name);
// True when the tool exists; otherwise adds a test failure saying which
// package provides it.
bool requireTool(const QString& name, const QString& package);

QString dataPath(const QString& relative);

// An image of random opaque pixels, the same for the same seed: a copy that
// moves or drops a single pixel shows.
QImage noise(int w, int h, quint32 seed);

// Screens for Qt's offscreen platform: each is {x, y, width, height}.
struct ScreenSpec { int x, y, width, height; };
// Writes a screens.json for QT_QPA_PLATFORM=offscreen:configfile=... into dir
// and returns the platform string to use.
QString offscreenPlatformWithScreens(const QString& dir, const QList<ScreenSpec>& screens);

// The platform is fixed when QApplication starts, so a test that needs other
// screens runs part of itself in a child process: this re-executes the test
// binary with --gtest_filter=filter and QT_QPA_PLATFORM=platform (plus
// CORVANE_CHILD=1) and returns its exit code; the child's output is appended
// to *output when given.
int runSelfInChild(const QString& filter, const QString& platform, QString* output = nullptr,
                   const QStringList& extraEnv = {});
// True inside such a child.
bool isChild();

// A private X server for tests that need a real X11 display (screenshots,
// two monitors). Two monitors are one wide screen split by RandR, since Qt
// does not handle Xinerama or two X screens.
class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;
    // Starts Xvfb with one monitor of w×h, or two side by side (each w×h)
    // when twoMonitors. Returns false (and records a test failure naming the
    // package) when Xvfb or xrandr is missing or does not start.
    bool start(int w, int h, bool twoMonitors = false);
    QString display() const { return display_; }
    // Runs the filtered tests of this binary under this server (xcb).
    int runChild(const QString& filter, QString* output = nullptr, const QStringList& extraEnv = {});

private:
    qint64 pid_ = 0;
    QString display_;
};

// Caps the size of every file this process writes, so a write fails part-way
// as on a full disk. Tests run as root, who ignores file permissions but not
// this limit.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN); // EFBIG instead of the signal
        rlimit lim = old_;
        lim.rlim_cur = bytes;
        active_ = setrlimit(RLIMIT_FSIZE, &lim) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool active() const { return active_; }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = SIG_DFL;
    bool active_ = false;
};

} // namespace testsupport

#define REQUIRE_TOOL(name, package)                                   \
    do {                                                              \
        if (!::testsupport::requireTool(name, package))               \
            return;                                                   \
    } while (0)
