// From start-up to the exit question, with every subsystem installed.
#include "AppFixture.h"

#include "editor/Install.h"
#include "files/Install.h"
#include "files/ScriptFiles.h"
#include "platform/Controls.h"

#include <QDir>
#include <QLabel>
#include <QTest>

using apptest::AppTest;
namespace D = platform::Dialogs;

// The main window loads with no settings file written yet. The test checks that it shows, that
// exactly one notice appears, that the start-up defaults and corrections hold, and that each
// subsystem's load hook attached its objects to this window.
TEST_F(AppTest, StartUpWithoutSettingsFileConnectsEverySubsystem)
{
    core::Form1* f = loadMainWindow();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(noticesShown, 1);
    // Loading alone must not create the file; the exit tests below expect it to appear only once
    // an exit goes ahead.
    EXPECT_FALSE(QFile::exists(inFolder("corvane.ini"))) << "settings are written at exit, not at start";
    // Defaults, with the start-up corrections applied.
    EXPECT_EQ(core::settings().ControllerType.toInt(), 11);
    EXPECT_EQ(f->Label18->text(), QStringLiteral("1.0\nOff\nOff\nFirst"));
    EXPECT_EQ(f->HScroll1->Max(), 160);
    // The load hooks of the other subsystems ran against this window.
    EXPECT_NE(editor::editorOf(*f), nullptr);
    EXPECT_NE(files::scriptFiles(*f), nullptr);
    EXPECT_NE(f->UndoRTB, nullptr);
    EXPECT_NE(f->SpellChecker, nullptr);
    // Each of these forms must be creatable by name; streaming the name into the failure message
    // shows which one lacks a factory.
    for (const char* name : {"Form4", "Form23", "SpeakerScript", "SpeakerScriptM", "Form8"})
        EXPECT_TRUE(platform::Forms::hasFactory(name)) << name;

    f->rtb1->setFocus();
    // Typing goes through key events rather than setting the text, so the editor's change tracking
    // runs; ScriptChanged must reach 1 from typing alone.
    QTest::keyClicks(f->rtb1, QStringLiteral("Hello prompter"));
    EXPECT_EQ(f->rtb1->Text(), QStringLiteral("Hello prompter"));
    EXPECT_EQ(f->ScriptChanged, 1);
}

// The exit question and what each answer leaves behind: the program open or
// gone, the settings file, and the saved script.
TEST_F(AppTest, ExitQuestionAnswers)
{
    struct Case {
        const char* name;
        bool typeText;
        int answer;
        const char* saveAs; // queued save-dialog answer ("" = cancelled)
        bool exits;
        bool settingsWritten;
    };
    // Row fields are name, typeText, answer, saveAs, exits and settingsWritten. The last row shows
    // that settings are written even though a cancelled save keeps the program open.
    const Case cases[] = {
        {"unchanged text asks nothing", false, D::Cancel, nullptr, true, true},
        {"cancel keeps the program", true, D::Cancel, nullptr, false, false},
        {"no exits without saving", true, D::No, nullptr, true, true},
        {"yes saves, then exits", true, D::Yes, "saved.txt", true, true},
        {"yes with the save cancelled stays", true, D::Yes, "", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from scratch: without unloadAll, the window left open by a case that
        // stays would still count as loaded in the next case, and stale settings, run values or
        // queued dialog answers would leak across.
        platform::Forms::unloadAll();
        core::resetSettings();
        core::resetRunValues();
        D::clearTestState();
        // Spaces become underscores, so "cancel keeps the program" gets the folder
        // cancel_keeps_the_program, and the file checks see only this case's files.
        const QString folder = inFolder(QString::fromLatin1(c.name).replace(' ', '_'));
        ASSERT_TRUE(QDir().mkpath(folder));
        // The trailing slash matters because the settings file is expected at folder +
        // "/corvane.ini".
        core::run().ProgramFolder = folder + "/";
        questionsAsked = 0;
        exitAnswer = c.answer;

        core::Form1* f = loadMainWindow();
        ASSERT_NE(f, nullptr);
        if (c.typeText) {
            f->rtb1->setFocus();
            QTest::keyClicks(f->rtb1, QStringLiteral("Line one"));
        }
        // A null saveAs queues nothing. An empty one queues an empty name, which the save dialog
        // returns as cancelled.
        if (c.saveAs)
            D::queueFileName(*c.saveAs ? folder + "/" + c.saveAs : QString(),
                             QStringLiteral("Text Files (*.txt *.TXT)"));
        f->ExitButton->click();
        // settle lets the queued events run, so the exit has finished before the checks.
        settle();

        // The exit question is asked only when text was typed.
        EXPECT_EQ(questionsAsked, c.typeText ? 1 : 0);
        EXPECT_EQ(platform::Forms::isLoaded<core::Form1>(), !c.exits);
        if (!c.exits) {
            EXPECT_TRUE(f->isVisible());
        }
        EXPECT_EQ(QFile::exists(folder + "/corvane.ini"), c.settingsWritten);
        // Only a completed save may leave a script file, and it must hold exactly the typed text;
        // in every other case no .txt or .rtf file appears.
        if (c.saveAs && *c.saveAs)
            EXPECT_EQ(readAll(folder + "/" + c.saveAs), QByteArray("Line one"));
        else
            EXPECT_EQ(QDir(folder).entryList({"*.txt", "*.rtf"}, QDir::Files).size(), 0);
    }
}

// After an exit refused by the operator, closing the window by the system's
// means is the same exit.
TEST_F(AppTest, WindowCloseAfterCancelledExit)
{
    core::Form1* f = loadMainWindow();
    ASSERT_NE(f, nullptr);
    QTest::keyClicks(f->rtb1, QStringLiteral("abc"));
    exitAnswer = D::Cancel;
    f->ExitButton->click();
    settle();
    ASSERT_TRUE(platform::Forms::isLoaded<core::Form1>());
    // The answer changes before the system close, so the second question gets No; a count of two
    // shows that closing asked again.
    exitAnswer = D::No;
    f->close();
    settle();
    EXPECT_FALSE(platform::Forms::isLoaded<core::Form1>());
    EXPECT_EQ(questionsAsked, 2);
    EXPECT_TRUE(QFile::exists(inFolder("corvane.ini")));
}

// Settings and a recent list that cannot be written are lost: the exit says
// so, with the system's reason, and still ends the program.
TEST_F(AppTest, FilesThatCannotBeWrittenAtExitAreReported)
{
    // Folders where the two files belong: neither can be replaced.
    ASSERT_TRUE(QDir().mkpath(inFolder("corvane.ini")));
    // A directory sitting at each file's path makes writing it fail, with the system reason "Is a
    // directory".
    ASSERT_TRUE(QDir().mkpath(inFolder("files.ini")));
    QFile script(inFolder("script.txt"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("Script");
    script.close();

    core::Form1* f = loadMainWindow();
    ASSERT_NE(f, nullptr);
    // Clearing here leaves only the messages from the load and the exit in shown().
    D::clearTestState();
    D::queueFileName(script.fileName());
    files::scriptFiles(*f)->LoadScript();
    EXPECT_EQ(f->rtb1->Text(), QStringLiteral("Script"));
    EXPECT_TRUE(D::shown().isEmpty()) << "the load itself went well";

    exitAnswer = D::No;
    f->ExitButton->click();
    settle();
    EXPECT_FALSE(platform::Forms::isLoaded<core::Form1>());
    // There are exactly two messages, the settings first and the recent list second, matching the
    // order of expected.
    ASSERT_EQ(D::shown().size(), 2);
    const struct {
        const char* file;
        const char* what;
    } expected[] = {{"corvane.ini", "the settings"}, {"files.ini", "the recent-files list"}};
    for (int i = 0; i < 2; ++i) {
        const D::Shown& m = D::shown()[i];
        EXPECT_EQ(m.title, QStringLiteral("Could Not Save Settings"));
        EXPECT_EQ(m.icon, D::Icon::Warning);
        // Only the start is fixed; the rest carries the system's reason, which the next check
        // looks for.
        EXPECT_TRUE(m.text.startsWith(QStringLiteral("I could not save %1 to %2.")
                                          .arg(QString::fromLatin1(expected[i].what), inFolder(expected[i].file))))
            << m.text.toStdString();
        EXPECT_TRUE(m.text.contains(QStringLiteral("Is a directory"))) << m.text.toStdString();
    }
}
