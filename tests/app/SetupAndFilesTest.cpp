// The editor window's Setup, Load and Save buttons reaching their subsystems.
#include "AppFixture.h"

#include "editor/clsUndo.h"
#include "files/Install.h"
#include "files/ScriptFiles.h"
#include "setup/Form8.h"

#include <QComboBox>
#include <QDir>
#include <QFontComboBox>
#include <QLabel>
#include <QTest>
#include <new>

using apptest::AppTest;
namespace D = platform::Dialogs;

TEST_F(AppTest, SetupButtonOpensTheSetupDialogAndRefreshesTheReadout)
{
    core::Form1* f = loadMainWindow();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->Label18->text(), QStringLiteral("1.0\nOff\nOff\nFirst"));

    // The dialog runs its own modal loop: act on it from inside once shown.
    auto watch = testsupport::whenShown<setup::Form8>([](setup::Form8& s) {
        s.AutomaticLooping->click();
        s.FirstDisplayLine->click();
        s.ExitButton->click();
    });
    f->SetupButton->click();

    EXPECT_TRUE(watch->seen());
    EXPECT_FALSE(platform::Forms::isLoaded<setup::Form8>());
    EXPECT_EQ(core::settings().AutoLooping, 1);
    EXPECT_EQ(f->Label18->text(), QStringLiteral("1.0\nOn\nOff\nCurrent"));
    EXPECT_TRUE(f->isVisible());
}

// Load a TXT script through the Load button, save it as RTF through Save,
// clear, and load the RTF back; the recent list beside the program follows.
TEST_F(AppTest, LoadSaveRoundTripThroughTheEditorButtons)
{
    core::Form1* f = loadMainWindow();
    ASSERT_NE(f, nullptr);
    const QString scripts = inFolder("Scripts");
    ASSERT_TRUE(QDir().mkpath(scripts));
    const QString txt = scripts + "/news.txt";
    {
        QFile out(txt);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("Good evening.\r\nHere is the news.\r\n");
    }

    D::queueFileName(txt);
    f->LoadText->click();
    EXPECT_EQ(f->rtb1->Text().trimmed().toStdString(), "Good evening.\nHere is the news.");
    EXPECT_TRUE(D::shown().isEmpty()) << "an empty editor asks no append question";
    const QByteArray recent1 = readAll(inFolder("files.ini"));
    EXPECT_TRUE(recent1.contains(txt.toUtf8())) << recent1.constData();

    f->rtb1->setSelStart(0);
    QTest::keyClicks(f->rtb1, QStringLiteral("Hi. "));
    EXPECT_EQ(f->ScriptChanged, 1);
    const QString rtf = scripts + "/news.rtf";
    D::queueFileName(rtf, QStringLiteral("Rich Text (*.rtf *.RTF)"));
    f->SaveText->click();
    ASSERT_TRUE(QFile::exists(rtf));
    EXPECT_TRUE(readAll(rtf).startsWith("{\\rtf"));
    EXPECT_EQ(f->ScriptChanged, 0);
    EXPECT_EQ(f->SaveFailed, 0);

    D::queueAnswer(D::Ok); // erase the text
    f->ClearText->click();
    ASSERT_EQ(f->rtb1->textLength(), 0);

    D::queueFileName(rtf);
    f->LoadText->click();
    EXPECT_EQ(f->rtb1->Text().trimmed().toStdString(), "Hi. Good evening.\nHere is the news.");
    const QByteArray recent2 = readAll(inFolder("files.ini"));
    ASSERT_TRUE(recent2.contains(rtf.toUtf8()) && recent2.contains(txt.toUtf8())) << recent2.constData();
    EXPECT_LT(recent2.indexOf(rtf.toUtf8()), recent2.indexOf(txt.toUtf8())) << "the last file loaded comes first";
}

// The editor's file keys run the same commands as the buttons.
TEST_F(AppTest, EditorFileKeysReachTheScriptFiles)
{
    core::Form1* f = loadMainWindow();
    ASSERT_NE(f, nullptr);
    const QString txt = inFolder("keys.txt");
    {
        QFile out(txt);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("Loaded by key.");
    }
    f->rtb1->setFocus();
    D::queueFileName(txt);
    QTest::keyClick(f->rtb1, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(f->rtb1->Text().trimmed().toStdString(), "Loaded by key.");

    const QString saved = inFolder("keys-saved.txt");
    D::queueFileName(saved, QStringLiteral("Text Files (*.txt *.TXT)"));
    QTest::keyClick(f->rtb1, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(readAll(saved).trimmed().toStdString(), "Loaded by key.");
}

// Text typed after the last character of a loaded script continues the
// script's formatting, as in any editor: a text file at the editor's size
// list, an RTF at the size, font and colour of its last character, whether
// the script ends with a line break or not.
TEST_F(AppTest, TypingAfterALoadedScriptContinuesItsFormat)
{
    core::Form1* f = loadMainWindow();
    ASSERT_NE(f, nullptr);
    f->show();
    const QString scripts = inFolder("Scripts");
    ASSERT_TRUE(QDir().mkpath(scripts));
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile out(scripts + "/" + name);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return out.fileName();
    };
    const QByteArray rtfHead = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}"
                               "{\\colortbl ;\\red255\\green0\\blue0;}\\pard\\f0\\fs24 Small \\f1\\fs54\\cf1\\b Big";
    struct Case {
        const char* name;
        QByteArray bytes;
        double size;      // of the typed text
        const char* font; // its family starts so; empty: the editor's font list
        QRgb color;       // 0: not checked
        bool bold;
    } cases[] = {
        {"news.txt", "Good evening.\r\nHere is the news.\r\n", 28, "", 0, false},
        {"short.txt", "No line break at the end", 28, "", 0, false},
        {"story.rtf", rtfHead + "\\par}", 27, "Courier", 0xFF0000, true},
        {"open.rtf", rtfHead + "}", 27, "Courier", 0xFF0000, true},
        // As LibreOffice writes: the text's format in a group, the paragraph
        // marks after a reset to the defaults, an empty paragraph at the end.
        {"office.rtf",
         "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}{\\colortbl ;\\red255\\green0\\blue0;}"
         "\\pard\\plain {\\f1\\fs54\\cf1\\b First line}\\par \\pard\\plain {\\f1\\fs54\\cf1\\b Last line}"
         "\\par \\pard\\plain \\par }",
         27, "Courier", 0xFF0000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f->rtb1->clear();
        f->Combo2->setCurrentIndex(f->Combo2->findText(QStringLiteral("28")));
        ASSERT_EQ(f->Combo2->currentText(), QStringLiteral("28"));
        D::clearTestState();
        D::queueFileName(write(QString::fromLatin1(c.name), c.bytes));
        f->LoadText->click();
        ASSERT_TRUE(D::shown().isEmpty()) << D::shown().value(0).text.toStdString();
        ASSERT_GT(f->rtb1->textLength(), 0);

        f->rtb1->setFocus();
        QTest::keyClick(f->rtb1, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(f->rtb1, QStringLiteral("xyz"));
        const int end = f->rtb1->textLength();
        ASSERT_EQ(f->rtb1->Text().mid(end - 3), QStringLiteral("xyz"));
        QTextCursor typed(f->rtb1->document());
        typed.setPosition(end - 2); // the format of "y"
        const QTextCharFormat fmt = typed.charFormat();
        EXPECT_EQ(fmt.fontPointSize(), c.size);
        const QString family = fmt.fontFamilies().toStringList().value(0);
        if (*c.font) {
            EXPECT_TRUE(family.startsWith(QLatin1String(c.font))) << family.toStdString();
        } else {
            EXPECT_EQ(family, f->Combo1->currentText());
        }
        if (c.color) {
            EXPECT_EQ(fmt.foreground().color().rgb() & 0xFFFFFF, c.color & 0xFFFFFF);
        }
        EXPECT_EQ(fmt.fontWeight() == QFont::Bold, c.bold);
    }
}

// Memory that runs out while a loaded script goes into the editor, before
// any of it is in or once it is in and being measured, fails the load and
// leaves the editor as it stood: its text, the script it names and where
// the dialogs start, the unsaved mark, the editor's own undo steps with
// nothing new waiting to be recorded, and the text control's undo step.
TEST_F(AppTest, ALoadThatRunsOutOfMemoryInTheEditorLeavesItAsItStood)
{
    core::Form1* f = loadMainWindow();
    ASSERT_NE(f, nullptr);
    f->show();
    auto* undo = f->findChild<editor::clsUndo*>();
    ASSERT_NE(undo, nullptr);
    files::ScriptFiles* sf = files::scriptFiles(*f);
    ASSERT_NE(sf, nullptr);
    const QString scripts = inFolder("Scripts");
    ASSERT_TRUE(QDir().mkpath(scripts) && QDir().mkpath(scripts + "/other"));
    auto write = [&](const QString& path, const QByteArray& bytes) {
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    };
    const QString first = write(scripts + "/first.txt", "Kept");
    const QString failing = write(scripts + "/other/second.rtf", "{\\rtf1\\ansi Second\\par}");
    const struct HookReset {
        ~HookReset() { platform::RichTextBox::setChangeStepHook({}); }
    } hookReset;
    using Step = platform::RichTextBox::ChangeStep;
    for (const Step step : {Step::Editing, Step::Inserted}) {
        SCOPED_TRACE(int(step));
        f->rtb1->clear();
        D::clearTestState();
        D::queueFileName(first);
        f->LoadText->click();
        ASSERT_TRUE(D::shown().isEmpty()) << D::shown().value(0).text.toStdString();
        f->rtb1->setFocus();
        QTest::keyClick(f->rtb1, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(f->rtb1, QStringLiteral(" typed"));
        undo->flushPending();
        f->ScriptChanged = 0; // as if saved
        const QString text = f->rtb1->Text();
        ASSERT_EQ(text.trimmed(), QStringLiteral("Kept typed"));
        const int undoSteps = undo->getUndoCount();
        const int controlSteps = f->rtb1->document()->availableUndoSteps();
        const QString folder = core::settings().LastScriptFolder;

        platform::RichTextBox::setChangeStepHook([&](Step s) {
            if (s == step)
                throw std::bad_alloc();
        });
        D::clearTestState();
        D::queueFileName(failing);
        D::queueAnswer(D::No); // inserted at the caret
        f->LoadText->click();
        platform::RichTextBox::setChangeStepHook({});

        ASSERT_FALSE(D::shown().isEmpty());
        EXPECT_EQ(D::shown().last().text, QStringLiteral("I could not load ") + failing +
                                              QStringLiteral(".\r\n\r\nThere is not enough memory to load it."));
        EXPECT_EQ(f->rtb1->Text(), text);
        EXPECT_EQ(sf->CurrentScriptPath, first);
        EXPECT_EQ(core::settings().LastScriptFolder, folder);
        EXPECT_EQ(f->ScriptChanged, 0);
        EXPECT_FALSE(undo->pendingChange());
        EXPECT_EQ(undo->getUndoCount(), undoSteps);
        EXPECT_EQ(f->rtb1->document()->availableUndoSteps(), controlSteps);

        f->Undo->click();
        EXPECT_EQ(f->rtb1->Text().trimmed(), QStringLiteral("Kept"));
    }
}
