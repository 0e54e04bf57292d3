#include "files/WordConverter.h"

#include "platform/SafeRead.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/close_range.h>
#include <mutex>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace files {

namespace {

// Every conversion folder is named after the process that made it, so a
// later start can tell a folder left behind by a killed program from one in
// use: "corvane-word-<pid>-<start time of that pid>-<random>". The start time
// tells a reused pid from the owner.
constexpr char kFolderPrefix[] = "corvane-word-";

// The fields of a process's /proc/<pid>/stat line that follow its name,
// from the state (field 3) on; empty when the process does not exist.
// "pid (name) state ppid pgrp ...": the name may hold blanks and brackets, so
// the fields are counted from its last ')'.
QList<QByteArray> statFields(const QString& procFolder)
{
    QFile stat(procFolder + QStringLiteral("/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 ? QList<QByteArray>() : line.mid(close + 2).split(' ');
}

// The start time of process pid in clock ticks after boot (field 22 of its
// stat line), or -1 when no such process runs.
qint64 processStartTime(qint64 pid)
{
    const QList<QByteArray> fields = statFields(QStringLiteral("/proc/%1").arg(pid));
    return fields.size() > 19 ? fields[19].toLongLong() : -1;
}

// The conversion running now, for the program's end: a process group and a
// folder that must not outlive the program. The signal watcher reads it from
// its own thread.
struct Running {
    qint64 group = 0;
    QString folder;
};
std::mutex g_runningLock;
Running g_running;
// The group again, for the signal handler, which may only read an atomic.
std::atomic<pid_t> g_signalGroup{0};
static_assert(std::atomic<pid_t>::is_always_lock_free);

// Ends the conversion's process group and waits, within a bound, until no
// process of it is left, so its folder can go.
void endGroup(qint64 group)
{
    if (group <= 0)
        return;
    ::kill(-pid_t(group), SIGKILL);
    QElapsedTimer t;
    t.start();
    while (WordConverter::processGroupAlive(group) && t.elapsed() < 5000)
        QThread::msleep(5);
}

void endRunning()
{
    Running r;
    {
        std::lock_guard<std::mutex> lock(g_runningLock);
        r = g_running;
    }
    endGroup(r.group);
    if (!r.folder.isEmpty())
        QDir(r.folder).removeRecursively();
}

// A logout, Ctrl+C or a session manager ends the program with SIGHUP, SIGINT
// or SIGTERM. The handler may only make async-signal-safe calls: outside a
// conversion it ends the program at once, as the signal would have; during
// one it ends the group and wakes a watcher thread through a pipe, which
// removes the folder and then ends the program by the signal. Meanwhile the
// conversion's wait goes no further.
constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};
int g_wakePipe[2] = {-1, -1};
std::atomic<bool> g_converting{false};
std::atomic<int> g_endingSignal{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

void restoreDefault(int sig)
{
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
}

extern "C" void onEndingSignal(int sig)
{
    const int savedErrno = errno;
    if (!g_converting.load()) {
        // Blocked while its handler runs, the signal ends the program as
        // soon as the handler returns.
        restoreDefault(sig);
        ::raise(sig);
        errno = savedErrno;
        return;
    }
    const pid_t group = g_signalGroup.load();
    if (group > 0)
        ::kill(-group, SIGKILL);
    int none = 0;
    if (g_endingSignal.compare_exchange_strong(none, sig)) {
        const unsigned char byte = static_cast<unsigned char>(sig);
        if (::write(g_wakePipe[1], &byte, 1) < 0) {
            // Nothing safe is left to try here; the group is ended already.
        }
    }
    errno = savedErrno;
}

// The conversion's wait after an ending signal: the watcher ends the
// program; should it not within a bound, the program ends anyway.
[[noreturn]] void waitForTheEnd()
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30000)
        QThread::msleep(10);
    ::_exit(128 + g_endingSignal.load());
}

void watchEndingSignals()
{
    unsigned char byte = 0;
    for (;;) {
        const ssize_t n = ::read(g_wakePipe[0], &byte, 1);
        if (n == 1)
            break;
        if (n < 0 && errno == EINTR)
            continue;
        return;
    }
    const int sig = byte;
    endRunning();
    restoreDefault(sig);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, sig);
    ::pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    ::raise(sig);
    ::_exit(128 + sig);
}

// Installed with the first conversion. A signal the program ignores (nohup)
// or one someone else handles is left as it is.
void handleEndingSignals()
{
    if (::pipe2(g_wakePipe, O_CLOEXEC) != 0) {
        qWarning("files: no pipe for the signal watcher: %s", std::strerror(errno));
        return;
    }
    std::thread(watchEndingSignals).detach();
    for (int sig : kEndingSignals) {
        struct sigaction old {};
        if (::sigaction(sig, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL)
            continue;
        struct sigaction sa {};
        sa.sa_handler = onEndingSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        ::sigaction(sig, &sa, nullptr);
    }
}

// Whatever way convert() leaves, the group is ended before the folder it
// writes into is removed.
class GroupGuard {
public:
    explicit GroupGuard(const QString& folder)
    {
        static std::once_flag once;
        std::call_once(once, [] {
            std::atexit(endRunning);
            handleEndingSignals();
        });
        {
            std::lock_guard<std::mutex> lock(g_runningLock);
            g_running.folder = folder;
        }
        g_converting = true;
    }
    ~GroupGuard()
    {
        if (g_endingSignal.load() != 0)
            waitForTheEnd();
        endGroup(group_);
        g_signalGroup = 0;
        {
            std::lock_guard<std::mutex> lock(g_runningLock);
            g_running = Running{};
        }
        g_converting = false;
    }
    void started(qint64 group)
    {
        group_ = group;
        g_signalGroup = pid_t(group);
        std::lock_guard<std::mutex> lock(g_runningLock);
        g_running.group = group;
    }
    GroupGuard(const GroupGuard&) = delete;
    GroupGuard& operator=(const GroupGuard&) = delete;

private:
    qint64 group_ = 0;
};

// The guard that holds however the program ends, SIGKILL included: a watcher
// process in the conversion's group holds the read end of a pipe whose only
// write end the program keeps. The kernel closes that end whenever the
// program ends, and the watcher then ends its whole group, itself with it.
// Neither a parent-death signal (it reaches only the launcher, not the
// workers the launcher starts) nor a subreaper (it acts only while the
// program still runs) can do that.
class GroupWatch {
public:
    GroupWatch()
    {
        int fds[2] = {-1, -1};
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        // Above the standard streams, which the child's set-up replaces
        // before the watcher is started.
        read_ = ::fcntl(fds[0], F_DUPFD_CLOEXEC, 3);
        write_ = ::fcntl(fds[1], F_DUPFD_CLOEXEC, 3);
        ::close(fds[0]);
        ::close(fds[1]);
        if (read_ < 0 || write_ < 0)
            closeAll();
    }
    ~GroupWatch() { closeAll(); }
    GroupWatch(const GroupWatch&) = delete;
    GroupWatch& operator=(const GroupWatch&) = delete;

    bool valid() const { return read_ >= 0 && write_ >= 0; }
    int readEnd() const { return read_; }
    // Once the child holds its copy, the program keeps only the write end.
    void started()
    {
        if (read_ >= 0)
            ::close(read_);
        read_ = -1;
    }

    // Runs in the child between fork and exec, after it has become the
    // leader of its own group: starts the watcher there. Only
    // async-signal-safe calls. False when no watcher could be started.
    static bool startWatcher(int readEnd)
    {
        const pid_t pid = ::_Fork();
        if (pid != 0)
            return pid > 0;
        // The watcher: the program's signal handlers, mask and open files
        // are not its own.
        for (int sig = 1; sig < NSIG; ++sig) {
            struct sigaction dfl {};
            dfl.sa_handler = SIG_DFL;
            sigemptyset(&dfl.sa_mask);
            ::sigaction(sig, &dfl, nullptr);
        }
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        if (::dup2(readEnd, 0) != 0)
            ::_exit(1);
        if (::close_range(1, ~0U, 0) != 0) {
            struct rlimit lim {};
            const rlim_t top = ::getrlimit(RLIMIT_NOFILE, &lim) == 0 ? std::min<rlim_t>(lim.rlim_cur, 1 << 16) : 1024;
            for (rlim_t fd = 1; fd < top; ++fd)
                ::close(int(fd));
        }
        ::prctl(PR_SET_NAME, "corvane-watch");
        char byte = 0;
        for (;;) {
            const ssize_t n = ::read(0, &byte, 1);
            if (n == 0 || (n < 0 && errno != EINTR))
                break;
        }
        ::kill(0, SIGKILL); // every process of its group, the watcher too
        ::_exit(0);
    }

private:
    void closeAll()
    {
        for (int* fd : {&read_, &write_}) {
            if (*fd >= 0)
                ::close(*fd);
            *fd = -1;
        }
    }
    int read_ = -1;
    int write_ = -1;
};

// The launcher's exit code when it could not set itself up (its own
// session, the parent-death signal, the watcher): the shell's "cannot run".
constexpr int kLauncherFailed = 127;
// How much of LibreOffice's own output is kept for the log.
constexpr qsizetype kSaidKept = 4096;

// Runs in the launcher between fork and exec (async-signal-safe calls
// only): every descriptor above the standard streams is closed at the exec,
// so none the program inherited without close-on-exec (a log file, a pipe
// of whoever started it) reaches LibreOffice. Those Qt itself still needs
// until the exec are already close-on-exec and stay open until then.
void keepOnlyStandardStreams()
{
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return;
    struct rlimit lim {};
    const rlim_t top = ::getrlimit(RLIMIT_NOFILE, &lim) == 0 ? std::min<rlim_t>(lim.rlim_cur, 1 << 16) : 1024;
    for (rlim_t fd = 3; fd < top; ++fd) {
        const int flags = ::fcntl(int(fd), F_GETFD);
        if (flags >= 0 && !(flags & FD_CLOEXEC))
            ::fcntl(int(fd), F_SETFD, flags | FD_CLOEXEC);
    }
}

const QString kInstallHint =
    QStringLiteral("When loading .DOC or .DOCX files, please verify that LibreOffice is correctly installed.");

} // namespace

QString WordConverter::findOffice()
{
    const QString env = qEnvironmentVariable("CORVANE_SOFFICE");
    if (!env.isEmpty())
        return QFileInfo(env).isExecutable() ? env : QString();
    for (const char* name : {"soffice", "libreoffice"}) {
        const QString p = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!p.isEmpty())
            return p;
    }
    return QString();
}

bool WordConverter::looksLikeWordFile(const QByteArray& head)
{
    return head.startsWith("\xD0\xCF\x11\xE0") || head.startsWith("PK\x03\x04");
}

QString WordConverter::folderStem(qint64 pid)
{
    const qint64 started = processStartTime(pid);
    return started < 0 ? QString() : QLatin1String(kFolderPrefix) + QStringLiteral("%1-%2-").arg(pid).arg(started);
}

int WordConverter::removeStaleFolders(const QString& tempFolder)
{
    static const QRegularExpression name(QLatin1Char('^') + QLatin1String(kFolderPrefix) +
                                         QStringLiteral("(\\d+)-(\\d+)-"));
    int removed = 0;
    const QFileInfoList entries =
        QDir(tempFolder)
            .entryInfoList({QLatin1String(kFolderPrefix) + QLatin1Char('*')},
                           QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden);
    for (const QFileInfo& e : entries) {
        const QRegularExpressionMatch m = name.match(e.fileName());
        // Only this user's folders, and only those whose program is gone.
        if (!m.hasMatch() || e.ownerId() != ::getuid())
            continue;
        if (processStartTime(m.captured(1).toLongLong()) == m.captured(2).toLongLong())
            continue;
        if (QDir(e.filePath()).removeRecursively())
            ++removed;
    }
    return removed;
}

bool WordConverter::processGroupAlive(qint64 group)
{
    if (group <= 0)
        return false;
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        bool numeric = false;
        it.fileName().toLongLong(&numeric);
        if (!numeric)
            continue;
        const QList<QByteArray> fields = statFields(it.filePath());
        if (fields.size() < 3)
            continue;
        const char state = fields[0].isEmpty() ? '?' : fields[0][0];
        if (fields[2].toLongLong() == group && state != 'Z' && state != 'X')
            return true;
    }
    return false;
}

WordConverter::Result WordConverter::convert(const QByteArray& document, const std::function<void()>& pump)
{
    Result r;
    auto fail = [&r](Failure why, const QString& text) {
        r.ok = false;
        r.rtf.clear();
        r.failure = why;
        r.error = text;
        return r;
    };
    group_ = 0;
    work_.clear();

    const bool isDocx = document.startsWith("PK");
    if (!looksLikeWordFile(document))
        return fail(Failure::NotWordDocument, QStringLiteral("The file is not a Word document (.DOC or .DOCX)."));

    const QString program = office.isEmpty() ? findOffice() : office;
    if (program.isEmpty() || !QFileInfo(program).isExecutable())
        return fail(Failure::NoOffice, QStringLiteral("LibreOffice (soffice) was not found.\r\n\r\n") + kInstallHint);

    // The document is converted from a private copy with a plain name, so
    // neither its name nor a lock file of LibreOffice's can affect anything
    // outside the folder, and LibreOffice's own temporary files go there too.
    QTemporaryDir work(QDir(QDir::tempPath()).filePath(folderStem(::getpid()) + QStringLiteral("XXXXXX")));
    if (!work.isValid())
        return fail(
            Failure::CouldNotStart,
            QStringLiteral("No temporary folder could be made for the conversion: %1.").arg(work.errorString()));
    work_ = work.path();
    GroupGuard guard(work.path());
    const QString profile = work.filePath(QStringLiteral("profile"));
    const QString outDir = work.filePath(QStringLiteral("out"));
    const QString tmpDir = work.filePath(QStringLiteral("tmp"));
    const QString input = work.filePath(isDocx ? QStringLiteral("script.docx") : QStringLiteral("script.doc"));
    if (!QDir().mkpath(profile) || !QDir().mkpath(outDir) || !QDir().mkpath(tmpDir))
        return fail(Failure::CouldNotStart, QStringLiteral("No temporary folder could be made for the conversion."));
    {
        // The bytes already read and checked: the file is not opened again
        // by name, where it may have changed or been replaced meanwhile.
        QFile copy(input);
        if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly) || copy.write(document) != document.size() ||
            !copy.flush())
            return fail(
                Failure::CouldNotStart,
                QStringLiteral("The document could not be written for the conversion: %1.").arg(copy.errorString()));
    }

    QProcess proc;
    proc.setProgram(program);
    proc.setArguments({QStringLiteral("--headless"), QStringLiteral("--norestore"),
                       QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                       QStringLiteral("--convert-to"), QStringLiteral("rtf"), QStringLiteral("--outdir"), outDir,
                       input});
    proc.setProcessChannelMode(QProcess::MergedChannels);
    proc.setWorkingDirectory(work.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), tmpDir);
    proc.setProcessEnvironment(env);
    // A session of its own makes the launcher the leader of a new process
    // group, which every worker it starts joins, and the watcher with them.
    // The launcher also gets the parent-death signal, so a program killed
    // before the watcher runs takes it along; it follows the thread that
    // starts the process: conversions run on the GUI thread, which lives as
    // long as the program.
    GroupWatch watch;
    if (!watch.valid())
        return fail(Failure::CouldNotStart,
                    QStringLiteral("LibreOffice could not be started: no pipe to watch it.\r\n\r\n") + kInstallHint);
    const pid_t parent = ::getpid();
    const int watchEnd = watch.readEnd();
    proc.setChildProcessModifier([parent, watchEnd] {
        // Without a group of its own the watcher's end would end the
        // program's group: no conversion then.
        if (::setsid() < 0)
            ::_exit(kLauncherFailed);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) // the program ended before the signal was set
            ::_exit(kLauncherFailed);
        if (!GroupWatch::startWatcher(watchEnd))
            ::_exit(kLauncherFailed);
        keepOnlyStandardStreams();
    });
    proc.start();
    if (!proc.waitForStarted(10000))
        return fail(Failure::CouldNotStart,
                    QStringLiteral("LibreOffice could not be started: %1.\r\n\r\n").arg(proc.errorString()) +
                        kInstallHint);
    watch.started();
    group_ = proc.processId();
    guard.started(group_);

    // What LibreOffice says goes to the log when it fails: its last few
    // kilobytes are kept, however much it writes.
    QByteArray said;
    auto listen = [&] {
        said += proc.readAll();
        if (said.size() > kSaidKept)
            said = said.right(kSaidKept);
    };
    QElapsedTimer timer;
    timer.start();
    while (!proc.waitForFinished(pump ? 20 : 500)) {
        listen();
        if (g_endingSignal.load() != 0)
            waitForTheEnd();
        if (proc.state() == QProcess::NotRunning)
            break;
        if (timer.elapsed() > timeoutMs) {
            endGroup(group_);
            proc.waitForFinished(5000);
            return fail(
                Failure::TimeLimit,
                QStringLiteral("LibreOffice did not finish converting it within %1 seconds.").arg(timeoutMs / 1000.0));
        }
        if (pump)
            pump();
    }
    if (g_endingSignal.load() != 0)
        waitForTheEnd();

    listen();
    if (proc.exitStatus() == QProcess::NormalExit && proc.exitCode() == kLauncherFailed && said.isEmpty())
        return fail(Failure::CouldNotStart, QStringLiteral("LibreOffice could not be started.\r\n\r\n") + kInstallHint);

    // LibreOffice reports success even when it converted nothing: the output
    // file is the only proof. It is read as a script file is, within the
    // same size bound.
    QString why;
    if (!platform::readScriptFile(QDir(outDir).filePath(QStringLiteral("script.rtf")), r.rtf, &why))
        r.rtf.clear();
    if (!r.rtf.startsWith("{\\rtf")) {
        qWarning("files: LibreOffice converted nothing: %s %s", qPrintable(why),
                 qPrintable(QString::fromLocal8Bit(said).trimmed()));
        return fail(Failure::ConversionFailed,
                    QStringLiteral("LibreOffice could not convert it; the document may be damaged.\r\n\r\n") +
                        kInstallHint);
    }
    r.ok = true;
    return r;
}

} // namespace files
