#include "files/WordConverter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace files {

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

WordConverter::Result WordConverter::convert(const QString& path, const std::function<void()>& pump) const
{
    Result r;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        r.error = QStringLiteral("cannot open %1: %2").arg(path, in.errorString());
        return r;
    }
    const QByteArray head = in.read(8);
    const bool isDocx = head.startsWith("PK");
    if (!looksLikeWordFile(head)) {
        r.error = QStringLiteral("%1 is not a Word document").arg(path);
        return r;
    }
    in.close();

    const QString program = office.isEmpty() ? findOffice() : office;
    if (program.isEmpty()) {
        r.error = QStringLiteral("LibreOffice (soffice) is not installed");
        return r;
    }

    // The document is converted from a private copy with a plain name, so
    // neither its name nor a lock file of LibreOffice's can affect anything
    // outside the temporary folder.
    QTemporaryDir work;
    if (!work.isValid()) {
        r.error = QStringLiteral("cannot create a temporary folder");
        return r;
    }
    const QString profile = work.filePath(QStringLiteral("profile"));
    const QString outDir = work.filePath(QStringLiteral("out"));
    const QString input = work.filePath(isDocx ? QStringLiteral("script.docx") : QStringLiteral("script.doc"));
    if (!QDir().mkpath(profile) || !QDir().mkpath(outDir) || !QFile::copy(path, input)) {
        r.error = QStringLiteral("cannot prepare the conversion of %1").arg(path);
        return r;
    }

    QProcess proc;
    proc.setProgram(program);
    proc.setArguments({QStringLiteral("--headless"), QStringLiteral("--norestore"),
                       QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                       QStringLiteral("--convert-to"), QStringLiteral("rtf"), QStringLiteral("--outdir"),
                       outDir, input});
    proc.setProcessChannelMode(QProcess::MergedChannels);
    proc.setWorkingDirectory(work.path());
    proc.start();
    if (!proc.waitForStarted(10000)) {
        r.error = QStringLiteral("cannot start %1: %2").arg(program, proc.errorString());
        return r;
    }
    QElapsedTimer timer;
    timer.start();
    while (!proc.waitForFinished(pump ? 20 : 500)) {
        if (proc.state() == QProcess::NotRunning)
            break;
        if (timer.elapsed() > timeoutMs) {
            proc.kill();
            proc.waitForFinished(5000);
            r.error = QStringLiteral("the conversion took longer than %1 s").arg(timeoutMs / 1000);
            return r;
        }
        if (pump)
            pump();
    }

    // LibreOffice reports success even when it converted nothing: the output
    // file is the only proof.
    QFile out(QDir(outDir).filePath(QStringLiteral("script.rtf")));
    if (!out.open(QIODevice::ReadOnly)) {
        r.error = QStringLiteral("the conversion produced no RTF: %1")
                      .arg(QString::fromLocal8Bit(proc.readAll()).trimmed());
        return r;
    }
    r.rtf = out.readAll();
    if (!r.rtf.startsWith("{\\rtf")) {
        r.error = QStringLiteral("the conversion produced no RTF");
        r.rtf.clear();
        return r;
    }
    r.ok = true;
    return r;
}

} // namespace files
