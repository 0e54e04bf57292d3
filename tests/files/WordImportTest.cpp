#include "FilesFixture.h"

#include <QProcess>
#include <QUrl>

#include "TestSupport.h"
#include "files/WordConverter.h"

namespace D = platform::Dialogs;

namespace {

// Makes a Word document from RTF with LibreOffice itself, as a user's
// documents are made.
bool makeWordFile(const QString& rtfPath, const QString& format, const QString& outDir)
{
    QTemporaryDir profile;
    QProcess p;
    p.start(files::WordConverter::findOffice(),
            {QStringLiteral("--headless"), QStringLiteral("-env:UserInstallation=") +
                                               QUrl::fromLocalFile(profile.path()).toString(),
             QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), outDir, rtfPath});
    return p.waitForFinished(300000) && p.exitCode() == 0;
}

// One conversion takes seconds, but minutes on a busy machine: these
// tests are about what a conversion brings, so the converter's own time limit
// must not cut them short.
void allowSlowConversions(files::ScriptFiles& f) { f.converter().timeoutMs = 300000; }

TEST_F(FilesFixture, WordDocumentsImportWithTextAndFormatting)
{
    REQUIRE_TOOL(QStringLiteral("soffice"), QStringLiteral("libreoffice-writer"));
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

TEST_F(FilesFixture, CorruptWordDocumentCouldNotLoad)
{
    REQUIRE_TOOL(QStringLiteral("soffice"), QStringLiteral("libreoffice-writer"));
    writeBytes(script(QStringLiteral("broken.docx")), QByteArray("PK\x03\x04", 4) + QByteArray(300, '\x7f'));
    allowSlowConversions(*files);
    D::queueFileName(script(QStringLiteral("broken.docx")));
    files->LoadScript();
    ASSERT_NE(lastMessage(), nullptr);
    EXPECT_EQ(lastMessage()->title, QStringLiteral("Could Not Load File"));
    EXPECT_TRUE(lastMessage()->text.contains(QStringLiteral("verify that Word is correctly installed")));
    EXPECT_TRUE(text().isEmpty());
}

TEST(WordConverter, MissingOfficeFailsWithoutRunningAnything)
{
    QTemporaryDir tmp;
    const QString doc = tmp.filePath(QStringLiteral("x.doc"));
    QFile f(doc);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    f.close();
    files::WordConverter c;
    c.office = tmp.filePath(QStringLiteral("no-such-office"));
    const auto r = c.convert(doc);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
}

} // namespace
