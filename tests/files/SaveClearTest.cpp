/*
 * Tests how ScriptFiles saves and clears the editor. It checks how the typed name and the chosen
 * filter decide the file type and ending, and how white text is written to RTF and read back. It
 * also covers the saveFailed and scriptChanged flags seen by the exit question, failed writes
 * under a file-size limit that leave the old file, path and folder as they were, the question
 * before replacing another file, and ClearScript's prompt and editor defaults. Dialogs are
 * scripted by queueing file names and answers, and D::shown() records every message box that was
 * raised.
 */
#include "FilesFixture.h"

#include "platform/rtf/RtfReader.h"

#include "TestSupport.h"

namespace D = platform::Dialogs;

namespace {

// These strings must match the save dialog's filters exactly; the filter is what picks the type
// when the typed name has no .txt or .rtf ending.
const QString kText = QStringLiteral("Text Files (*.txt *.TXT)");
const QString kRtf = QStringLiteral("Rich Text (*.rtf *.RTF)");

using testsupport::FileSizeLimit;

// With an empty editor nothing is written and nothing is asked. Only scriptChanged is cleared;
// saveFailed keeps the 1 it was given.
TEST_F(FilesFixture, SaveOnEmptyEditorOnlyClearsChangeFlag)
{
    saveFailed = 1;
    files->SaveScript();
    EXPECT_EQ(scriptChanged, 0);
    EXPECT_EQ(saveFailed, 1);
    EXPECT_TRUE(D::shown().isEmpty());
}

// A typed ".rtf" or ".txt" (any case) decides the type and stays as typed;
// the filter decides for any other name and adds its ending, which replaces
// only a Word file's ending: any other ending is part of the name.
TEST_F(FilesFixture, TypedEndingDecidesTheTypeTheFilterTheRest)
{
    // The text file must come out byte for byte: the newline becomes CRLF, and ^ and ~ are written
    // as they are.
    rtb->setPlainText(QStringLiteral("Line one\nLine ^two~"));
    struct Case {
        QString typed, filter, written;
        int type;
    } cases[] = {
        {QStringLiteral("a.rtf"), kText, QStringLiteral("a.rtf"), files::ScriptTypeRtf},
        {QStringLiteral("b.txt"), kRtf, QStringLiteral("b.txt"), files::ScriptTypeText},
        {QStringLiteral("Caps.RTF"), kText, QStringLiteral("Caps.RTF"), files::ScriptTypeRtf},
        {QStringLiteral("Mixed.TxT"), kRtf, QStringLiteral("Mixed.TxT"), files::ScriptTypeText},
        {QStringLiteral("c.v1.final.txt"), kText, QStringLiteral("c.v1.final.txt"), files::ScriptTypeText},
        {QStringLiteral("news.doc"), kText, QStringLiteral("news.txt"), files::ScriptTypeText},
        {QStringLiteral("show.v2.docx"), kRtf, QStringLiteral("show.v2.rtf"), files::ScriptTypeRtf},
        {QStringLiteral("plain"), kText, QStringLiteral("plain.txt"), files::ScriptTypeText},
        {QStringLiteral("dir.x/name"), kRtf, QStringLiteral("dir.x/name.rtf"), files::ScriptTypeRtf},
        {QStringLiteral("archive.rtf.bak"), kText, QStringLiteral("archive.rtf.bak.txt"), files::ScriptTypeText},
        {QStringLiteral("Show 12.5"), kText, QStringLiteral("Show 12.5.txt"), files::ScriptTypeText},
        {QStringLiteral("Take.2"), kRtf, QStringLiteral("Take.2.rtf"), files::ScriptTypeRtf},
        {QStringLiteral("Old.DOC"), kRtf, QStringLiteral("Old.rtf"), files::ScriptTypeRtf},
    };
    // This gives the "dir.x/name" case a folder to write into; the dot in "dir.x" must not count
    // as the name's ending.
    QDir(tmp.path()).mkpath(QStringLiteral("scripts/dir.x"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // The flag is set again on every round, so the check at the end of the round proves that
        // this save cleared it.
        scriptChanged = 1;
        // Clearing the dialog state makes shown() hold only this round's messages.
        D::clearTestState();
        D::queueFileName(script(c.typed), c.filter);
        files->SaveScript();
        EXPECT_TRUE(D::shown().isEmpty());
        EXPECT_EQ(files->CurrentScriptPath, script(c.written));
        EXPECT_EQ(files->ScriptFileType, c.type);
        const QByteArray bytes = readBytes(script(c.written));
        if (c.type == files::ScriptTypeRtf)
            EXPECT_TRUE(bytes.startsWith("{\\rtf")) << bytes.left(40).constData();
        else
            EXPECT_EQ(bytes, QByteArray("Line one\r\nLine ^two~"));
        EXPECT_EQ(scriptChanged, 0);
    }
    // Nothing else was written beside the typed names.
    QStringList written;
    // Names containing '/' sit in scripts/dir.x, and entryList below lists only the files directly
    // in scripts/.
    for (const Case& c : cases)
        if (!c.written.contains(u'/'))
            written << c.written;
    written.sort();
    // Exactly one file is expected for each case, under its written name. For example, "news.doc"
    // leaves only news.txt and never a .doc file.
    EXPECT_EQ(QDir(tmp.filePath(QStringLiteral("scripts"))).entryList(QDir::Files, QDir::Name), written);
}

// The saved copy has white text black, for paper; loading it again on a
// black or any other dark page gives the text back white.
TEST_F(FilesFixture, RtfSaveWritesWhiteAsBlackAndEditorKeepsWhite)
{
    // Black, navy and a dark red are all dark pages. On each of them, saved white must come back
    // white.
    for (const QColor page : {QColor(Qt::black), QColor(0, 0, 128), QColor(60, 20, 20)}) {
        SCOPED_TRACE(page.name().toStdString());
        rtb->setBackColor(page);
        rtb->setPlainText(QStringLiteral("White Red"));
        QTextCursor c(rtb->document());
        c.setPosition(0);
        // This selects "White", characters 0 to 4. The second selection below covers "Red",
        // characters 6 to 8.
        c.setPosition(5, QTextCursor::KeepAnchor);
        QTextCharFormat f;
        f.setForeground(Qt::white);
        c.mergeCharFormat(f);
        c.setPosition(6);
        c.setPosition(9, QTextCursor::KeepAnchor);
        f.setForeground(Qt::red);
        c.mergeCharFormat(f);

        D::queueFileName(script(QStringLiteral("w.rtf")), kRtf);
        files->SaveScript();
        EXPECT_EQ(colorAt(0), 0xFFFFFFu) << "the editor keeps its colours";

        QTextDocument back;
        ASSERT_TRUE(platform::rtf::read(readBytes(script(QStringLiteral("w.rtf"))), &back));
        QTextCursor r(&back);
        // A QTextCursor reports the format of the character before its position, so position 1
        // reads character 0 and position 8 reads a character of "Red".
        r.setPosition(1);
        // The mask drops the alpha byte, so only the RGB value is compared.
        EXPECT_EQ(r.charFormat().foreground().color().rgb() & 0xFFFFFF, 0x000000u);
        r.setPosition(8);
        EXPECT_EQ(r.charFormat().foreground().color().rgb() & 0xFFFFFF, 0xFF0000u);

        // Loading it again on the same page turns the black text white.
        rtb->clear();
        D::queueFileName(script(QStringLiteral("w.rtf")));
        files->LoadScript();
        EXPECT_EQ(text(), QStringLiteral("White Red"));
        EXPECT_EQ(colorAt(0), 0xFFFFFFu);
        EXPECT_EQ(colorAt(6), 0xFF0000u);
    }
}

TEST_F(FilesFixture, FirstSaveProposesUntitledRtf)
{
    rtb->setPlainText(QStringLiteral("x"));
    // No file name is queued, so the dialog counts as cancelled. The proposed Untitled.rtf stays
    // as the current path and saveFailed stays 1.
    files->SaveScript(); // headless dialog: cancelled
    EXPECT_EQ(files->CurrentScriptPath, QStringLiteral("Untitled.rtf"));
    EXPECT_EQ(saveFailed, 1);
    EXPECT_TRUE(D::shown().isEmpty()) << "cancel shows no message";
}

TEST_F(FilesFixture, ExitProtocolReportsWhetherTheSaveHappened)
{
    rtb->setPlainText(QStringLiteral("x"));
    saveFailed = 1; // the exit question's Yes
    D::queueFileName(script(QStringLiteral("ok.txt")), kText);
    files->SaveScript();
    // A save that succeeds sets the flag back to 0, which lets the exit go on.
    EXPECT_EQ(saveFailed, 0);

    // A write that fails says so and keeps the program open.
    saveFailed = 1;
    scriptChanged = 1;
    // The folder does not exist, so the write fails.
    D::queueFileName(tmp.filePath(QStringLiteral("missing/dir/x.txt")), kText);
    files->SaveScript();
    EXPECT_EQ(saveFailed, 1);
    EXPECT_EQ(scriptChanged, 1);
    ASSERT_NE(lastMessage(), nullptr);
    EXPECT_EQ(lastMessage()->title, QStringLiteral("Could Not Save File"));
    EXPECT_TRUE(lastMessage()->text.startsWith(QStringLiteral("I could not save ")));
}

TEST_F(FilesFixture, FailedWriteKeepsThePreviousFile)
{
    const QString folder = tmp.filePath(QStringLiteral("scripts"));
    QString big;
    // The text comes to 52,890 bytes: 23 fixed characters per line times 2000 lines, plus 6,890
    // digits. That is far past 4,096.
    for (int i = 0; i < 2000; ++i)
        big += QStringLiteral("Line %1 of a long script\n").arg(i);
    // This text is 38 characters, past the 20-byte limit used for it.
    const QString small = QStringLiteral("A short script, longer than the limit.");
    // Large texts fail while being written, small ones only when the last
    // buffered bytes go to disk.
    struct Case {
        QString name, filter, script;
        rlim_t limit;
    } cases[] = {
        {QStringLiteral("big.txt"), kText, big, 4096},
        {QStringLiteral("big.rtf"), kRtf, big, 4096},
        {QStringLiteral("small.txt"), kText, small, 20},
        {QStringLiteral("small.rtf"), kRtf, small, 20},
    };
    for (const Case& c : cases) {
        rtb->setPlainText(c.script);
        // These are the old bytes that a failed save must leave untouched.
        writeBytes(script(c.name), "old script");
        saveFailed = 1; // the exit question's Yes
        scriptChanged = 1;
        D::clearTestState();
        D::queueFileName(script(c.name), c.filter);
        {
            // The block ends the limit before the checks, so later reads and writes are not
            // capped.
            FileSizeLimit limit(c.limit);
            ASSERT_TRUE(limit.active());
            files->SaveScript();
        }
        EXPECT_EQ(readBytes(script(c.name)), QByteArray("old script")) << c.name.toStdString();
        // The old file must be the only entry, hidden entries included, so no partly written file
        // is left next to it.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no half-written file is left";
        EXPECT_EQ(saveFailed, 1) << "the program stays open";
        EXPECT_EQ(scriptChanged, 1);
        ASSERT_NE(lastMessage(), nullptr);
        EXPECT_EQ(lastMessage()->title, QStringLiteral("Could Not Save File"));
        EXPECT_TRUE(lastMessage()->text.endsWith(QStringLiteral("\r\n\r\nCould not write the file: File too large.")))
            << "the system's reason, not \"Unknown error\": " << lastMessage()->text.toStdString();
        // Removing the file keeps the count at one for the next case.
        QFile::remove(script(c.name));
    }

    // The recent list: the text goes in, files.ini keeps its previous lines.
    const QString longDir = folder + u'/' + QString(200, u'd');
    ASSERT_TRUE(QDir().mkpath(longDir));
    const QString longPath = longDir + QStringLiteral("/story.txt");
    writeBytes(longPath, "Story");
    writeBytes(iniPath(), "/old/a.txt\r\n/old/a.txt\r\n");
    rtb->clear();
    D::clearTestState();
    D::queueFileName(longPath);
    {
        FileSizeLimit limit(300);
        ASSERT_TRUE(limit.active());
        files->LoadScript();
    }
    EXPECT_EQ(text(), QStringLiteral("Story"));
    EXPECT_TRUE(D::shown().isEmpty());
    EXPECT_EQ(readBytes(iniPath()), QByteArray("/old/a.txt\r\n/old/a.txt\r\n"));
}

TEST_F(FilesFixture, FailedSaveKeepsTheCurrentFileAndFolder)
{
    rtb->setPlainText(QStringLiteral("Script"));
    writeBytes(script(QStringLiteral("mine.txt")), "old");
    D::queueFileName(script(QStringLiteral("mine.txt")), kText);
    files->SaveScript();
    ASSERT_EQ(files->CurrentScriptPath, script(QStringLiteral("mine.txt")));
    // The folder of the last good save is recorded with a trailing slash.
    const QString folder = core::settings().LastScriptFolder;
    ASSERT_EQ(folder, tmp.filePath(QStringLiteral("scripts/")));

    // A save into a folder that cannot take the file (here: a missing one;
    // a full disk fails the same way) and one past the file-size limit.
    QDir(tmp.path()).mkpath(QStringLiteral("other"));
    const struct {
        QString path, filter;
        rlim_t limit;
    } cases[] = {
        {tmp.filePath(QStringLiteral("gone/elsewhere.rtf")), kRtf, RLIM_INFINITY},
        {tmp.filePath(QStringLiteral("other/big.rtf")), kRtf, 10},
    };
    for (const auto& c : cases) {
        D::clearTestState();
        D::queueFileName(c.path, c.filter);
        {
            FileSizeLimit limit(c.limit);
            files->SaveScript();
        }
        ASSERT_NE(lastMessage(), nullptr);
        EXPECT_EQ(lastMessage()->title, QStringLiteral("Could Not Save File"));
        EXPECT_EQ(files->CurrentScriptPath, script(QStringLiteral("mine.txt"))) << c.path.toStdString();
        EXPECT_EQ(files->ScriptFileType, files::ScriptTypeText);
        // A failed save must not move the folder the next dialog opens in.
        EXPECT_EQ(core::settings().LastScriptFolder, folder);
    }
}

TEST_F(FilesFixture, LongestFileNamesSaveRepeatedly)
{
    rtb->setPlainText(QStringLiteral("Script"));
    // 251 x's plus ".txt" gives 255 bytes. Each of three saves to this name must succeed without a
    // message, and no other file, hidden or not, may remain.
    const QString name = QString(251, u'x') + QStringLiteral(".txt"); // 255 bytes
    for (int i = 0; i < 3; ++i) {
        D::clearTestState();
        rtb->setPlainText(QStringLiteral("Version %1").arg(i));
        D::queueFileName(script(name), kText);
        files->SaveScript();
        EXPECT_TRUE(D::shown().isEmpty()) << i << ": " << D::shown().value(0).text.toStdString();
        EXPECT_EQ(readBytes(script(name)), QStringLiteral("Version %1").arg(i).toUtf8());
    }
    EXPECT_EQ(QDir(tmp.filePath(QStringLiteral("scripts"))).entryList(QDir::Files | QDir::Hidden), QStringList{name});
}

TEST_F(FilesFixture, ChangedExtensionAsksBeforeReplacingAnotherFile)
{
    rtb->setPlainText(QStringLiteral("new"));
    writeBytes(script(QStringLiteral("keep.txt")), "old");
    // The typed keep.doc becomes keep.txt under the text filter. That file exists, so a Yes/No
    // question comes up first.
    D::queueFileName(script(QStringLiteral("keep.doc")), kText);
    D::queueAnswer(D::No);
    files->SaveScript();
    EXPECT_EQ(readBytes(script(QStringLiteral("keep.txt"))), QByteArray("old"));
    // Answering No writes nothing and leaves the exit blocked.
    EXPECT_EQ(saveFailed, 1);
    ASSERT_EQ(D::shown().size(), 1);
    EXPECT_EQ(D::shown()[0].buttons, D::Buttons::YesNo);
    EXPECT_EQ(D::shown()[0].defaultButton, D::No) << "Enter must not replace another file";

    D::queueFileName(script(QStringLiteral("keep.doc")), kText);
    D::queueAnswer(D::Yes);
    files->SaveScript();
    EXPECT_EQ(readBytes(script(QStringLiteral("keep.txt"))), QByteArray("new"));
}

TEST_F(FilesFixture, ClearAsksAndGivesTheEditorDefaults)
{
    core::settings().EditorTextColor = 0x0000FF; // red, low byte first
    rtb->setPlainText(QStringLiteral("Some script"));
    // Cancel leaves the text and its formatting untouched.
    D::queueAnswer(D::Cancel);
    files->ClearScript();
    EXPECT_EQ(text(), QStringLiteral("Some script"));
    ASSERT_EQ(D::shown().size(), 1);
    EXPECT_EQ(D::shown()[0].title, QStringLiteral("Erase Text?"));
    EXPECT_EQ(D::shown()[0].text, QStringLiteral("Are You Sure You Want To Erase The Text?"));
    EXPECT_EQ(D::shown()[0].buttons, D::Buttons::OkCancel);
    EXPECT_EQ(D::shown()[0].icon, D::Icon::Critical);
    EXPECT_EQ(D::shown()[0].defaultButton, D::Cancel) << "Enter must not erase the script";

    D::queueAnswer(D::Ok);
    files->ClearScript();
    EXPECT_TRUE(text().isEmpty());
    const QTextCharFormat f = rtb->currentCharFormat();
    // After erasing, the editor's typing format is Liberation Serif at 20 points in the colour
    // from settings.
    EXPECT_EQ(f.fontFamilies().toStringList().value(0), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(f.fontPointSize(), 20.0);
    EXPECT_EQ(f.foreground().color(), QColor(Qt::red));

    // The undo stack still holds the erased text.
    rtb->undo();
    EXPECT_EQ(text(), QStringLiteral("Some script"));
}

} // namespace
