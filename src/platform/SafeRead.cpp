#include "platform/SafeRead.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString systemReason(int error)
{
    return QStringLiteral("The file could not be read: %1.").arg(QString::fromLocal8Bit(std::strerror(error)));
}

// Megabytes up to a gigabyte, gigabytes beyond, to a tenth, rounded up: a
// file just past the limit never reads as the limit itself.
QString sizeText(qint64 bytes)
{
    const bool giga = bytes >= (qint64(1) << 30);
    const double units = double(bytes) / double(giga ? (qint64(1) << 30) : (qint64(1) << 20));
    return QStringLiteral("%1 %2").arg(std::ceil(units * 10) / 10, 0, 'f', 1).arg(giga ? "GB" : "MB");
}

QString tooLarge(qint64 bytes)
{
    return QStringLiteral("The file is %1; a script can be at most %2 MB.")
        .arg(sizeText(bytes))
        .arg(kMaxScriptFileBytes >> 20);
}

constexpr qsizetype kPieceBytes = qsizetype(1) << 20;

struct Fd {
    int fd;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

bool readScriptFile(const QString& path, QByteArray& bytes, QString* why)
{
    return readScriptFile(path, bytes, why, {});
}

bool readScriptFile(const QString& path, QByteArray& bytes, QString* why, const ReadPieces& goOn)
{
    bytes.clear();
    auto fail = [&](const QString& r) {
        bytes = QByteArray();
        if (why)
            *why = r;
        return false;
    };
    // Without O_NONBLOCK the open of a pipe waits for a writer; without
    // O_NOCTTY a terminal opened by a program without one would become its
    // controlling terminal.
    Fd f{::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (f.fd < 0)
        return fail(systemReason(errno));
    struct stat st {};
    if (::fstat(f.fd, &st) != 0)
        return fail(systemReason(errno));
    if (S_ISDIR(st.st_mode))
        return fail(systemReason(EISDIR));
    if (!S_ISREG(st.st_mode))
        return fail(QStringLiteral("The file could not be read: Not a regular file."));
    if (st.st_size > kMaxScriptFileBytes)
        return fail(tooLarge(st.st_size));
    ::fcntl(f.fd, F_SETFL, ::fcntl(f.fd, F_GETFL) & ~O_NONBLOCK);

    try {
        // One byte more than the size said, so the end shows in the first
        // pass; a file that grows meanwhile is read on up to the limit.
        qsizetype want = qsizetype(st.st_size) + 1;
        qsizetype got = 0;
        for (;;) {
            if (got == want) {
                if (got > kMaxScriptFileBytes)
                    return fail(tooLarge(got));
                want = qsizetype(std::min<qint64>(qint64(got) + (qint64(1) << 16), kMaxScriptFileBytes + 1));
            }
            if (bytes.size() != want) {
                bytes.resize(want);
                if (bytes.size() != want)
                    throw std::bad_alloc();
            }
            // Pieces that are looked at as they come stay small: the
            // reading can stop long before a large file's end.
            const qsizetype piece = goOn ? std::min<qsizetype>(want - got, kPieceBytes) : want - got;
            const ssize_t n = ::read(f.fd, bytes.data() + got, size_t(piece));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return fail(systemReason(errno));
            }
            if (n == 0)
                break;
            got += n;
            if (goOn && !goOn(QByteArrayView(bytes.constData(), got), got - n))
                return fail(QString());
        }
        bytes.truncate(got);
    } catch (const std::bad_alloc&) {
        return fail(QStringLiteral("There is not enough memory to read the file (%1).").arg(sizeText(st.st_size)));
    }
    return true;
}

} // namespace platform
