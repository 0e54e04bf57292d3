#include "files/WordConverter.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <csignal>
#include <cstdlib>
#include <mutex>
#include <unistd.h>

namespace files {

namespace {

// The conversion running now, for the program's exit: a process group and a
// folder that must not outlive the program.
struct Running {
    qint64 group = 0;
    QString folder;
};
Running& running()
{
    static Running r;
    return r;
}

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

void endRunningAtExit()
{
    Running& r = running();
    endGroup(r.group);
    if (!r.folder.isEmpty())
        QDir(r.folder).removeRecursively();
}

// Whatever way convert() leaves, the group is ended before the folder it
// writes into is removed.
class GroupGuard {
public:
    explicit GroupGuard(const QString& folder)
    {
        static std::once_flag once;
        std::call_once(once, [] { std::atexit(endRunningAtExit); });
        running().folder = folder;
    }
    ~GroupGuard()
    {
        endGroup(group_);
        running() = Running{};
    }
    void started(qint64 group)
    {
        group_ = group;
        running().group = group;
    }
    GroupGuard(const GroupGuard&) = delete;
    GroupGuard& operator=(const GroupGuard&) = delete;

private:
    qint64 group_ = 0;
};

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
        QFile stat(it.filePath() + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid pgrp ...": the name may hold blanks and
        // brackets, so the fields are counted from its last ')'.
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        if (close < 0)
            continue;
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() < 3)
            continue;
        const char state = fields[0].isEmpty() ? '?' : fields[0][0];
        if (fields[2].toLongLong() == group && state != 'Z' && state != 'X')
            return true;
    }
    return false;
}

WordConverter::Result WordConverter::convert(const QString& path, const std::function<void()>& pump)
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

    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return fail(Failure::CouldNotRead, QStringLiteral("The file could not be read: %1.").arg(in.errorString()));
    const QByteArray head = in.read(8);
    if (in.error() != QFileDevice::NoError)
        return fail(Failure::CouldNotRead, QStringLiteral("The file could not be read: %1.").arg(in.errorString()));
    const bool isDocx = head.startsWith("PK");
    if (!looksLikeWordFile(head))
        return fail(Failure::NotWordDocument, QStringLiteral("The file is not a Word document (.DOC or .DOCX)."));
    in.close();

    const QString program = office.isEmpty() ? findOffice() : office;
    if (program.isEmpty() || !QFileInfo(program).isExecutable())
        return fail(Failure::NoOffice, QStringLiteral("LibreOffice (soffice) was not found.\r\n\r\n") + kInstallHint);

    // The document is converted from a private copy with a plain name, so
    // neither its name nor a lock file of LibreOffice's can affect anything
    // outside the folder, and LibreOffice's own temporary files go there too.
    QTemporaryDir work;
    if (!work.isValid())
        return fail(Failure::CouldNotStart,
                    QStringLiteral("No temporary folder could be made for the conversion: %1.").arg(work.errorString()));
    work_ = work.path();
    const QString profile = work.filePath(QStringLiteral("profile"));
    const QString outDir = work.filePath(QStringLiteral("out"));
    const QString tmpDir = work.filePath(QStringLiteral("tmp"));
    const QString input = work.filePath(isDocx ? QStringLiteral("script.docx") : QStringLiteral("script.doc"));
    if (!QDir().mkpath(profile) || !QDir().mkpath(outDir) || !QDir().mkpath(tmpDir))
        return fail(Failure::CouldNotStart, QStringLiteral("No temporary folder could be made for the conversion."));
    {
        QFile copy(path);
        if (!copy.copy(input))
            return fail(Failure::CouldNotRead, QStringLiteral("The file could not be read: %1.").arg(copy.errorString()));
    }

    GroupGuard guard(work.path());
    QProcess proc;
    proc.setProgram(program);
    proc.setArguments({QStringLiteral("--headless"), QStringLiteral("--norestore"),
                       QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                       QStringLiteral("--convert-to"), QStringLiteral("rtf"), QStringLiteral("--outdir"),
                       outDir, input});
    proc.setProcessChannelMode(QProcess::MergedChannels);
    proc.setWorkingDirectory(work.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), tmpDir);
    proc.setProcessEnvironment(env);
    // A session of its own makes the launcher the leader of a new process
    // group, which every worker it starts joins.
    proc.setChildProcessModifier([] { ::setsid(); });
    proc.start();
    if (!proc.waitForStarted(10000))
        return fail(Failure::CouldNotStart,
                    QStringLiteral("LibreOffice could not be started: %1.\r\n\r\n").arg(proc.errorString()) + kInstallHint);
    group_ = proc.processId();
    guard.started(group_);

    QElapsedTimer timer;
    timer.start();
    while (!proc.waitForFinished(pump ? 20 : 500)) {
        if (proc.state() == QProcess::NotRunning)
            break;
        if (timer.elapsed() > timeoutMs) {
            endGroup(group_);
            proc.waitForFinished(5000);
            return fail(Failure::TimeLimit,
                        QStringLiteral("LibreOffice did not finish converting it within %1 seconds.")
                            .arg(timeoutMs / 1000.0));
        }
        if (pump)
            pump();
    }

    // LibreOffice reports success even when it converted nothing: the output
    // file is the only proof.
    QFile out(QDir(outDir).filePath(QStringLiteral("script.rtf")));
    if (out.open(QIODevice::ReadOnly))
        r.rtf = out.readAll();
    if (!r.rtf.startsWith("{\\rtf")) {
        const QString said = QString::fromLocal8Bit(proc.readAll()).trimmed();
        qWarning("files: LibreOffice converted nothing: %s", qPrintable(said));
        return fail(Failure::ConversionFailed,
                    QStringLiteral("LibreOffice could not convert it; the document may be damaged.\r\n\r\n") +
                        kInstallHint);
    }
    r.ok = true;
    return r;
}

} // namespace files
