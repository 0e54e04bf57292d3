// Reading a script file: only regular files, never waiting and never past
// the size a script can have.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/RichTextBox.h"
#include "platform/SafeRead.h"

namespace {

// A file of the given size that takes no room on disk.
bool makeSparse(const QString& path, qint64 size)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.resize(size);
}

// Sizes round the limit: the limit itself is read, a byte more is refused
// before anything is read, with the size in the reason.
TEST(SafeRead, SizeUpToTheLimitIsReadAndPastItRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const qint64 limit = platform::kMaxScriptFileBytes;
    const struct {
        qint64 size;
        const char* reason; // empty: read whole
    } cases[] = {
        {0, ""},
        {limit, ""},
        {limit + 1, "The file is 256.1 MB; a script can be at most 256 MB."},
        {qint64(3) << 30, "The file is 3.0 GB; a script can be at most 256 MB."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const QString path = dir.filePath(QStringLiteral("script.txt"));
        ASSERT_TRUE(makeSparse(path, c.size));
        QByteArray bytes("left over");
        QString why;
        const bool read = platform::readScriptFile(path, bytes, &why);
        if (*c.reason == 0) {
            EXPECT_TRUE(read) << why.toStdString();
            EXPECT_EQ(bytes.size(), c.size);
        } else {
            EXPECT_FALSE(read);
            EXPECT_EQ(why, QString::fromLatin1(c.reason));
            EXPECT_TRUE(bytes.isEmpty());
        }
        bytes = QByteArray();
        QFile::remove(path);
    }
}

// Links are followed; what they lead to must be a regular file. A pipe
// without a writer and a device without end fail at once, through the
// rich-text control's own load too.
TEST(SafeRead, OnlyRegularFilesAreReadAndNothingWaits)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("fifo")));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0) << std::strerror(errno);
    {
        QFile f(dir.filePath(QStringLiteral("real.rtf")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\\rtf1 Real\\par}");
    }
    const struct {
        const char* name;
        QByteArray target; // of the link; empty: no link
        const char* reason;
    } cases[] = {
        {"pipe.txt", fifo, "The file could not be read: Not a regular file."},
        {"zero.txt", "/dev/zero", "The file could not be read: Not a regular file."},
        {"folder.rtf", QFile::encodeName(dir.path()), "The file could not be read: Is a directory."},
        {"missing.txt", QFile::encodeName(dir.filePath(QStringLiteral("none"))),
         "The file could not be read: No such file or directory."},
        {"link.rtf", QFile::encodeName(dir.filePath(QStringLiteral("real.rtf"))), ""},
    };
    platform::RichTextBox box;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_EQ(::symlink(c.target.constData(), QFile::encodeName(path).constData()), 0) << std::strerror(errno);
        QByteArray bytes;
        QString why;
        const bool read = platform::readScriptFile(path, bytes, &why);
        EXPECT_EQ(box.LoadFile(path), read);
        if (*c.reason == 0) {
            EXPECT_TRUE(read) << why.toStdString();
            EXPECT_EQ(box.Text(), QStringLiteral("Real"));
        } else {
            EXPECT_FALSE(read);
            EXPECT_EQ(why, QString::fromLatin1(c.reason));
        }
    }
}

} // namespace
