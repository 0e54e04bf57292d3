#include "FilesFixture.h"
#include "files/WordConverter.h"

#include <QAbstractTextDocumentLayout>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TestSupport.h"
#include "files/RecentFiles.h"

namespace D = platform::Dialogs;

namespace {

TEST_F(FilesFixture, TextIntoEmptyEditorTakesEditorFontAndScreenContrast)
{
    writeBytes(script(QStringLiteral("a.txt")), "First\tline\r\nSecond line\r\n");
    struct Case {
        QColor screen;
        unsigned expected;
    } cases[] = {{Qt::black, 0xFFFFFF}, {Qt::white, 0x000000}, {QColor(0, 0, 128), 0x123456}};
    for (const Case& c : cases) {
        rtb->setPlainText(QString());
        rtb->setBackColor(c.screen);
        core::settings().EditorTextColor = 0x563412; // red in the low byte: 0x123456
        D::queueFileName(script(QStringLiteral("a.txt")));
        files->LoadScript();
        EXPECT_EQ(text(), QStringLiteral("First line\nSecond line\n"));
        EXPECT_EQ(colorAt(0), c.expected) << c.screen.name().toStdString();
        const QTextCharFormat f = formatAt(7);
        EXPECT_EQ(f.fontFamilies().toStringList().value(0), QStringLiteral("Liberation Serif"));
        EXPECT_EQ(f.fontPointSize(), 20.0);
        EXPECT_EQ(f.fontWeight(), QFont::Normal);
    }
    EXPECT_TRUE(D::shown().isEmpty()) << "an empty editor asks no question";
    EXPECT_EQ(files->ScriptFileType, files::ScriptTypeText);
    EXPECT_EQ(core::settings().LastScriptFolder, tmp.filePath(QStringLiteral("scripts")) + u'/');
    EXPECT_EQ(iniLines(iniPath()).size(), 20);
}

TEST_F(FilesFixture, AppendPutsSeparatorAfterUnterminatedLastLine)
{
    rtb->setPlainText(QStringLiteral("Old text"));
    writeBytes(script(QStringLiteral("b.txt")), "New");
    D::queueFileName(script(QStringLiteral("b.txt")));
    D::queueAnswer(D::Yes);
    files->LoadScript();
    ASSERT_EQ(D::shown().size(), 1);
    EXPECT_EQ(D::shown()[0].title, QStringLiteral("Append Text"));
    EXPECT_EQ(D::shown()[0].text, QStringLiteral("Append New Text To The End Of Existing Text?"));
    EXPECT_EQ(D::shown()[0].defaultButton, D::Yes);
    EXPECT_EQ(text(), QStringLiteral("Old text~\n^----\nNew"));
    EXPECT_EQ(files::text::selStart(rtb.get()), 8) << "caret at the separator's ~";
    EXPECT_EQ(iniLines(iniPath()).size(), 10);
}

TEST_F(FilesFixture, InsertAtCaretKeepsSelectedText)
{
    rtb->setPlainText(QStringLiteral("abcdef"));
    files::text::select(rtb.get(), 2, 2);
    writeBytes(script(QStringLiteral("c.txt")), "XY");
    D::queueFileName(script(QStringLiteral("c.txt")));
    D::queueAnswer(D::No);
    files->LoadScript();
    EXPECT_EQ(text(), QStringLiteral("abXYcdef"));
    EXPECT_EQ(files::text::selStart(rtb.get()), 2);
    EXPECT_EQ(files::text::selLength(rtb.get()), 0);
}

TEST_F(FilesFixture, CancelAtAppendQuestionInsertsNothingButKeepsPath)
{
    rtb->setPlainText(QStringLiteral("Keep"));
    writeBytes(script(QStringLiteral("d.rtf")), colourRtf());
    D::queueFileName(script(QStringLiteral("d.rtf")));
    D::queueAnswer(D::Cancel);
    files->LoadScript();
    EXPECT_EQ(text(), QStringLiteral("Keep"));
    EXPECT_EQ(files->CurrentScriptPath, script(QStringLiteral("d.rtf")));
    EXPECT_FALSE(QFile::exists(iniPath()));
}

TEST_F(FilesFixture, RtfColoursFollowTheScreen)
{
    writeBytes(script(QStringLiteral("e.rtf")), colourRtf());
    // positions: White 0, Red 6, Black 10, Bold 16
    struct Case {
        QColor screen;
        unsigned white, red, black;
    } cases[] = {
        {Qt::white, 0x000000, 0xFF0000, 0x000000},
        {Qt::black, 0xFFFFFF, 0xFF0000, 0xFFFFFF},
        // A dark page takes black text as black does; a light one keeps all,
        // light by the contrast of black and white text on it: black stays
        // black on mid-green, olive and teal.
        {QColor(0, 0, 128), 0xFFFFFF, 0xFF0000, 0xFFFFFF},
        {QColor(255, 255, 192), 0xFFFFFF, 0xFF0000, 0x000000},
        {QColor(0, 200, 0), 0xFFFFFF, 0xFF0000, 0x000000},
        {QColor(200, 200, 0), 0xFFFFFF, 0xFF0000, 0x000000},
        {QColor(0, 180, 180), 0xFFFFFF, 0xFF0000, 0x000000},
    };
    for (const Case& c : cases) {
        rtb->setPlainText(QString());
        rtb->setBackColor(c.screen);
        D::queueFileName(script(QStringLiteral("e.rtf")));
        files->LoadScript();
        ASSERT_TRUE(text().startsWith(QStringLiteral("White Red Black Bold"))) << text().toStdString();
        EXPECT_EQ(colorAt(0), c.white) << c.screen.name().toStdString();
        EXPECT_EQ(colorAt(6), c.red);
        EXPECT_EQ(colorAt(10), c.black);
        // Fonts and styles of an RTF stay as they are.
        EXPECT_EQ(formatAt(17).fontWeight(), QFont::Bold);
        EXPECT_TRUE(formatAt(17).font().family().contains(QStringLiteral("Courier")));
        EXPECT_NEAR(formatAt(0).fontPointSize(), 20.0, 0.01);
    }
}

// A word processor's raised and lowered text (superscript, subscript, moved
// up or down) comes into the editor on the base line, keeping its font.
TEST_F(FilesFixture, RaisedAndLoweredTextLoadsOnTheBaseLine)
{
    QFile fixture(testsupport::dataPath(QStringLiteral("rtf/lo-raised.rtf")));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    writeBytes(script(QStringLiteral("raised.rtf")), fixture.readAll());
    D::queueFileName(script(QStringLiteral("raised.rtf")));
    files->LoadScript();
    ASSERT_EQ(text(), QStringLiteral("E=mc2 and H2O\nbase up base down end"));
    for (int pos = 0; pos < text().size(); ++pos) {
        SCOPED_TRACE(pos);
        const QTextCharFormat f = formatAt(pos);
        EXPECT_EQ(f.verticalAlignment(), QTextCharFormat::AlignNormal);
        EXPECT_EQ(f.baselineOffset(), 0);
        EXPECT_NEAR(f.fontPointSize(), 12.0, 0.01);
    }
}

TEST_F(FilesFixture, FailuresSayWhyAndNameLibreOffice)
{
    writeBytes(script(QStringLiteral("fake.docx")), "just text");
    writeBytes(script(QStringLiteral("office.doc")), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    QDir().mkpath(script(QStringLiteral("folder.rtf")));
    struct Case {
        QString file;
        QString reason; // what the message says after "I could not load PATH."
        QString office; // the converter's program; empty: as found
    } cases[] = {
        {QStringLiteral("missing.txt"), QStringLiteral("The file could not be read: No such file or directory."), {}},
        {QStringLiteral("folder.rtf"), QStringLiteral("The file could not be read: Is a directory."), {}},
        {QStringLiteral("fake.docx"), QStringLiteral("The file is not a Word document (.DOC or .DOCX)."), {}},
        {QStringLiteral("office.doc"),
         QStringLiteral("LibreOffice (soffice) was not found.\r\n\r\nWhen loading .DOC or .DOCX files, please verify "
                        "that LibreOffice is correctly installed."),
         tmp.filePath(QStringLiteral("no-such-office"))},
    };
    for (const Case& c : cases) {
        D::clearTestState();
        files->converter().office = c.office;
        D::queueFileName(script(c.file));
        files->LoadScript();
        ASSERT_NE(lastMessage(), nullptr) << c.file.toStdString();
        EXPECT_EQ(lastMessage()->title, QStringLiteral("Could Not Load File"));
        EXPECT_EQ(lastMessage()->icon, D::Icon::Critical);
        const QString head = QStringLiteral("I could not load ") + script(c.file) + QStringLiteral(".\r\n\r\n");
        EXPECT_TRUE(lastMessage()->text.startsWith(head + c.reason)) << lastMessage()->text.toStdString();
        EXPECT_FALSE(lastMessage()->text.contains(QStringLiteral("Word is"))) << lastMessage()->text.toStdString();
        EXPECT_TRUE(text().isEmpty());
        EXPECT_FALSE(QFile::exists(iniPath())) << "a failed load leaves the recent list alone";
    }
}

// A pipe named like a script would keep the load waiting for a writer for
// ever: it is refused at once, like any file that cannot be read. Should the
// load wait all the same, the watchdog plays the writer after a bound, so
// the test fails instead of hanging.
TEST_F(FilesFixture, PipeNamedLikeAScriptIsRefusedAtOnce)
{
    const QString fifo = script(QStringLiteral("pipe.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0) << std::strerror(errno);
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock lock(m);
        if (cv.wait_for(lock, std::chrono::seconds(20), [&] { return done; }))
            return;
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY);
        if (fd >= 0)
            ::close(fd);
    });
    D::queueFileName(fifo);
    files->LoadScript();
    {
        std::lock_guard lock(m);
        done = true;
    }
    cv.notify_one();
    watchdog.join();

    ASSERT_NE(lastMessage(), nullptr) << "the pipe was read as an empty script";
    EXPECT_EQ(lastMessage()->title, QStringLiteral("Could Not Load File"));
    EXPECT_EQ(lastMessage()->text, QStringLiteral("I could not load ") + fifo +
                                       QStringLiteral(".\r\n\r\nThe file could not be read: Not a regular file."));
    EXPECT_TRUE(text().isEmpty());
    EXPECT_FALSE(QFile::exists(iniPath()));
}

TEST_F(FilesFixture, RtfContentLoadsAsRichTextWhateverItsEnding)
{
    for (const QString& name : {QStringLiteral("saved-by-word.doc"), QStringLiteral("notes.txt"),
                                QStringLiteral("script.docx"), QStringLiteral("noending")}) {
        rtb->clear();
        D::clearTestState();
        writeBytes(script(name), colourRtf());
        D::queueFileName(script(name));
        files->LoadScript();
        EXPECT_TRUE(D::shown().isEmpty()) << name.toStdString();
        EXPECT_EQ(text(), QStringLiteral("White Red Black Bold")) << name.toStdString();
        EXPECT_EQ(colorAt(6), 0xFF0000u) << name.toStdString();
    }
}

TEST_F(FilesFixture, UnlistedEndingsAndLegacyBytesReadAsPlainText)
{
    // Windows-1252 bytes (not valid UTF-8), no known ending.
    writeBytes(script(QStringLiteral("notes.md")), "caf\xE9 \x93quoted\x94 \x80");
    D::queueFileName(script(QStringLiteral("notes.md")));
    files->LoadScript();
    EXPECT_EQ(files->ScriptFileType, files::ScriptTypeText);
    EXPECT_EQ(text(), QString::fromUtf8("café “quoted” €"));
}

TEST_F(FilesFixture, RecentListWriteFailureDoesNotFailTheLoad)
{
    core::run().ProgramFolder = tmp.filePath(QStringLiteral("no/such/folder/"));
    writeBytes(script(QStringLiteral("f.txt")), "Text");
    D::queueFileName(script(QStringLiteral("f.txt")));
    files->LoadScript();
    EXPECT_EQ(text(), QStringLiteral("Text"));
    EXPECT_TRUE(D::shown().isEmpty());
}

TEST_F(FilesFixture, LoadBeforeListWasShownKeepsStoredPaths)
{
    // Ten stored paths; the load comes before the list was ever dropped down.
    QByteArray ini;
    for (int k = 1; k <= 10; ++k)
        ini += QByteArray("/old/") + QByteArray::number(k) + "\r\n/old/" + QByteArray::number(k) + "\r\n";
    writeBytes(iniPath(), ini);
    writeBytes(script(QStringLiteral("g.txt")), "Text");
    D::queueFileName(script(QStringLiteral("g.txt")));
    files->LoadScript();
    const QStringList lines = iniLines(iniPath());
    ASSERT_EQ(lines.size(), 20);
    EXPECT_EQ(lines[0], script(QStringLiteral("g.txt")));
    EXPECT_EQ(lines[2], QStringLiteral("/old/1"));
    EXPECT_EQ(lines[18], QStringLiteral("/old/9"));

    // A later run reads the list back (a new editor window).
    files = std::make_unique<files::ScriptFiles>(access());
    files::RecentPaths table;
    EXPECT_EQ(table.read(iniPath(), 5).pairs, 5);
    EXPECT_EQ(table.path(1), script(QStringLiteral("g.txt")));
}

TEST_F(FilesFixture, StatusWindowNamesTheStepAndAlwaysCloses)
{
    QStringList log;
    auto a = access();
    a.showStatus = [&log](const QString& t) { log << QStringLiteral("show ") + t; };
    a.closeStatus = [&log] { log << QStringLiteral("close"); };
    files = std::make_unique<files::ScriptFiles>(a);
    writeBytes(script(QStringLiteral("s.txt")), "Text");
    writeBytes(script(QStringLiteral("fake.doc")), "not a Word file");

    struct Case {
        const char* what;
        std::function<void()> run;
        QStringList expected;
    } cases[] = {
        {"text load",
         [&] {
             D::queueFileName(script(QStringLiteral("s.txt")));
             files->LoadScript();
         },
         {QStringLiteral("show Loading File."), QStringLiteral("close")}},
        {"failed Word import",
         [&] {
             D::queueFileName(script(QStringLiteral("fake.doc")));
             D::queueAnswer(D::No);
             files->LoadScript();
         },
         {QStringLiteral("show Converting Word File."), QStringLiteral("close")}},
        {"save",
         [&] {
             D::queueFileName(script(QStringLiteral("out.rtf")), QStringLiteral("Rich Text (*.rtf *.RTF)"));
             files->SaveScript();
         },
         {QStringLiteral("show Saving Document"), QStringLiteral("close")}},
        {"failed save",
         [&] {
             D::queueFileName(tmp.filePath(QStringLiteral("no/dir/out.rtf")),
                              QStringLiteral("Rich Text (*.rtf *.RTF)"));
             files->SaveScript();
         },
         {QStringLiteral("show Saving Document"), QStringLiteral("close")}},
    };
    for (const Case& c : cases) {
        log.clear();
        c.run();
        EXPECT_EQ(log, c.expected) << c.what;
    }
}

TEST_F(FilesFixture, CancelledOpenDialogChangesNothing)
{
    rtb->setPlainText(QStringLiteral("x"));
    files->LoadScript(); // headless: no queued name = cancel
    EXPECT_EQ(text(), QStringLiteral("x"));
    EXPECT_TRUE(files->CurrentScriptPath.isEmpty());
    EXPECT_TRUE(D::shown().isEmpty());
}

} // namespace

// A script taller than the editor's text layout can hold is refused at once
// with a message that says why, and the editor keeps its text and can still
// be laid out; a script that fits after it still loads. The largest zoom
// makes a few thousand short lines tall enough.
TEST_F(FilesFixture, ScriptTallerThanTheEditorCanHoldIsRefused)
{
    rtb->show();
    ASSERT_TRUE(rtb->setZoom(64, 1));
    rtb->setPlainText(QStringLiteral("Kept"));
    const int keptLines = rtb->lineCount();
    QByteArray lines;
    for (int i = 0; i < 6000; ++i)
        lines += "a\r\n";
    writeBytes(script(QStringLiteral("tall.txt")), lines);
    writeBytes(script(QStringLiteral("short.txt")), "b\r\nc\r\n");
    scriptChanged = 0;

    D::queueAnswer(D::No); // insert at the caret
    EXPECT_FALSE(files->loadPath(script(QStringLiteral("tall.txt"))));
    ASSERT_NE(lastMessage(), nullptr);
    EXPECT_EQ(lastMessage()->title, QStringLiteral("Could Not Load File"));
    EXPECT_TRUE(lastMessage()->text.endsWith(
        QStringLiteral("\r\n\r\nThe script is too long for the editor at this screen size.")));
    EXPECT_EQ(text(), QStringLiteral("Kept"));
    EXPECT_FALSE(rtb->document()->isRedoAvailable());
    EXPECT_EQ(rtb->lineCount(), keptLines);

    // Far past the limit Qt's layout would loop before it ever reached the
    // page end: refused as quickly.
    QByteArray farLines;
    for (int i = 0; i < 20000; ++i)
        farLines += "a\r\n";
    writeBytes(script(QStringLiteral("far.txt")), farLines);
    D::queueAnswer(D::No);
    EXPECT_FALSE(files->loadPath(script(QStringLiteral("far.txt"))));
    EXPECT_EQ(text(), QStringLiteral("Kept"));

    D::queueAnswer(D::Yes); // append
    EXPECT_TRUE(files->loadPath(script(QStringLiteral("short.txt"))));
    EXPECT_TRUE(text().startsWith(QStringLiteral("Kept")));
    EXPECT_TRUE(text().contains(QStringLiteral("b\nc")));
}

// A script that cannot fit in the editor is refused while it is read,
// whatever its shape, with the message of any script too long for it: a
// text file of lines, of blank lines, of words between paragraph
// separators, of long lines or of one paragraph is not read much past its
// first megabyte, and the editor's text is never touched, nor by an RTF
// file of many paragraphs or of one, read only up to where it can no longer
// fit. One just under the limit still loads.
TEST_F(FilesFixture, ScriptThatCannotFitIsRefusedWhileItIsRead)
{
    rtb->show();
    ASSERT_TRUE(rtb->setZoom(64, 1));
    rtb->setPlainText(QStringLiteral("Kept"));
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPointSizeF(20); // the fixture's editor font
    const double line = rtb->heightFloor().lineFloor(font);
    const int past = int(std::ceil(platform::RichTextBox::kMaxTextHeight / line)) + 1;
    auto many = [](int n, const QByteArray& l) {
        QByteArray out;
        for (int i = 0; i < n; ++i)
            out += l;
        return out;
    };
    const int tail = 10 << 20;
    auto upTo = [&](const QByteArray& l) { return many(int(tail / l.size()), l); };
    const QByteArray words = many(100, "words of a script ");
    const QByteArray rtfHead = "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Serif;}}\\f0\\fs40 ";
    const std::pair<const char*, QByteArray> scripts[] = {
        {"tall.txt", many(past, "a\r\n") + many(1 << 20, "and a tail of lines far past the limit\r\n")},
        {"blank.txt", upTo("\r\n")},
        {"separators.txt", upTo("two words\xE2\x80\xA9")},
        {"long lines.txt", upTo(words + "\r\n")},
        {"one paragraph.txt", upTo(words)},
        {"tall.rtf", rtfHead + many(past, "a\\par\n") + "}"},
        {"one paragraph.rtf", rtfHead + upTo(words) + "}"},
    };
    int edits = 0;
    QObject::connect(rtb->document(), &QTextDocument::contentsChange, rtb.get(), [&] { ++edits; });
    for (const auto& [name, bytes] : scripts) {
        SCOPED_TRACE(name);
        const QString path = script(QString::fromLatin1(name));
        writeBytes(path, bytes);
        D::clearTestState();
        edits = 0;
        const testsupport::BytesRead read;
        D::queueAnswer(D::No); // insert at the caret
        EXPECT_FALSE(files->loadPath(path));
        ASSERT_NE(lastMessage(), nullptr);
        EXPECT_EQ(lastMessage()->title, QStringLiteral("Could Not Load File"));
        EXPECT_TRUE(lastMessage()->text.endsWith(
            QStringLiteral("\r\n\r\nThe script is too long for the editor at this screen size.")));
        EXPECT_EQ(text(), QStringLiteral("Kept"));
        EXPECT_EQ(edits, 0) << "the editor was never filled";
        if (QByteArray(name).endsWith(".txt")) {
            EXPECT_LT(read.bytes(), 8 << 20);
        }
        QFile::remove(path);
    }

    writeBytes(script(QStringLiteral("fits.txt")),
               many(int(0.9 * platform::RichTextBox::kMaxTextHeight / (1.1 * line)), "b\r\n"));
    D::queueAnswer(D::No);
    EXPECT_TRUE(files->loadPath(script(QStringLiteral("fits.txt"))));
    EXPECT_TRUE(text().startsWith(QStringLiteral("b\nb\n")));
}

// Scripts whose marks are far larger than the text they load as still
// load: paragraphs of nothing but control characters in a large font (the
// paragraph keeps its small mark), and empty paragraphs at the end marked
// in a large font (they take the format of the last character). Counted at
// their marks' size they would be over twice too tall for the editor.
TEST_F(FilesFixture, ScriptsThatFitAreLoadedHoweverLargeTheirMarks)
{
    rtb->show();
    auto many = [](int n, const QByteArray& l) {
        QByteArray out;
        for (int i = 0; i < n; ++i)
            out += l;
        return out;
    };
    const QByteArray head = "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Serif;}}\\f0\\fs16 ";
    const int paragraphs = 30000;
    const std::pair<const char*, QByteArray> scripts[] = {
        {"control characters.rtf", head + many(paragraphs, "\\pard{\\fs400 \\'01}\\fs16\\par ") + "}"},
        {"trailing marks.rtf", head + "The end.{\\fs400 " + many(paragraphs, "\\par ") + "}}"},
    };
    for (const auto& [name, bytes] : scripts) {
        SCOPED_TRACE(name);
        rtb->clear();
        writeBytes(script(QString::fromLatin1(name)), bytes);
        D::clearTestState();
        EXPECT_TRUE(files->loadPath(script(QString::fromLatin1(name))));
        EXPECT_EQ(lastMessage(), nullptr);
        EXPECT_GE(rtb->document()->blockCount(), paragraphs);
        EXPECT_LT(rtb->document()->documentLayout()->documentSize().height(), platform::RichTextBox::kMaxTextHeight);
    }
}

// A load that fails, however it fails, leaves the current file, its folder
// and its type as they were, so a save offers the script's own name; the
// editor keeps its text.
TEST_F(FilesFixture, FailedLoadKeepsTheCurrentFileFolderAndType)
{
    writeBytes(script(QStringLiteral("mine.rtf")), colourRtf());
    D::queueFileName(script(QStringLiteral("mine.rtf")));
    files->LoadScript();
    ASSERT_EQ(text(), QStringLiteral("White Red Black Bold"));
    const QString folder = tmp.filePath(QStringLiteral("scripts/"));
    ASSERT_EQ(core::settings().LastScriptFolder, folder);

    // Elsewhere, with other types: each failure would change all three.
    const QString other = tmp.filePath(QStringLiteral("other/"));
    ASSERT_TRUE(QDir().mkpath(other + QStringLiteral("folder.txt")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(other + QStringLiteral("pipe.txt")).constData(), 0600), 0);
    writeBytes(other + QStringLiteral("fake.docx"), "not a Word document");
    {
        QFile big(other + QStringLiteral("big.txt"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.resize(qint64(3) << 30)); // sparse
    }
    QByteArray tall;
    for (int i = 0; i < 20000; ++i)
        tall += "a\r\n";
    writeBytes(other + QStringLiteral("tall.txt"), tall);
    rtb->show();
    ASSERT_TRUE(rtb->setZoom(64, 1));

    for (const char* name : {"missing.txt", "folder.txt", "pipe.txt", "fake.docx", "big.txt", "tall.txt"}) {
        SCOPED_TRACE(name);
        D::clearTestState();
        D::queueAnswer(D::No); // insert at the caret
        EXPECT_FALSE(files->loadPath(other + QString::fromLatin1(name)));
        ASSERT_NE(lastMessage(), nullptr);
        EXPECT_EQ(lastMessage()->title, QStringLiteral("Could Not Load File"));
        EXPECT_TRUE(lastMessage()->text.startsWith(QStringLiteral("I could not load ") + other +
                                                   QString::fromLatin1(name) + u'.'));
        EXPECT_EQ(files->CurrentScriptPath, script(QStringLiteral("mine.rtf")));
        EXPECT_EQ(files->ScriptFileType, files::ScriptTypeRtf);
        EXPECT_EQ(core::settings().LastScriptFolder, folder);
        EXPECT_EQ(text(), QStringLiteral("White Red Black Bold"));
    }
}

// A file larger than any script is refused before it is read, with its size.
TEST_F(FilesFixture, FileLargerThanAnyScriptIsRefusedWithItsSize)
{
    const QString path = script(QStringLiteral("huge.txt"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(qint64(3) << 30)); // sparse: no room on disk
    }
    D::queueFileName(path);
    files->LoadScript();
    ASSERT_NE(lastMessage(), nullptr);
    EXPECT_EQ(lastMessage()->title, QStringLiteral("Could Not Load File"));
    EXPECT_EQ(lastMessage()->text, QStringLiteral("I could not load ") + path +
                                       QStringLiteral(".\r\n\r\nThe file is 3.0 GB; a script can be at most 256 MB."));
    EXPECT_TRUE(text().isEmpty());
}

// Memory that runs out while a script is read fails that load, in the
// editor and in the rich-text control's own load, and the program goes on
// with its text. Run in a child whose address space is bounded just above
// what it uses, with a file below the size limit that does not fit in it.
TEST_F(FilesFixture, MemoryRunningOutWhileReadingFailsOnlyTheLoad)
{
    if (!testsupport::isChild()) {
        QString out;
        // A sanitizer's allocator gives up by ending the program unless told
        // to fail the allocation as the system's does.
        const QString asan = qEnvironmentVariable("ASAN_OPTIONS");
        EXPECT_EQ(
            testsupport::runSelfInChild(QStringLiteral("FilesFixture.MemoryRunningOutWhileReadingFailsOnlyTheLoad"),
                                        QStringLiteral("offscreen"), &out,
                                        {QStringLiteral("ASAN_OPTIONS=") + asan + (asan.isEmpty() ? "" : ":") +
                                         QStringLiteral("allocator_may_return_null=1")}),
            0)
            << out.toStdString();
        return;
    }
    const QString path = script(QStringLiteral("big.txt"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(250 << 20)); // sparse
    }
    writeBytes(script(QStringLiteral("small.txt")), "Small");
    rtb->setPlainText(QStringLiteral("Unsaved"));
    platform::RichTextBox box;
    box.setPlainText(QStringLiteral("Old"));

    bool boxLoaded = true;
    {
        testsupport::AddressSpaceBound bound(100 << 20);
        ASSERT_TRUE(bound.active());
        D::queueAnswer(D::No);
        files->loadPath(path);
        boxLoaded = box.LoadFile(path, platform::RichTextBox::rtfText);
    }
    ASSERT_NE(lastMessage(), nullptr);
    EXPECT_EQ(lastMessage()->text,
              QStringLiteral("I could not load ") + path +
                  QStringLiteral(".\r\n\r\nThere is not enough memory to read the file (250.0 MB)."));
    EXPECT_EQ(text(), QStringLiteral("Unsaved"));
    EXPECT_FALSE(boxLoaded);

    // With memory again, loads go on.
    D::queueAnswer(D::Yes);
    EXPECT_TRUE(files->loadPath(script(QStringLiteral("small.txt"))));
    EXPECT_EQ(text(), QStringLiteral("Unsaved~\n^----\nSmall"));
    EXPECT_TRUE(box.LoadFile(script(QStringLiteral("small.txt")), platform::RichTextBox::rtfText));
}
