/*
 * Exercises platform::writeFileAtomically and the hidden temporary name it writes to before
 * replacing the target. The tests check that saves work at the longest file names, that a
 * temporary left by a crash is replaced and removed, and that permissions and symbolic links
 * survive a save. They also check that failures keep the old content and report the system's
 * reason. readAll gives a file's bytes, or an empty array if it cannot be opened, and entries
 * lists the files in a folder, hidden ones included, so a left-over temporary shows up.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

#include "platform/SafeWrite.h"

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QDir::Hidden matters because temporary names start with a dot; without it a left-over temporary
// would go unseen.
QStringList entries(const QString& dir) { return QDir(dir).entryList(QDir::Files | QDir::Hidden); }

} // namespace

TEST(SafeWrite, NamesAtTheFileSystemLimitSaveAgainAndAgain)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // 255 bytes is the longest name ext4 and tmpfs take; 249 and 252 were
    // too long for a temporary name made by adding to the file's name.
    for (int bytes : {249, 252, 255}) {
        // Each "n" and ".rtf" character is one UTF-8 byte, so bytes − 4 n's plus the suffix is
        // exactly that long: 255 gives 251 n's.
        const QString name = QString(bytes - 4, u'n') + QStringLiteral(".rtf");
        const QString path = dir.filePath(name);
        // Three saves in turn, so the temporary name must also work once the file already exists.
        for (const QByteArray& content : {QByteArray("first"), QByteArray("second"), QByteArray("third")}) {
            QString error;
            ASSERT_TRUE(platform::writeFileAtomically(path, content, &error)) << bytes << ": " << error.toStdString();
            EXPECT_EQ(readAll(path), content);
        }
        const QString temp = platform::temporaryNameFor(name);
        EXPECT_TRUE(temp.startsWith(u'.')) << "hidden";
        EXPECT_LE(temp.toUtf8().size(), 40);
        EXPECT_EQ(entries(dir.path()), QStringList{name}) << "nothing beside the file";
        QFile::remove(path);
    }
    // Multi-byte names: the limit is in bytes, the cut in characters.
    EXPECT_LE(platform::temporaryNameFor(QString(127, QChar(0x00FC))).toUtf8().size(), 80);
    // After 19 letters the name ends in a surrogate pair; the temporary name must not hold its
    // high half, so the pair is never split.
    EXPECT_FALSE(platform::temporaryNameFor(QString(19, u'a') + QChar(0xD83D) + QChar(0xDE00)).contains(QChar(0xD83D)));
}

TEST(SafeWrite, StaleTemporaryFromACrashIsReplacedAndRemoved)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("script.txt"));
    ASSERT_TRUE(platform::writeFileAtomically(path, "old"));
    // A crash between writing the temporary file and renaming it.
    const QString stale = dir.filePath(platform::temporaryNameFor(QStringLiteral("script.txt")));
    {
        QFile f(stale);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("half a scr");
    }
    ASSERT_TRUE(platform::writeFileAtomically(path, "new"));
    EXPECT_EQ(readAll(path), QByteArray("new"));
    // The save that follows must leave neither the stale file nor a temporary of its own.
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("script.txt")});
}

TEST(SafeWrite, KeepsPermissionsAndWritesThroughALink)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("script.rtf"));
    ASSERT_TRUE(platform::writeFileAtomically(path, "one"));
    // 0640 differs from the mode a new file would usually get, so keeping it shows the save copies
    // the old mode.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    const QString link = dir.filePath(QStringLiteral("link.rtf"));
    ASSERT_TRUE(QFile::link(path, link));
    ASSERT_TRUE(platform::writeFileAtomically(link, "two"));
    // The link must stay a link and its target take the content, rather than the link being
    // replaced by a plain file.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readAll(path), QByteArray("two"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // 07777 keeps the permission bits, setuid, setgid and sticky included, and drops the file-type
    // bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(SafeWrite, WritePastTheFileSizeLimitFailsWithTheSystemsReason)
{
    // The test program ignores SIGXFSZ from its start, as the program does:
    // otherwise this write would end the process, losing the unsaved text.
    struct sigaction current {};
    // With a null new action, sigaction only reports the current one.
    ASSERT_EQ(::sigaction(SIGXFSZ, nullptr, &current), 0);
    EXPECT_EQ(current.sa_handler, SIG_IGN);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("big.txt"));
    ASSERT_TRUE(platform::writeFileAtomically(path, "old"));
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // 1000 bytes lies below the 5000 to be written, so the write fails partway.
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    QString error;
    const bool ok = platform::writeFileAtomically(path, QByteArray(5000, 'x'), &error);
    ::setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, QStringLiteral("Could not write the file: File too large"));
    EXPECT_EQ(readAll(path), QByteArray("old"));
    // The failed save keeps "old" and leaves no partial temporary beside it.
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("big.txt")});
}

TEST(SafeWrite, FailuresNameTheCause)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    // A missing folder already fails when the temporary is created, hence "create" in the message.
    EXPECT_FALSE(platform::writeFileAtomically(dir.filePath(QStringLiteral("no/such/folder/x.txt")), "x", &error));
    EXPECT_EQ(error, QStringLiteral("Could not create the file: No such file or directory"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken")));
    // A folder at the target path lets the temporary be written but fails the replace step.
    EXPECT_FALSE(platform::writeFileAtomically(dir.filePath(QStringLiteral("taken")), "x", &error));
    EXPECT_EQ(error, QStringLiteral("Could not replace the file: Is a directory"));
    // Neither failure leaves a file behind; "taken" is a folder and is not listed.
    EXPECT_EQ(entries(dir.path()), QStringList{});
}
