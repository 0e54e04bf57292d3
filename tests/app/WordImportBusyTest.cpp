// The editor window while a Word import converts: LibreOffice runs for
// seconds and the window stays live, but it neither closes nor starts a run,
// and the file buttons and the run order do nothing until the import has
// ended.
#include "AppFixture.h"

#include "files/Form13.h"
#include "files/ScriptFiles.h"
#include "files/WordConverter.h"

#include <QDir>
#include <QProcess>
#include <QTimer>
#include <QUrl>

using apptest::AppTest;
namespace D = platform::Dialogs;

namespace {

const QString kTextFilter = QStringLiteral("Text Files (*.txt *.TXT)");

// A Word document made by LibreOffice from RTF, as a user's are made; empty
// with a failure that says why when LibreOffice could not make it.
QString makeDocx(const QString& folder, const QByteArray& rtf)
{
    const QString src = folder + QStringLiteral("/import.rtf");
    QFile f(src);
    if (!f.open(QIODevice::WriteOnly) || f.write(rtf) != rtf.size())
        return {};
    f.close();
    QTemporaryDir profile;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(files::WordConverter::findOffice(),
            {QStringLiteral("--headless"),
             QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
             QStringLiteral("--convert-to"), QStringLiteral("docx"), QStringLiteral("--outdir"), folder, src});
    const bool ended = p.waitForFinished(testsupport::kSlowTestLimitMs / 3);
    const QString docx = folder + QStringLiteral("/import.docx");
    if (!ended || p.exitCode() != 0 || !QFile::exists(docx)) {
        ADD_FAILURE() << "LibreOffice could not make a Word document (ended " << ended << ", exit code " << p.exitCode()
                      << "): " << p.readAll().toStdString();
        p.kill();
        p.waitForFinished();
        return {};
    }
    return docx;
}

} // namespace

TEST_F(AppTest, WordImportKeepsTheEditorUntilItEnds)
{
    REQUIRE_TOOL(QStringLiteral("soffice"), QStringLiteral("libreoffice-writer-nogui"));
    core::Form1* f = loadMainWindow();
    ASSERT_NE(f, nullptr);
    files::ScriptFiles* sf = files::scriptFiles(*f);
    ASSERT_NE(sf, nullptr);
    sf->converter().timeoutMs = testsupport::kSlowTestLimitMs / 2; // a busy machine converts slowly
    const QString folder = inFolder("Scripts");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString docx = makeDocx(folder, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Imported words\\par}");
    ASSERT_FALSE(docx.isEmpty());
    const QString other = folder + "/other.txt";
    {
        QFile o(other);
        ASSERT_TRUE(o.open(QIODevice::WriteOnly));
        o.write("Other");
    }
    const QString saved = folder + "/saved.txt";
    f->rtb1->setText(QStringLiteral("Before"));
    f->ScriptChanged = 1;

    // A box nobody answers fails the test instead of waiting.
    D::setHeadless(true);
    struct Attended {
        ~Attended() { D::setHeadless(false); }
    } attended;

    // The operator, once LibreOffice converts, tries each command in turn.
    bool acted = false, loadRan = false, saveRan = false, clearRan = false, printRan = false, startRan = false;
    bool runOrderRan = false;
    bool exitRefused = false;
    extraPump = [&] {
        // Should a command run all the same, it is ended at once.
        if (core::run().DisplayOpen == 1) {
            startRan = true;
            core::run().DisplayCommand = 1;
        }
        if (acted || sf->converter().processGroup() <= 0)
            return;
        acted = true;
        D::clearTestState();
        D::queueFileName(other);
        D::queueAnswer(D::Yes);
        f->LoadText->click();
        loadRan = f->rtb1->Text().contains(QStringLiteral("Other"));
        D::clearTestState();
        D::queueFileName(saved, kTextFilter);
        f->SaveText->click();
        saveRan = QFile::exists(saved);
        D::clearTestState();
        D::queueAnswer(D::Ok);
        f->ClearText->click();
        clearRan = !D::shown().isEmpty() || !f->rtb1->Text().contains(QStringLiteral("Before"));
        f->PrintButton->click();
        f->RunOrderButton->click();
        D::clearTestState();
        f->StartButton->click();
        exitRefused = !core::Form1::requestExit() && platform::Forms::isLoaded<core::Form1>();
        D::clearTestState();
    };

    // The print options wait in a dialog of their own.
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* options = platform::Forms::instance<files::Form13>(); options && options->isVisible()) {
            printRan = true;
            options->Cancel->click();
        }
        if (QWidget* order = platform::Forms::find(QByteArrayLiteral("Runorder")); order && order->isVisible()) {
            runOrderRan = true;
            order->hide();
        }
    });
    closer.start();

    D::queueFileName(docx);
    D::queueAnswer(D::Yes); // append
    f->LoadText->click();
    extraPump = nullptr;

    ASSERT_TRUE(acted) << "the import never converted";
    EXPECT_TRUE(exitRefused) << "Exit closed the editor during the import";
    ASSERT_TRUE(platform::Forms::isLoaded<core::Form1>());
    EXPECT_FALSE(startRan);
    EXPECT_FALSE(loadRan);
    EXPECT_FALSE(saveRan);
    EXPECT_FALSE(clearRan);
    EXPECT_FALSE(printRan);
    EXPECT_FALSE(runOrderRan);
    EXPECT_TRUE(D::shown().isEmpty()) << D::shown().value(0).text.toStdString();
    EXPECT_TRUE(f->rtb1->Text().startsWith(QStringLiteral("Before~\n^----\nImported words")))
        << f->rtb1->Text().toStdString();
    EXPECT_EQ(sf->CurrentScriptPath, docx);

    // Once it has ended, the commands work again.
    D::queueFileName(saved, kTextFilter);
    f->SaveText->click();
    EXPECT_TRUE(QFile::exists(saved));
}
