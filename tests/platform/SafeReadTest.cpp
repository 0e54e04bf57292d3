// Reading a script file: only regular files, never waiting and never past
// the size a script can have.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/RichTextBox.h"
#include "platform/SafeRead.h"
#include "TestSupport.h"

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

// A terminal is refused like any other device, and opening it does not make
// it the controlling terminal of a program that has none (one started from
// a desktop menu, with a session of its own): the child half runs as such a
// program.
TEST(SafeRead, ATerminalDoesNotBecomeTheProgramsTerminalChild)
{
    if (!testsupport::isChild())
        GTEST_SKIP() << "runs only as the child of SafeRead.ATerminalDoesNotBecomeTheProgramsTerminal";
    ASSERT_GE(::setsid(), 0) << std::strerror(errno);
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0) << std::strerror(errno);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const QString terminal = QString::fromLocal8Bit(::ptsname(master));
    QByteArray bytes;
    QString why;
    EXPECT_FALSE(platform::readScriptFile(terminal, bytes, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("Not a regular file"))) << why.toStdString();
    // Field 7 of the process's stat line: its controlling terminal, 0 for none.
    QFile stat(QStringLiteral("/proc/self/stat"));
    ASSERT_TRUE(stat.open(QIODevice::ReadOnly));
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    ASSERT_GT(fields.size(), 4);
    EXPECT_EQ(fields[4], "0") << "the terminal " << terminal.toStdString() << " became the program's";
    ::close(master);
}

TEST(SafeRead, ATerminalDoesNotBecomeTheProgramsTerminal)
{
    if (testsupport::isChild())
        GTEST_SKIP();
    QString out;
    EXPECT_EQ(testsupport::runSelfInChild(QStringLiteral("SafeRead.ATerminalDoesNotBecomeTheProgramsTerminalChild"),
                                          QStringLiteral("offscreen"), &out),
              0)
        << out.toStdString();
}

} // namespace
