// Scripts in the run order that are not regular files: the Start neither
// waits on a pipe nor reads a device without end, and names each of them in
// its question.
#include "RunorderFixture.h"
#include "support/TestSupport.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using runorder::Runorder;

namespace {

// Should a load still wait on a pipe, this plays the writer after a bound
// (and again each second), so the test fails instead of hanging.
class PipeWatchdog {
public:
    explicit PipeWatchdog(QList<QByteArray> pipes)
        : thread_([this, pipes] {
              std::unique_lock lock(m_);
              auto wait = std::chrono::seconds(20);
              while (!cv_.wait_for(lock, wait, [&] { return done_; })) {
                  fired = true;
                  wait = std::chrono::seconds(1);
                  for (const QByteArray& p : pipes)
                      if (const int fd = ::open(p.constData(), O_WRONLY | O_NONBLOCK); fd >= 0)
                          ::close(fd);
              }
          })
    {
    }
    ~PipeWatchdog()
    {
        {
            std::lock_guard lock(m_);
            done_ = true;
        }
        cv_.notify_one();
        thread_.join();
    }
    std::atomic<bool> fired{false};

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread thread_;
};

} // namespace

// A link named like a script that leads to a pipe, one that leads to
// /dev/zero, and a script replaced by a pipe after it was put in the order.
TEST_F(RunorderTest, ScriptsThatAreNotRegularFilesAreNamedAndTheRestRuns)
{
    const QString elsewhere = dir.path() + "/elsewhere/";
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QByteArray linkedPipe = QFile::encodeName(elsewhere + "pipe");
    ASSERT_EQ(::mkfifo(linkedPipe.constData(), 0600), 0) << std::strerror(errno);
    ASSERT_EQ(::symlink(linkedPipe.constData(), QFile::encodeName(scripts + "piped.txt").constData()), 0);
    ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(scripts + "zero.txt").constData()), 0);
    write("a.txt", "first");
    write("later.rtf", rtf("later"));
    write("z.txt", "last");

    Runorder* w = shown();
    w->SelectAllButton_Click();
    ASSERT_EQ(orderTexts(w), QStringList({"A.TXT", "LATER.RTF", "PIPED.TXT", "Z.TXT", "ZERO.TXT"}));
    const QByteArray laterPipe = QFile::encodeName(scripts + "later.rtf");
    ASSERT_TRUE(QFile::remove(scripts + "later.rtf"));
    ASSERT_EQ(::mkfifo(laterPipe.constData(), 0600), 0) << std::strerror(errno);

    for (int i = 0; i < 3; ++i)
        platform::Dialogs::queueAnswer(platform::Dialogs::Yes);
    {
        PipeWatchdog watchdog({linkedPipe, laterPipe});
        testsupport::AddressSpaceBound bound(rlim_t(2) << 30);
        ASSERT_TRUE(bound.active());
        w->StartRunOrder();
        EXPECT_FALSE(watchdog.fired) << "the Start waited on a pipe";
    }

    QStringList named;
    for (const auto& s : platform::Dialogs::shown()) {
        EXPECT_EQ(s.title, QString("Could Not Load File"));
        EXPECT_EQ(s.buttons, platform::Dialogs::Buttons::YesNo);
        named << s.text;
    }
    ASSERT_EQ(named.size(), 3) << named.join('\n').toStdString();
    EXPECT_TRUE(named[0].contains("LATER.RTF")) << named[0].toStdString();
    EXPECT_TRUE(named[1].contains("PIPED.TXT")) << named[1].toStdString();
    EXPECT_TRUE(named[2].contains("ZERO.TXT")) << named[2].toStdString();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, QString("first\n\nlast"));
}
