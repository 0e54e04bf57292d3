#pragma once
#include <QElapsedTimer>
#include <QFile>
#include <QColor>
#include <QImage>
#include <QTextCharFormat>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <functional>
#include <limits>
#include <memory>
#include <sys/resource.h>

#include "platform/Clock.h"
#include "platform/Forms.h"

class QTextDocument;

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

// A document of runs: each run is (text, colour or invalid for none, bold).
struct TextRun {
    QString text;
    QColor colour;
    bool bold = false;
};
void build(QTextDocument& doc, const QList<TextRun>& runs);
// The format of the character at pos.
QTextCharFormat formatAt(QTextDocument& doc, int pos);

// Screens for Qt's offscreen platform: each is {x, y, width, height}.
struct ScreenSpec {
    int x, y, width, height;
};
// Writes a screens.json for QT_QPA_PLATFORM=offscreen:configfile=... into dir
// and returns the platform string to use.
QString offscreenPlatformWithScreens(const QString& dir, const QList<ScreenSpec>& screens);

// Acts on a window from inside the modal wait that shows it: once find()
// returns a shown window, fn runs once with it. Both waits are bounded, so a
// test can fail but never hang: a window fn leaves open is reported and
// closed with Esc, and a window that never shows is reported when the watch
// ends (it stops watching at the end of its scope).
class ShownWatch {
public:
    ShownWatch(std::function<QWidget*()> find, std::function<void(QWidget&)> fn, int boundMs = 60000);
    ~ShownWatch();
    ShownWatch(const ShownWatch&) = delete;
    ShownWatch& operator=(const ShownWatch&) = delete;
    bool seen() const { return seen_; }

private:
    void poll();
    std::function<QWidget*()> find_;
    std::function<void(QWidget&)> fn_;
    QTimer timer_;
    QElapsedTimer since_;
    QPointer<QWidget> acted_;
    int boundMs_;
    bool seen_ = false;
    bool done_ = false;
};

// A watch for the program's window T (see ShownWatch).
template <class T> [[nodiscard]] std::unique_ptr<ShownWatch> whenShown(std::function<void(T&)> fn, int boundMs = 60000)
{
    return std::make_unique<ShownWatch>([] { return static_cast<QWidget*>(platform::Forms::instance<T>()); },
                                        [fn](QWidget& w) { fn(static_cast<T&>(w)); }, boundMs);
}

// Processes events until done() holds or boundMs pass; returns done().
bool waitUntil(const std::function<bool()>& done, int boundMs = 60000);

// The ctest time limits of one test and of one LibreOffice test
// (CORVANE_TEST_TIMEOUT, CORVANE_SLOW_TEST_TIMEOUT), in milliseconds.
inline constexpr int kTestLimitMs = CORVANE_TEST_TIMEOUT_S * 1000;
inline constexpr int kSlowTestLimitMs = CORVANE_SLOW_TEST_TIMEOUT_S * 1000;
// How long runSelfInChild waits for its child unless told otherwise: inside
// the calling test's time limit, with room to report.
inline constexpr int kChildBoundMs = kTestLimitMs * 5 / 6;

// The platform is fixed when QApplication starts, so a test that needs other
// screens runs part of itself in a child process: this re-executes the test
// binary with --gtest_filter=filter and QT_QPA_PLATFORM=platform (plus
// CORVANE_CHILD=1) and returns its exit code; the child's output is appended
// to *output when given. A child whose filter ran no test (or only skipped
// ones) counts as failed: GoogleTest itself exits 0 then. A child still
// running after boundMs is killed (-1): a child that waits longer itself
// passes a bound above its own wait, and its test a time limit above that.
int runSelfInChild(const QString& filter, const QString& platform, QString* output = nullptr,
                   const QStringList& extraEnv = {}, int boundMs = kChildBoundMs);
// How such a child ended, for a test that ends its child on purpose.
struct ChildEnd {
    bool timedOut = false; // still running after the bound: killed
    int signal = 0;        // the signal that ended it (0: it exited, or timed out)
    int exitCode = 0;      // its exit code when it exited
    bool passed = false;   // exited 0 after a test ran to its end and none failed
};
ChildEnd runChild(const QString& filter, const QString& platform, QString* output = nullptr,
                  const QStringList& extraEnv = {}, int boundMs = kChildBoundMs);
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
    // The server's process (0 before it started).
    qint64 pid() const { return proc_ ? proc_->processId() : 0; }
    // Runs the filtered tests of this binary under this server (xcb).
    int runChild(const QString& filter, QString* output = nullptr, const QStringList& extraEnv = {});
    // Starts the window manager openbox on this server, configured by
    // `rcXml` (the contents of an openbox rc.xml), and returns once it
    // manages the screen. False (and a test failure naming the package)
    // when it is missing or does not start. It ends before the server.
    bool startWindowManager(const QByteArray& rcXml);

private:
    std::unique_ptr<QProcess> proc_;
    std::unique_ptr<QProcess> wm_;
    std::unique_ptr<QTemporaryDir> wmDir_;
    QString display_;
};

// Runs the filtered tests of this binary under a fresh one-monitor Xvfb of
// w×h and records a failure, with the child's output, unless they pass.
void expectPassesUnderXvfb(const QString& filter, int w, int h, const QStringList& extraEnv = {});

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

// Bounds the process's address space to what it uses now plus `extra` for
// the object's life: an allocation past it fails as when memory runs out,
// and a read that never ends stops with memory to spare on the machine.
class AddressSpaceBound {
public:
    explicit AddressSpaceBound(rlim_t extra)
    {
        getrlimit(RLIMIT_AS, &old_);
        QFile status(QStringLiteral("/proc/self/status"));
        rlim_t used = 0;
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("VmSize:"))
                    used = line.mid(7).trimmed().split(' ').value(0).toULongLong() * 1024;
        rlimit lim = old_;
        lim.rlim_cur = used + extra;
        active_ = used > 0 && setrlimit(RLIMIT_AS, &lim) == 0;
    }
    ~AddressSpaceBound() { setrlimit(RLIMIT_AS, &old_); }
    AddressSpaceBound(const AddressSpaceBound&) = delete;
    AddressSpaceBound& operator=(const AddressSpaceBound&) = delete;
    bool active() const { return active_; }

private:
    rlimit old_{};
    bool active_ = false;
};

// The bytes this process has read from files and pipes since the object was
// made (the kernel's count): how much of a file a reader took, whatever it
// kept of it. Where the count cannot be read, bytes() is the largest number
// there is, so that a check of a bound fails instead of passing unmeasured.
class BytesRead {
public:
    BytesRead() : start_(soFar()) {}
    qint64 bytes() const
    {
        const qint64 now = soFar();
        return start_ < 0 || now < 0 ? std::numeric_limits<qint64>::max() : now - start_;
    }

private:
    static qint64 soFar()
    {
        QFile io(QStringLiteral("/proc/self/io"));
        if (!io.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray& line : io.readAll().split('\n'))
            if (line.startsWith("rchar:"))
                return line.mid(6).trimmed().toLongLong();
        return -1;
    }
    qint64 start_;
};

// Makes a folder read-only for the life of the object, for root too: the
// folder loses its write permissions and this thread its power to override
// file permissions (as root, the tests would otherwise write there anyway).
// Both come back at the end.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& path);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    // False when the folder could not be made read-only.
    bool active() const { return active_; }

private:
    QString path_;
    unsigned oldMode_ = 0;
    unsigned oldEffective_ = 0;
    bool capsChanged_ = false;
    bool active_ = false;
};

} // namespace testsupport

#define REQUIRE_TOOL(name, package)                                                                                    \
    do {                                                                                                               \
        if (!::testsupport::requireTool(name, package))                                                                \
            return;                                                                                                    \
    } while (0)
