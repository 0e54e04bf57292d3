/*
 * Helpers shared by the tests: they find external tools, build test images and rich-text
 * documents, write offscreen screen layouts, and wait in the event loop for windows or conditions.
 * A test that needs a real display starts an XvfbServer, which can be split into two monitors and
 * given an openbox window manager, and then runChild reruns the named test as a child process of
 * this same binary with DISPLAY pointing to that server. The child's exit code and GoogleTest JSON
 * report together decide whether it passed. ShownWatch polls on a timer, so it also runs inside
 * the event loop of a modal dialog: it acts on the window once that window shows and presses Esc
 * if it stays open. ReadOnlyFolder makes a folder refuse writes even to root for the object's
 * lifetime.
 */
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/prctl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

// An empty string means the tool is not on the search path; requireTool relies on that.
QString findTool(const QString& name) { return QStandardPaths::findExecutable(name); }

bool requireTool(const QString& name, const QString& package)
{
    if (!findTool(name).isEmpty())
        return true;
    // ADD_FAILURE records a non-fatal failure, so the caller must stop on false itself.
    ADD_FAILURE() << "this test needs '" << name.toStdString() << "': install the Debian package "
                  << package.toStdString() << " (./test.sh installs it)";
    return false;
}

// The same seed always gives the same pixels, so a failing picture can be made again.
QImage noise(int w, int h, quint32 seed)
{
    QImage img(w, h, QImage::Format_RGB32);
    QRandomGenerator g(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, g.generate() | 0xFF000000u);
    return img;
}

void build(QTextDocument& doc, const QList<TextRun>& runs)
{
    // The cursor starts at position 0 and moves past each insertion, so the runs are laid down one
    // after another in the given order.
    QTextCursor c(&doc);
    for (const TextRun& r : runs) {
        QTextCharFormat f;
        // An invalid colour leaves the foreground unset, so the document's default colour applies.
        if (r.colour.isValid())
            f.setForeground(r.colour);
        f.setFontWeight(r.bold ? QFont::Bold : QFont::Normal);
        c.insertText(r.text, f);
    }
}

QTextCharFormat formatAt(QTextDocument& doc, int pos)
{
    QTextCursor c(&doc);
    // A cursor's charFormat is that of the character before it, so position pos + 1 gives the
    // format of the character at pos.
    c.setPosition(pos + 1);
    return c.charFormat();
}

QString dataPath(const QString& relative) { return QStringLiteral(CORVANE_TEST_DATA "/") + relative; }

// For example, one 1920 x 1080 screen at 0,0 gives an entry named screen0 at x 0, y 0, with dpr 1
// and 96 logical dpi. The returned string is meant for QT_QPA_PLATFORM. It names the file even
// when the file could not be written.
QString offscreenPlatformWithScreens(const QString& dir, const QList<ScreenSpec>& screens)
{
    QString json = QStringLiteral("{\"screens\":[");
    for (int i = 0; i < screens.size(); ++i) {
        const ScreenSpec& s = screens[i];
        if (i)
            json += QLatin1Char(',');
        json += QStringLiteral("{\"name\":\"screen%1\",\"x\":%2,\"y\":%3,\"width\":%4,\"height\":%5,\"dpr\":1,"
                               "\"logicalDpi\":96}")
                    .arg(i)
                    .arg(s.x)
                    .arg(s.y)
                    .arg(s.width)
                    .arg(s.height);
    }
    json += QStringLiteral("]}");
    const QString path = QDir(dir).filePath(QStringLiteral("screens.json"));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(json.toUtf8());
    return QStringLiteral("offscreen:configfile=") + path;
}

// The bound is used twice: first for the window to appear, then for it to close after fn has run.
ShownWatch::ShownWatch(std::function<QWidget*()> find, std::function<void(QWidget&)> fn, int boundMs)
    : find_(std::move(find)), fn_(std::move(fn)), boundMs_(boundMs)
{
    // Ticks every 5 ms; a timer also fires inside a modal dialog's nested event loop, which is
    // where the window is usually waited on.
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    since_.start();
    timer_.start();
}

ShownWatch::~ShownWatch()
{
    timer_.stop();
    // A bound that ran out has already been reported in poll, so done_ keeps this from reporting
    // it twice.
    if (!seen_ && !done_)
        ADD_FAILURE() << "the window this test waited for was never shown";
}

void ShownWatch::poll()
{
    if (done_)
        return;
    if (!seen_) {
        QWidget* w = find_();
        if (w && w->isVisible()) {
            seen_ = true;
            acted_ = w;
            // From here the bound counts the time the window stays open, starting at the moment it
            // appeared.
            since_.restart();
            fn_(*w); // may run nested modal waits of its own
            return;
        }
        if (since_.elapsed() > boundMs_) {
            done_ = true;
            timer_.stop();
            ADD_FAILURE() << "the window this test waited for was not shown within " << boundMs_ << " ms";
        }
        return;
    }
    // A window closes once its own wait sees the choice made in fn.
    if (!acted_ || !acted_->isVisible()) {
        done_ = true;
        timer_.stop();
        return;
    }
    // After the bound, Esc goes to the focused control, or else to the window itself; hiding it
    // afterwards makes sure the test's modal wait ends instead of hanging.
    if (since_.elapsed() > boundMs_) {
        done_ = true;
        timer_.stop();
        ADD_FAILURE() << "the window stayed open";
        QWidget* target = acted_->focusWidget() ? acted_->focusWidget() : acted_.data();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
        if (acted_ && acted_->isVisible())
            acted_->hide();
    }
}

// Once the bound passes, done() is asked once more, so a condition met at the last moment still
// counts.
bool waitUntil(const std::function<bool()>& done, int boundMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > boundMs)
            return done();
        // At most 5 ms of events per turn; the DeferredDelete pass also destroys objects scheduled
        // with deleteLater, which processEvents alone may not do.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

namespace {
// A helper process ends with the test that started it, also when ctest's
// time limit kills the test.
void endWithParent(QProcess& p)
{
    // Runs in the child between fork and exec: PR_SET_PDEATHSIG asks the kernel to send SIGKILL to
    // the child when its parent dies.
    p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

// Reads GoogleTest's JSON report: the child passes only when at least one
// test really ran to its end and none failed.
bool childRanAndPassed(const QString& reportPath, QString* why)
{
    QFile f(reportPath);
    if (!f.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("the child wrote no test report");
        return false;
    }
    const QJsonObject top = QJsonDocument::fromJson(f.readAll()).object();
    int completed = 0;
    int failed = 0;
    for (const QJsonValue& suite : top.value(QStringLiteral("testsuites")).toArray())
        for (const QJsonValue& tv : suite.toObject().value(QStringLiteral("testsuite")).toArray()) {
            const QJsonObject t = tv.toObject();
            // Skipped tests do not report COMPLETED, so they are not counted.
            if (t.value(QStringLiteral("result")).toString() == QStringLiteral("COMPLETED"))
                ++completed;
            // GoogleTest writes a failures array only for a test that failed.
            if (t.contains(QStringLiteral("failures")))
                ++failed;
        }
    // The top-level failures total also counts failures outside any single test.
    if (failed || top.value(QStringLiteral("failures")).toInt() > 0) {
        *why = QStringLiteral("the child's test failed");
        return false;
    }
    if (completed == 0) {
        *why = QStringLiteral("the child ran no test (filter matched nothing, or the test skipped)");
        return false;
    }
    return true;
}
} // namespace

// Reruns this executable with only the tests that match filter, writing a JSON report to a
// temporary folder. CORVANE_CHILD makes isChild true in the child, so the test runs its body there
// instead of starting another child. The return value holds the exit code or signal, a timeout
// flag and the pass verdict.
ChildEnd runChild(const QString& filter, const QString& platform, QString* output, const QStringList& extraEnv,
                  int boundMs)
{
    ChildEnd end;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    env.insert(QStringLiteral("CORVANE_CHILD"), QStringLiteral("1"));
    for (const QString& kv : extraEnv) {
        const int eq = kv.indexOf(QLatin1Char('='));
        // Entries take the form KEY=VALUE, such as DISPLAY=:5 giving DISPLAY and :5; an entry with
        // no '=' or one that starts with '=' is skipped. Later entries override earlier ones and
        // the fixed settings above.
        if (eq > 0)
            env.insert(kv.left(eq), kv.mid(eq + 1));
    }
    p.setProcessEnvironment(env);
    // Merged channels keep standard output and standard error in one stream, in the order they
    // were written.
    p.setProcessChannelMode(QProcess::MergedChannels);
    endWithParent(p);
    // The report folder is removed when this function returns, after the report has been read.
    QTemporaryDir reportDir;
    const QString report = reportDir.filePath(QStringLiteral("child.json"));
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=") + filter, QStringLiteral("--gtest_output=json:") + report});
    QString said;
    if (!p.waitForFinished(boundMs)) {
        p.kill();
        p.waitForFinished();
        end.timedOut = true;
        // With a bound of 90000 ms the note reads 90 s.
        said = QString::fromLocal8Bit(p.readAll()) +
               QStringLiteral("child still running after %1 s: killed\n").arg(boundMs / 1000);
    } else {
        said = QString::fromLocal8Bit(p.readAll());
        if (p.exitStatus() != QProcess::NormalExit) {
            end.signal = p.exitCode(); // for a crash, Qt gives the signal's number
            said += QStringLiteral("child ended by signal %1\n").arg(end.signal);
        } else {
            end.exitCode = p.exitCode();
            QString why;
            // A zero exit code alone is not enough: the report must also show a completed test and
            // no failures.
            end.passed = end.exitCode == 0 && childRanAndPassed(report, &why);
            if (!why.isEmpty())
                said += why + QLatin1Char('\n');
        }
    }
    // Output is appended to, not replaced, so one string can collect the output of several
    // children.
    if (output)
        *output += said;
    return end;
}

// Returns -1 on a timeout or signal, the child's own non-zero exit code, -2 when the child exited
// with 0 but its report shows no completed test or a failure, and 0 when it passed.
int runSelfInChild(const QString& filter, const QString& platform, QString* output, const QStringList& extraEnv,
                   int boundMs)
{
    const ChildEnd end = runChild(filter, platform, output, extraEnv, boundMs);
    if (end.timedOut || end.signal != 0)
        return -1;
    if (end.exitCode != 0)
        return end.exitCode;
    return end.passed ? 0 : -2;
}

bool isChild() { return qEnvironmentVariableIsSet("CORVANE_CHILD"); }

// Each process is asked to end, then killed after 30 s; the window manager goes first, then the
// server it is connected to.
XvfbServer::~XvfbServer()
{
    if (wm_ && wm_->state() != QProcess::NotRunning) {
        wm_->terminate();
        if (!wm_->waitForFinished(30000)) {
            wm_->kill();
            wm_->waitForFinished(30000);
        }
    }
    if (proc_ && proc_->state() != QProcess::NotRunning) {
        proc_->terminate();
        if (!proc_->waitForFinished(30000)) {
            proc_->kill();
            proc_->waitForFinished(30000);
        }
    }
}

bool XvfbServer::start(int w, int h, bool twoMonitors)
{
    if (!requireTool(QStringLiteral("Xvfb"), QStringLiteral("xvfb")))
        return false;
    if (twoMonitors && !requireTool(QStringLiteral("xrandr"), QStringLiteral("x11-xserver-utils")))
        return false;
    // Two monitors share one screen of double width that xrandr then splits; for example, w = 1920
    // gives a 3840x1080x24 screen.
    const int totalW = twoMonitors ? 2 * w : w;
    // The server picks a free display number itself and writes it to its
    // standard output once it accepts connections.
    proc_ = std::make_unique<QProcess>();
    proc_->setStandardErrorFile(QProcess::nullDevice());
    endWithParent(*proc_);
    // -displayfd 1 has Xvfb write its display number to standard output; -noreset keeps it from
    // resetting when its last client disconnects.
    proc_->start(QStringLiteral("Xvfb"),
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                  QStringLiteral("%1x%2x24").arg(totalW).arg(h), QStringLiteral("-noreset"),
                  QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!proc_->waitForStarted(30000)) {
        ADD_FAILURE() << "Xvfb did not start (install xvfb)";
        return false;
    }
    QElapsedTimer t;
    t.start();
    // Waits up to 60 s for that line, and stops early if Xvfb exits.
    while (!proc_->canReadLine() && proc_->state() == QProcess::Running && t.elapsed() < 60000)
        proc_->waitForReadyRead(1000);
    bool ok = false;
    // ok stays false when there is no line or it is not a number.
    const int num = proc_->canReadLine() ? proc_->readLine().trimmed().toInt(&ok) : -1;
    if (!ok) {
        ADD_FAILURE() << "Xvfb did not report its display number";
        return false;
    }
    display_ = QStringLiteral(":%1").arg(num);
    if (twoMonitors) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_);
        auto xr = [&](const QStringList& args) {
            QProcess p;
            p.setProcessEnvironment(env);
            p.start(QStringLiteral("xrandr"), args);
            p.waitForFinished(10000);
            return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        };
        // Physical size in millimetres at 96 dpi, that is pixels * 25.4 / 96; for example, 1920 x
        // 1080 gives 1920/508x1080/285, with integer division dropping the fraction.
        const QString mm = QStringLiteral("%1/%2x%3/%4").arg(w).arg(w * 254 / 960).arg(h).arg(h * 254 / 960);
        // The '*' makes LEFT the primary monitor, tied to the output named screen; RIGHT has no
        // output and starts at x = w.
        if (!xr({QStringLiteral("--setmonitor"), QStringLiteral("*LEFT"), mm + QStringLiteral("+0+0"),
                 QStringLiteral("screen")}) ||
            !xr({QStringLiteral("--setmonitor"), QStringLiteral("RIGHT"), mm + QStringLiteral("+%1+0").arg(w),
                 QStringLiteral("none")})) {
            ADD_FAILURE() << "xrandr could not split the Xvfb screen into two monitors";
            return false;
        }
    }
    return true;
}

int XvfbServer::runChild(const QString& filter, QString* output, const QStringList& extraEnv)
{
    QStringList env = extraEnv;
    // Appended after extraEnv, so this DISPLAY wins over any DISPLAY given there.
    env << QStringLiteral("DISPLAY=") + display_;
    return runSelfInChild(filter, QStringLiteral("xcb"), output, env);
}

bool XvfbServer::startWindowManager(const QByteArray& rcXml)
{
    if (!requireTool(QStringLiteral("openbox"), QStringLiteral("openbox")))
        return false;
    // The temporary folder holds both the configuration and the ready marker, and lives as long as
    // this object.
    wmDir_ = std::make_unique<QTemporaryDir>();
    const QString rc = wmDir_->filePath(QStringLiteral("rc.xml"));
    const QString ready = wmDir_->filePath(QStringLiteral("ready"));
    QFile f(rc);
    if (!wmDir_->isValid() || !f.open(QIODevice::WriteOnly) || f.write(rcXml) != rcXml.size()) {
        ADD_FAILURE() << "could not write the window manager's configuration";
        return false;
    }
    f.close();
    wm_ = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    // Both XDG folders point into the temporary folder, so openbox's per-user files land there.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), wmDir_->path());
    env.insert(QStringLiteral("XDG_CACHE_HOME"), wmDir_->path());
    wm_->setProcessEnvironment(env);
    wm_->setProcessChannelMode(QProcess::MergedChannels);
    endWithParent(*wm_);
    // openbox runs its start-up command once it manages the screen.
    wm_->start(QStringLiteral("openbox"),
               {QStringLiteral("--config-file"), rc, QStringLiteral("--startup"), QStringLiteral("touch ") + ready});
    if (!wm_->waitForStarted(30000)) {
        ADD_FAILURE() << "openbox did not start (install openbox)";
        return false;
    }
    // The wait also ends if openbox exits, so the marker is checked again to tell the two apart.
    const bool managing =
        waitUntil([&] { return QFile::exists(ready) || wm_->state() == QProcess::NotRunning; }, 60000);
    if (!managing || !QFile::exists(ready)) {
        ADD_FAILURE() << "openbox did not take the screen: " << wm_->readAll().toStdString();
        return false;
    }
    return true;
}

void expectPassesUnderXvfb(const QString& filter, int w, int h, const QStringList& extraEnv)
{
    XvfbServer x;
    if (!x.start(w, h))
        return; // start() has recorded the failure
    QString out;
    EXPECT_EQ(x.runChild(filter, &out, extraEnv), 0) << out.toStdString();
}

} // namespace testsupport

namespace testsupport {

namespace {
// The calling thread's capability sets (the first 32 capabilities).
bool threadCapabilities(__user_cap_data_struct (&data)[2], bool set)
{
    // Version 3 uses two data structs, and pid 0 means the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}
} // namespace

ReadOnlyFolder::ReadOnlyFolder(const QString& path) : path_(path)
{
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    // On failure it returns before the old mode is recorded.
    if (::stat(name.constData(), &st) != 0 || ::chmod(name.constData(), 0555) != 0)
        return;
    // Keeps the setuid, setgid and sticky bits as well as the permissions, for the destructor to
    // put back.
    oldMode_ = st.st_mode & 07777;
    __user_cap_data_struct caps[2]{};
    // CAP_DAC_OVERRIDE lets root write whatever the mode bits say, so it is dropped from this
    // thread's effective set only, with the old mask kept for the destructor.
    if (threadCapabilities(caps, false) && (caps[0].effective & (1u << CAP_DAC_OVERRIDE))) {
        oldEffective_ = caps[0].effective;
        caps[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
        capsChanged_ = threadCapabilities(caps, true);
        if (!capsChanged_)
            return;
    }
    // Tried, not asked: access() answers for root as root.
    const QByteArray probe = name + "/.write-probe";
    // active_ is true only when the probe mkdir is refused; a probe that succeeds is removed
    // again.
    active_ = ::mkdir(probe.constData(), 0700) != 0;
    if (!active_)
        ::rmdir(probe.constData());
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    // Capabilities are restored first, then the folder's mode; only the effective mask saved
    // earlier is put back.
    if (capsChanged_) {
        __user_cap_data_struct caps[2]{};
        if (threadCapabilities(caps, false)) {
            caps[0].effective = oldEffective_;
            threadCapabilities(caps, true);
        }
    }
    if (oldMode_ != 0)
        ::chmod(QFile::encodeName(path_).constData(), oldMode_);
}

} // namespace testsupport
