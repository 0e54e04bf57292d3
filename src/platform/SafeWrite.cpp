/*
 * Saves a buffer by writing it to a hidden temporary file in the target's folder, forcing it to
 * disk and renaming it over the target, so the target's name always points at either the old file
 * or the complete new one. writeAll keeps writing until every byte is out, temporaryNameFor gives
 * the short temporary name, and systemError joins a step's name with the errno text. The first
 * failing step is recorded, later steps are skipped, and the temporary file is removed before
 * false is returned.
 */
#include "platform/SafeWrite.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString systemError(const char* what, int err)
{
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(what), QString::fromLocal8Bit(std::strerror(err)));
}

// write may take fewer bytes than asked, so the loop goes on from where it stopped, retries after
// a signal interrupts it, and treats a zero-byte write as EIO so it cannot spin for ever.
bool writeAll(int fd, const QByteArray& data, int& err)
{
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            return false;
        }
        if (n == 0) {
            err = EIO;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

} // namespace

QString temporaryNameFor(const QString& fileName)
{
    // Twelve hex digits of the SHA-1 of the whole name keep apart targets that share their first
    // 20 characters, so the name is at most 1 + 20 + 1 + 12 + 4 = 38 characters whatever the
    // target's length.
    const QByteArray hash = QCryptographicHash::hash(fileName.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    QString prefix = fileName.left(20);
    // A prefix cut inside a surrogate pair would not encode.
    if (!prefix.isEmpty() && prefix.back().isHighSurrogate())
        prefix.chop(1);
    return u'.' + prefix + u'~' + QString::fromLatin1(hash) + QStringLiteral(".tmp");
}

bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };

    // A link is written through: the file it names is replaced, the link stays.
    QFileInfo target(path);
    if (target.isSymLink()) {
        // canonicalFilePath is empty for a link that points nowhere; then the link's own path is
        // kept and the rename replaces the link itself.
        const QString resolved = target.canonicalFilePath();
        if (!resolved.isEmpty())
            target = QFileInfo(resolved);
    }
    const QString finalPath = target.absoluteFilePath();
    // The temporary file sits in the target's folder so the rename stays on one file system; a
    // rename across file systems fails with EXDEV.
    const QString tempPath = target.absolutePath() + u'/' + temporaryNameFor(target.fileName());
    const QByteArray finalName = QFile::encodeName(finalPath);
    const QByteArray tempName = QFile::encodeName(tempPath);

    // One left by a crash during an earlier save of this file.
    ::unlink(tempName.constData());

    struct stat old {};
    const bool existed = ::stat(finalName.constData(), &old) == 0;
    if (existed && S_ISDIR(old.st_mode))
        return fail(systemError("Could not replace the file", EISDIR));

    // O_EXCL fails if something appeared at the temporary name since the unlink above, rather than
    // writing into it.
    const int fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return fail(systemError("Could not create the file", errno));
    int err = 0;
    // step names the first failing step; once it is set the later steps are skipped, but close
    // still runs so the descriptor is always released.
    const char* step = nullptr;
    // The replacement keeps the permissions of the file it replaces.
    if (existed && ::fchmod(fd, old.st_mode & 07777) != 0) {
        err = errno;
        step = "Could not set the file's permissions";
    } else if (!writeAll(fd, data, err)) {
        step = "Could not write the file";
    } else if (::fsync(fd) != 0) {
        err = errno;
        step = "Could not write the file";
    }
    // A close error counts only when nothing failed before, so the first error is the one
    // reported.
    if (::close(fd) != 0 && !step) {
        err = errno;
        step = "Could not write the file";
    }
    // rename swaps the target in one step, and only after a clean write, sync and close.
    if (!step && ::rename(tempName.constData(), finalName.constData()) != 0) {
        err = errno;
        step = "Could not replace the file";
    }
    if (step) {
        ::unlink(tempName.constData());
        return fail(systemError(step, err));
    }
    return true;
}

void ignoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

} // namespace platform
