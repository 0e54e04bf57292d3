// A picture of the run-order window on a real X server (a private Xvfb of
// 1920 x 1080), with scripts listed and a display order built, and one with
// its folder panel open. The PNGs go to the build folder's screenshots/.
#include "RunorderFixture.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>

namespace {
QString shotDir()
{
    QDir d(QCoreApplication::applicationDirPath());
    d.cdUp();
    d.mkpath(QStringLiteral("screenshots/runorder"));
    return d.filePath(QStringLiteral("screenshots/runorder"));
}
} // namespace

TEST_F(RunorderTest, ScreenshotUnderXvfb)
{
    const bool direct = qgetenv("QT_QPA_PLATFORM").startsWith("xcb");
    if (!direct && !testsupport::isChild()) {
        testsupport::XvfbServer x;
        ASSERT_TRUE(x.start(1920, 1080));
        QString out;
        EXPECT_EQ(x.runChild(QStringLiteral("RunorderTest.ScreenshotUnderXvfb"), &out), 0) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
        for (const char* name : {"/Runorder.png", "/Runorder-folder-panel.png"})
            EXPECT_FALSE(QImage(shotDir() + name).isNull()) << name;
        return;
    }
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    for (const char* name : {"Evening News.rtf", "Weather.txt", "Sports.TXT", "Closing.rtf"})
        write(name, "x");
    editor->rtb1->setText("Good evening.");
    runorder::Runorder* w = shown();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    add(w, "WEATHER.TXT");
    add(w, "CURRENT EDITOR TEXT");
    add(w, "SPORTS.TXT");
    w->MSFlexGrid1->setCurrentCell(1, 0);

    const int tpp = platform::Screens::twipsPerPixelX();
    if (tpp == 15) {
        EXPECT_EQ(w->size(), QSize(468, 412));
    }
    EXPECT_TRUE(w->StartButton->isVisible());
    QImage img = w->grab().toImage();
    ASSERT_TRUE(img.save(shotDir() + "/Runorder.png"));
    // Grey backdrop, a grey row for every script in the order.
    EXPECT_EQ(img.pixelColor(3, w->height() / 2), QColor(192, 192, 192));
    EXPECT_EQ(greyRows(w).count(true), 3);

    w->SelectDirectory_Click();
    img = w->grab().toImage();
    ASSERT_TRUE(img.save(shotDir() + "/Runorder-folder-panel.png"));
    EXPECT_TRUE(w->panelOpen());
    w->CB2_Click();
}
