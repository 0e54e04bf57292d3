#include "FilesFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TestSupport.h"
#include "files/WordConverter.h"
#include "platform/Pump.h"

namespace D = platform::Dialogs;

namespace {

// Makes a Word document from RTF with LibreOffice itself, as a user's
// documents are made. LibreOffice may exit 0 without writing anything, so
// only the document proves success; a failure says what LibreOffice did.
::testing::AssertionResult makeWordFile(const QString& rtfPath, const QString& format, const QString& outDir)
{
    QTemporaryDir profile;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    const QString office = files::WordConverter::findOffice();
    p.start(office, {QStringLiteral("--headless"),
                     QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                     QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), outDir, rtfPath});
    QElapsedTimer took;
    took.start();
    const bool finished = p.waitForFinished(300000);
    if (!finished)
        p.kill();
    const QString made = QDir(outDir).filePath(QFileInfo(rtfPath).completeBaseName() + u'.' + format);
    if (finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 && QFileInfo(made).size() > 0)
        return ::testing::AssertionSuccess();
    QString how;
    if (p.error() == QProcess::FailedToStart)
        how = QStringLiteral("did not start: ") + p.errorString();
    else if (!finished)
        how = QStringLiteral("still running after 300 s: killed");
    else if (p.exitStatus() != QProcess::NormalExit)
        how = QStringLiteral("ended by signal %1").arg(p.exitCode());
    else
        how = QStringLiteral("exited with code %1 but wrote no %2").arg(p.exitCode()).arg(made);
    p.waitForFinished(30000);
    return ::testing::AssertionFailure() << "LibreOffice (" << office.toStdString() << ") making "
                                         << format.toStdString() << " of " << rtfPath.toStdString() << ": "
                                         << how.toStdString() << " after " << took.elapsed() << " ms; it said:\n"
                                         << QString::fromLocal8Bit(p.readAll()).toStdString();
}

// One conversion takes seconds, but minutes on a busy machine: these
// tests are about what a conversion brings, so the converter's own time limit
// must not cut them short.
void allowSlowConversions(files::ScriptFiles& f) { f.converter().timeoutMs = 300000; }

TEST_F(FilesFixture, WordDocumentsImportWithTextAndFormatting)
{
    REQUIRE_TOOL(QStringLiteral("soffice"), QStringLiteral("libreoffice-writer-nogui"));
    const QString src = script(QStringLiteral("story.rtf"));
    writeBytes(src, "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl ;\\red255\\green0\\blue0;}"
                    "\\pard\\f0\\fs32 Plain \\b Bold\\b0  \\cf1 Red\\cf0\\par Second\\tab line\\par}");
    ASSERT_TRUE(makeWordFile(src, QStringLiteral("docx"), tmp.filePath(QStringLiteral("scripts"))));
    ASSERT_TRUE(makeWordFile(src, QStringLiteral("doc"), tmp.filePath(QStringLiteral("scripts"))));
    allowSlowConversions(*files);

    rtb->setBackColor(Qt::white);
    D::queueFileName(script(QStringLiteral("story.docx")));
    files->LoadScript();
    ASSERT_TRUE(D::shown().isEmpty()) << D::shown().value(0).text.toStdString();
    EXPECT_EQ(files->ScriptFileType, files::ScriptTypeDocx);
    EXPECT_TRUE(text().startsWith(QStringLiteral("Plain Bold Red\nSecond line"))) << text().toStdString();
    EXPECT_EQ(formatAt(7).fontWeight(), QFont::Bold);
    EXPECT_EQ(colorAt(11), 0xFF0000u);
    EXPECT_NEAR(formatAt(0).fontPointSize(), 16.0, 0.01);

    D::queueFileName(script(QStringLiteral("story.doc")));
    D::queueAnswer(D::Yes);
    files->LoadScript();
    ASSERT_EQ(D::shown().size(), 1) << D::shown().last().text.toStdString();
    EXPECT_EQ(files->ScriptFileType, files::ScriptTypeDoc);
    const QString all = text();
    const qsizetype sep = all.indexOf(QStringLiteral("~\n^----\nPlain Bold Red\nSecond line"));
    ASSERT_GE(sep, 0) << all.toStdString();
    EXPECT_EQ(formatAt(int(sep) + 8 + 6).fontWeight(), QFont::Bold);
}

// LibreOffice exits 0 when it cannot load its input: the tests' documents
// are made only when they really are, and a failure says what LibreOffice
// did and said.
TEST_F(FilesFixture, MakingAWordFileReportsWhatLibreOfficeDid)
{
    REQUIRE_TOOL(QStringLiteral("soffice"), QStringLiteral("libreoffice-writer-nogui"));
    const ::testing::AssertionResult made = makeWordFile(script(QStringLiteral("missing.rtf")), QStringLiteral("docx"),
                                                         tmp.filePath(QStringLiteral("scripts")));
    const std::string why = made.message();
    EXPECT_FALSE(made);
    EXPECT_NE(why.find("exited with code 0 but wrote no"), std::string::npos) << why;
    EXPECT_NE(why.find("it said:\n"), std::string::npos) << why;
    EXPECT_GT(why.size(), why.find("it said:\n") + 10) << "LibreOffice's own words follow: " << why;
}

TEST_F(FilesFixture, CorruptWordDocumentCouldNotLoad)
{
    REQUIRE_TOOL(QStringLiteral("soffice"), QStringLiteral("libreoffice-writer-nogui"));
    writeBytes(script(QStringLiteral("broken.docx")), QByteArray("PK\x03\x04", 4) + QByteArray(300, '\x7f'));
    allowSlowConversions(*files);
    D::queueFileName(script(QStringLiteral("broken.docx")));
    files->LoadScript();
    ASSERT_NE(lastMessage(), nullptr);
    EXPECT_EQ(lastMessage()->title, QStringLiteral("Could Not Load File"));
    EXPECT_TRUE(lastMessage()->text.contains(QStringLiteral("LibreOffice could not convert it")))
        << lastMessage()->text.toStdString();
    EXPECT_TRUE(lastMessage()->text.contains(QStringLiteral("verify that LibreOffice is correctly installed")));
    EXPECT_TRUE(text().isEmpty());
    EXPECT_FALSE(files::WordConverter::processGroupAlive(files->converter().processGroup()));
    EXPECT_FALSE(QFileInfo::exists(files->converter().workFolder()));
}

// The pid of a live process named name in the group (0: none).
pid_t processIn(qint64 group, const QByteArray& name)
{
    QDir proc(QStringLiteral("/proc"));
    for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(proc.filePath(pid + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (line.mid(open + 1, close - open - 1).startsWith(name.left(15)) && fields.size() > 2 &&
            fields[2].toLongLong() == group && fields[0] != "Z")
            return pid_t(pid.toInt());
    }
    return 0;
}
bool groupRuns(qint64 group, const QByteArray& name) { return processIn(group, name) != 0; }

// True while process pid runs under name (a zombie has ended).
bool processRuns(pid_t pid, const QByteArray& name)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
    return open >= 0 && close > open && line.mid(open + 1, close - open - 1).startsWith(name.left(15)) &&
           line.mid(close + 2, 1) != "Z";
}

TEST_F(FilesFixture, TimeLimitEndsEveryConverterProcessAndItsFolder)
{
    REQUIRE_TOOL(QStringLiteral("soffice"), QStringLiteral("libreoffice-writer-nogui"));
    const QString src = script(QStringLiteral("slow.rtf"));
    writeBytes(src, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Slow\\par}");
    ASSERT_TRUE(makeWordFile(src, QStringLiteral("docx"), tmp.filePath(QStringLiteral("scripts"))));

    // The time limit runs out once LibreOffice's worker is up, which is
    // the process the launcher's end used to leave behind.
    files::WordConverter& conv = files->converter();
    bool workerSeen = false;
    QElapsedTimer waited;
    waited.start();
    platform::setPumpHook([&] {
        if (!workerSeen && groupRuns(conv.processGroup(), "soffice.bin")) {
            workerSeen = true;
            conv.timeoutMs = 0;
        } else if (waited.elapsed() > 120000) {
            conv.timeoutMs = 0; // bound: the test fails below rather than hang
        }
    });
    conv.timeoutMs = 600000;
    D::queueFileName(script(QStringLiteral("slow.docx")));
    files->LoadScript();
    platform::setPumpHook(nullptr);

    EXPECT_TRUE(workerSeen) << "LibreOffice's worker never started";
    ASSERT_NE(lastMessage(), nullptr);
    EXPECT_TRUE(lastMessage()->text.contains(QStringLiteral("LibreOffice did not finish converting it within")))
        << lastMessage()->text.toStdString();
    EXPECT_GT(conv.processGroup(), 0);
    EXPECT_FALSE(files::WordConverter::processGroupAlive(conv.processGroup()));
    EXPECT_FALSE(groupRuns(conv.processGroup(), "soffice.bin"));
    EXPECT_FALSE(QFileInfo::exists(conv.workFolder())) << "its profile and output are removed";
    EXPECT_TRUE(text().isEmpty());
}

// The program ending in the middle of an import, once LibreOffice's worker
// runs: by exit() from inside the conversion's wait, or by the signal
// CORVANE_TEST_SIGNAL sent to itself.
// The child waits this long for LibreOffice's worker to show; the parent
// gives the child that and a minute more for its start and its report.
constexpr int kWorkerWaitMs = 120000;
constexpr int kExitChildBoundMs = kWorkerWaitMs + 60000;
static_assert(kExitChildBoundMs < testsupport::kSlowTestLimitMs, "the parent's time limit holds the child's wait");
// The child's exit code when it calls exit() in the middle of the import:
// none that a failing or crashing test gives.
constexpr int kExitedDuringImport = 42;

TEST_F(FilesFixture, ConverterEndsWithTheProgramChild)
{
    if (!testsupport::isChild())
        GTEST_SKIP() << "runs inside ConverterEndsWithTheProgram and ConverterEndsBySignal";
    const int sig = qEnvironmentVariableIntValue("CORVANE_TEST_SIGNAL");
    // As when started from a terminal, whatever the test runner ignores.
    if (sig != 0)
        std::signal(sig, SIG_DFL);
    files::WordConverter& conv = files->converter();
    conv.timeoutMs = 600000;
    QElapsedTimer waited;
    waited.start();
    bool sent = false;
    platform::setPumpHook([&] {
        const pid_t worker = sent ? 0 : processIn(conv.processGroup(), "soffice.bin");
        if (worker != 0) {
            sent = true;
            // A stopped launcher and a stopped worker cannot end on their
            // own, as a hung conversion would not: only what the program
            // arranged can end them.
            ::kill(pid_t(conv.processGroup()), SIGSTOP);
            ::kill(worker, SIGSTOP);
            std::printf("GROUP %lld\nFOLDER %s\nWORKER %d\n", conv.processGroup(), qPrintable(conv.workFolder()),
                        int(worker));
            std::fflush(stdout);
            if (sig == 0)
                std::exit(kExitedDuringImport);
            ::kill(::getpid(), sig);
        }
        if (!sent && waited.elapsed() > kWorkerWaitMs) {
            std::printf("NO WORKER\n");
            std::fflush(stdout);
            std::exit(1);
        }
    });
    D::queueFileName(qEnvironmentVariable("CORVANE_TEST_DOC"));
    files->LoadScript();
    platform::setPumpHook(nullptr);
    FAIL() << (sent ? "the program outlived the signal" : "the conversion ended before its worker was seen");
}

// Runs ConverterEndsWithTheProgramChild on a fresh DOCX with its temporary
// files in tempFolder; gives how it ended, and the group, folder and worker
// of its conversion (0 and empty when it printed none).
struct ChildConversion {
    testsupport::ChildEnd end;
    qint64 group = 0;
    QString folder;
    pid_t worker = 0;
    QString output;
};
ChildConversion runConversionChild(const QString& docx, const QString& tempFolder, int sig)
{
    ChildConversion c;
    c.end = testsupport::runChild(QStringLiteral("FilesFixture.ConverterEndsWithTheProgramChild"),
                                  QStringLiteral("offscreen"), &c.output,
                                  {QStringLiteral("CORVANE_TEST_DOC=") + docx, QStringLiteral("TMPDIR=") + tempFolder,
                                   QStringLiteral("CORVANE_TEST_SIGNAL=%1").arg(sig)},
                                  kExitChildBoundMs);
    const auto line = [&c](const char* key) {
        return QRegularExpression(QStringLiteral("^%1 (.+)$").arg(QLatin1String(key)),
                                  QRegularExpression::MultilineOption)
            .match(c.output)
            .captured(1);
    };
    c.group = line("GROUP").toLongLong();
    c.folder = line("FOLDER");
    c.worker = pid_t(line("WORKER").toInt());
    return c;
}

// Waits, within a bound, until neither the stopped worker nor any other
// process of the group runs; ends them when they outlived the bound, so
// nothing is left behind.
bool allEnded(const ChildConversion& c)
{
    const bool ended = testsupport::waitUntil(
        [&] { return !processRuns(c.worker, "soffice.bin") && !files::WordConverter::processGroupAlive(c.group); },
        30000);
    if (!ended) {
        ::kill(-pid_t(c.group), SIGKILL);
        ::kill(c.worker, SIGKILL);
    }
    return ended;
}

TEST_F(FilesFixture, ConverterEndsWithTheProgram)
{
    REQUIRE_TOOL(QStringLiteral("soffice"), QStringLiteral("libreoffice-writer-nogui"));
    const QString src = script(QStringLiteral("exit.rtf"));
    writeBytes(src, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Exit\\par}");
    ASSERT_TRUE(makeWordFile(src, QStringLiteral("docx"), tmp.filePath(QStringLiteral("scripts"))));
    const ChildConversion c = runConversionChild(script(QStringLiteral("exit.docx")), QDir::tempPath(), 0);
    const std::string out = c.output.toStdString();
    ASSERT_TRUE(c.group > 0 && !c.folder.isEmpty() && c.worker > 0) << out;
    EXPECT_FALSE(c.end.timedOut) << out;
    EXPECT_EQ(c.end.signal, 0) << out;
    EXPECT_EQ(c.end.exitCode, kExitedDuringImport) << "the child ends by its exit()\n" << out;
    EXPECT_TRUE(allEnded(c)) << "LibreOffice outlived the program\n" << out;
    EXPECT_FALSE(QFileInfo::exists(c.folder));
}

// A logout, Ctrl+C or a session manager (SIGHUP, SIGINT, SIGTERM) in the
// middle of an import: LibreOffice and the folder go, and the program ends
// by the signal. Killed outright (SIGKILL), the program still takes
// LibreOffice with it, its worker too, and the next start removes the folder
// it left.
class ConverterEndsBySignal : public FilesFixture, public ::testing::WithParamInterface<int> {};

TEST_P(ConverterEndsBySignal, LibreOfficeAndItsFolderGo)
{
    REQUIRE_TOOL(QStringLiteral("soffice"), QStringLiteral("libreoffice-writer-nogui"));
    const int sig = GetParam();
    const QString src = script(QStringLiteral("signal.rtf"));
    writeBytes(src, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Signal\\par}");
    ASSERT_TRUE(makeWordFile(src, QStringLiteral("docx"), tmp.filePath(QStringLiteral("scripts"))));
    const QString temp = tmp.filePath(QStringLiteral("temp"));
    ASSERT_TRUE(QDir().mkpath(temp));

    const ChildConversion c = runConversionChild(script(QStringLiteral("signal.docx")), temp, sig);
    const std::string out = c.output.toStdString();
    ASSERT_TRUE(c.group > 0 && c.folder.startsWith(temp + u'/') && c.worker > 0) << out;
    EXPECT_FALSE(c.end.timedOut) << out;
    EXPECT_EQ(c.end.signal, sig) << "the program ends by the signal\n" << out;
    EXPECT_TRUE(allEnded(c)) << "LibreOffice outlived the program\n" << out;
    if (sig != SIGKILL) {
        EXPECT_FALSE(QFileInfo::exists(c.folder)) << out;
        return;
    }
    EXPECT_TRUE(QFileInfo::exists(c.folder)) << "nothing runs after SIGKILL to remove it";
    EXPECT_EQ(files::WordConverter::removeStaleFolders(temp), 1);
    EXPECT_FALSE(QFileInfo::exists(c.folder));
}

INSTANTIATE_TEST_SUITE_P(Word, ConverterEndsBySignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP, SIGKILL),
                         [](const ::testing::TestParamInfo<int>& paramInfo) {
                             switch (paramInfo.param) {
                             case SIGTERM: return std::string("SIGTERM");
                             case SIGINT: return std::string("SIGINT");
                             case SIGHUP: return std::string("SIGHUP");
                             default: return std::string("SIGKILL");
                             }
                         });

// Only folders of this program's conversions whose program has ended are
// removed: not one in use, not a reused pid's, not another program's.
TEST(WordConverter, StaleFoldersAreOnlyThoseOfEndedPrograms)
{
    QTemporaryDir tmp;
    const QString own = files::WordConverter::folderStem(QCoreApplication::applicationPid());
    ASSERT_FALSE(own.isEmpty());
    ASSERT_TRUE(own.startsWith(QStringLiteral("corvane-word-")));
    const QString pidOnly = QStringLiteral("corvane-word-%1-").arg(QCoreApplication::applicationPid());
    struct Case {
        QString name;
        bool removed;
    } cases[] = {
        {own + QStringLiteral("aaaaaa"), false},                    // its program still runs
        {pidOnly + QStringLiteral("1-bbbbbb"), true},               // the pid was reused since
        {QStringLiteral("corvane-word-2147483646-5-cccccc"), true}, // no such process
        {QStringLiteral("corvane-word-notes"), false},              // not a conversion folder
        {QStringLiteral("other-word-2147483646-5-dddddd"), false},  // another program's
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(QDir(tmp.path()).mkpath(c.name + QStringLiteral("/profile/user")));
        QFile f(tmp.filePath(c.name + QStringLiteral("/profile/user/registry.xml")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A link by a conversion folder's name is not followed.
    QTemporaryDir elsewhere;
    const QString kept = elsewhere.filePath(QStringLiteral("keep.txt"));
    QFile(kept).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(elsewhere.path(), tmp.filePath(QStringLiteral("corvane-word-2147483646-5-link"))));

    EXPECT_EQ(files::WordConverter::removeStaleFolders(tmp.path()), 2);
    for (const Case& c : cases)
        EXPECT_EQ(QFileInfo::exists(tmp.filePath(c.name)), !c.removed) << c.name.toStdString();
    EXPECT_TRUE(QFileInfo::exists(kept));
}

TEST(WordConverter, MissingOfficeFailsWithoutRunningAnything)
{
    QTemporaryDir tmp;
    files::WordConverter c;
    c.office = tmp.filePath(QStringLiteral("no-such-office"));
    const auto r = c.convert(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
}

// What reaches LibreOffice, seen by a stand-in started the same way: the
// bytes the program read (the file is not opened again by name) and the
// standard streams, none of the descriptors the program holds without
// close-on-exec. Output larger than a script may be is not read.
TEST(WordConverter, OfficeGetsTheBytesReadAndNoInheritedDescriptors)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString office = tmp.filePath(QStringLiteral("office.sh"));
    {
        QFile f(office);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n"
                "while [ $# -gt 1 ]; do\n"
                "  if [ \"$1\" = --outdir ]; then out=\"$2\"; fi\n"
                "  shift\n"
                "done\n"
                "cp \"$1\" \"$CORVANE_TEST_RECORD/input\"\n"
                "for fd in /proc/$$/fd/*; do readlink \"$fd\"; done >\"$CORVANE_TEST_RECORD/fds\"\n"
                "printf '{\\\\rtf1 ' >\"$out/script.rtf\"\n"
                "truncate -s 300M \"$out/script.rtf\"\n");
        f.close();
        ASSERT_TRUE(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }
    const QString marker = tmp.filePath(QStringLiteral("inherited-log"));
    QFile(marker).open(QIODevice::WriteOnly);
    const int inherited = ::open(QFile::encodeName(marker).constData(), O_RDONLY); // no close-on-exec
    int pipeFds[2] = {-1, -1};
    ASSERT_GE(inherited, 0);
    ASSERT_EQ(::pipe(pipeFds), 0); // no close-on-exec either
    struct stat pipeStat {};
    ASSERT_EQ(::fstat(pipeFds[0], &pipeStat), 0);
    qputenv("CORVANE_TEST_RECORD", QFile::encodeName(tmp.path()));

    const QByteArray document = QByteArray("PK\x03\x04", 4) + QByteArray(5000, 'd');
    files::WordConverter c;
    c.office = office;
    const files::WordConverter::Result r = c.convert(document);
    qunsetenv("CORVANE_TEST_RECORD");
    ::close(inherited);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);

    QFile input(tmp.filePath(QStringLiteral("input")));
    ASSERT_TRUE(input.open(QIODevice::ReadOnly)) << "the stand-in did not run";
    EXPECT_EQ(input.readAll(), document);
    QFile fdList(tmp.filePath(QStringLiteral("fds")));
    ASSERT_TRUE(fdList.open(QIODevice::ReadOnly));
    const QByteArray fds = fdList.readAll();
    EXPECT_FALSE(fds.contains(QFile::encodeName(marker))) << fds.constData();
    EXPECT_FALSE(fds.contains("pipe:[" + QByteArray::number(qulonglong(pipeStat.st_ino)) + ']')) << fds.constData();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failure, files::WordConverter::Failure::ConversionFailed);
    EXPECT_TRUE(r.rtf.isEmpty());
}

} // namespace
