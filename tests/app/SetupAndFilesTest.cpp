// The editor window's Setup, Load and Save buttons reaching their subsystems.
#include "AppFixture.h"

#include "setup/Form8.h"

#include <QDir>
#include <QLabel>
#include <QTest>

using apptest::AppTest;
namespace D = platform::Dialogs;

TEST_F(AppTest, SetupButtonOpensTheSetupDialogAndRefreshesTheReadout)
{
    core::Form1* f = loadMainWindow();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->Label18->text(), QStringLiteral("1.0\n\rOff\n\rOff\n\rFirst\n\r"));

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
    EXPECT_EQ(f->Label18->text(), QStringLiteral("1.0\n\rOn\n\rOff\n\rCurrent\n\r"));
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
